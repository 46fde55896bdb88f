// CmdHelpFile.h
//
// Finding and printing a tool's help file for the general UT_CMDARGS
// constructors: the name made from the format string, the architecture
// search, the general search and the printing in pieces.
#pragma once

#include <string>

#include "vexmar/env/PathList.h"

namespace Port::detail {

// The format's first word (up to the first blank), cut at its first ".exe".
std::string HelpCommandName(const char* format);

// HelpCommandName() followed by ".usg".
std::string HelpFileName(const char* format);

// Whether `word` may name a folder or file inside an installation root: not
// empty, no '/' or '\\', not "." or "..".
bool StaysInsideRoot(const std::string& word);

// The first existing "<root>/<arch>/msgs/<language>/<name>", then
// "<root>/<arch>/data/<name>", over the roots in order; empty when none, or
// when `arch` does not stay inside a root.
std::string FindArchitectureHelp(const PathList& roots, const std::string& arch, const char* language,
                                 const std::string& name);

// The first existing "<root>/base/msgs/<language>/<name>", then
// "<root>/data/<name>"; empty when none.
std::string FindGeneralHelp(const PathList& roots, const char* language, const std::string& name);

// Prints the file as help: the status message " \n", then each line in
// pieces of at most 511 characters, each a status message "%z" ending with
// one newline. False when the file cannot be opened.
bool PrintHelpFile(const std::string& path);

}  // namespace Port::detail
