// DynamicLib.cpp
//
// PortDynamicLib over the platform's shared libraries.
#include "vexmar/components/DynamicLib.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/DynamicLibrary.h"
#include "platform/PlatformIdentity.h"
#include "platform/ProcessExit.h"
#include "vexmar/files/File.h"
#include "vexmar/foundation/CString.h"
#include "vexmar/messages/MsgDispatcher.h"
#include "vexmar/messages/MsgManData.h"

namespace Port::detail {

// Opens a shared library at run time, finds functions in it by name and closes it again. The
// record is the state behind a PortDynamicLib: load() fills the handle and then sets `loaded`,
// initialize() may run a start function, and unload() runs the exit function before it closes the
// handle and drops both flags. Lookups are refused unless the library is valid and loaded. A
// missing or unloadable file ends in a fatal report, through the message dispatcher when it is
// alive and otherwise on stderr with exit code 1.
struct DynamicLibRecord {
  char* path = nullptr;
  char* exitName = nullptr;
  bool loaded = false;
  bool initialized = false;
  bool valid = true;
  void* handle = nullptr;
};

}  // namespace Port::detail

namespace {

constexpr const char* kModule = "Portability";
constexpr const char* kSource = "PortDynamicLib";
constexpr const char* kRevision = "$Revision: 1.1 $";
constexpr const char* kGlibcAddition =
    ". You may be running on an unsupported OS. Please refer to the product documentation for a "
    "list of supported OS";

// The name handed to the system: '\\' separates like '/'.
std::string OsPath(const char* path) {
  // A null path becomes an empty string here; `lib\a.so` becomes `lib/a.so`.
  std::string out(path != nullptr ? path : "");
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

// Every byte lowered by the offset; empty when a byte would become the
// terminator, as no exported name can hold one.
std::string ConcealedName(const char* name) {
  std::string out(name);
  for (char& c : out) {
    const unsigned char byte = static_cast<unsigned char>(c);
    // A byte equal to the offset would become 0 and a smaller one would wrap around, so both give
    // up on the whole name.
    if (byte <= PortDynamicLib::kConcealOffset) return {};
    c = static_cast<char>(byte - PortDynamicLib::kConcealOffset);
  }
  return out;
}

[[noreturn]] void ReportMissing(const char* path) {
  const char* shown = path != nullptr ? path : "";
  if (!Port_MsgDispatcherIsAlive()) {
    std::fprintf(stderr, "dll library %s does not exist.\n", shown);
    std::fflush(stderr);
    Port::platform::ExitProcess(1);
  }
  Port_MsgManData::createObject(kModule, kSource, __LINE__, kRevision)
      .issueFatal(92, "dll library <%s> does not exist.\n", shown);
}

[[noreturn]] void ReportLoadFailure(const char* path, const std::string& systemReason) {
  const char* shown = path != nullptr ? path : "";
  // The system's text may be empty, and the message needs something after "due to".
  const std::string reason = systemReason.empty() ? "an unknown reason" : systemReason;
  // A reason that mentions GLIBC gets the extra hint about the operating system; other reasons get
  // an empty addition.
  const char* addition = reason.find("GLIBC") != std::string::npos ? kGlibcAddition : "";
  if (!Port_MsgDispatcherIsAlive()) {
    std::fprintf(stderr, "dll open of library %s failed due to %s%s.\n", shown, reason.c_str(),
                 addition);
    std::fflush(stderr);
    Port::platform::ExitProcess(1);
  }
  Port_MsgManData::createObject(kModule, kSource, __LINE__, kRevision)
      .issueFatal(91, "dll open of library <%s> failed due to %s%s.\n", shown, reason.c_str(),
                  addition);
}

}  // namespace

PortDynamicLib::PortDynamicLib() : record_(new Port::detail::DynamicLibRecord) {}

PortDynamicLib::PortDynamicLib(const char* path, const char* initName, const char* exitName)
    : record_(new Port::detail::DynamicLibRecord) {
  // Without a path nothing is loaded, but the object stays valid and load() can be called later.
  if (path != nullptr) {
    load(path, initName);
    record_->path = Port::strdup(path);
  }
  if (exitName != nullptr) record_->exitName = Port::strdup(exitName);
}

PortDynamicLib::~PortDynamicLib() {
  // The exit function must run while its name is still allocated, so the unload comes before the
  // deletes.
  if (record_->loaded) unload(record_->exitName);
  delete[] record_->path;
  delete[] record_->exitName;
  delete record_;
}

void PortDynamicLib::load(const char* path, const char* initName) {
  // A second load is ignored, even for another path, until unload() clears the flag.
  if (record_->loaded) return;
  const std::string osPath = OsPath(path);
  if (!Port::File::exist(path)) {
    record_->valid = false;
    ReportMissing(path);
  }
  std::string reason;
  record_->handle = Port::platform::OpenLibrary(osPath.c_str(), reason);
  if (record_->handle == nullptr) {
    record_->valid = false;
    ReportLoadFailure(path, reason);
  }
  // Set before initialize(), which does nothing on a library that is not marked loaded.
  record_->loaded = true;
  initialize(initName);
}

void PortDynamicLib::initialize(const char* initName) {
  // The start function runs at most once per load. If the name is not found, `initialized` stays
  // false and a later call may try another name.
  if (initName == nullptr || !record_->valid || !record_->loaded || record_->initialized) return;
  if (EntryPoint entry = getEntryPoint(initName)) {
    entry();
    record_->initialized = true;
  }
}

void PortDynamicLib::unload(const char* exitName) {
  if (record_->valid && record_->loaded) {
    // Compares pointers, not text: the destructor passes the stored name itself, which needs no
    // copy. Null keeps the stored name.
    if (exitName != nullptr && exitName != record_->exitName) {
      char* copy = Port::strdup(exitName);
      delete[] record_->exitName;
      record_->exitName = copy;
    }
    if (record_->exitName != nullptr) {
      // The exit function's code lives in the library, so it has to run before the handle is
      // closed.
      if (EntryPoint entry = getEntryPoint(record_->exitName)) entry();
    }
    Port::platform::CloseLibrary(record_->handle);
    record_->handle = nullptr;
  }
  record_->loaded = false;
  record_->initialized = false;
}

PortDynamicLib::EntryPoint PortDynamicLib::getEntryPoint(const char* name) const {
  if (name == nullptr || !record_->valid || !record_->loaded) return nullptr;
  // The lowered spelling is tried first and the plain name second, so a library may export either
  // one.
  const std::string concealed = ConcealedName(name);
  if (!concealed.empty()) {
    if (EntryPoint entry = Port::platform::FindEntryPoint(record_->handle, concealed.c_str())) {
      return entry;
    }
  }
  return Port::platform::FindEntryPoint(record_->handle, name);
}

unsigned char PortDynamicLib::isLoaded() const { return record_->loaded ? 1 : 0; }
unsigned char PortDynamicLib::isInitialized() const { return record_->initialized ? 1 : 0; }
unsigned char PortDynamicLib::isValid() const { return record_->valid ? 1 : 0; }

const char* PortDynamicLib::GetFileType() { return Port::platform::identity().libraryType; }

// The caller's buffer must hold the name plus its terminator; no length is checked. A null name
// gives an empty string.
char* PortDynamicLib::GetOSEntryPointName(const char* name, char* out) {
  if (out == nullptr) return nullptr;
  if (name == nullptr) {
    out[0] = '\0';
    return out;
  }
  std::memcpy(out, name, std::strlen(name) + 1);
  return out;
}
