// ZipFileImpl.h: the state behind Port::ZipFile and the file functions an
// archive is read through.
#pragma once

#include <minizip/unzip.h>

#include "vexmar/files/ZipFile.h"

namespace Port {

namespace detail {
// minizip's file functions (open, read, seek, tell, close, error).
struct ZipFileFunctions {
  zlib_filefunc64_def functions;
};
}  // namespace detail

class ZipFileImpl {
 public:
  ZipFileImpl(const StringBase<char>& name, const zlib_filefunc64_def& functions)
      : name_(name), functions_(functions) {}

  StringBase<char> name_;
  zlib_filefunc64_def functions_;
  unzFile handle_ = nullptr;
  StringBase<char> member_;
  bool memberOpen_ = false;
};

}  // namespace Port
