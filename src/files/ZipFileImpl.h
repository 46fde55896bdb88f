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

// The current entry's information with the sizes of a zip64 entry taken
// from its extra field (stock minizip leaves 0xffffffff there). False when
// the entry cannot be read.
bool CurrentEntryInfo(unzFile handle, unz_file_info64& info);
}  // namespace detail

class ZipFileImpl {
 public:
  ZipFileImpl(const StringBase<char>& name, const zlib_filefunc64_def& functions)
      : name_(name), functions_(functions) {}

  StringBase<char> name_;
  zlib_filefunc64_def functions_;
  unzFile handle_ = nullptr;
  bool empty_ = false;  // open, and the archive has no entries (minizip does not open those)
  StringBase<char> member_;
  bool memberOpen_ = false;
  // What was read of the open member since it was opened or rewound: its
  // CRC, its length and whether its end was reached.
  uLong crc_ = 0;
  unsigned long long readBytes_ = 0;
  bool atEnd_ = false;

  void StartMember() {
    crc_ = crc32(0L, Z_NULL, 0);
    readBytes_ = 0;
    atEnd_ = false;
  }
};

}  // namespace Port
