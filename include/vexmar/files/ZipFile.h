// ZipFile.h
//
// Port::ZipFile, read access to a zip archive: one shared object per archive
// name for the whole process, one open member at a time. Member names match
// ignoring case; names may use '/' or '\\'.
//
//   std::shared_ptr<Port::ZipFile> zip = Port::ZipFile::GetInstance("data.zip");
//   if (zip && zip->OpenFile("dir/readme.txt")) n = zip->Read(buf, sizeof buf);
//   bool intact = zip->CloseFile();   // false also when the CRC does not match
#pragma once

#include "vexmar/foundation/Export.h"

#include <cstddef>
#include <memory>
#include <vector>

#include "vexmar/foundation/StringBase.h"

namespace Port {

class SeekType;
class ZipFileImpl;

namespace detail {
// The archive's file functions (src/files/ZipFileImpl.h), for reading an
// archive that is not a file of the file system.
struct ZipFileFunctions;
}  // namespace detail

// ZipFile
//
// An archive has one current member, so an object serves one thread at a
// time; GetInstance() may be called from any thread. Failures are results
// (false, -1, 0, an empty pointer); only Seek issues messages. Every
// operation on an archive that is not open fails cleanly. Not copyable.
class PORT_API ZipFile {
 public:
  // One member of the archive as ListMembers() reports it.
  struct PORT_API MemberInfo {
    StringBase<char> name;
    unsigned long long size = 0;             // uncompressed bytes
    unsigned long long compressedSize = 0;   // stored bytes
  };

  // GetInstance()
  //
  // The process-wide object of the archive `name` (compared exactly): the
  // cached one, or a new one whose archive is opened and, when that works,
  // cached for the rest of the process. Empty when the archive cannot be
  // opened; nothing is cached then, so a later call tries again.
  static std::shared_ptr<ZipFile> GetInstance(const StringBase<char>& name);

  // An object for `name`, not yet open and not cached.
  explicit ZipFile(const StringBase<char>& name);
  // An object reading through `functions` (for archives held elsewhere than
  // in a file), not yet open and not cached. For the library's own use.
  PORT_LOCAL ZipFile(const StringBase<char>& name, const detail::ZipFileFunctions& functions);
  ZipFile(const ZipFile&) = delete;
  ZipFile& operator=(const ZipFile&) = delete;
  // Closes the archive.
  ~ZipFile();

  const StringBase<char>& GetName() const;
  // Opens the archive (closing an earlier handle); true when it opened.
  bool Open();
  // Closes the archive and any open member; true.
  bool Close();
  // Whether the archive has `member` (case ignored). Makes it the current
  // entry, so an open member is closed first.
  bool LocateFile(const StringBase<char>& member);
  // Opens `member` for reading; true when it opened.
  bool OpenFile(const StringBase<char>& member);
  // Closes the open member: false when none is open or when the member's
  // data was damaged (a CRC that does not match after reading it whole).
  bool CloseFile();
  // Bytes decompressed from the open member, 0 at its end; -1 when no
  // member is open or the data cannot be decompressed.
  long long Read(void* buffer, long long n);
  // The position in the open member, 0 when none is open.
  long Tell();
  // The uncompressed size of the open member, 0 when none is open.
  std::size_t SizeOf();
  // Back to the start of the open member: 0, or -1 when reopening it fails
  // (the member is closed then); 0 when none is open.
  long Rewind();
  // Seek()
  //
  // Members read only forward, so a seek rewinds and reads up to the target:
  // `offset` from the start, the current position plus `offset`, or the end
  // (offset unused). A target beyond the member is reported as an error and
  // the member read to its end; a position that differs from the target is
  // reported too. A negative target reads nothing. The position reached; 0
  // when no member is open.
  long Seek(long offset, const SeekType& type);
  // ExtractFileAs()
  //
  // Writes the whole open member into the file `target`: written beside the
  // target and renamed over it only when every byte was read and written,
  // so a failure leaves an existing target as it was. False when no member
  // is open or any step fails.
  bool ExtractFileAs(const StringBase<char>& target);
  // ListMembers()
  //
  // Every entry of the archive in its order, with its sizes, into `members`.
  // The current entry is kept, so an open member reads on. False when the
  // archive is not open or its directory cannot be read.
  bool ListMembers(std::vector<MemberInfo>& members);

 private:
  ZipFileImpl* imp_;
};

}  // namespace Port
