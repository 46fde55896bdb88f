// EnvImp.h
//
// The pieces of Port_Env behind its static members: the per-thread record of
// the searches' results and the pure rules that the tests and fuzzers reach
// without the environment.
#pragma once

#include <memory>
#include <string>

#include "vexmar/foundation/Thread.h"

// Port_EnvTsd
//
// One thread's last results of GetHelpFileName, GetDocFileName,
// GetExecFileName and GetDataFileName, in this order; null until the search
// first gives one. Created zeroed on the thread's first search and freed with
// its texts when the thread ends.
struct Port_EnvTsd {
  std::unique_ptr<char[]> helpFileName;
  std::unique_ptr<char[]> docFileName;
  std::unique_ptr<char[]> execFileName;
  std::unique_ptr<char[]> dataFileName;
};

namespace Port::detail {

// The language that the ':'-separated list `value` names: the first element
// that holds "usenglish" or "en" gives "usenglish", "japanese" or "jp"
// "japanese" (keys tried in that order within each element). Null when no
// element holds a key. `value` must not be null.
const char* LanguageOfList(const char* value);

// The language rule over given values: `language` null or empty takes the
// locale answer; otherwise LanguageOfList, with "usenglish" and
// `*unsupported` set (when not null) when the list names no language.
const char* DecideLanguage(const char* language, bool localeIsJapanese, bool* unsupported);

// The calling thread's record, created on first use; the key is made once
// even when threads make their first call at the same moment. Throws
// Port_ThrException when the record cannot be stored.
Port_EnvTsd* EnvThreadRecord();

// How IssueOverrideMessage prints.
enum class OverrideMode { kFirstOnly, kNone, kAll };

// The mode of a "VEXMAR_VERBOSE_OVERRIDES" value (null for unset), and
// whether the value was recognised.
OverrideMode OverrideModeOf(const char* value, bool* recognised);

// "<major>.<minor>" of a version text: the text cut after the character
// that follows its first '.' (the whole text when it has no '.').
std::string CutVersion(const std::string& version);

}  // namespace Port::detail
