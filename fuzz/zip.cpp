// Fuzz target for zip archives: the input is an archive read through
// in-memory file functions (no cache, no file system). Every member is
// listed; the first members are opened, read (at most 1 MiB each, so that a
// member claiming gigabytes does not stall the run), positioned with Seek
// and closed; then the archive is closed.
#include <minizip/ioapi.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "files/ZipFileImpl.h"
#include "vexmar/files/ZipFile.h"
#include "vexmar/streams/Stream.h"

namespace {

struct Input {
  const std::uint8_t* data;
  std::size_t size;
};

struct Cursor {
  const Input* input;
  ZPOS64_T at;
};

voidpf Open(voidpf opaque, const void*, int) { return new Cursor{static_cast<const Input*>(opaque), 0}; }

uLong Read(voidpf, voidpf stream, void* buf, uLong size) {
  auto* c = static_cast<Cursor*>(stream);
  if (c->at >= c->input->size) return 0;
  const uLong n = static_cast<uLong>(std::min<ZPOS64_T>(size, c->input->size - c->at));
  std::memcpy(buf, c->input->data + c->at, n);
  c->at += n;
  return n;
}

uLong Write(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T Tell(voidpf, voidpf stream) { return static_cast<Cursor*>(stream)->at; }

long Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* c = static_cast<Cursor*>(stream);
  ZPOS64_T base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = c->at;
  else if (origin == ZLIB_FILEFUNC_SEEK_END) base = c->input->size;
  else if (origin != ZLIB_FILEFUNC_SEEK_SET) return -1;
  const ZPOS64_T target = base + offset;  // wraps for "negative" offsets, as unsigned arithmetic does
  if (target > c->input->size) return -1;
  c->at = target;
  return 0;
}

int Close(voidpf, voidpf stream) {
  delete static_cast<Cursor*>(stream);
  return 0;
}

int Error(voidpf, voidpf) { return 0; }

constexpr long long kReadLimit = 1 << 20;

void Exercise(Port::ZipFile& zip, const Port::StringBase<char>& member, std::size_t round) {
  if (!zip.OpenFile(member)) return;
  const std::size_t size = zip.SizeOf();
  char buf[4096];
  long long total = 0;
  long long n;
  while (total < kReadLimit && (n = zip.Read(buf, sizeof buf)) > 0) total += n;
  zip.Tell();
  if (size < static_cast<std::size_t>(kReadLimit)) {
    const long offsets[] = {0, 7, static_cast<long>(size) / 2, -5, static_cast<long>(size) + 3};
    zip.Seek(offsets[round % 5], Port::SeekType::SeekSet());
    zip.Seek(3, Port::SeekType::SeekCurr());
    zip.Seek(0, Port::SeekType::SeekEnd());
  }
  zip.Rewind();
  zip.CloseFile();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input{data, size};
  Port::detail::ZipFileFunctions functions{};
  functions.functions.zopen64_file = &Open;
  functions.functions.zread_file = &Read;
  functions.functions.zwrite_file = &Write;
  functions.functions.ztell64_file = &Tell;
  functions.functions.zseek64_file = &Seek;
  functions.functions.zclose_file = &Close;
  functions.functions.zerror_file = &Error;
  functions.functions.opaque = &input;

  Port::ZipFile zip("fuzz.zip", functions);
  if (!zip.Open()) return 0;
  std::vector<Port::ZipFile::MemberInfo> members;
  zip.ListMembers(members);
  for (std::size_t i = 0; i < members.size() && i < 8; ++i) Exercise(zip, members[i].name, i);
  zip.OpenFile("no such member");
  zip.Close();
  return 0;
}
