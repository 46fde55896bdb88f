// Compress.h
//
// Port_Compress turns blocks of bytes into self-describing records and back:
// each record is the zlib compression of at most 64854 input bytes,
// optionally enciphered and optionally armoured as MIME Base64 text, behind a
// 24-byte text header "QvkV<major><minor><E|D><M|B>" with the uncompressed
// and the stored sizes in "%8x" form. A file written with Write() is a plain
// sequence of records; Read(), GetFirstRecord() and GetNextRecord() walk it.
// The Base64 coder is also offered on its own, with replaceable alphabets.
//
//   Port_Compress packer;
//   packer.SetCompressFlags(1, 1);                 // enciphered, armoured
//   size_t written = packer.Write(Port::FileDesc(fd), data, size);
#pragma once

#include "vexmar/foundation/Export.h"

#include <cstddef>
#include <cstdint>
#include <memory>

#include "vexmar/files/FileDesc.h"
#include "vexmar/foundation/StringBase.h"

class Port_DES;

namespace Port::detail {
struct MimePairTables;  // the Base64 tables two characters (or 12 bits) at a time
}  // namespace Port::detail

// Port_CompressRingBuf
//
// The per-thread ring of four slots that records pass through: each
// slot-taking call (GetDataBuffer() and the operations that say so) takes
// the next slot, so a slot stays untouched for the next three such calls on
// the same thread. Created zeroed on a thread's first use.
struct PORT_API Port_CompressRingBuf {
  static constexpr std::size_t kSlots = 4;
  static constexpr std::size_t kSlotSize = 68648;
  unsigned char slot[kSlots][kSlotSize];
  std::uint32_t next;
};

// Port_Compress
//
// The record writer and reader. Version 3.2 after construction (enciphered
// records use DES in CBC mode, every record starting from the vector); 3.1
// uses ECB, 3.3 and 3.8 and major 8 use CBC, 3.4 to 3.7 store the
// compressed bytes unchanged and 3.0 uses a keyed byte scrambler. Key
// material: see ResetKey(). Copies copy every setting and clone the cipher.
//
// Failure: results are 0 (or READ_STATUS 0) with an error message under the
// module "Portability"; the object stays usable. No lock of its own: one
// thread at a time per object. The static members use only the calling
// thread's ring buffer. Texts and key bytes are never shown in messages.
class PORT_API Port_Compress {
 public:
  enum READ_STATUS { READ_ERROR = 0, READ_EOF = 1, READ_RECORD = 2 };

  static constexpr std::size_t kHeaderBytes = 24;
  static constexpr std::size_t kChunkBytes = 64854;       // input of one record written by Write()
  static constexpr std::size_t kMaxMimeBytes = 48882;     // compressed bytes one armoured record holds
  static constexpr std::size_t kKeyBytes = 1024;

  Port_Compress();
  // Calls `init(this, arg)` as the last step of construction.
  Port_Compress(void (*init)(Port_Compress*, void*), void* arg);
  Port_Compress(const Port_Compress& other);
  Port_Compress& operator=(const Port_Compress& other);
  virtual ~Port_Compress();

  // Enciphers or deciphers `n` bytes in place as the version pair asks.
  virtual void Encrypt(unsigned char* data, std::size_t n);
  virtual void Decrypt(unsigned char* data, std::size_t n);

  // SetVersion()
  //
  // Major 8 is kept with its minor; any major but 3, 4 and 8 becomes 3. With
  // major 4 a minor of 4 or more becomes 0; otherwise a minor above 8
  // becomes 0. Compress() refuses pairs that no reader recognises.
  void SetVersion(unsigned major, unsigned minor);
  unsigned GetMajorVersion() const;
  unsigned GetMinorVersion() const;

  void SetCompressFlags(unsigned char encrypt, unsigned char mime);
  unsigned char GetEncryptFlag() const;
  unsigned char GetMimeFlag() const;

