// Port_Env: the file searches through the installation roots, with local
// overrides, and the override notice.
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "env/EnvImp.h"
#include "platform/Environment.h"
#include "platform/PlatformIdentity.h"
#include "vexmar/env/Env.h"
#include "vexmar/env/PathList.h"
#include "vexmar/files/File.h"
#include "vexmar/files/FileName.h"
#include "vexmar/foundation/CString.h"
#include "vexmar/messages/MsgManData.h"

namespace {

constexpr const char* kModule = "Portability";
constexpr const char* kSource = "Port_Env";
constexpr const char* kRevision = "$Revision: 1.1 $";
constexpr const char* kOverrideSwitch = "VEXMAR_VERBOSE_OVERRIDES";

Port_MsgManData& Message(int line) { return Port_MsgManData::createObject(kModule, kSource, line, kRevision); }

// The candidate of one root for a search: the root, then `middle`, then
// `tail`.
struct Pattern {
  std::string middle;
  std::string tail;
};

struct Found {
  std::string path;
  bool exists = false;
};

void BuildCandidate(std::string& into, const Port::StringBase<char>& root, const Pattern& pattern) {
  into.assign(root.GetBuffer(), root.GetLength());
  into += pattern.middle;
  into += pattern.tail;
}

// Steps 2 to 4 of a search over `roots` with one pattern: the first root
// whose candidate exists gives the result, and the first later root holding
// the same file too makes the override notice. Without any, the candidate
// of the last root, marked as not existing.
Found SearchRoots(const Port::PathList& roots, const char* name, const Pattern& pattern) {
  Found found;
  Port::PathListIterator it = roots.begin();
  const Port::PathListIterator end = roots.end();
  for (; it != end; ++it) {
    BuildCandidate(found.path, *it, pattern);
    if (Port::File::exist(found.path.c_str())) {
      found.exists = true;
      break;
    }
  }
  if (!found.exists) return found;
  std::string later;
  for (++it; it != end; ++it) {
    BuildCandidate(later, *it, pattern);
    if (Port::File::exist(later.c_str())) {
      Port_Env::IssueOverrideMessage(name, found.path.c_str(), nullptr);
      break;
    }
  }
  return found;
}

// Step 5: the result into the thread's slot, replacing its previous one.
const char* Keep(std::unique_ptr<char[]>& slot, const Found& found, unsigned char mustExist) {
  if (!found.exists && (mustExist || found.path.empty())) {
    slot.reset();
    return nullptr;
  }
  slot.reset(Port::strdup(found.path.c_str()));
  return slot.get();
}

// One search: the roots (which may end the process), then the roots searched
// with each pattern in turn until one finds the file. The thread's previous
// result is freed only once the new one is made, so that a caller may pass
// it in as the name.
const char* Search(std::unique_ptr<char[]> Port_EnvTsd::*slot, const char* name, unsigned char mustExist,
                   const Pattern* patterns, std::size_t count) {
  const Port::PathList& roots = Port::VexmarPath::GetInstance();
  std::unique_ptr<char[]>& kept = Port::detail::EnvThreadRecord()->*slot;
  if (name == nullptr) {
    kept.reset();
    return nullptr;
  }
  Found found;
  for (std::size_t i = 0; i < count; ++i) {
    found = SearchRoots(roots, name, patterns[i]);
    if (found.exists) break;
  }
  return Keep(kept, found, mustExist);
}

Pattern HelpPattern(const char* language, const char* name) {
  return {std::string("/doc/") + language + "/help/", std::string(name) + "/" + name + ".map"};
}

// The override mode and the first-message flag of the process.
struct OverrideState {
  std::once_flag read;
  Port::detail::OverrideMode mode = Port::detail::OverrideMode::kFirstOnly;
  std::atomic<bool> first{true};
};

OverrideState& Overrides() {
  static OverrideState state;
  return state;
}

bool EqualNoCase(const char* a, const char* b) { return Port::stricmp(a, b) == 0; }

}  // namespace

namespace Port::detail {

Port_EnvTsd* EnvThreadRecord() {
  // A function-local static: threads making their first call together wait
  // for the one key to be made.
  static Port_ThrThreadData<Port_EnvTsd*> records;
  return records.get();
}

OverrideMode OverrideModeOf(const char* value, bool* recognised) {
  *recognised = true;
  if (value == nullptr || EqualNoCase(value, "NO") || EqualNoCase(value, "ONE")) return OverrideMode::kFirstOnly;
  if (EqualNoCase(value, "NONE")) return OverrideMode::kNone;
  if (EqualNoCase(value, "YES") || EqualNoCase(value, "ALL")) return OverrideMode::kAll;
  *recognised = false;
  return OverrideMode::kFirstOnly;
}

}  // namespace Port::detail

