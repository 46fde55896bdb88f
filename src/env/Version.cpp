#include "vexmar/env/Version.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <regex>
#include <string>
#include <vector>

#include "env/VersionImp.h"
#include "platform/PlatformIdentity.h"
#include "vexmar/env/PathList.h"
#include "vexmar/files/File.h"
#include "vexmar/messages/MsgManData.h"
#include "vexmar/streams/Stream.h"
#include "vexmar/time/Time.h"

namespace Port {

namespace {

constexpr const char* kModule = "Portability";
constexpr const char* kSource = "Port_Version";
constexpr const char* kRevision = "$Revision: 1.1 $";

constexpr const char* kFilesetName = "fileset.txt";
constexpr const char* kNotice = "Copyright (c) Vexmar. All rights reserved.";
constexpr int kFatalExit = 19;
// The longest run of digits and dots a version text may open with.
constexpr std::size_t kMaxVersionPrefix = 256;

Port_MsgManData& Message(int line) { return Port_MsgManData::createObject(kModule, kSource, line, kRevision); }

// Strips only characters of `set`, and only at the ends; a text made up wholly of them gives the
// empty text.
std::string Trimmed(const std::string& text, const char* set) {
  const std::size_t first = text.find_first_not_of(set);
  if (first == std::string::npos) return std::string();
  const std::size_t last = text.find_last_not_of(set);
  return text.substr(first, last - first + 1);
}

// The date fields as a calendar time. The zone word of a fileset date is
// not read: the fields are local time, and whether daylight saving applies
// is left to the zone rules of that date, so a date reads as the wall-clock
// time it shows.
long long CalendarTime(int year, int month, int day, int hour, int minute, int second) {
  UT_TIME::Tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  fields.tm_isdst = -1;
  return UT_TIME::MkTime(&fields);
}

int MonthNumber(const std::string& word) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int i = 0; i < 12; ++i) {
    if (word == kMonths[i]) return i;
  }
  return 0;  // an unknown month word counts as January
}

// The newest "version" entry, or empty text when there is none. The buffer is copied before the
// temporary that owns it goes.
std::string CurrentVersion() { return Version::getValue("version").GetBuffer(); }

const char* PlatformName() { return platform::identity().directory; }

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

// --- Version_Hash ---------------------------------------------------------

Version_Hash::~Version_Hash() = default;

// Keeps the list newest first. An equal date goes behind those already there: adding 20 to 30, 20,
// 10 puts it third. LoadLocked depends on this when it enters lines in reverse.
void Version_Hash::AddEntry(const std::string& name, long long date, const std::string& value) {
  auto& list = entries_[name];
  auto at = list.begin();
  while (at != list.end() && at->first >= date) ++at;
  list.insert(at, {date, value});
}

StringBase<char> Version_Hash::getValue(const char* name, const char* dateText) const {
  const auto found = entries_.find(OrEmpty(name));
  if (found == entries_.end() || found->second.empty()) return StringBase<char>();
  const auto& list = found->second;
  // Without a date the newest entry is the answer. "summary" ignores the date altogether.
  if (dateText == nullptr || dateText[0] == '\0' || found->first == "summary")
    return StringBase<char>(list.front().second.c_str());
  const long long date = Version_Imp::ReadDate(dateText);
  // -1 means the text could not be read as a date. Stopping here also keeps it from matching
  // entries that were filed under -1 because their own date was unreadable.
  if (date == -1) return StringBase<char>();
  for (const auto& entry : list) {
    // Only the exact second matches, with no fallback to the nearest date. Of several equal dates
    // the first in the list wins.
    if (entry.first == date) return StringBase<char>(entry.second.c_str());
  }
  return StringBase<char>();
}

StringBase<char> Version_Hash::getOldestValue(const char* name) const {
  const auto found = entries_.find(OrEmpty(name));
  if (found == entries_.end() || found->second.empty()) return StringBase<char>();
  // The list runs newest to oldest, so the last entry is the oldest. Entries with an unreadable
  // date carry -1 and sort behind all dates from 1970 on, so one of them can be the answer.
  return StringBase<char>(found->second.back().second.c_str());
}

