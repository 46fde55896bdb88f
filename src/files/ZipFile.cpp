// Port::ZipFile: members of zip archives read through minizip, and the
// process-wide cache of archive objects.
#include <algorithm>
#include <climits>
#include <vector>

#include "files/ZipFileImpl.h"
#include "platform/ZipArchiveIo.h"
#include "vexmar/foundation/Thread.h"
#include "vexmar/messages/MsgManData.h"
#include "vexmar/streams/Stream.h"

namespace Port {
namespace {

constexpr const char* kModule = "Portability";
constexpr const char* kSource = "Port_ZipFile";
constexpr const char* kRevision = "$Revision: 1.6 $";

// minizip's rule 2: member names compare ignoring case.
constexpr int kIgnoreCase = 2;

// The archives opened through GetInstance, in order of creation; never removed.
struct ArchiveCache {
  Port_ThrMutex mutex;
  std::vector<std::shared_ptr<ZipFile>> archives;
};

ArchiveCache& Cache() {
  static ArchiveCache cache;
  return cache;
}

zlib_filefunc64_def SystemFunctions() {
  zlib_filefunc64_def functions{};
  platform::FillZipArchiveFunctions(functions);
  return functions;
}

// Whether the archive `name` read through `f` is only an end record with no
// entries (and perhaps a comment): the empty archive, which stock minizip
// refuses because its directory search takes offset 0 for "not found".
bool IsEmptyArchive(zlib_filefunc64_def& f, const char* name) {
  voidpf s = f.zopen64_file(f.opaque, name, ZLIB_FILEFUNC_MODE_READ | ZLIB_FILEFUNC_MODE_EXISTING);
  if (s == nullptr) return false;
  bool empty = false;
  unsigned char end[22];
  if (f.zseek64_file(f.opaque, s, 0, ZLIB_FILEFUNC_SEEK_END) == 0) {
    const ZPOS64_T size = f.ztell64_file(f.opaque, s);
    if (size >= sizeof end && size <= sizeof end + 0xffff && f.zseek64_file(f.opaque, s, 0, ZLIB_FILEFUNC_SEEK_SET) == 0 &&
        f.zread_file(f.opaque, s, end, sizeof end) == sizeof end) {
      empty = end[0] == 'P' && end[1] == 'K' && end[2] == 5 && end[3] == 6;
      for (int i = 4; i < 20; ++i) empty = empty && end[i] == 0;
      empty = empty && static_cast<ZPOS64_T>(end[20] | (end[21] << 8)) == size - sizeof end;
    }
  }
  f.zclose_file(f.opaque, s);
  return empty;
}

int IntArg(long long n) { return n > INT_MAX ? INT_MAX : (n < INT_MIN ? INT_MIN : static_cast<int>(n)); }

}  // namespace

namespace detail {

// Stock minizip misreads the 64-bit sizes of a zip64 entry on systems with a
// 64-bit long: it leaves 0xffffffff. They are taken from the entry's zip64
// extra field here.
bool CurrentEntryInfo(unzFile handle, unz_file_info64& info) {
  std::vector<unsigned char> extra(0x10000);
  if (unzGetCurrentFileInfo64(handle, &info, nullptr, 0, extra.data(), static_cast<uLong>(extra.size()), nullptr,
                              0) != UNZ_OK)
    return false;
  const std::size_t length = std::min<std::size_t>(info.size_file_extra, extra.size());
  for (std::size_t at = 0; at + 4 <= length;) {
    const unsigned id = extra[at] | (extra[at + 1] << 8);
    const std::size_t size = extra[at + 2] | (extra[at + 3] << 8);
    const std::size_t end = std::min(length, at + 4 + size);
    if (id == 0x0001) {
      std::size_t p = at + 4;
      auto next = [&](ZPOS64_T& field) {
        if (field != 0xffffffffu || p + 8 > end) return;
        ZPOS64_T v = 0;
        for (int i = 7; i >= 0; --i) v = (v << 8) | extra[p + static_cast<std::size_t>(i)];
        field = v;
        p += 8;
      };
      next(info.uncompressed_size);
      next(info.compressed_size);
      break;
    }
    at = end;
  }
  return true;
}

}  // namespace detail

using detail::CurrentEntryInfo;

std::shared_ptr<ZipFile> ZipFile::GetInstance(const StringBase<char>& name) {
  ArchiveCache& cache = Cache();
  Port_ThrGuard<Port_ThrMutex> guard(cache.mutex);
  for (const std::shared_ptr<ZipFile>& archive : cache.archives)
    if (archive->GetName().GetLength() == name.GetLength() && archive->GetName().Compare(name) == 0) return archive;
  auto archive = std::make_shared<ZipFile>(name);
  if (!archive->Open()) return nullptr;
  cache.archives.push_back(archive);
  return archive;
}

ZipFile::ZipFile(const StringBase<char>& name) : imp_(new ZipFileImpl(name, SystemFunctions())) {}

ZipFile::ZipFile(const StringBase<char>& name, const detail::ZipFileFunctions& functions)
    : imp_(new ZipFileImpl(name, functions.functions)) {}

ZipFile::~ZipFile() {
  Close();
  delete imp_;
}

const StringBase<char>& ZipFile::GetName() const { return imp_->name_; }

bool ZipFile::Open() {
  Close();
  imp_->handle_ = unzOpen2_64(imp_->name_.GetBuffer(), &imp_->functions_);
  if (imp_->handle_ == nullptr) imp_->empty_ = IsEmptyArchive(imp_->functions_, imp_->name_.GetBuffer());
  return imp_->handle_ != nullptr || imp_->empty_;
}

bool ZipFile::Close() {
  if (imp_->handle_ != nullptr) {
    if (imp_->memberOpen_) unzCloseCurrentFile(imp_->handle_);
    unzClose(imp_->handle_);
  }
  imp_->handle_ = nullptr;
  imp_->empty_ = false;
  imp_->memberOpen_ = false;
  imp_->member_ = "";
  return true;
}

bool ZipFile::LocateFile(const StringBase<char>& member) {
  if (imp_->handle_ == nullptr) return false;
  if (imp_->memberOpen_) CloseFile();
  return unzLocateFile(imp_->handle_, member.GetBuffer(), kIgnoreCase) == UNZ_OK;
}

bool ZipFile::OpenFile(const StringBase<char>& member) {
  if (imp_->memberOpen_) CloseFile();
  imp_->memberOpen_ = false;
  if (imp_->handle_ == nullptr) return false;
  if (unzLocateFile(imp_->handle_, member.GetBuffer(), kIgnoreCase) != UNZ_OK) return false;
  if (unzOpenCurrentFile(imp_->handle_) != UNZ_OK) return false;
  imp_->memberOpen_ = true;
  imp_->member_ = member;
  imp_->StartMember();
  return true;
}

// A member read to its end must have its recorded length and CRC. minizip
// checks the CRC itself only where it knows the member's size, which stock
// minizip does not for zip64 entries; the check here covers every member.
bool ZipFile::CloseFile() {
  if (!imp_->memberOpen_) return false;
  imp_->member_ = "";
  bool intact = true;
  if (imp_->atEnd_) {
    unz_file_info64 info{};
    intact = CurrentEntryInfo(imp_->handle_, info) && info.crc == imp_->crc_ &&
             info.uncompressed_size == imp_->readBytes_;
  }
  const int rc = unzCloseCurrentFile(imp_->handle_);
  imp_->memberOpen_ = false;
  return rc == UNZ_OK && intact;
}

long long ZipFile::Read(void* buffer, long long n) {
  if (!imp_->memberOpen_ || buffer == nullptr) return -1;
  if (n <= 0) return 0;
  const unsigned chunk = static_cast<unsigned>(std::min<long long>(n, 1LL << 30));
  const int got = unzReadCurrentFile(imp_->handle_, buffer, chunk);
  if (got < 0) return -1;
  if (got == 0) {
    imp_->atEnd_ = true;
  } else {
    imp_->crc_ = crc32(imp_->crc_, static_cast<const Bytef*>(buffer), static_cast<uInt>(got));
    imp_->readBytes_ += static_cast<unsigned long long>(got);
  }
  return got;
}

long ZipFile::Tell() {
  if (!imp_->memberOpen_) return 0;
  return static_cast<long>(unztell64(imp_->handle_));
}

std::size_t ZipFile::SizeOf() {
  if (!imp_->memberOpen_) return 0;
  unz_file_info64 info{};
  if (!CurrentEntryInfo(imp_->handle_, info)) return 0;
  return static_cast<std::size_t>(info.uncompressed_size);
}

// minizip reads members only forward: closing and reopening the current
// member starts it again.
long ZipFile::Rewind() {
  if (!imp_->memberOpen_) return 0;
  unzCloseCurrentFile(imp_->handle_);
  if (unzOpenCurrentFile(imp_->handle_) != UNZ_OK) {
    imp_->memberOpen_ = false;
    imp_->member_ = "";
    return -1;
  }
  imp_->StartMember();
  return 0;
}

long ZipFile::Seek(long offset, const SeekType& type) {
  if (!imp_->memberOpen_) return 0;
  const long size = static_cast<long>(SizeOf());
  long target = 0;
  if (type.EqualTo(SeekType::SeekSet()))
    target = offset;
  else if (type.EqualTo(SeekType::SeekCurr()))
    target = Tell() + offset;
  else if (type.EqualTo(SeekType::SeekEnd()))
    target = size;
  if (target > size)
    Port_MsgManData::createObject(kModule, kSource, __LINE__, kRevision)
        .issueError("Seek Error : Requested Seek Type is not Valid (%p)\n", static_cast<const void*>(&type));
  if (Rewind() < 0) return -1;
  char buffer[16384];
  long remaining = target;
  while (remaining > 0) {
    const long long got = Read(buffer, std::min<long>(remaining, static_cast<long>(sizeof buffer)));
    if (got <= 0) break;
    remaining -= static_cast<long>(got);
  }
  const long position = Tell();
  if (position != target)
    Port_MsgManData::createObject(kModule, kSource, __LINE__, kRevision)
        .issueError("Seek Error : Requested Offset = %d, Does not Match New Offset = %d\n", IntArg(target),
                    IntArg(position));
  return position;
}

bool ZipFile::ListMembers(std::vector<MemberInfo>& members) {
  members.clear();
  if (imp_->empty_) return true;
  if (imp_->handle_ == nullptr) return false;
  unz_global_info64 global{};
  if (unzGetGlobalInfo64(imp_->handle_, &global) != UNZ_OK) return false;
  if (global.number_entry == 0) return true;
  unz64_file_pos current{};
  const bool hadCurrent = unzGetFilePos64(imp_->handle_, &current) == UNZ_OK;
  std::vector<char> name(65537);
  int rc = unzGoToFirstFile(imp_->handle_);
  while (rc == UNZ_OK) {
    unz_file_info64 info{};
    rc = unzGetCurrentFileInfo64(imp_->handle_, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0,
                                 nullptr, 0);
    if (rc != UNZ_OK || !CurrentEntryInfo(imp_->handle_, info)) break;
    MemberInfo member;
    member.name = StringBase<char>(name.data());
    member.size = info.uncompressed_size;
    member.compressedSize = info.compressed_size;
    members.push_back(member);
    rc = unzGoToNextFile(imp_->handle_);
  }
  if (hadCurrent) unzGoToFilePos64(imp_->handle_, &current);
  return rc == UNZ_END_OF_LIST_OF_FILE;
}

}  // namespace Port