Port::StringBase<char> Port_Env::GetFileName(const char* name) {
  if (name == nullptr) return Port::StringBase<char>();
  const Port::PathList& roots = Port::VexmarPath::GetInstance();
  const char separator = Port::FileName::GetPathSeparator();
  for (Port::PathListIterator it = roots.begin(); it != roots.end(); ++it) {
    const std::string candidate = std::string(it->GetBuffer()) + separator + name;
    if (Port::File::exist(candidate.c_str())) return Port::StringBase<char>(candidate.c_str());
  }
  return Port::StringBase<char>();
}

const char* Port_Env::GetExecFileName(const char* tool, unsigned char mustExist) {
  if (tool == nullptr) return Search(&Port_EnvTsd::execFileName, tool, mustExist, nullptr, 0);
  const Port::platform::Identity& id = Port::platform::identity();
  const Pattern pattern{std::string("/bin/") + id.directory + "/", std::string(tool) + id.exeSuffix};
  return Search(&Port_EnvTsd::execFileName, tool, mustExist, &pattern, 1);
}

const char* Port_Env::GetDataFileName(const char* name, unsigned char mustExist) {
  if (name == nullptr) return Search(&Port_EnvTsd::dataFileName, name, mustExist, nullptr, 0);
  const Pattern pattern{"/data/", name};
  return Search(&Port_EnvTsd::dataFileName, name, mustExist, &pattern, 1);
}

const char* Port_Env::GetHelpFileName(const char* name, unsigned char mustExist) {
  if (name == nullptr) return Search(&Port_EnvTsd::helpFileName, name, mustExist, nullptr, 0);
  const char* language = GetLang();
  const Pattern patterns[] = {HelpPattern(language, name), HelpPattern("usenglish", name)};
  const std::size_t count = std::strcmp(language, "japanese") == 0 ? 2 : 1;
  return Search(&Port_EnvTsd::helpFileName, name, mustExist, patterns, count);
}

const char* Port_Env::GetDocFileName(const char* name, const char* extension, unsigned char mustExist) {
  if (name == nullptr) return Search(&Port_EnvTsd::docFileName, name, mustExist, nullptr, 0);
  const Pattern pattern{std::string("/doc/") + GetLang() + "/ozqhelp/",
                        std::string(name) + (extension != nullptr ? extension : "")};
  return Search(&Port_EnvTsd::docFileName, name, mustExist, &pattern, 1);
}

const char* Port_Env::GetDocFileName(const char* name, unsigned char mustExist) {
  return GetDocFileName(name, ".pdf", mustExist);
}

namespace {

// The process's mode, read at the first call.
Port::detail::OverrideMode ReadOverrideMode() {
  OverrideState& state = Overrides();
  std::call_once(state.read, [&state] {
    const std::optional<std::string> value = Port::platform::copyEnvironmentVariable(kOverrideSwitch);
    bool recognised = true;
    state.mode = Port::detail::OverrideModeOf(value ? value->c_str() : nullptr, &recognised);
    if (!recognised)
      Message(__LINE__).issueStatus("Unrecognized value %s for environment variable %s\n", value->c_str(),
                                    kOverrideSwitch);
  });
  return state.mode;
}

}  // namespace

const char* Port_Env::GetOverrideMode() {
  switch (ReadOverrideMode()) {
    case Port::detail::OverrideMode::kNone:
      return "none";
    case Port::detail::OverrideMode::kAll:
      return "all";
    case Port::detail::OverrideMode::kFirstOnly:
      break;
  }
  return "first";
}

void Port_Env::IssueOverrideMessage(const char* file, const char* local, const char* prefix) {
  OverrideState& state = Overrides();
  ReadOverrideMode();
  const bool first = state.first.exchange(false);
  const bool print = state.mode == Port::detail::OverrideMode::kAll ||
                     (state.mode == Port::detail::OverrideMode::kFirstOnly && first);
  if (!print) return;
  const std::string lead = prefix != nullptr ? std::string(prefix) + " -- " : std::string();
  Message(__LINE__).issueStatus("%sOverriding Vexmar file <%s> with local file <%s>\n", lead.c_str(),
                                file != nullptr ? file : "", local != nullptr ? local : "");
}
