// Spawn.h
//
// UT_SPAWN, the simple way of the UT_ layer to run a program: split a
// command line into arguments, then start the program and return at once,
// or run it to its end and keep its exit code. No output capture, no time
// limit (Port::Process has both).
//
//   UT_SPAWN spawn;
//   if (spawn.spawn_and_wait("cc -c file.c") != UT_SPAWN::Success) report(spawn.errmsg());
//   else use(spawn.get_child_retcode());
#pragma once

#include "vexmar/foundation/Export.h"

class UT_SPAWNIMP;

// UT_SPAWN
//
// A handle that owns one UT_SPAWNIMP; copies copy it. A command text is
// split at white space, a double quote keeping white space up to the next
// one (the quotes stay in the argument); a missing closing quote, a null or
// an empty command are internal errors with an internal message. Without
// wait the joined line may hold at most 2,047 characters; the program is
// started (looked up on "PATH") and reaped in the background. With wait
// the program is looked up on "PATH" and run to its end; when that is
// refused (EACCES) each directory of "PATH" is tried once more by hand. A
// program ended by a signal reports 0xC0000000 plus the signal number
// (0xC000013A for SIGINT). One thread uses an object at a time.
class PORT_API UT_SPAWN {
 public:
  enum Status { Success = 0, Error = 1 };

  UT_SPAWN();
  UT_SPAWN(const UT_SPAWN& other);
  UT_SPAWN& operator=(const UT_SPAWN& other);
  virtual ~UT_SPAWN();

  Status spawn(char const* command, unsigned char wait);
  Status spawn(int argc, char const* const* argv, unsigned char wait);
  Status spawn_and_wait(char const* command);
  Status spawn_and_wait(int argc, char const* const* argv);

  // The first argument of the last spawn (null before the first), the exit
  // code of the last program waited for, 0 always, and the error number of
  // the last failed start.
  char const* get_name() const;
  int get_child_retcode() const;
  int get_child_sig() const;
  int get_spawn_errno() const;

  // The calling thread's buffer of 256 characters, valid until its next
  // call: "Internal spawn error." after an unusable command line,
  // "<name>:  <system text>" after a failed start, else empty.
  char const* errmsg();

 private:
  UT_SPAWNIMP* imp_;
};