std::vector<StringBase<char>> Version_Hash::getValueList(const char* name) const {
  std::vector<StringBase<char>> values;
  const auto found = entries_.find(OrEmpty(name));
  if (found == entries_.end()) return values;
  values.reserve(found->second.size());
  for (const auto& entry : found->second) values.emplace_back(entry.second.c_str());
  return values;
}

void Version_Hash::Empty() { entries_.clear(); }

// --- Version_Imp ----------------------------------------------------------

Version_Hash& Version_Imp::Cache() {
  static Version_Hash* cache = new Version_Hash;  // lives to the end of the process
  return *cache;
}

Port_ThrReaderWriterLock& Version_Imp::Lock() {
  static Port_ThrReaderWriterLock* lock = new Port_ThrReaderWriterLock;  // as the cache
  return *lock;
}

std::atomic<bool>& Version_Imp::Pending(Kind kind) {
  // One flag per kind of query, true while that kind still has to load the file.
  static std::atomic<bool> pending[kKinds] = {true, true, true};
  return pending[kind];
}

namespace {
// The lock, the cache and the flags are made when the library is loaded.
[[maybe_unused]] const bool kStateMade =
    (Version_Imp::Lock(), Version_Imp::Cache(), Version_Imp::Pending(Version_Imp::kSingleValue), true);
}  // namespace

void Version_Imp::LockFailed(unsigned int error) {
  Lock().writeUnlock();  // safe when this thread does not hold it
  Message(__LINE__).issueFatal(kFatalExit, "Couldn't create a thread lock [errcode:%u]\n", error);
}

void Version_Imp::OutOfMemory() { Message(__LINE__).issueFatal(kFatalExit, "%s\n", "Out Of Memory"); }

void Version_Imp::WriteLock() {
  const Port::Thread::Error error = Lock().lock();
  if (error != 0) LockFailed(static_cast<unsigned int>(error));
}

void Version_Imp::WriteUnlock() {
  const Port::Thread::Error error = Lock().writeUnlock();
  if (error != 0) LockFailed(static_cast<unsigned int>(error));
}

void Version_Imp::ReadLock() {
  const Port::Thread::Error error = Lock().readLock();
  if (error != 0) LockFailed(static_cast<unsigned int>(error));
}

void Version_Imp::ReadUnlock() {
  const Port::Thread::Error error = Lock().readUnlock();
  if (error != 0) LockFailed(static_cast<unsigned int>(error));
}

