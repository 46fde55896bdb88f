// Feeds arbitrary text to every UT_PATH function: outputs go to buffers of
// exactly the input's length plus one, returned pointers must point into the
// input, and the pieces must fit together.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "vexmar/env/Path.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// An output buffer of exactly `size` bytes on the heap, so that the address
// sanitizer sees every byte written past it.
std::unique_ptr<char[]> Buffer(std::size_t size) { return std::unique_ptr<char[]>(new char[size]); }

void CheckPointer(const char* at, const char* path, std::size_t length) {
  if (at != nullptr) Check(at >= path && at <= path + length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string input = text.substr(0, text.find('\0'));
  const std::size_t length = input.size();
  std::unique_ptr<char[]> path = Buffer(length + 1);
  std::memcpy(path.get(), input.c_str(), length + 1);
  const char* p = path.get();

  auto head = Buffer(length + 1), tail = Buffer(length + 1), base = Buffer(length + 1);
  auto ext = Buffer(length + 1), root = Buffer(length + 1);
  const char* atHead = UT_PATH::GetHead(p, head.get());
  const char* atTail = UT_PATH::GetTail(p, tail.get());
  const char* atBase = UT_PATH::GetBase(p, base.get());
  const char* atExt = UT_PATH::GetExt(p, ext.get());
  const char* atRoot = UT_PATH::GetRoot(p, root.get());
  for (const char* at : {atHead, atTail, atBase, atExt, atRoot}) CheckPointer(at, p, length);
  for (const auto* out : {&head, &tail, &base, &ext, &root}) Check(std::strlen(out->get()) <= length);

  Check(atTail != nullptr && std::strcmp(atTail, tail.get()) == 0);
  if (atHead != nullptr) {
    Check(atHead == atTail);
    Check(std::string(head.get()) + "/" + tail.get() == input);
  } else {
    Check(head.get()[0] == '\0' && input.find('/') == std::string::npos);
  }
  if (atExt != nullptr) Check(std::strcmp(atExt, ext.get()) == 0 && atExt[-1] == '.');
  if (atRoot != nullptr) Check(std::string(root.get()) + "." + atRoot == input);
  else Check(std::string(root.get()) == input);
  Check(atBase == atTail);

  // The char* forms agree with the const forms.
  auto other = Buffer(length + 1);
  Check(UT_PATH::GetTail(path.get(), other.get()) == atTail && std::strcmp(other.get(), tail.get()) == 0);
  Check(UT_PATH::GetHead(path.get(), other.get()) == atHead && std::strcmp(other.get(), head.get()) == 0);
  Check(UT_PATH::GetBase(path.get(), other.get()) == atBase && std::strcmp(other.get(), base.get()) == 0);
  Check(UT_PATH::GetExt(path.get(), other.get()) == atExt);
  Check(UT_PATH::GetRoot(path.get(), other.get()) == atRoot);
  // Without an output buffer nothing is written.
  UT_PATH::GetTail(p, nullptr);
  UT_PATH::GetBase(p, nullptr);
  UT_PATH::GetExt(p, nullptr);
  Check(UT_PATH::GetHead(p, nullptr) == nullptr && UT_PATH::GetRoot(p, nullptr) == nullptr);

  UT_PATH::IsDos(p);
  auto forms = Buffer(length + 1);
  std::memcpy(forms.get(), p, length + 1);
  Check(UT_PATH::InternalPath(forms.get()) == forms.get() && std::strlen(forms.get()) == length);
  Check(std::strchr(forms.get(), '\\') == nullptr);
  Check(UT_PATH::ExternalPath(forms.get()) == forms.get() && std::strchr(forms.get(), '/') == nullptr);
  return 0;
}
