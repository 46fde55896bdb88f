// Path.h
//
// UT_PATH, static functions on path texts in the internal form, where the
// separator is '/': splitting into head, tail, base and extension, turning
// the internal form into the Windows form and back, and testing for DOS 8.3
// names. Results are copied into the caller's buffer, which must hold the
// input's length plus one; the returned pointer points into the input.
//
//   char ext[sizeof "a/b.tar.gz"];
//   const char* at = UT_PATH::GetExt("a/b.tar.gz", ext);   // ext "gz", at "gz"
//   UT_PATH::GetHead("a/b/c", head);                       // head "a/b"
#pragma once

#include "vexmar/foundation/Export.h"

// UT_PATH
//
// A class of static functions; never instantiated. Each splitting function
// first sets a given output buffer to the empty text, never writes more than
// the input's length plus one characters, and gives an empty output and null
// for a null path. Pure functions of their arguments: any thread.
class PORT_API UT_PATH {
 public:
  UT_PATH() = delete;

  // GetExt()
  //
  // The text after the last '.' when no '/' follows that '.'; returns the
  // character after the '.', or null when there is no such '.'.
  static const char* GetExt(const char* path, char* out);
  static char* GetExt(char* path, char* out);

  // GetRoot()
  //
  // The path up to, not including, the last '.' of its last component, or
  // the whole path when that component holds no '.'; returns the character
  // after that '.', or null when there is none or `out` is null.
  static const char* GetRoot(const char* path, char* out);
  static char* GetRoot(char* path, char* out);

  // GetBase()
  //
  // The last component without its extension; a last component "." or ".."
  // after a '/' is taken whole. Without any '/', the text before the last
  // '.' (so ".." gives "."). Returns the start of the last component.
  static const char* GetBase(const char* path, char* out);
  static char* GetBase(char* path, char* out);

  // GetTail()
  //
  // The last component: the text after the last '/', or the whole path.
  // Returns the start of that component.
  static const char* GetTail(const char* path, char* out);
  static char* GetTail(char* path, char* out);

  // GetHead()
  //
  // The text before the last '/'; returns the character after that '/', or
  // null when there is no '/' or `out` is null.
  static const char* GetHead(const char* path, char* out);
  static char* GetHead(char* path, char* out);

  // InternalPath()
  //
  // In place: every '\\' becomes '/', every upper-case ASCII letter lower
  // case. Returns `path` (null stays null).
  static char* InternalPath(char* path);

  // ExternalPath()
  //
  // In place: every '/' becomes '\\'. Returns `path` (null stays null).
  static char* ExternalPath(char* path);

  // IsDos()
  //
  // True when the path, without a leading drive "X:", is made of components
  // each "." or "..", or a base of one to eight characters with an extension
  // of at most three, both of printable ASCII other than []|<>+=;./\ and ','.
  // A null or empty path is false.
  static unsigned char IsDos(const char* path);
};
