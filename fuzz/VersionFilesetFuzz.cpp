// Feeds arbitrary bytes to the fileset reader of version information: as the
// lines of a Port::Version_Hash, queried for every name the lines give, and
// as a file loaded through Port::Version; every value also goes through
// splitVersion.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "env/VersionImp.h"
#include "vexmar/env/Version.h"

namespace {

// Aborting is what libFuzzer records as a crash, and unlike assert it still fires when NDEBUG is
// defined.
void Check(bool ok) {
  if (!ok) std::abort();
}

// Copies up to the first NUL, so comparisons made through it ignore anything after one.
std::string S(const Port::StringBase<char>& s) { return std::string(s.GetBuffer()); }

// A final newline adds no empty line, but blank lines inside the text are kept: "a\n\nb\n" gives
// "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The name part of a fileset line (between "::" and '='), trimmed of blanks
// and tabs; empty when the line has none.
std::string NameOf(const std::string& line) {
  const std::size_t colons = line.find("::");
  if (colons == std::string::npos) return std::string();
  const std::size_t equals = line.find('=', colons + 2);
  if (equals == std::string::npos) return std::string();
  // For "x:: ab =1", colons is 1 and equals is 7, so this takes the four characters " ab " and the
  // trimming below leaves "ab".
  std::string name = line.substr(colons + 2, equals - colons - 2);
  const std::size_t first = name.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return name.substr(first, name.find_last_not_of(" \t") - first + 1);
}

void CheckSplit(const std::string& text) {
  // The starting values are markers: a refused text must leave all three untouched, which the else
  // branch checks.
  Port::StringBase<char> major("m"), minor("n"), patch("p");
  if (Port::Version::splitVersion(text.c_str(), major, minor, patch)) {
    Check(major.GetLength() > 0 && minor.GetLength() > 0);
    for (const char* p = major.GetBuffer(); *p != '\0'; ++p) Check(*p >= '0' && *p <= '9');
    for (const char* p = minor.GetBuffer(); *p != '\0'; ++p) Check(*p >= '0' && *p <= '9');
  } else {
    Check(S(major) == "m" && S(minor) == "n" && S(patch) == "p");
  }
}

// Ties three lookups together: the value for an empty date must be the front of the list and the
// oldest value its back, and a name with no values must give empty text for both.
void QueryName(const Port::Version_Hash& hash, const std::string& name, const std::vector<std::string>& lines) {
  const std::vector<Port::StringBase<char>> list = hash.getValueList(name.c_str());
  const std::string newest = S(hash.getValue(name.c_str(), ""));
  const std::string oldest = S(hash.getOldestValue(name.c_str()));
  if (list.empty()) {
    Check(newest.empty() && oldest.empty());
  } else {
    Check(newest == S(list.front()));
    Check(oldest == S(list.back()));
  }
  for (const Port::StringBase<char>& v : list) CheckSplit(S(v));
  for (std::size_t i = 0; i < lines.size() && i < 4; ++i) {
    // Without "::" find returns npos and the whole line serves as the date, so malformed dates are
    // tried too. The results are ignored; the calls only have to return.
    const std::string date = lines[i].substr(0, lines[i].find("::"));
    hash.getValue(name.c_str(), date.c_str());
    Port::Version_Imp::ReadDate(date);
  }
}

// A file of this process for the loader's path.
const std::string& TempFile() {
  // The process id keeps fuzzers running in parallel from overwriting each other's file.
  static const std::string name = "/tmp/fuzz_fileset_" + std::to_string(::getpid()) + ".txt";
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = Lines(text);
  Port::Version_Hash hash;
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) Port::Version_Imp::EnterLine(hash, *it);

  std::vector<std::string> names{"version", "summary", ""};
  for (std::size_t i = 0; i < lines.size() && names.size() < 12; ++i) {
    // A name holding a NUL is left out, since c_str() would pass on only the part before it.
    const std::string name = NameOf(lines[i]);
    if (!name.empty() && name.find('\0') == std::string::npos) names.push_back(name);
  }
  for (const std::string& name : names) QueryName(hash, name, lines);
  CheckSplit(text.substr(0, text.find('\0')));
  hash.Empty();
  Check(hash.getValueList("version").empty());

  if (FILE* f = std::fopen(TempFile().c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    // Closing flushes the buffered bytes, so it has to come before the loader opens the same path.
    std::fclose(f);
    for (const std::string& name : names) Port::Version::getValueInstall(name.c_str(), TempFile().c_str());
    Port::Version::ResetCache();
    Port::Version::getValueList("version", TempFile().c_str(), true);
  }
  return 0;
}
