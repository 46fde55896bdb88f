// UtDirImp.h
//
// UT_DIRIMP, the names of a UT_DIR: one block of text holding every name
// and a sorted list of pointers into it.
#pragma once

#include <string>
#include <vector>

class UT_DIRIMP {
 public:
  UT_DIRIMP(const char* path, unsigned char skipDotNames);
  UT_DIRIMP(const UT_DIRIMP& other);
  UT_DIRIMP& operator=(const UT_DIRIMP& other);

  unsigned char isvalid() const { return valid_ ? 1 : 0; }
  int getnumelements() const { return static_cast<int>(names_.size()); }
  // The name at `i` (0 <= i < getnumelements()), as a reference into the list.
  const char*& name(int i) { return names_[static_cast<std::size_t>(i)]; }
  int getindex() const { return index_; }

 private:
  void Adopt(const UT_DIRIMP& other);

  std::vector<char> text_;
  std::vector<const char*> names_;
  int index_ = 0;
  bool valid_ = false;
};