// Returns -1 for a text of any other shape. "Tue Mar 05 14:07:09 EST 2024" gives day 5, month 2,
// 14:07:09 and year 2024; the weekday and zone words must be present but are not interpreted.
long long Version_Imp::ReadDate(const std::string& text) {
  // weekday month day time zone year, single blanks between.
  std::vector<std::string> words;
  std::size_t start = 0;
  for (;;) {
    const std::size_t blank = text.find(' ', start);
    words.push_back(text.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
    if (blank == std::string::npos) break;
    start = blank + 1;
  }
  if (words.size() != 6) return -1;
  // Two blanks in a row leave an empty word. With the zone missing, "Tue Mar 05 14:07:09  2024"
  // still has six words and is turned down here.
  for (const std::string& word : words) {
    if (word.empty()) return -1;
  }
  int day = 0, hour = 0, minute = 0, second = 0, year = 0;
  char tail = 0;
  // The %c catches anything after the number: "5" converts one field and passes, "5x" converts two
  // and fails.
  if (std::sscanf(words[2].c_str(), "%d%c", &day, &tail) != 1) return -1;
  // Each %*c skips one separator without being counted, so a full time gives exactly 3.
  if (std::sscanf(words[3].c_str(), "%d %*c %d %*c %d", &hour, &minute, &second) != 3) return -1;
  if (std::sscanf(words[5].c_str(), "%d%c", &year, &tail) != 1) return -1;
  return CalendarTime(year, MonthNumber(words[1]), day, hour, minute, second);
}

void Version_Imp::EnterLine(Version_Hash& cache, const std::string& line) {
  // The single colons of the time do not match "::", so the first match ends the date. A line
  // without "::" or a later '=' is passed over without a message.
  const std::size_t colons = line.find("::");
  if (colons == std::string::npos) return;
  const std::size_t equals = line.find('=', colons + 2);
  if (equals == std::string::npos) return;
  // An unreadable date does not drop the line; it is entered under -1 and can still be found by
  // name.
  const long long date = ReadDate(Trimmed(line.substr(0, colons), " \t"));
  const std::string name = Trimmed(line.substr(colons + 2, equals - colons - 2), " \t");
  // Everything after the first '=' belongs to the value, further '=' signs included. A summary
  // keeps its blanks and gains a line feed; other values are trimmed.
  std::string value = line.substr(equals + 1);
  if (name == "summary")
    value += '\n';
  else
    value = Trimmed(value, " \t\n");
  cache.AddEntry(name, date, value);
}

std::string Version_Imp::LocateFileset() {
  // TryGetInstance, unlike GetInstance, does not end the process when the roots are unset, so that
  // case reaches the error below. The first root with a readable file wins, and the MYVEXMAR
  // directory is listed before those of VEXMAR.
  const PathList roots = VexmarPath::TryGetInstance();
  for (PathListIterator it = roots.begin(); it != roots.end(); ++it) {
    const std::string candidate = std::string(it->GetBuffer()) + "/" + kFilesetName;
    if (File::canread(candidate.c_str())) return candidate;
  }
  Message(__LINE__).issueError(
      "There is no readable fileset.txt filename in the list of MYVEXMAR or VEXMAR environment variables\n");
  return std::string();
}

// The caller must hold the write lock. The old entries go first, so when no file is found the
// cache is left empty.
void Version_Imp::LoadLocked(const char* fileName) {
  Version_Hash& cache = Cache();
  cache.Empty();
  const std::string path = fileName != nullptr ? std::string(fileName) : LocateFileset();
  if (path.empty()) return;
  std::vector<std::string> lines;
  {
    Stream in(path.c_str(), Stream::Read);
    std::string line;
    while (!in.geteof()) {
      line.clear();
      in.readline(line);
      // Drops only the empty read at the end of the file; a last line without a line feed is kept.
      if (!line.empty() || !in.geteof()) lines.push_back(line);
    }
  }
  // Entered from the last line to the first. As AddEntry puts equal dates behind one another, the
  // later of two lines with the same date ends up in front and is the one getValue returns.
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) EnterLine(cache, *it);
}

void Version_Imp::EnsureLoaded(Kind kind, const char* fileName, bool force) {
  // The usual path once loaded, without the write lock; the acquire pairs with the release store
  // below. `fileName` is then ignored unless `force` is set.
  if (!force && !Pending(kind).load(std::memory_order_acquire)) return;
  WriteLock();
  try {
    // Tested again because another thread may have loaded while this one waited. Relaxed is enough
    // under the lock.
    if (force || Pending(kind).load(std::memory_order_relaxed)) {
      LoadLocked(fileName);
      // Cleared only after the load, so an exception leaves the kind pending. It is also cleared
      // when no file was found, so the search is not repeated until ResetCache or a forced load.
      Pending(kind).store(false, std::memory_order_release);
    }
  } catch (...) {
    // Unlocks directly, since WriteUnlock would report a failed unlock in place of the memory
    // error.
    Lock().writeUnlock();
    OutOfMemory();
  }
  WriteUnlock();
}

// --- Version --------------------------------------------------------------

namespace {

// Runs `query` on the cache under a shared hold, after loading for `kind`.
template <class Result, class Query>
Result Ask(Version_Imp::Kind kind, const char* fileName, bool force, Query query) {
  // The write lock is gone before the read lock is taken, so another thread may reload in between;
  // the query then sees that newer content.
  Version_Imp::EnsureLoaded(kind, fileName, force);
  Version_Imp::ReadLock();
  try {
    // The result must own its data, because the cache can change as soon as the lock is dropped.
    Result result = query(Version_Imp::Cache());
    Version_Imp::ReadUnlock();
    return result;
  } catch (...) {
    Version_Imp::Lock().readUnlock();
    // Must not return: there is no result to hand back after it.
    Version_Imp::OutOfMemory();
  }
}

}  // namespace

