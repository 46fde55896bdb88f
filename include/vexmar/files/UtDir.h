// UtDir.h
//
// UT_DIR, a sorted snapshot of the entry names of one directory, and
// UT_DIR_ITERATOR, which walks it, over every name or over the names that
// match a wildcard pattern (case ignored).
//
//   UT_DIR dir("/data/run", 1);                    // without dot names
//   for (UT_DIR_ITERATOR it = dir.begin("*.log"); it != dir.end(); ++it)
//     use(*it);
#pragma once

#include "vexmar/foundation/Export.h"

class UT_DIRIMP;
class UT_DIR_ITERATOR;

namespace Port::detail {
struct DirIteratorRecord;
}  // namespace Port::detail

// UT_DIR
//
// Reads the names of the directory `path` once, at construction: every
// entry, "." and ".." included, or without every name that begins with '.'
// when `skipDotNames` is set; sorted ascending byte by byte (upper case
// before lower case). Later changes on disk are not seen. A null path, or a
// directory that cannot be read, gives an empty listing that is not valid.
// Copies hold their own names. One thread at a time per object.
class PORT_API UT_DIR {
 public:
  UT_DIR(const char* path, unsigned char skipDotNames = 0);
  UT_DIR(const UT_DIR& other);
  UT_DIR& operator=(const UT_DIR& other);
  ~UT_DIR();

  // Whether the directory could be read.
  unsigned char isvalid() const;

  // An iterator at the first name; with `pattern`, at the first name that
  // matches it (or at the end).
  UT_DIR_ITERATOR begin() const;
  UT_DIR_ITERATOR begin(const char* pattern) const;
  // An iterator past the last name.
  UT_DIR_ITERATOR end() const;

  // Whether `name` matches the wildcard `pattern` ('*', '?'), case ignored.
  static unsigned char match_names(const char* pattern, const char* name);

  // The implementation, for the iterator.
  UT_DIRIMP* getimp() const { return imp_; }

 private:
  UT_DIRIMP* imp_;
};

// UT_DIR_ITERATOR
//
// A position in a UT_DIR's names, with or without a pattern. Equal when
// both walk the same listing and stand at the same index (patterns are not
// compared). Dereferencing an iterator without listing, or at the end,
// throws Port::NullPointerException. Valid while its listing lives.
class PORT_API UT_DIR_ITERATOR {
 public:
  UT_DIR_ITERATOR();
  UT_DIR_ITERATOR(const UT_DIR_ITERATOR& other);
  UT_DIR_ITERATOR& operator=(const UT_DIR_ITERATOR& other);
  ~UT_DIR_ITERATOR();

  // Advances by one; with a pattern, on to the next name that matches it.
  UT_DIR_ITERATOR& operator++();
  UT_DIR_ITERATOR operator++(int);
  // The name at the position.
  const char*& operator*() const;

  bool operator==(const UT_DIR_ITERATOR& other) const;
  bool operator!=(const UT_DIR_ITERATOR& other) const { return !(*this == other); }

 private:
  friend class UT_DIR;
  UT_DIR_ITERATOR(const UT_DIR* dir, int index, const char* pattern);
  void SkipToMatch();

  Port::detail::DirIteratorRecord* rec_;
};
