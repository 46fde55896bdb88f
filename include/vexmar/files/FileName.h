// FileName.h
//
// Port::FileName, the value type every file operation takes: a file name in
// its four components (mount, path, base, extension), each kept in a fixed
// form with the backslash as separator, and the full, absolute, normalised,
// abbreviated and URL forms rebuilt from them on demand. Drive letters, UNC
// shares and drives mapped to network shares are understood; the current
// directory is read when a name has to be made absolute.
//
//   Port::FileName name("c:/tmp//x.tar.gz");      // "c:", "\\tmp\\", "x.tar", ".gz"
//   name.SetExtension("bz2");                      // ".bz2"
//   Port::StringBase<char> url = name.GetNameAsURL();  // "file:///c|/tmp/x.tar.bz2"
#pragma once

#include "vexmar/foundation/Export.h"

#include "vexmar/foundation/StringBase.h"

namespace Port {

namespace detail {
class FileNameImp;
}  // namespace detail

// FileName
//
// A file name split into mount ("C:" or "\\\\server\\share", never ending
// with a separator), path (empty, or ending with one backslash and holding no
// doubled one; absolute when it begins with a backslash), base and extension
// (empty, or a dot and the extension text). Setters given null or "" empty
// their component; parsing never fails. Getters return new strings.
//
// Copies are deep: copying takes the four components, never the text cached
// by operator const char*. The forms that need an absolute name
// (GetFullName, GetAbsolutePath, MakeNative, MakeCanonical, operator const
// char*, GetAbbreviatedName, GetNameAsURL) may fill an empty path with the
// current directory and so change the object.
//
// Threads: one name is not shared between threads without outside locking;
// distinct names may be used on any threads. The process-wide table of
// network drives is built once, safely under concurrent first use.
// Failure: prepending to an absolute path is refused with a status message;
// nothing else is reported.
class PORT_API FileName {
 public:
  // All components empty.
  FileName();
  // A fresh name parsed from `fullName` as SetFullName does.
  FileName(const char* fullName);  // NOLINT: implicit by design
  // SetMount(mount), SetPath(path), the base (empty for null or ""),
  // SetExtension(extension), in that order.
  FileName(const char* mount, const char* path, const char* base, const char* extension);
  // Copies the four components.
  FileName(const FileName& other);
  virtual ~FileName();

  // Copies the four components; the cached full name stays as it was.
  FileName& operator=(const FileName& other);
  // Replaces the whole record (pointers from operator const char* become
  // invalid), then parses `fullName` as SetFullName does.
  FileName& operator=(const char* fullName);

  // Empties mount, path, base and extension.
  void Empty();

  // --- Setters -------------------------------------------------------------

  // Parses a complete name into all four components: '/' is taken as '\\',
  // runs of separators as one, the text up to the first colon is the mount,
  // up to the last separator the path, "." and ".." are path components, a
  // dot after the first character of the rest starts the extension. A name
  // beginning with two separators and holding no colon is a UNC name whose
  // server and share (or a mapped share) make the mount.
  void SetFullName(const char* fullName);
  // Trailing separators are removed and a colon is added unless the text is
  // a UNC share; a drive mapped to a network share is stored as that share.
  void SetMount(const char* mount);
  // '/' becomes '\\', a final backslash is added, runs of backslashes become one.
  void SetPath(const char* path);
  // Stored as given.
  void SetBase(const char* base);
  // Stored with a dot in front when it does not begin with one.
  void SetExtension(const char* extension);
  // Base and extension from one text split at its last dot (".profile" is
  // all extension, "a." has none).
  void SetTail(const char* tail);
  // Mount and path from `head` read as a directory; base and extension empty.
  void SetHead(const char* head);
  // Puts the components of `components` in front of a relative path. On an
  // absolute path nothing changes and a status message says so.
  void PushPathStart(const char* components);
  // Appends the components of `components` to the path.
  void PushPathEnd(const char* components);

  // --- Getters -------------------------------------------------------------

  // The mount as stored (`native` true), or with a network share shown as
  // the first drive letter mapped to it ("Z:") when `native` is false.
  StringBase<char> GetMount(bool native = true) const;
  // The path, base and extension as stored.
  StringBase<char> GetPath() const;
  StringBase<char> GetBase() const;
  StringBase<char> GetExtension() const;
  // Base followed by extension.
  StringBase<char> GetTail() const;
  // GetMount(native) without a trailing backslash, then the path; with
  // `stripSeparator` one trailing backslash of the result is removed.
  StringBase<char> GetHead(bool native = true, bool stripSeparator = false) const;
  // Mount, path, base and extension as stored; a relative path stays relative.
  StringBase<char> GetName() const;
  // The absolute head (mount, or `defMount`, or the current one, and an
  // absolute directory path), then the base (or `defBase` when the base is
  // empty), then the extension (or `defExtension`, dotted, when it is empty);
  // `stripSeparator` removes one trailing backslash. Default texts may be null.
  StringBase<char> GetFullName(bool native = true, const char* defMount = nullptr,
                               const char* defPath = nullptr, const char* defBase = nullptr,
                               const char* defExtension = nullptr, bool stripSeparator = false);
  // The absolute name with its "." and ".." components resolved.
  StringBase<char> GetAbsolutePath(bool native = true);
  // GetMount(native) and the path with "." and ".." components resolved,
  // then base and extension. The object is not changed.
  StringBase<char> Normalize(bool native = true) const;
  // GetFullName(true).
  StringBase<char> MakeNative();
  // GetFullName(native); with `native` false every backslash becomes '/'.
  StringBase<char> MakeCanonical(bool native = true);
  // GetFullName(true), kept in the name's cache. The pointer is valid until
  // the next call of this operator on the name, its assignment from text or
  // its destruction.
  operator const char*();
  // A form of at most `maxLength` characters: the full name, else the mount
  // and "\\...\\" in place of leading path components, else the tail; a tail
  // longer than `maxLength` is returned only when `keepTail` is true ("" else).
  StringBase<char> GetAbbreviatedName(int maxLength, bool keepTail);
  // "file:" and the absolute name with '/' separators, a drive "C:" written
  // "///C|" ("file:///C|/dir/f.txt", "file://srv/sh/f"); nothing is
  // percent-encoded.
  StringBase<char> GetNameAsURL();
  // Removes and returns the first path component; an absolute path becomes
  // relative. "" for an empty path.
  StringBase<char> PopPathStart();
  // Removes and returns the last path component. "" for an empty path.
  StringBase<char> PopPathEnd();
  // The separator, '\\'.
  static char GetPathSeparator() { return '\\'; }

  // --- Tests ---------------------------------------------------------------

  // Whether the component is not empty.
  bool HasMount() const;
  bool HasPath() const;
  bool HasBase() const;
  bool HasExtension() const;
  // Null or "": whether the name has no extension; otherwise whether the
  // extension equals `extension` (dotted when it is not), ignoring case.
  bool HasExtension(const char* extension) const;
  // All four components empty.
  bool IsEmpty() const;
  // Path, base and extension hold none of < > | : * ? " newline and tab
  // (the mount is not examined, so a drive's colon is allowed).
  bool IsValidPath() const;

 private:
  detail::FileNameImp* imp_;
};

}  // namespace Port
