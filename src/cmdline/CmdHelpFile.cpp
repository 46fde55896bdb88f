// Help files of tools: where they are found and how they are printed.
#include "cmdline/CmdHelpFile.h"

#include <cstring>
#include <memory>
#include <string>

#include "vexmar/files/File.h"
#include "vexmar/foundation/CString.h"
#include "vexmar/foundation/StringBase.h"
#include "vexmar/messages/MsgManData.h"
#include "vexmar/streams/Stream.h"

namespace {

constexpr const char* kModule = "Portability";
constexpr const char* kSource = "basutcmdargimp";
constexpr const char* kRevision = "$Revision: 1.1 $";
constexpr std::size_t kPiece = 511;

Port_MsgManData& Message(int line) { return Port_MsgManData::createObject(kModule, kSource, line, kRevision); }

// The first candidate that exists, over every root for each pattern in turn.
template <class Pattern>
std::string FirstExisting(const Port::PathList& roots, Pattern pattern) {
  for (Port::PathListIterator it = roots.begin(); it != roots.end(); ++it) {
    const std::string candidate = pattern(std::string(it->GetBuffer()));
    if (Port::File::exist(candidate.c_str())) return candidate;
  }
  return std::string();
}

// A NUL byte cannot pass through the message path; it is shown as a blank
// so that the rest of the piece is not lost.
void PrintPiece(std::string bytes) {
  for (char& c : bytes)
    if (c == '\0') c = ' ';
  // The converted text is owned here and freed with array delete; a null result leaves an empty
  // text, so the piece still prints as a bare newline.
  std::unique_ptr<wchar_t[]> wide(Port::strtowcs(bytes.c_str()));
  std::wstring text = wide ? std::wstring(wide.get()) : std::wstring();
  text += L'\n';
  Message(__LINE__).issueStatus("%z", text.c_str());
}

}  // namespace

namespace Port::detail {

// A null format gives an empty name. The cut at the blank comes first, so only the first word is
// searched for ".exe": "tool.exe <in>" becomes "tool.exe" and then "tool".
std::string HelpCommandName(const char* format) {
  std::string word = format != nullptr ? format : "";
  word = word.substr(0, word.find(' '));
  const std::size_t exe = word.find(".exe");
  return exe == std::string::npos ? word : word.substr(0, exe);
}

std::string HelpFileName(const char* format) { return HelpCommandName(format) + ".usg"; }

bool StaysInsideRoot(const std::string& word) {
  return !word.empty() && word != "." && word != ".." && word.find_first_of("/\\") == std::string::npos &&
         word.find('\0') == std::string::npos;
}

std::string FindArchitectureHelp(const PathList& roots, const std::string& arch, const char* language,
                                 const std::string& name) {
  // `arch` becomes a path component below, so a value such as ".." or "a/b" gives the empty result
  // before a root is tried.
  if (!StaysInsideRoot(arch)) return std::string();
  // The msgs folder is tried in every root before the first data folder, so a msgs file in the
  // last root wins over a data file in the first.
  std::string found = FirstExisting(
      roots, [&](const std::string& r) { return r + "/" + arch + "/msgs/" + language + "/" + name; });
  if (found.empty())
    found = FirstExisting(roots, [&](const std::string& r) { return r + "/" + arch + "/data/" + name; });
  return found;
}

std::string FindGeneralHelp(const PathList& roots, const char* language, const std::string& name) {
  std::string found =
      FirstExisting(roots, [&](const std::string& r) { return r + "/base/msgs/" + language + "/" + name; });
  if (found.empty()) found = FirstExisting(roots, [&](const std::string& r) { return r + "/data/" + name; });
  return found;
}

bool PrintHelpFile(const std::string& path) {
  Port::Stream* in = Port::File::open(path.c_str(), Port::Stream::Read, false);
  if (in == nullptr) return false;
  Message(__LINE__).issueStatus(" \n");
  Port::StringBase<char> line;
  for (;;) {
    // False with text is a last line that is still printed before the loop stops; false without
    // text stops at once.
    const bool ended = line.ReadLine(in);
    // Building the string by length keeps an embedded NUL byte, which PrintPiece() then turns into
    // a blank.
    const std::string text(line.GetBuffer(), static_cast<std::size_t>(line.GetLength()));
    if (!ended && text.empty()) break;
    std::size_t at = 0;
    // The body runs once even for empty text, so empty lines are kept. A line of 1100 bytes goes
    // out as pieces of 511, 511 and 78; one of 1022 as two, with no empty third.
    do {
      PrintPiece(text.substr(at, kPiece));
      at += kPiece;
    } while (at < text.size());
    if (!ended) break;
  }
  Port::File::close(in);
  return true;
}

}  // namespace Port::detail
