// UT_PATH: splitting and converting path texts. Every function works on
// offsets into the input and copies at most the input's length into the
// caller's buffer.
#include "vexmar/env/Path.h"

#include <cstring>

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// A piece of the input: its offset and length.
struct Span {
  std::size_t at;
  std::size_t length;
};

void Clear(char* out) {
  if (out != nullptr) out[0] = '\0';
}

void Copy(const char* path, Span span, char* out) {
  if (out == nullptr) return;
  std::memcpy(out, path + span.at, span.length);
  out[span.length] = '\0';
}

std::size_t LastOf(const char* path, std::size_t length, char c) {
  for (std::size_t i = length; i > 0; --i)
    if (path[i - 1] == c) return i - 1;
  return kNone;
}

// The offset where the last component starts.
std::size_t TailStart(const char* path, std::size_t length) {
  const std::size_t slash = LastOf(path, length, '/');
  return slash == kNone ? 0 : slash + 1;
}

// The offset of the last '.' of the last component, or kNone.
std::size_t ExtensionDot(const char* path, std::size_t length) {
  const std::size_t dot = LastOf(path, length, '.');
  return dot != kNone && dot >= TailStart(path, length) ? dot : kNone;
}

bool IsDotOrDotDot(const char* text, std::size_t length) {
  return (length == 1 && text[0] == '.') || (length == 2 && text[0] == '.' && text[1] == '.');
}

// The base of `path` as GetBase takes it.
Span BaseSpan(const char* path, std::size_t length) {
  const std::size_t start = TailStart(path, length);
  const std::size_t tailLength = length - start;
  if (start > 0 && IsDotOrDotDot(path + start, tailLength)) return {start, tailLength};
  const std::size_t dot = ExtensionDot(path, length);
  return {start, (dot == kNone ? length : dot) - start};
}

bool DosCharacter(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u >= 33 && u <= 126 && std::strchr("[]|<>+=;./\\,", c) == nullptr;
}

bool DosCharacters(const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i)
    if (!DosCharacter(text[i])) return false;
  return true;
}

bool DosComponent(const char* text, std::size_t length) {
  if (IsDotOrDotDot(text, length)) return true;
  const Span base = BaseSpan(text, length);
  if (base.length < 1 || base.length > 8 || IsDotOrDotDot(text, base.length)) return false;
  const std::size_t dot = LastOf(text, length, '.');
  const Span ext = dot == kNone ? Span{length, 0} : Span{dot + 1, length - dot - 1};
  return ext.length <= 3 && DosCharacters(text, base.length) && DosCharacters(text + ext.at, ext.length);
}

const char* Ext(const char* path, char* out) {
  Clear(out);
  if (path == nullptr) return nullptr;
  const std::size_t length = std::strlen(path);
  const std::size_t dot = LastOf(path, length, '.');
  if (dot == kNone || std::strchr(path + dot, '/') != nullptr) return nullptr;
  Copy(path, {dot + 1, length - dot - 1}, out);
  return path + dot + 1;
}

const char* Root(const char* path, char* out) {
  Clear(out);
  if (path == nullptr) return nullptr;
  const std::size_t length = std::strlen(path);
  const std::size_t dot = ExtensionDot(path, length);
  Copy(path, {0, dot == kNone ? length : dot}, out);
  return dot == kNone || out == nullptr ? nullptr : path + dot + 1;
}

const char* Base(const char* path, char* out) {
  Clear(out);
  if (path == nullptr) return nullptr;
  const std::size_t length = std::strlen(path);
  Copy(path, BaseSpan(path, length), out);
  return path + TailStart(path, length);
}

const char* Tail(const char* path, char* out) {
  Clear(out);
  if (path == nullptr) return nullptr;
  const std::size_t length = std::strlen(path);
  const std::size_t start = TailStart(path, length);
  Copy(path, {start, length - start}, out);
  return path + start;
}

const char* Head(const char* path, char* out) {
  Clear(out);
  if (path == nullptr) return nullptr;
  const std::size_t length = std::strlen(path);
  const std::size_t slash = LastOf(path, length, '/');
  if (slash == kNone) return nullptr;
  Copy(path, {0, slash}, out);
  return out == nullptr ? nullptr : path + slash + 1;
}

}  // namespace

const char* UT_PATH::GetExt(const char* path, char* out) { return Ext(path, out); }
char* UT_PATH::GetExt(char* path, char* out) { return const_cast<char*>(Ext(path, out)); }

const char* UT_PATH::GetRoot(const char* path, char* out) { return Root(path, out); }
char* UT_PATH::GetRoot(char* path, char* out) { return const_cast<char*>(Root(path, out)); }

const char* UT_PATH::GetBase(const char* path, char* out) { return Base(path, out); }
char* UT_PATH::GetBase(char* path, char* out) { return const_cast<char*>(Base(path, out)); }

const char* UT_PATH::GetTail(const char* path, char* out) { return Tail(path, out); }
char* UT_PATH::GetTail(char* path, char* out) { return const_cast<char*>(Tail(path, out)); }

const char* UT_PATH::GetHead(const char* path, char* out) { return Head(path, out); }
char* UT_PATH::GetHead(char* path, char* out) { return const_cast<char*>(Head(path, out)); }

char* UT_PATH::InternalPath(char* path) {
  if (path == nullptr) return nullptr;
  for (char* p = path; *p != '\0'; ++p) {
    if (*p == '\\')
      *p = '/';
    else if (*p >= 'A' && *p <= 'Z')
      *p = static_cast<char>(*p - 'A' + 'a');
  }
  return path;
}

char* UT_PATH::ExternalPath(char* path) {
  if (path == nullptr) return nullptr;
  for (char* p = path; *p != '\0'; ++p)
    if (*p == '/') *p = '\\';
  return path;
}

unsigned char UT_PATH::IsDos(const char* path) {
  if (path == nullptr || path[0] == '\0') return 0;
  std::size_t length = std::strlen(path);
  const unsigned char first = static_cast<unsigned char>(path[0]);
  if (length >= 2 && path[1] == ':' && ((first | 0x20) >= 'a' && (first | 0x20) <= 'z')) {
    path += 2;
    length -= 2;
  }
  // Last component first; runs of '/' separate as one.
  std::size_t end = length;
  while (end > 0) {
    std::size_t start = end;
    while (start > 0 && path[start - 1] != '/') --start;
    if (end > start && !DosComponent(path + start, end - start)) return 0;
    end = start > 0 ? start - 1 : 0;
  }
  return 1;
}
