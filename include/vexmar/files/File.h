// File.h
//
// Port::File, the static file operations of the library: tests, sizes and
// times, changes, copies, temporary names, files opened as streams, each
// with a per-thread error number; and the Init object that brings up the
// file subsystem, chooses the temporary directory at start-up and cleans up
// at shutdown.
//
//   Port::Stream* out = Port::File::open("log.txt", Port::Stream::Write, true);
//   if (out == nullptr) report(Port::File::geterror());
//   else { out->writeline("started"); if (!Port::File::close(out)) report(Port::File::geterror()); }
#pragma once

#include "vexmar/foundation/Export.h"

#include <string>

#include "vexmar/files/FileName.h"
#include "vexmar/foundation/StringBase.h"
#include "vexmar/streams/Stream.h"

namespace Port {

// File
//
// A class of static operations on files and directories; never
// instantiated. Every operation taking a name comes in two forms: one with
// the text and one with a Port::FileName, which is turned into its full name
// (GetFullName(true)) and passed on. Names may use '/' or '\\'; a name
// longer than 260 characters fails with ENAMETOOLONG after a warning message
// (tests of names). Failures give false, -1 or null and store an error
// number (the system's errno values) for the calling thread; nothing is
// thrown but a failed lock (Port_ThrException). Any thread may call every
// operation; remove_r, remove_r_f and chdir, and names relative to the
// current directory, meet other threads at the process's current directory.
class PORT_API File {
 public:
  File() = delete;

  // --- Tests and information ----------------------------------------------

  // exist(), exist_no_caching()
  //
  // Whether the file system reports a status for `name` (file, directory or
  // other). Trailing separators are dropped (a name that is only separators
  // is the root), unless the name is exactly "\\"; a name ending with ':'
  // then gets a '\\'. A drive name ("C:\\x") does not exist on this system.
  // Null or "" stores 2. The two are the same operation.
  static bool exist(const char* name);
  static bool exist(const FileName& name);
  static bool exist_no_caching(const char* name);
  static bool exist_no_caching(const FileName& name);

  // isfile(), isdir()
  //
  // Whether `name` is a regular file, or a directory (links followed). Null
  // stores 2, a name without status the system's error, a name of the other
  // kind 13. isdir drops trailing separators as exist does, but "C:" keeps
  // meaning the drive's current directory.
  static bool isfile(const char* name);
  static bool isfile(const FileName& name);
  static bool isdir(const char* name);
  static bool isdir(const FileName& name);

  // canread()
  //
  // Whether a name can be read: a directory when a listing of it finds an
  // entry; a file when it opens read-only and, unless empty, one byte can be
  // read. Null stores 2, a name over the length limit ENAMETOOLONG, a name
  // without status the system's error.
  static bool canread(const char* name);
  static bool canread(const FileName& name);

  // canread_dir(): isdir and a listing of the directory finds an entry.
  static bool canread_dir(const char* name);
  static bool canread_dir(const FileName& name);

  // canwrite()
  //
  // Whether a file can be written: for a directory, a probe file
  // "<dir>/vmr_<pid>_<n>" is created in it, exclusively and never through a
  // link (a name that is taken moves on to the next number); otherwise the
  // file itself is opened for writing, created when missing. Whatever the
  // probe created is removed again; an existing file is not changed. Null
  // stores 2.
  static bool canwrite(const char* name);
  static bool canwrite(const FileName& name);

  // canwrite_dir(): isdir and canwrite.
  static bool canwrite_dir(const char* name);
  static bool canwrite_dir(const FileName& name);

  // isabsolute()
  //
  // True when `name` begins with '/' or '\\', or with a letter, a colon and a
  // separator. Null gives false. Stores no error.
  static bool isabsolute(const char* name);

  // namematch()
  //
  // True when the names are equal after lower-casing, turning '\\' into '/'
  // and collapsing runs of '/'. No wildcards; null matches only null.
  static bool namematch(const char* a, const char* b);
  static bool namematch(const FileName& a, const FileName& b);

  // getsize()
  //
  // The size of a regular file in bytes: -1 with the error stored for a
  // null name or one without status, -1 with 13 for another kind. With
  // `stream`, that stream is measured (by seeking to its end and back to its
  // start when it cannot tell its size) instead of opening the file.
  static long long getsize(const char* name, Stream* stream = nullptr);
  static long long getsize(const FileName& name, Stream* stream = nullptr);

  // getsize_noopen(): the size from the file's status; -1 as getsize.
  static long long getsize_noopen(const char* name);
  static long long getsize_noopen(const FileName& name);

  // getdatetime()
  //
  // Stores the modification time (seconds since 1970) in `time`; false with
  // the error stored.
  static bool getdatetime(const char* name, long long& time);
  static bool getdatetime(const FileName& name, long long& time);

