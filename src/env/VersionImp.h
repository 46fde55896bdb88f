// VersionImp.h
//
// Port::Version_Imp, the state and loading behind Port::Version: the
// process-wide cache, its reader/writer lock, the load-pending flags of the
// three kinds of query, the fileset line reader and the date reader.
#pragma once

#include <atomic>
#include <string>

#include "vexmar/env/Version.h"
#include "vexmar/foundation/Thread.h"

namespace Port {

class Version_Imp {
 public:
  Version_Imp() = delete;

  // The kinds of query, each with its own load-pending flag.
  enum Kind { kSingleValue = 0, kValueList = 1, kOldestValue = 2, kKinds = 3 };

  // The process-wide cache and its lock, made on first use (and at load).
  static Version_Hash& Cache();
  static Port_ThrReaderWriterLock& Lock();
  static std::atomic<bool>& Pending(Kind kind);

  // Loads the cache for `kind` unless that kind has loaded already; with
  // `force`, loads in any case. `fileName` null locates fileset.txt.
  static void EnsureLoaded(Kind kind, const char* fileName, bool force);

  // Reads `fileName` (or the located fileset.txt) into the cache, which is
  // emptied first. The caller holds the write lock.
  static void LoadLocked(const char* fileName);

  // The first readable "<dir>/fileset.txt" of the installation roots; empty
  // (after the error message) when there is none.
  static std::string LocateFileset();

  // Enters one fileset line into `cache`; lines without "::" and a later '='
  // are ignored.
  static void EnterLine(Version_Hash& cache, const std::string& line);

  // The calendar time of a fileset date
  // ("Fri Jun 08 17:30:00 PDT 2012"), or -1 when it has not this form.
  static long long ReadDate(const std::string& text);

  // Takes the write lock; a failure releases it and ends the process.
  static void WriteLock();
  static void WriteUnlock();
  static void ReadLock();
  static void ReadUnlock();

  // Ends the process with the fatal message of a failing lock.
  [[noreturn]] static void LockFailed(unsigned int error);
  // Ends the process with the fatal "Out Of Memory" message.
  [[noreturn]] static void OutOfMemory();
};

}  // namespace Port
