/*
 * Turns a command into program arguments, starts it on pipes and collects its output. The
 * arguments from ChildArguments() go to StartChild(), which fills a Child; DrainOutput() is then
 * called repeatedly until `eof`, and CloseChild() ends the use of the descriptors. Error texts go
 * through the message dispatcher, with plain formatting as the fallback.
 */
#include "process/ChildRun.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/Process.h"
#include "vexmar/foundation/CString.h"
#include "vexmar/messages/MsgDispatcher.h"

namespace Port::detail {

namespace {

constexpr const char* kModule = "Portability";
constexpr std::size_t kReadBlock = 64 * 1024;

// Translated when the dispatcher is there, formatted here otherwise.
wchar_t* Translate(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
wchar_t* Translate(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  wchar_t* text = Port_MsgDispatcher::translateMsgVa(kModule, fmt, args);
  va_end(args);
  if (text != nullptr) return text;
  // The first pass has used up the argument list, so it is started afresh. Text beyond 1023 bytes
  // is cut.
  va_start(args, fmt);
  char buffer[1024];
  std::vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  return Port::strtowcs(buffer);
}

}  // namespace

std::vector<std::string> ChildArguments(CmdLine& command, bool allowShell) {
  std::vector<std::string> args;
  // StartChild() answers an empty list with EINVAL.
  if (!command.isValid()) return args;
  if (allowShell && command.fromVector()) {
    const char* joined = command.text();
    // The joined text only decides; the shell gets the arguments quoted one by one. {"ls", "*.c"}
    // runs as 'ls' '*.c', so the pattern arrives unexpanded.
    if (NeedsShell(joined)) return {"/bin/sh", "-c", ShellCommandFor(command.argc(), command.argv())};
    for (int i = 0; i < command.argc(); ++i) args.emplace_back(command.argv()[i]);
  } else {
    if (allowShell && NeedsShell(command.text())) return {"/bin/sh", "-c", command.text()};
    // Splitting a text keeps its quotes, so they come off here. Arguments given as a vector are
    // final and are copied unchanged above.
    for (int i = 0; i < command.argc(); ++i) args.push_back(UnquoteArgument(command.argv()[i]));
  }
  // A valid command has at least one argument, so args[0] exists.
  for (char& c : args[0])
    if (c == '\\') c = '/';
  return args;
}

int StartChild(const std::vector<std::string>& args, bool captureOutput, bool pipeStdin, Child& child) {
  child = Child();
  if (args.empty() || args[0].empty()) return EINVAL;
  std::vector<const char*> argv;
  // These pointers borrow from `args`, which must stay unchanged until the child is spawned.
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);

  int stdinRead = -1, outWrite = -1;
  if (pipeStdin) {
    if (int e = platform::CreatePipe(stdinRead, child.stdinWrite)) return e;
  }
  if (captureOutput) {
    if (int e = platform::CreatePipe(child.outputRead, outWrite)) {
      platform::CloseFd(stdinRead);
      CloseChild(child);
      return e;
    }
    // Lets DrainOutput() return when the pipe is empty instead of waiting for the child.
    platform::SetNonBlocking(child.outputRead);
  }
  platform::SpawnRequest request;
  request.argv = argv.data();
  // A bare name such as "sort" is searched for; "./sort" is taken as a path.
  request.searchPath = std::strchr(argv[0], '/') == nullptr;
  request.stdinFd = stdinRead;
  request.stdoutFd = outWrite;
  request.stderrFd = outWrite;
  const int e = platform::SpawnChild(request, child.pid);
  // The parent drops its copies of the child's ends. While it held the write end, the output pipe
  // could not reach its end.
  platform::CloseFd(stdinRead);
  platform::CloseFd(outWrite);
  if (e != 0) {
    CloseChild(child);
    child.pid = -1;
    return e;
  }
  child.processFd = platform::OpenProcessDescriptor(child.pid);
  return 0;
}

bool DrainOutput(Child& child, std::string& into, std::size_t limit) {
  if (child.outputRead < 0 || child.eof) return true;
  const std::size_t start = into.size();
  // The limit is checked between blocks, so it can be passed: with 100000 and full blocks, reading
  // stops at 131072.
  while (into.size() - start < limit) {
    // Read straight into the text: no second copy of the output.
    const std::size_t at = into.size();
    into.resize(at + kReadBlock);
    const long long got = platform::ReadSome(child.outputRead, into.data() + at, kReadBlock);
    into.resize(at + static_cast<std::size_t>(got > 0 ? got : 0));
    if (got == 0) {
      child.eof = true;
      return true;
    }
    // An empty pipe is no error; the caller tries again later.
    if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
    // A short block means the pipe held no more for now; an end is noticed on the next call.
    if (static_cast<std::size_t>(got) < kReadBlock) return true;
  }
  return true;
}

void CloseChild(Child& child) {
  platform::CloseFd(child.processFd);
  platform::CloseFd(child.outputRead);
  platform::CloseFd(child.stdinWrite);
  child.processFd = child.outputRead = child.stdinWrite = -1;
}

void RemoveCarriageReturns(std::string& text) {
  if (text.find('\r') == std::string::npos) return;
  // "a\r\nb\r" becomes "a\nb\r".
  const bool finalReturn = !text.empty() && text.back() == '\r';
  std::size_t out = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] != '\r') text[out++] = text[i];
  text.resize(out);
  if (finalReturn) text += '\r';
}

void RemoveCarriageReturnsBeforeLineFeeds(std::string& text) {
  std::size_t out = 0;
  // Rewriting in place works because `out` never passes `i`. "\r\r\n" becomes "\r\n", and a return
  // at the very end stays.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) text[out++] = text[i];
  text.resize(out);
}

wchar_t* BuildProcessErrmsg(CmdLine* command, unsigned long errorCode) {
  if (command == nullptr) return nullptr;
  if (!command->isValid()) return Translate("Invalid command line.");
  const char* program = command->program();
  if (errorCode != 0) {
    std::string reason = platform::ErrorText(static_cast<int>(errorCode));
    const std::size_t cr = reason.find('\r');
    // The system's text counts only up to its first carriage return.
    if (cr != std::string::npos) reason.resize(cr);
    if (reason.empty()) return Translate("%s: Error code %ld.", program, static_cast<long>(errorCode));
    return Translate("%s: %s", program, reason.c_str());
  }
  return Translate("%s: unknown error occurred.", program);
}

}  // namespace Port::detail
