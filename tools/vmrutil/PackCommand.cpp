// vmrutil pack [-mime] [-encrypt] <in> <out> | unpack <in> <out>: files as
// compression records and back. The output is written beside its final
// name and renamed over it only when everything worked, so a failure never
// leaves a half-written or damaged output. Armoured records hold at most
// 48882 compressed bytes, so pack hands them 48000-byte pieces (at most
// 48026 compressed bytes even for data that does not compress).
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ProgressDisplay.h"
#include "Tool.h"
#include "vexmar/Portability.h"

namespace vmrutil {
namespace {

constexpr std::size_t kPlainPiece = 16 * Port_Compress::kChunkBytes;
constexpr std::size_t kArmouredPiece = 48000;

// A file opened through the library, closed (and flushed) when it goes.
class OpenFile {
 public:
  OpenFile(const char* name, Port::Stream::Access access) : stream_(Port::File::open(name, access, true)) {}
  ~OpenFile() { close(); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  bool ok() const { return stream_ != nullptr && stream_->getfid() >= 0; }
  Port::FileDesc desc() const { return Port::FileDesc(stream_->getfid()); }
  // False when the data could not be flushed or the file not closed.
  bool close() {
    if (stream_ == nullptr) return true;
    Port::Stream* s = stream_;
    stream_ = nullptr;
    return Port::File::close(s);
  }

 private:
  Port::Stream* stream_;
};

// A name beside `target` that no file has: the target's name and the
// random leaf of a temporary name.
std::string NameBeside(const char* target) {
  char temp[260];
  if (Port::File::tmpnam(temp) == nullptr) return std::string();
  const char* leaf = std::strrchr(temp, '/');
  return std::string(target) + "." + (leaf != nullptr ? leaf + 1 : temp);
}

long long FileSize(const char* name) { return Port::File::getsize_noopen(name); }

const char* KindText(bool mime, bool encrypt) {
  if (mime && encrypt) return "armoured and enciphered";
  if (mime) return "armoured";
  if (encrypt) return "enciphered";
  return "plain";
}

// Copies `in` into records written to `out`: false when a read or a record
// fails, or when a halt request stops the work (`interrupted`).
bool PackInto(Port::FileDesc in, Port::FileDesc out, Port_Compress& packer, std::size_t piece,
              unsigned long long total, unsigned long long& done, bool& interrupted) {
  std::vector<unsigned char> buffer(piece);
  ProgressDisplay progress("Packing", total);
  for (;;) {
    std::size_t got = 0;
    while (got < piece) {
      const long long n = in.read(buffer.data() + got, piece - got);
      if (n < 0) return false;
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (got == 0) return true;
    if (packer.Write(out, buffer.data(), got) == 0) return false;
    done += got;
    if (progress.advance(done) != 0) {
      interrupted = true;
      return false;
    }
    if (got < piece) return true;
  }
}

// Bytes of the records of `in` written to `out`: false when a record is
// damaged, the output cannot be written or a halt request stops the work.
bool UnpackInto(Port::FileDesc in, Port::FileDesc out, unsigned long long expected, unsigned long long& done,
                bool& interrupted) {
  std::vector<unsigned char> buffer(kPlainPiece);
  Port_Compress reader;
  ProgressDisplay progress("Unpacking", expected);
  in.lseek(0, Port::SeekType::SeekSet());
  while (done < expected) {
    const std::size_t n = reader.Read(in, buffer.data(), buffer.size());
    if (n == 0) return false;
    if (out.write(buffer.data(), n) != static_cast<long long>(n)) return false;
    done += n;
    if (progress.advance(done) != 0) {
      interrupted = true;
      return false;
    }
  }
  return true;
}

// Runs `fill` on a file beside `out` and renames it over `out` when it and
// the close worked; the partial file is removed otherwise.
template <class Fill>
bool WriteBeside(const char* out, Fill fill) {
  const std::string partial = NameBeside(out);
  if (partial.empty()) return false;
  OpenFile file(partial.c_str(), Port::Stream::Write);
  if (!file.ok()) {
    say(__LINE__).issueError("The file %s cannot be written.\n", out);
    return false;
  }
  bool ok = fill(file.desc());
  if (!file.close()) ok = false;
  if (ok && Port::File::rename(partial.c_str(), out)) return true;
  Port::File::remove(partial.c_str());
  return false;
}

int Pack(const UT_CMDARGS& args) {
  const bool mime = args.findsw("-mime") != 0;
  const bool encrypt = args.findsw("-encrypt") != 0;
  const char* inName = argText(args, 0);
  const char* outName = argText(args, 1);
  OpenFile in(inName, Port::Stream::Read);
  if (!in.ok()) {
    say(__LINE__).issueError("The file %s cannot be read.\n", inName);
    return 1;
  }
  const long long size = FileSize(inName);
  Port_Compress packer;
  packer.SetCompressFlags(encrypt ? 1 : 0, mime ? 1 : 0);
  unsigned long long done = 0;
  bool interrupted = false;
  const bool ok = WriteBeside(outName, [&](Port::FileDesc out) {
    return PackInto(in.desc(), out, packer, mime ? kArmouredPiece : kPlainPiece,
                    size > 0 ? static_cast<unsigned long long>(size) : 0, done, interrupted);
  });
  if (interrupted) {
    say(__LINE__).issueError("Packing %s was interrupted; %s was not changed.\n", inName, outName);
    return 1;
  }
  if (!ok) {
    say(__LINE__).issueError("Packing %s failed; %s was not changed.\n", inName, outName);
    return 1;
  }
  OpenFile packed(outName, Port::Stream::Read);
  const long long records = packed.ok() ? Port_Compress::GetNumRecords(packed.desc()) : 0;
  say(__LINE__).issueStatus("Packed %s (%llu bytes) into %s (%lld bytes, %lld records, %s).\n", inName, done, outName,
                            FileSize(outName), records, KindText(mime, encrypt));
  return 0;
}

int Unpack(const UT_CMDARGS& args) {
  const char* inName = argText(args, 0);
  const char* outName = argText(args, 1);
  OpenFile in(inName, Port::Stream::Read);
  if (!in.ok()) {
    say(__LINE__).issueError("The file %s cannot be read.\n", inName);
    return 1;
  }
  // The records are walked whole first: a damaged one stops it before any output.
  const long long records = Port_Compress::GetNumRecords(in.desc());
  const long long expected = Port_Compress::GetNumUnCompressedBytes(in.desc());
  if (records < 0 || expected < 0) {
    say(__LINE__).issueError("%s holds a damaged record; %s was not changed.\n", inName, outName);
    return 1;
  }
  unsigned long long done = 0;
  bool interrupted = false;
  const bool ok = WriteBeside(outName, [&](Port::FileDesc out) {
    return UnpackInto(in.desc(), out, static_cast<unsigned long long>(expected), done, interrupted);
  });
  if (interrupted) {
    say(__LINE__).issueError("Unpacking %s was interrupted; %s was not changed.\n", inName, outName);
    return 1;
  }
  if (!ok) {
    say(__LINE__).issueError("%s holds a damaged record; %s was not changed.\n", inName, outName);
    return 1;
  }
  say(__LINE__).issueStatus("Unpacked %s (%lld records) into %s (%llu bytes).\n", inName, records, outName, done);
  return 0;
}

}  // namespace

int runPack(const UT_CMDARGS& args) { return Pack(args); }
int runUnpack(const UT_CMDARGS& args) { return Unpack(args); }

}  // namespace vmrutil
