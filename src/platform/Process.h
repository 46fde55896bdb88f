// Process.h
//
// Child processes: starting a program on pipes, waiting for it or for its
// output, reading its exit code, stopping and killing it, and the parent ids
// of the processes of the machine. Every call reports failure with a result
// of -1 (or false) and the system's error number, never by raising a signal.
#pragma once

#include "platform/ErrorText.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Port::platform {

// Exit codes that stand for a child that a signal ended: SIGINT gives the
// code of a console program ended by Ctrl-C, any other signal
// kSignalExitBase plus the signal number.
constexpr int kInterruptExitCode = static_cast<int>(0xC000013Au);
constexpr int kSignalExitBase = static_cast<int>(0xC0000000u);

// The exit code recorded for a child ended by `signal`.
int SignalExitCode(int signal) noexcept;

// The signal that ended a child with `exitCode`, or 0 when the code stands
// for no signal.
int SignalOfExitCode(int exitCode) noexcept;

// What a new child gets: its arguments (null-terminated, argv[0] the
// program), whether a program without '/' is looked up on "PATH", and the
// descriptors that become its standard input, output and error (-1: the
// parent's own). The child starts with an empty signal mask and the default
// handling of every signal the parent catches.
struct SpawnRequest {
  const char* const* argv = nullptr;
  bool searchPath = true;
  int stdinFd = -1;
  int stdoutFd = -1;
  int stderrFd = -1;
};

// Starts the child; 0 and its pid in `pid`, or the error number (ENOENT
// for a program that is not found, EACCES for one that may not be run).
int SpawnChild(const SpawnRequest& request, int& pid) noexcept;

// A pipe whose two ends are not inherited by children (they are given to a
// child only through SpawnRequest); 0, or the error number.
int CreatePipe(int& readEnd, int& writeEnd) noexcept;

// Makes reads of `fd` return at once when nothing is waiting.
bool SetNonBlocking(int fd) noexcept;

// Closes `fd` (ignores -1).
void CloseFd(int fd) noexcept;

// The number of bytes waiting in the pipe `fd`, or -1 with errno.
long long BytesWaiting(int fd) noexcept;

// Reads up to `n` bytes: the count, 0 at the end, -1 with errno (EAGAIN when
// a non-blocking descriptor holds nothing).
long long ReadSome(int fd, void* buffer, std::size_t n) noexcept;

// Writes the bytes to a pipe; the count written, or -1 with errno (EPIPE
// when the reader has gone: the process does not receive SIGPIPE).
long long WriteToPipe(int fd, const void* data, std::size_t n) noexcept;

// A descriptor that becomes readable when the process `pid` (a child of
// this process) ends, or -1 when the system has none.
int OpenProcessDescriptor(int pid) noexcept;

// What a wait ended on.
enum class WaitEvent { ChildEnded, Output, TimedOut, Failed };

// Waits up to `milliseconds` (negative: no limit) until the child ends or
// `outputFd` (-1: none) has something to read. `processFd` is the child's
// process descriptor (-1: none, then the child is looked at every few
// milliseconds). Failed leaves the error number in errno.
WaitEvent WaitForChild(int pid, int processFd, int outputFd, int milliseconds) noexcept;

// Reaps the child when it has ended: true and its exit code (signals mapped
// by SignalExitCode) in `exitCode`; false while it runs, or on failure with
// errno. `block` waits for its end.
bool ReapChild(int pid, int& exitCode, bool block) noexcept;

// Sends SIGKILL, SIGSTOP or SIGCONT; 0 or the error number.
int KillProcess(int pid) noexcept;
int StopProcess(int pid) noexcept;
int ContinueProcess(int pid) noexcept;

// Whether a process with this id exists (one of another user counts).
bool ProcessExists(int pid) noexcept;

// The id of the calling process.
int OwnProcessId() noexcept;

// The parent id of every process of the machine, as pairs (pid, parent).
std::vector<std::pair<int, int>> ProcessParents();

// The program name of a process (its command name), empty when unknown.
std::string ProcessName(int pid);

// Waits for a process that was started without waiting, on a thread of its
// own, so that it does not stay behind as a zombie.
void ReapInBackground(int pid);

}  // namespace Port::platform