StringBase<char> Version::getValue(const char* name) { return getValue(name, ""); }

StringBase<char> Version::getValue(const char* name, const char* dateText) {
  return Ask<StringBase<char>>(Version_Imp::kSingleValue, nullptr, false,
                               [&](const Version_Hash& cache) { return cache.getValue(name, dateText); });
}

StringBase<char> Version::getValueInstall(const char* name, const char* fileName) {
  // A given file is read on every call and replaces the shared cache, so later queries of a kind
  // already loaded see its values too. Null behaves like getValue(name).
  return Ask<StringBase<char>>(Version_Imp::kSingleValue, fileName, fileName != nullptr,
                               [&](const Version_Hash& cache) { return cache.getValue(name, ""); });
}

std::vector<StringBase<char>> Version::getValueList(const char* name, const char* fileName, bool load) {
  if (!load) return std::vector<StringBase<char>>();
  // `fileName` matters only while the list kind is pending; later calls answer from whatever the
  // cache holds.
  return Ask<std::vector<StringBase<char>>>(Version_Imp::kValueList, fileName, false,
                                            [&](const Version_Hash& cache) { return cache.getValueList(name); });
}

StringBase<char> Version::getOldestValue(const char* name) {
  return Ask<StringBase<char>>(Version_Imp::kOldestValue, nullptr, false,
                               [&](const Version_Hash& cache) { return cache.getOldestValue(name); });
}

StringBase<char> Version::toString(const char* toolName, const char* toolBuild) {
  const std::string text = "Release " + CurrentVersion() + " " + OrEmpty(toolName) + " " + OrEmpty(toolBuild) +
                           " (" + PlatformName() + ")";
  return StringBase<char>(text.c_str());
}

void Version::print(const char* toolName, const char* toolBuild) {
  // Kept in a named string so that the pointer passed below stays valid through the call.
  const std::string version = CurrentVersion();
  Message(__LINE__).issueStatus("Release %s - %s %s (%s)\n", version.c_str(), OrEmpty(toolName),
                                OrEmpty(toolBuild), PlatformName());
}

void Version::printCopyright() { Message(__LINE__).issueStatus("%s\n", kNotice); }

void Version::init(const char* toolName, const char* toolBuild) {
  print(toolName, toolBuild);
  printCopyright();
}

bool Version::splitVersion(const char* text, StringBase<char>& major, StringBase<char>& minor,
                           StringBase<char>& patch) {
  if (text == nullptr) return false;
  // Only the leading digits and dots can take part in the numbers; whatever
  // follows them is taken by the pattern's tail. Matching that prefix alone
  // (with the tail "." of Perl syntax, which takes line feeds too) gives the
  // same answer and keeps the recursive matcher off long outside texts.
  const std::size_t prefix = std::strspn(text, "0123456789.");
  if (prefix > kMaxVersionPrefix) return false;
  const std::string head(text, prefix);
  // Needs at least two numbers: "7.2.13 beta" gives 7, 2 and 13, "7.2" gives an empty patch and
  // "7" fails. In "7.2.x" the tail takes the last dot, so the patch is empty again.
  static const std::regex kPattern(R"((\d+)[.](\d+)(?:[.](\d+))?[\s\S]*)");
  std::smatch match;
  try {
    if (!std::regex_match(head, match, kPattern)) return false;
  } catch (const std::regex_error&) {
    return false;  // beyond the matcher's own limits
  }
  // The outputs are written only on success; after false they keep their old values.
  major = StringBase<char>(match.str(1).c_str());
  minor = StringBase<char>(match.str(2).c_str());
  patch = StringBase<char>(match[3].matched ? match.str(3).c_str() : "");
  return true;
}

void Version::ResetCache() {
  // With the lock held, the flags cannot be set between another thread's load and its clearing of
  // the flag, which would lose the reset. The entries stay until the next query of some kind loads
  // again.
  Version_Imp::WriteLock();
  for (int kind = 0; kind < Version_Imp::kKinds; ++kind)
    Version_Imp::Pending(static_cast<Version_Imp::Kind>(kind)).store(true, std::memory_order_release);
  Version_Imp::WriteUnlock();
}

}  // namespace Port
