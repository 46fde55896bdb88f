// PortProcess.h
//
// Port_Process, the older way to run one command synchronously: the child's
// standard output and standard error are handed to the overridable
// DispatchOutput() while it runs. It never runs a command interpreter.
//
//   class Collect : public Port_Process {
//     void DispatchOutput(char const* text, unsigned char, void*) override { log(text); }
//   } run(0);
//   run.Run("cc -c file.c");
#pragma once

#include "vexmar/foundation/Export.h"

#include "vexmar/process/Process.h"

class Port_ProcessImp;

// Port_Process
//
// Run() splits the command like Port::Process, refuses one that would need
// "/bin/sh" (InvalidCommand), starts the child with its output on a pipe and
// the caller's standard input, and waits. With a time limit (seconds, 0 or
// negative: none) output is passed to DispatchOutput() as it arrives, and
// at least once a limit's time; without one, all of it at the end. Each call
// of DispatchOutput() gets the text (carriage returns removed), whether the
// child has ended, and the user data. With the setting "VMR_LINUX_WINE" set
// and non-empty (read once per process) the output is read in pieces of up
// to 16384 bytes, each passed on, only carriage returns before a line feed
// removed. One thread uses an object at a time. Not copyable. The virtual
// table holds DispatchOutput() and then the destructor.
class PORT_API Port_Process {
 protected:
  // Receives the child's output; the base version does nothing.
  virtual void DispatchOutput(char const* text, unsigned char finished, void* userData);

 public:
  using PROCESS_STATUS = Port::Process::PROCESS_STATUS;
  using enum Port::Process::PROCESS_STATUS;

  explicit Port_Process(int timeoutSeconds);
  virtual ~Port_Process();
  Port_Process(const Port_Process&) = delete;
  Port_Process& operator=(const Port_Process&) = delete;

  // Returns Finished, Failed (the error number is kept) or InvalidCommand.
  PROCESS_STATUS Run(char const* command);

  // The value passed to DispatchOutput().
  void SetUserData(void* userData);

  int GetChildRetcode() const;
  unsigned long GetProcessID() const;
  // As Port::Process::GetProcessErrmsg(): a new text freed with array delete.
  wchar_t* GetProcessErrmsg() const;

 private:
  Port_ProcessImp* imp_;
};