  // asciidatetime()
  //
  // Writes the modification time of `name`, or `time`, into `buf` (room for
  // 26 bytes) as UT_TIME::CTime writes it, without its final line feed
  // ("Thu Jan  1 01:00:00 1970"). On failure `buf` gets "?" and the result
  // is false with the error stored. A null `buf` gives false.
  static bool asciidatetime(const char* name, char* buf);
  static bool asciidatetime(const FileName& name, char* buf);
  static bool asciidatetime(const long long& time, char* buf);

  // get_exe_filename()
  //
  // The file of the running program. An empty name when it cannot be read.
  static FileName get_exe_filename();

  // getcwd()
  //
  // The current directory in the system's form, whatever its length; "" when
  // it cannot be read (for example when it was removed).
  static StringBase<char> getcwd();

  // getcwd(buf, size)
  //
  // Copies the current directory into `buf` (NUL-terminated). Does nothing
  // unless `buf` is set and `size` is at least 2. A directory of `size`
  // characters or more is fatal: the message "current working directory
  // '%s' exceeds length limit of %d" is issued and the process ends with
  // code 69. A directory that cannot be read gives "".
  static void getcwd(char* buf, short size);

  // geterror(), clearerror()
  //
  // The calling thread's last error number (0 when clear), and clearing it.
  static int geterror();
  static void clearerror();

  // Questions about the container format of a file or an open descriptor,
  // answered by the stream-format library (plain files: false and "").
  static bool is_zv_format(const char* name);
  static bool is_zv_format(const FileName& name);
  static bool is_zv_format(int fd);
  static bool is_zv_encrypted(const char* name);
  static bool is_zv_encrypted(const FileName& name);
  static bool is_zv_encrypted(int fd);
  static std::string get_zv_version(const char* name);
  static std::string get_zv_version(const FileName& name);
  static std::string get_zv_version(int fd);

  // dumpopenfiles(): kept for old callers; does nothing.
  static void dumpopenfiles();

  // --- Changing files and directories -------------------------------------

  // rename()
  //
  // Renames `from` to `to`, atomically replacing an existing `to`: when the
  // rename fails, `to` is left as it was. False with the error stored.
  static bool rename(const char* from, const char* to);
  static bool rename(const FileName& from, const FileName& to);

  // remove(), remove_f()
  //
  // Unlinks a file. remove_f first makes it readable and writable by its
  // owner and puts the old permissions back when the unlink fails. False
  // with the error stored.
  static bool remove(const char* name);
  static bool remove(const FileName& name);
  static bool remove_f(const char* name);
  static bool remove_f(const FileName& name);

  // make_writable()
  //
  // Clears the read-only attribute (gives the owner the write permission)
  // when it is set. False when the status cannot be read or the change
  // fails.
  static bool make_writable(const char* name);
  static bool make_writable(const FileName& name);

  // chmod()
  //
  // Sets the permission bits to `mode` (the run time's values: 0400 read,
  // 0200 write for the owner, and the other POSIX bits). The FileName form
  // takes the name in its '/' form.
  static bool chmod(const char* name, int mode);
  static bool chmod(const FileName& name, int mode);

  // rmdir(), chdir()
  //
  // Removes an empty directory; changes the process's current directory
  // (for every thread). False with the error stored; chdir clears the error
  // first and gives false for null.
  static bool rmdir(const char* name);
  static bool rmdir(const FileName& name);
  static bool chdir(const char* name);
  static bool chdir(const FileName& name);

  // mkdir()
  //
  // Creates a directory. With `parents`, every missing directory on the way
  // is created too; the server and share of a UNC name ("\\\\srv\\share",
  // on this system "//srv/share", which is "/srv/share") never are. False
  // with the error stored when one cannot be made, and with 17 when the
  // whole path already is a directory.
  static bool mkdir(const char* name, bool parents = false);
  static bool mkdir(const FileName& name, bool parents = false);

  // remove_r(), remove_r_f()
  //
  // Removes a directory with everything below it, or a file. A symbolic
  // link is removed as a link and never followed, and no current directory
  // changes on the way. remove_r reports the removal of `name` itself;
  // remove_r_f first makes each directory writable by its owner and reports
  // false when anything at all stayed. False with the error stored.
  static bool remove_r(const char* name);
  static bool remove_r(const FileName& name);
  static bool remove_r_f(const char* name);
  static bool remove_r_f(const FileName& name);

  // touchfile()
  //
  // Sets an existing file's modification time to now (a read-only file is
  // made writable for it and put back), or creates an empty file. False
  // with the error stored when neither works, also when the new file could
  // not be closed (it is removed then).
  static bool touchfile(const char* name);
  static bool touchfile(const FileName& name);

