// CmdLine.h: the command of a child process, as a text, as arguments or both.
#pragma once

#include <string>
#include <vector>

namespace Port {

// CmdLine
//
// Built from a text (valid when not empty; split into arguments on demand,
// and invalid when a quoted part has no closing quote), from a count and an
// array (valid when both are given), or from a null-terminated array (valid
// when it holds an argument). Copies are deep. The text of an argument
// command is the arguments joined on demand.
class CmdLine {
 public:
  explicit CmdLine(const char* text);
  CmdLine(int argc, const char* const* argv);
  explicit CmdLine(const char* const* argv);
  CmdLine(const CmdLine& other);
  CmdLine& operator=(const CmdLine& other);
  ~CmdLine();

  bool isValid();
  // The whole command line; null for an invalid vector.
  const char* text();
  int argc();
  // The arguments, null-terminated; null when invalid.
  char** argv();
  // The first argument; null when invalid.
  const char* program();

  // Whether the command was given as a vector (else as a text).
  bool fromVector() const { return fromVector_; }

 private:
  void assign(const CmdLine& other);
  void clear();
  void setArguments(const std::vector<std::string>& args);
  bool split();

  char* text_ = nullptr;
  int argc_ = 0;
  char** argv_ = nullptr;
  char* program_ = nullptr;
  bool valid_ = false;
  bool fromVector_ = false;
  bool split_ = false;
};

// Splits a command text at white space; a double quote that starts the text
// or does not follow a backslash opens a part that runs, quote characters
// and white space included, to the closing quote (a backslash before a quote
// keeps it inside). False for a part without its closing quote.
bool SplitCommandText(const char* text, std::vector<std::string>& args);

// Each non-empty argument followed by one blank.
std::string JoinArguments(int argc, const char* const* argv);

// Whether a command text needs the command interpreter: it holds '*', '?',
// '|' or '%', or '<' or '>' outside double- and single-quoted parts.
bool NeedsShell(const char* text);

// An argument as the program receives it: the double quotes of the split
// text removed, a backslash-quote pair read as a quote.
std::string UnquoteArgument(const std::string& arg);

// The joined text for "/bin/sh" "-c": every argument quoted for the shell,
// except one that is exactly a pipe or redirection operator.
std::string ShellCommandFor(int argc, const char* const* argv);

}  // namespace Port
