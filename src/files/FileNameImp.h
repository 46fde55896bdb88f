// FileNameImp.h
//
// The record behind Port::FileName and the small text operations its sources
// share. Components are kept in the forms FileName.h describes.
#pragma once

#include <string>

#include "vexmar/files/FileName.h"
#include "vexmar/foundation/StringBase.h"

namespace Port::detail {

using NameText = StringBase<char>;

// CurrentPlace
//
// Where the process stands: its current drive (0: none) and the readers of
// its current directory and of a drive's, in the system's own form. The
// platform's answers unless a test puts others in place.
struct CurrentPlace {
  int (*currentDrive)();
  bool (*readDirectory)(std::string& dir);
  bool (*readDriveDirectory)(int drive, std::string& dir);
};

// For tests: makes `place` (null: the platform's) the source of every later
// absolute head. `place` must outlive its use; no other thread may make
// names absolute meanwhile.
void SetCurrentPlace(const CurrentPlace* place);

// FileNameImp
//
// The four components of one name, the text last handed out by operator
// const char*, and the name that owns the record.
class FileNameImp {
 public:
  explicit FileNameImp(FileName* owner) : owner_(owner) {}

  // The mount followed by an absolute directory path ending with a
  // backslash, for GetFullName and GetAbsolutePath. May store a path (and on
  // a UNC current directory a mount) in the name.
  NameText AbsoluteHead(bool native, const char* defMount, const char* defPath);

  NameText mount;
  NameText path;
  NameText base;
  NameText extension;
  NameText fullNameCache;

 private:
  // The current directory of the process, in backslash form and ending with
  // one; "" when it cannot be read.
  static NameText ProcessDirectory();
  // The current directory of drive `drive` (1 for A) below its root:
  // "\\work\\proj\\", or "" at the root and for a drive that does not exist.
  static NameText DriveDirectory(int drive);
  // Step for a name without mount and a current directory on a UNC share:
  // the share becomes the mount and a relative path is put below the
  // directory.
  void TakeMountFromShareDirectory(const NameText& directory);

  FileName* owner_;
};

// Index of the first occurrence of `pattern` at or after `from`; npos when absent.
unsigned int FindText(const NameText& s, const char* pattern, unsigned int from = 0);
// `count` characters from `start` (npos: to the end); "" beyond the text.
NameText Slice(const NameText& s, unsigned int start, unsigned int count = NameText::npos);
bool StartsWith(const NameText& s, char c);
bool EndsWith(const NameText& s, char c);
// Whether `s` begins with the `n` characters of `prefix`, ignoring case.
bool StartsWithNoCase(const NameText& s, const char* prefix, unsigned int n);
// Removes the last character when it is `c`.
void DropLast(NameText& s, char c);
// Collapses every run of backslashes to one.
void CollapseBackslashes(NameText& s);

// A path with its "." components removed and its ".." components resolved
// against the component before them, never above the root; ".." components
// that lead a relative path are kept.
NameText NormalizePath(const NameText& path);

}  // namespace Port::detail
