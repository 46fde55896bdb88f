// Process.h
//
// Port::Process runs another program as a child process: it builds the
// child's command line, starts it, hands its standard output and standard
// error to a Port::ChildOutput receiver while it runs, waits with an optional
// time limit and reports the exit code. A child can also be started
// without waiting and watched by a thread of its own, and it can be ended
// together with all its descendants.
//
//   Port::Process child(5000);                       // at most 5 seconds
//   if (child.Run("make -s all", true, false) == Port::Process::Finished)
//     report(child.GetChildRetcode());
#pragma once

#include "vexmar/foundation/Export.h"

#include <memory>

namespace Port {

namespace detail {
class ProcessImp;
}  // namespace detail

// ChildOutput
//
// Receives a child's output. OnOutput() gets each piece of text as read
// (carriage returns removed except a final one), and a null text after each
// step that is not the last; `last` is set for the final piece (or a null
// text when nothing was left). OnWait() is called after every waiting step.
// Both run on the thread that waits: the caller's for a synchronous run, the
// watching thread for one that does not wait. Port::Process owns the
// receiver handed to it and deletes it when the run ends.
class PORT_API ChildOutput {
 public:
  virtual void OnOutput(char const* text, bool last) = 0;
  virtual void OnWait() = 0;
  virtual ~ChildOutput();
};

// Process
//
// Holds at most one child at a time. Run() and RunNoWindow() start alike on
// this system (there is no console window to show or hide). A command text
// that holds '*', '?', '|', '%', or '<' or '>' outside quotes runs through
// "/bin/sh" "-c"; an argument vector that needs it is joined with each
// argument quoted for the shell, except arguments that are exactly a pipe
// or redirection operator, so that no argument's content is run. A
// synchronous run that passes its time limit ends the child with exit code
// 0; a watched one ends it with 199. The destructor of an object that chose
// killOnDestroy for a watched run ends the child and waits for it; without
// it the child runs on and the watching thread reaps it. Failures give the
// status Failed and keep the system's error number (GetProcessErrmsg()).
// One thread uses an object at a time; the status, exit code and pid may
// be read while a watching thread runs. Not copyable.
class PORT_API Process {
 public:
  enum PROCESS_STATUS {
    Finished = 0,        // the child ran to its end and its exit code was read
    Failed = 1,          // a system call failed, or a watched child ended with a non-zero code
    InvalidCommand = 2,  // an empty command, or one that cannot be split
    Running = 3,         // started without waiting and being watched
    NotStarted = 4,      // nothing has been run yet
  };

  // No time limit, or `timeout` milliseconds (0xFFFFFFFF: none).
  Process();
  explicit Process(unsigned int timeout);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Run(), RunNoWindow()
  //
  // Runs a command text or an argument vector. With a receiver the child's
  // standard output and standard error go to it: every `pollInterval`
  // milliseconds and whenever output arrives it is passed on; with a poll
  // interval of 0 all of it is passed on at the end. `wait` false starts a
  // watched run and returns Running. `pipeStdin` gives the child a pipe as
  // standard input, written with WriteToChild(). While a watched child of
  // this object runs nothing starts: Run() returns Running, RunNoWindow()
  // NotStarted.
  PROCESS_STATUS Run(char const* command, std::unique_ptr<ChildOutput> receiver,
                     unsigned int pollInterval, bool wait, bool killOnDestroy, bool pipeStdin);
  PROCESS_STATUS RunNoWindow(char const* command, std::unique_ptr<ChildOutput> receiver,
                             unsigned int pollInterval, bool wait, bool killOnDestroy,
                             bool pipeStdin);
  PROCESS_STATUS Run(int argc, char const* const* argv, std::unique_ptr<ChildOutput> receiver,
                     unsigned int pollInterval, bool wait, bool killOnDestroy, bool pipeStdin);
  PROCESS_STATUS RunNoWindow(int argc, char const* const* argv,
                             std::unique_ptr<ChildOutput> receiver, unsigned int pollInterval,
                             bool wait, bool killOnDestroy, bool pipeStdin);

  // The same without a receiver: poll interval 200, no standard-input pipe.
  PROCESS_STATUS Run(char const* command, bool wait, bool killOnDestroy);
  PROCESS_STATUS Run(int argc, char const* const* argv, bool wait, bool killOnDestroy);
  PROCESS_STATUS RunNoWindow(char const* command, bool wait, bool killOnDestroy);
  PROCESS_STATUS RunNoWindow(int argc, char const* const* argv, bool wait, bool killOnDestroy);

  // WriteToChild()
  //
  // Writes the bytes to the standard-input pipe of the last run while it is
  // open; the count written, or -1 when there is no pipe, nothing was
  // written or the child has closed its input (no SIGPIPE is raised). Any
  // thread, one writer at a time.
  long long WriteToChild(void const* data, unsigned long long size) const;

  // The stored status, exit code and process id (0xFFFFFFFF when none).
  PROCESS_STATUS ChildProcStatus() const;
  int GetChildRetcode() const;
  unsigned long GetChildPID() const;

  // The id of the calling process.
  static unsigned long GetParentPID();

  // IsAbortExitCode(): true exactly for 0xC000013A, the code of a child
  // ended by Ctrl-C (SIGINT here). IsCrashExitCode(): true when either of
  // the two highest bits is set and the code is not 0xC000013A; a child
  // ended by any other signal reports 0xC0000000 plus the signal number.
  static bool IsAbortExitCode(int code);
  static bool IsCrashExitCode(int code);

  // GetProcessErrmsg()
  //
  // A new wide text, freed with array delete, on the last failure:
  // "Invalid command line." for an unusable command, "<program>: <system
  // text>" for a stored error number, "<program>: unknown error occurred."
  // otherwise; null when no command was run.
  wchar_t* GetProcessErrmsg() const;

  // TerminateChildProc()
  //
  // Ends the child and every descendant: the child is stopped first, its
  // tree is collected until no new process appears (each one stopped as it
  // is found, so none can escape by forking or being reparented), then all
  // are killed. The child's exit code is recorded as 199. Unless `quiet`, a
  // status message says so first. True when the child was ended; otherwise
  // the system's error number is stored.
  bool TerminateChildProc(bool quiet);

 private:
  detail::ProcessImp* imp_;
};

}  // namespace Port