  // copy(), copy_p(), copy_p_f(), copy_p_v()
  //
  // Copy the file `from` onto `to`, replacing it. The bytes go into a new
  // file beside `to` that replaces it only once every byte was written and
  // it was closed: a copy that fails leaves the old `to` as it was. A copy
  // onto the same file, by whatever name, changes nothing and gives false
  // (EINVAL). A `to` that exists but cannot be written is refused.
  // copy: the copy has the source's permissions with the owner's write
  //   permission, and the time of the copy.
  // copy_p: the copy keeps the source's permissions and modification time.
  // copy_p_f: as copy_p, after giving an existing `to` its write permission.
  // copy_p_v: as copy_p only when the two differ (access tests, size,
  //   modification time or a byte); equal files give true untouched.
  // False with the error stored (2 for a null name).
  static bool copy(const char* from, const char* to);
  static bool copy(const FileName& from, const FileName& to);
  static bool copy_p(const char* from, const char* to);
  static bool copy_p(const FileName& from, const FileName& to);
  static bool copy_p_f(const char* from, const char* to);
  static bool copy_p_f(const FileName& from, const FileName& to);
  static bool copy_p_v(const char* from, const char* to);
  static bool copy_p_v(const FileName& from, const FileName& to);

  // append()
  //
  // Appends the bytes `from` has at the start of the call to `to` (created
  // when missing), so appending a file to itself doubles it once. A failure
  // part way cuts `to` back to its old size (a `to` this call created goes
  // again). False with the error stored: 2 when a name is null or `from`
  // does not exist.
  static bool append(const char* from, const char* to);
  static bool append(const FileName& from, const FileName& to);

  // appendline()
  //
  // Appends `line` and a line feed to the file `name` (created when
  // missing). A failed or short write cuts the file back to its old size.
  // False for a null argument, or with the error stored.
  static bool appendline(const char* line, const char* name);
  static bool appendline(const char* line, const FileName& name);

  // makedospath(), makeunixpath()
  //
  // Turns every '/' into '\\', or every '\\' into '/', in place. Null does
  // nothing.
  static void makedospath(char* name);
  static void makedospath(StringBase<char>& name);
  static void makeunixpath(char* name);
  static void makeunixpath(StringBase<char>& name);

  // find()
  //
  // Tries `name` in the directories in order (at most `count`, stopping at a
  // null entry): the candidate is the directory, a '/' unless the directory
  // is empty or ends with one or the name begins with one, and the name.
  // Returns the first directory entry whose candidate exists and copies the
  // candidate into `out` (room for 272 bytes) when set; a candidate longer
  // than 271 characters is skipped. Null when none exists.
  static const char* find(const char* name, const char** dirs, int count, char* out);

  // --- Temporary names ------------------------------------------------------

  // tmpnam()
  //
  // A new name in the temporary directory, "<dir>/vmr_<pid>_" followed by 16
  // random lower-case letters and digits, of no existing file; the file is
  // not created. With `buf` (room for 260 bytes), the name is copied there
  // and `buf` returned; a name that does not fit gives null and
  // ENAMETOOLONG. With null, the name is kept in the calling thread's record
  // (freeing its previous one) and returned: valid until the next such call
  // on the thread. Null with the error stored when no name can be made.
  static char* tmpnam(char* buf = nullptr);

  // addtmpnam(), remtmpnam()
  //
  // Registers a copy of a name whose file is removed when the library shuts
  // down (at most 128 names; false when full or null), and takes a
  // registered name out again (false when it is not registered; the file is
  // not touched).
  static bool addtmpnam(const char* name);
  static bool remtmpnam(const char* name);

  // --- Opening and closing --------------------------------------------------

  // open(name, access, truncate)
  //
  // Opens a file as a new stream: for reading (Read), writing (Write, the
  // file created when missing and, with `truncate`, emptied) or appending
  // (Append, created when missing, positioned at the end). An existing file
  // that canwrite refuses is not opened for writing; a regular file emptied
  // by `truncate` is unlinked and made anew (a device or pipe is opened as it
  // is). Null with the error stored on failure. The stream is released with close(); a stream that
  // is deleted directly leaves the open-files table too.
  static Stream* open(const char* name, Stream::Access access, bool truncate);
  static Stream* open(const FileName& name, Stream::Access access, bool truncate);

  // open(name, stream, truncate)
  //
  // Opens `name` into `stream`, with the stream's own access, and returns
  // it. A stream that already holds a descriptor is not changed: a new copy
  // of it is returned instead, to be released with close(). Null for a null
  // stream or when the file cannot be opened.
  static Stream* open(const char* name, Stream* stream, bool truncate);

  // close()
  //
  // Releases a stream: one from open() leaves the open-files table, is
  // flushed, deleted and its descriptor closed; any other stream is flushed
  // and detached (reset). False for null, and false with the error stored
  // when written data could not be flushed or the descriptor not closed.
  static bool close(Stream* stream);

  // getCout(), getCerr(), getCin()
  //
  // The process's standard output, error and input as streams, one each for
  // the whole process, made on first use and destroyed at exit.
  static Stream& getCout();
  static Stream& getCerr();
  static Stream& getCin();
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
class PORT_API FileInit {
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
