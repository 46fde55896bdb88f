// Version.h
//
// Port::Version answers questions on the installation's "fileset.txt", the
// dated record of named facts about the installed release ("version",
// "summary", ...), prints the release banner of a tool and splits version
// texts into their numbers. Port::Version_Hash is the process-wide cache of
// the file: each name with its (date, value) entries, newest first.
//
//   Port::Version::init("mytool", "B.01");   // Release 7.2 - mytool B.01 (lin64)
//   Port::StringBase<char> v = Port::Version::getValue("version");
//   Port::Version::splitVersion(v.GetBuffer(), major, minor, patch);
#pragma once

#include "vexmar/foundation/Export.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "vexmar/foundation/StringBase.h"

namespace Port {

// Version_Hash
//
// Maps each name to its entries (date as a calendar time, value), ordered
// from the newest date to the oldest; among equal dates an entry added
// earlier comes first. Not synchronised: the process-wide instance is
// guarded by Port::Version's lock; a local instance belongs to one thread.
// Nothing is thrown but std::bad_alloc.
class PORT_API Version_Hash {
 public:
  Version_Hash() = default;
  virtual ~Version_Hash();

  // Enters `value` for `name` after every entry of `name` dated `date` or
  // later.
  void AddEntry(const std::string& name, long long date, const std::string& value);

  // The value recorded for `name` with exactly the date of `dateText` (read
  // as a fileset date); with a null or empty date text, or for the name
  // "summary", the newest value. The empty text when there is none or the
  // date text cannot be read.
  StringBase<char> getValue(const char* name, const char* dateText) const;

  // The oldest value of `name`, or the empty text.
  StringBase<char> getOldestValue(const char* name) const;

  // Every value of `name`, newest first; empty when there is none.
  std::vector<StringBase<char>> getValueList(const char* name) const;

  // Forgets every entry.
  void Empty();

 private:
  std::map<std::string, std::vector<std::pair<long long, std::string>>> entries_;
};

// Version
//
// Queries on the located (or a named) fileset.txt through one process-wide
// cache, which each kind of query (single value, value list, oldest value)
// loads on its first use. A missing fileset.txt is reported as an error once
// per load and every query then answers with the empty text or list. A
// failing lock ends the process with a fatal message (exit status 19), as
// does running out of memory. Every member may be called from any thread.
class PORT_API Version {
 public:
  Version() = delete;

  // The newest value of `name`, or the empty text.
  static StringBase<char> getValue(const char* name);

  // The value of `name` recorded with exactly the date `dateText`; with an
  // empty date text, or for "summary", the newest value; the empty text when
  // there is none or the date text cannot be read.
  static StringBase<char> getValue(const char* name, const char* dateText);

  // Reloads the single-value cache from `fileName`, then as getValue(name).
  static StringBase<char> getValueInstall(const char* name, const char* fileName);

  // With `load` set: every value of `name`, newest first, after loading
  // (from `fileName`, or when null from the located fileset.txt) if value
  // lists have not loaded yet. With `load` clear: an empty list.
  static std::vector<StringBase<char>> getValueList(const char* name, const char* fileName,
                                                    bool load);

  // The oldest value of `name`, or the empty text.
  static StringBase<char> getOldestValue(const char* name);

  // "Release <version> <tool> <build> (<platform>)".
  static StringBase<char> toString(const char* toolName, const char* toolBuild);

  // Issues the status message "Release <version> - <tool> <build> (<platform>)".
  static void print(const char* toolName, const char* toolBuild);

  // Issues the vendor's notice line as a status message.
  static void printCopyright();

  // The tool's release banner: print() followed by printCopyright().
  static void init(const char* toolName, const char* toolBuild);

  // True when the whole of `text` is "<major>.<minor>" optionally followed by
  // ".<patch>" and then anything; `major` and `minor` receive the first two
  // numbers, `patch` the third or the empty text. On false the outputs are
  // left as they were. A null text is false, as is one that opens with more
  // than 256 digits and dots.
  static bool splitVersion(const char* text, StringBase<char>& major, StringBase<char>& minor,
                           StringBase<char>& patch);

  // Waits for a load in progress and marks every kind of query to reload
  // fileset.txt on its next use.
  static void ResetCache();
};

}  // namespace Port
