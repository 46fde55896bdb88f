// Port::File: temporary names and the table of temporary files removed at
// shutdown.
#include <cerrno>
#include <cstring>
#include <string>

#include "files/FileImp.h"
#include "platform/FileSystem.h"
#include "vexmar/files/File.h"

namespace Port {

namespace {

// The room a caller's buffer has for a name, terminator included.
constexpr std::size_t kNameBuffer = detail::kMaxFileNameLength;
constexpr int kRandomLetters = 16;
constexpr int kNameAttempts = 16;

constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr unsigned kLetterCount = sizeof kLetters - 1;
// Bytes from this value up are drawn again, so that every letter is as likely.
constexpr unsigned kFairLimit = 256 - 256 % kLetterCount;

char* CopyOf(const std::string& text) {
  auto* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

}  // namespace

bool detail::AppendRandomLetters(std::string& out, int count) {
  unsigned char bytes[64];
  while (count > 0) {
    if (!platform::FillRandomBytes(bytes, sizeof bytes)) return false;
    for (unsigned char b : bytes) {
      if (count == 0) break;
      if (b >= kFairLimit) continue;
      out.push_back(kLetters[b % kLetterCount]);
      --count;
    }
  }
  return true;
}

namespace {

// A new name of no existing file in the temporary directory, '/' as
// separator; "" with the error stored when none can be made.
std::string MakeTemporaryName() {
  const char* dir = detail::TemporaryDirectory();
  if (dir == nullptr) {
    detail::SetFileError(ENOENT);
    return std::string();
  }
  std::string head = detail::OsForm(detail::WithoutTrailingSeparators(dir));
  if (head != "/") head.push_back('/');
  head += "vmr_" + std::to_string(platform::CurrentProcessId()) + "_";
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string name = head;
    if (!detail::AppendRandomLetters(name, kRandomLetters)) {
      detail::SetFileError(errno != 0 ? errno : EIO);
      return std::string();
    }
    platform::FileInfo info;
    const int error = platform::FileInfoOf(name.c_str(), info, false);
    if (error == ENOENT) return name;
    if (error != 0) {
      detail::SetFileError(error);  // no name can be made there
      return std::string();
    }
  }
  detail::SetFileError(EEXIST);
  return std::string();
}

}  // namespace

char* File::tmpnam(char* buf) {
  const std::string name = MakeTemporaryName();
  if (name.empty()) return nullptr;
  if (buf != nullptr) {
    if (name.size() + 1 > kNameBuffer) {
      detail::SetFileError(ENAMETOOLONG);
      return nullptr;
    }
    std::memcpy(buf, name.c_str(), name.size() + 1);
    return buf;
  }
  Port_FileImpTsd* record = detail::ThreadRecord();
  if (record == nullptr) {
    detail::SetFileError(ENOMEM);
    return nullptr;
  }
  char* copy = CopyOf(name);
  delete[] record->tmpname;
  record->tmpname = copy;
  return copy;
}

bool File::addtmpnam(const char* name) {
  detail::FileState* state = detail::CurrentFileState();
  if (name == nullptr || state == nullptr) return false;
  char* copy = CopyOf(name);
  Port_ThrGuard<Port_ThrMutex> guard(state->tmpNamesMutex);
  if (state->tmpNameCount >= detail::FileState::kMaxTmpNames) {
    delete[] copy;
    return false;
  }
  state->tmpNames[state->tmpNameCount++] = copy;
  return true;
}

bool File::remtmpnam(const char* name) {
  detail::FileState* state = detail::CurrentFileState();
  if (name == nullptr || state == nullptr) return false;
  Port_ThrGuard<Port_ThrMutex> guard(state->tmpNamesMutex);
  for (int i = 0; i < state->tmpNameCount; ++i) {
    if (std::strcmp(state->tmpNames[i], name) != 0) continue;
    delete[] state->tmpNames[i];
    state->tmpNames[i] = state->tmpNames[--state->tmpNameCount];
    state->tmpNames[state->tmpNameCount] = nullptr;
    return true;
  }
  return false;
}

}  // namespace Port
