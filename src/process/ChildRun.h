// ChildRun.h: the pieces both child-process classes are made of: the
// arguments a command runs with, starting a child on pipes, draining its
// output and removing carriage returns.
#pragma once

#include <string>
#include <vector>

#include "process/CmdLine.h"

namespace Port::detail {

constexpr unsigned long kNoPid = 0xFFFFFFFFul;

// The program and arguments a command runs as: "/bin/sh" "-c" and one text
// when it needs the interpreter (and `allowShell`), else its own arguments
// with the program's backslashes turned into '/'.
std::vector<std::string> ChildArguments(CmdLine& command, bool allowShell);

// A running child and the parent's ends of its pipes.
struct Child {
  int pid = -1;
  int processFd = -1;  // readable when the child has ended; -1 when the system has none
  int outputRead = -1;
  int stdinWrite = -1;
  bool eof = false;  // the output pipe reached its end
};

// Starts a child. `captureOutput` puts its standard output and standard
// error on one pipe (read without blocking); `pipeStdin` gives it a pipe as
// standard input. 0, or the error number (nothing is left open).
int StartChild(const std::vector<std::string>& args, bool captureOutput, bool pipeStdin, Child& child);

// Reads what the output pipe holds now, appending it to `into`, until the
// pipe is empty or `limit` bytes came in; never waits for the end of the
// pipe (a descendant may hold it open). False on a read error.
bool DrainOutput(Child& child, std::string& into, std::size_t limit = static_cast<std::size_t>(-1));

// How much one step passes on at most while a child writes without pause.
constexpr std::size_t kPassOnLimit = 256 * 1024;

// Closes the parent's pipe ends and the process descriptor.
void CloseChild(Child& child);

// Removes every carriage return except a final one.
void RemoveCarriageReturns(std::string& text);

// Removes the carriage returns that come before a line feed.
void RemoveCarriageReturnsBeforeLineFeeds(std::string& text);

// The text of GetProcessErrmsg(): see Port::Process.
wchar_t* BuildProcessErrmsg(CmdLine* command, unsigned long errorCode);

}  // namespace Port::detail