  // SetKey()
  //
  // With major 3 and a minor above 0: `key` holds 16 hexadecimal digits
  // within its `n` characters, which become the DES key (the schedule is
  // rebuilt); anything else is refused with an error and changes nothing.
  // Otherwise the first `n` bytes (at most 1024) become the key bytes that
  // the 3.0 scrambler uses.
  void SetKey(const unsigned char* key, unsigned n);

  // ResetKey()
  //
  // Installs the default key material: 1024 bytes whose first 8 are the DES
  // key named by the setting "VMR_COMPRESS_KEY" (16 hexadecimal digits; when
  // unset, a built-in key), the other 1016 derived from it by enciphering the
  // block numbers 1, 2, ... with that key in ECB mode. With a non-zero minor
  // the first 8 bytes also become the DES key. The setting is read once per
  // process; a malformed value is reported once (naming the setting, never
  // its value) and the built-in key is used.
  void ResetKey();

  // The vector from 16 hexadecimal digits; anything else is refused with an
  // error and changes nothing.
  void SetIV(const unsigned char* hex);

  // Installs 128-byte encode (first 64 used) and decode tables (indexed by
  // character); null restores the default for that table.
  void MimeReset(const unsigned char* enc, const unsigned char* dec);
  // The tables of RFC 2045.
  void MimeReset();

  // MimeEncode()
  //
  // Base64 text of `ibuf` and a terminating zero into `obuf`, which needs
  // 4 x ceil(ibufsz / 3) + 1 bytes. The number of characters; 0 for null
  // buffers, an empty input, or (with an error) a buffer too small.
  std::size_t MimeEncode(unsigned char* obuf, std::size_t obufsz, const unsigned char* ibuf,
                         std::size_t ibufsz) const;

  // MimeDecode()
  //
  // Bytes of the Base64 text `ibuf`, which ends at its first zero byte or
  // after `ibufsz` bytes, whichever comes first; each group of four
  // characters gives three bytes (characters beyond the text count as 0,
  // characters outside the decode table as 0). The text's length must not
  // exceed `obufsz` (else an error); writes stay within `obufsz`. The number
  // of bytes: 3 a group, 2 or 1 for a last group ending in "=" or "==".
  std::size_t MimeDecode(unsigned char* obuf, std::size_t obufsz, const unsigned char* ibuf,
                         std::size_t ibufsz) const;

  // One record of `ibuf` into `obuf`: its length, 0 on error. Takes a ring
  // slot when armouring.
  std::size_t Compress(unsigned char* obuf, std::size_t obufsz, const unsigned char* ibuf,
                       std::size_t ibufsz);

  // The bytes of the one record in `ibuf` (its length `ibufsz`) into `obuf`:
  // their number, 0 on error. Adopts the record's version pair. Takes a ring
  // slot for an armoured or enciphered payload.
  std::size_t UnCompress(unsigned char* obuf, std::size_t obufsz, const unsigned char* ibuf,
                         std::size_t ibufsz);

  // Write()
  //
  // Records of 64854-byte chunks of `ibuf` written to `fd`; the bytes
  // written. Stops at the first chunk that cannot be compressed or written
  // whole and returns 0; the records before it stay readable. Takes a slot.
  std::size_t Write(Port::FileDesc fd, const unsigned char* ibuf, std::size_t ibufsz);

  // Read()
  //
  // Whole records from the current position into `obuf`; the bytes
  // produced. At the end of the file, or when the next record does not fit
  // the room left (reported, the position left at that record's header), the
  // total so far; a damaged record stops it with an error and 0. Takes a slot.
  std::size_t Read(Port::FileDesc fd, unsigned char* obuf, std::size_t obufsz);

  // "Port_Compress [<revision>] zlib [1.1.3]".
  static const char* GetVersion();

  // Header tests and fields; bit 7 of every header byte is ignored. Null
  // headers are not recognised.
  static bool IsVexmarZipFormat(const unsigned char* hdr);
  static bool IsMimeEncoded(const unsigned char* hdr);
  static bool IsEncrypted(const unsigned char* hdr);
  static std::size_t GetNumUnCompressedBytes(const unsigned char* hdr);
  static std::size_t GetNumCompressedBytes(const unsigned char* hdr);
  static std::size_t GetNumHeaderBytes();
  static std::size_t GetHeaderSize(const unsigned char* hdr);
  // "<major>.<minor>" of a recognised header, else empty.
  static void GetVersion(const unsigned char* hdr, Port::StringBase<char>& out);
  // Writes a 24-byte header into `out`.
  static void GetHeaderData(unsigned major, unsigned minor, unsigned char encrypt, unsigned char mime,
                            std::size_t uncompressedBytes, std::size_t payloadBytes, unsigned char* out);

