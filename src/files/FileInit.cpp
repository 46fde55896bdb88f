#include <cstring>
#include <new>

#include "files/FileImp.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/ProcessExit.h"
#include "vexmar/files/File.h"
#include "vexmar/foundation/Exception.h"

namespace Port {

int FileInit::counter = 0;

namespace {

constexpr int kNoTemporaryDirectoryExit = 19;
constexpr const char kNoTemporaryDirectory[] =
    "Environment variable 'TEMP' not defined or points at a non-existant directory or a "
    "non-writable directory.  Please define it to a directory location for temporary files.\n";

detail::FileState* gState = nullptr;

char* CopyOf(const char* text) {
  const std::size_t size = std::strlen(text) + 1;
  auto* copy = new char[size];
  std::memcpy(copy, text, size);
  return copy;
}

detail::FileState* CreateState() {
  try {
    return new detail::FileState();
  } catch (...) {
    return nullptr;  // no lock or no thread slot: the subsystem stays absent
  }
}

// Unlinks every registered temporary file and frees its name.
void RemoveTemporaryFiles(detail::FileState& state) {
  for (int i = 0; i < state.tmpNameCount; ++i) {
    std::string osName(state.tmpNames[i]);
    for (char& c : osName) {
      if (c == '\\') c = '/';
    }
    platform::RemoveFile(osName.c_str());
    delete[] state.tmpNames[i];
    state.tmpNames[i] = nullptr;
  }
  state.tmpNameCount = 0;
}

}  // namespace

namespace detail {

FileState* CurrentFileState() { return gState; }

std::vector<const char*> TemporaryDirectoryCandidates() {
  std::vector<const char*> candidates{platform::getEnvironmentVariable("TEMP"),
                                      platform::getEnvironmentVariable("TMP")};
  // Both platform lists end with a null pointer. Unset variables go in as null and are skipped by
  // ChooseTemporaryDirectory.
  for (const char* const* v = platform::TemporaryDirectoryVariables(); *v != nullptr; ++v) {
    candidates.push_back(platform::getEnvironmentVariable(*v));
  }
  for (const char* const* d = platform::TemporaryDirectoryFallbacks(); *d != nullptr; ++d) {
    candidates.push_back(*d);
  }
  return candidates;
}

char* ChooseTemporaryDirectory(const std::vector<const char*>& candidates) {
  for (const char* candidate : candidates) {
    // A missing name passes canwrite (the file could be created); the
    // temporary directory must exist.
    if (candidate != nullptr && detail::IsWritableDirectory(candidate)) return CopyOf(candidate);
  }
  PrintError(kNoTemporaryDirectory);
  platform::ExitProcess(kNoTemporaryDirectoryExit);
}

const char* TemporaryDirectory() { return gState != nullptr ? gState->temporaryDirectory : nullptr; }

}  // namespace detail

FileInit::FileInit() {
  if (counter++ != 0) return;
  gState = CreateState();
  if (gState == nullptr) return;
  // Needs gState already set, because the candidate tests record their errors through
  // CurrentFileState.
  gState->temporaryDirectory =
      detail::ChooseTemporaryDirectory(detail::TemporaryDirectoryCandidates());
}

FileInit::~FileInit() {
  if (counter-- != 1) return;
  detail::FileState* state = gState;
  if (state == nullptr) return;
  if (Port_FileImpTsd* record = detail::ThreadRecord()) {
    delete[] record->tmpname;
    record->tmpname = nullptr;
  }
  RemoveTemporaryFiles(*state);
  // Streams still open are closed while the table and its lock exist; their
  // observers find the state and their entries already gone.
  detail::CloseOpenFiles(*state);
  gState = nullptr;
  delete[] state->temporaryDirectory;
  delete state;  // the holder hands this thread's record to its cleanup
}

}  // namespace Port
