// File.h
//
// Port::File, the static file operations of the library: tests on names
// (existence, writability) with a per-thread error number, and the Init
// object that brings up the file subsystem and chooses the temporary
// directory at start-up.
//
//   if (!Port::File::exist(name)) report(Port::File::geterror());
//   if (Port::File::canwrite(dir)) { /* a file can be created in dir */ }
//   Port::File::clearerror();
#pragma once

namespace Port {

// File
//
// A class of static operations; never instantiated. Names may use '/' or
// '\\'; a name longer than 260 characters fails with error 38 after a
// warning message. Failures give false and store an error number (the C
// run time's errno values) for the calling thread; nothing is thrown. Any
// thread may call every operation.
class File {
 public:
  File() = delete;

  // exist(), exist_no_caching()
  //
  // Whether the file system reports a status for `name` (file, directory or
  // other). Trailing separators are dropped (a name that is only separators
  // is the root), unless the name is exactly "\\"; a name ending with ':'
  // then gets a '\\'. A drive name ("C:\\x") does not exist on this system.
  // Null or "" stores 2. The two are the same operation.
  static bool exist(const char* name);
  static bool exist_no_caching(const char* name);

  // canread()
  //
  // Whether a name can be read: a directory when a listing of it finds an
  // entry; a file when it opens read-only and, unless empty, one byte can be
  // read. Null stores 2, a name over the length limit ENAMETOOLONG, a name
  // without status the system's error.
  static bool canread(const char* name);

  // canwrite()
  //
  // Whether a file can be written: for a directory, a probe file
  // "<dir>/vmr_<pid>_<n>" is created in it; otherwise the file itself is
  // opened for writing, created when missing. Whatever the probe created is
  // removed again; an existing file is not changed. Null stores 2.
  static bool canwrite(const char* name);

  // geterror(), clearerror()
  //
  // The calling thread's last error number (0 when clear), and clearing it.
  static int geterror();
  static void clearerror();
};

// FileInit
//
// The Init object of the file subsystem: every unit that includes this header
// holds one. The first creates the subsystem's locks, per-thread records and
// tables and chooses the temporary directory: the first of "TEMP", "TMP",
// "TMPDIR", "/tmp", "/var/tmp" that is set, is a directory and is writable;
// when none is, an error text is printed with Port::PrintError and the
// process ends with exit status 19. The last
// removes the temporary files still registered and frees it all. Runs during
// static initialisation and destruction, on one thread.
class FileInit {
 public:
  FileInit();
  FileInit(const FileInit&) = delete;
  ~FileInit();
  FileInit& operator=(const FileInit&) { return *this; }

  static int counter;
};

}  // namespace Port

// This unit's share in keeping the file subsystem alive.
static Port::FileInit port_FileInit;