  // The calling thread's next ring slot (GetDataBufferSize() bytes).
  static unsigned char* GetDataBuffer();
  static std::size_t GetDataBufferSize();

  // Room for a record of `n` input bytes: with `compressed`,
  // (n x 1010 + 999) / 1000 + 36; then with `mime` the Base64 length of
  // that, raised to the next multiple of 4 above it.
  static std::size_t GetSizeofCompressedBuffer(std::size_t n, unsigned char compressed, unsigned char encrypt,
                                               unsigned char mime);
  // For a record header (`isRecord`) the larger of its two sizes, otherwise
  // the length of the text.
  static std::size_t GetSizeofUnCompressedBuffer(const unsigned char* bytes, unsigned char isRecord);

  // GetHeader()
  //
  // Reads one header into `hdr` (24 bytes): READ_EOF when nothing is left,
  // READ_ERROR for a short or unrecognised header (reported with `context`
  // unless it is null or empty), READ_RECORD otherwise.
  static READ_STATUS GetHeader(Port::FileDesc fd, unsigned char* hdr, const char* context);

  // GetData()
  //
  // Reads the payload that `hdr` names into `payload`, which has room for
  // `room` bytes: its length, or 0 (reported with `context`) when fewer
  // bytes arrive or the payload would not fit.
  static std::size_t GetData(Port::FileDesc fd, unsigned char* payload, const unsigned char* hdr,
                             const char* context, std::size_t room = Port_CompressRingBuf::kSlotSize - kHeaderBytes);

  // GetFirstRecord(), GetNextRecord()
  //
  // The record from the start of the file, or the next one: `hdr` and
  // `payload` point into a ring slot (valid for the next three slot-taking
  // calls) on READ_RECORD and are null otherwise.
  static READ_STATUS GetFirstRecord(Port::FileDesc fd, unsigned char** hdr, unsigned char** payload);
  static READ_STATUS GetNextRecord(Port::FileDesc fd, unsigned char** hdr, unsigned char** payload);

  // Records from the start (-1 when one cannot be read); the sum of their
  // uncompressed sizes (-1 likewise); the length of the file. The first two
  // leave the position at the end, the last where it was.
  static long long GetNumRecords(Port::FileDesc fd);
  static long long GetNumUnCompressedBytes(Port::FileDesc fd);
  static long long GetNumCompressedBytes(Port::FileDesc fd);

  // The header tests on the header at the current position, or at the start
  // when `fromStart` is set; the position is moved back to that header.
  static void GetVersion(Port::FileDesc fd, Port::StringBase<char>& out, unsigned char fromStart);
  static bool IsVexmarZipFormat(Port::FileDesc fd, unsigned char fromStart);
  static bool IsMimeEncoded(Port::FileDesc fd, unsigned char fromStart);
  static bool IsEncrypted(Port::FileDesc fd, unsigned char fromStart);

 private:
  void CopyFrom(const Port_Compress& other);
  bool CanWriteVersion() const;
  std::size_t UnCompressPayload(unsigned char* obuf, std::size_t obufsz, const unsigned char* payload,
                                std::size_t length, bool encrypted, bool mime);

  unsigned char key_[kKeyBytes];
  std::uint32_t keyLength_;
  std::uint32_t major_;
  std::uint32_t minor_;
  unsigned char iv_[8];
  unsigned char encodeTable_[128];
  unsigned char decodeTable_[128];
  std::uint8_t encryptFlag_;
  std::uint8_t mimeFlag_;
  Port_DES* cipher_;
  std::shared_ptr<const Port::detail::MimePairTables> pairs_;
};
