// StreamImp.h
//
// The implementation objects behind Port::Stream. stream_imp holds the
// access code, the line-end flag and the delete observer and answers for an
// unattached stream; the derived classes own or borrow an input or output
// stream. Copies of a Port::Stream share one object through its count.
#pragma once

#include <atomic>
#include <istream>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>

#include "vexmar/streams/Stream.h"

namespace Port {

class stream_imp {
 public:
  explicit stream_imp(Stream::Access access) noexcept;
  // Deletes an owned stream; runs no observer.
  virtual ~stream_imp();
  stream_imp(const stream_imp&) = delete;
  stream_imp& operator=(const stream_imp&) = delete;

  virtual std::istream* get_istream();
  virtual std::ostream* get_ostream();
  virtual bool is_random_access() const;
  virtual bool seek(long long offset, const SeekType& from);
  virtual long long tell();
  virtual int get_fid() const;
  virtual bool is_compressed() const;
  virtual int get_state() const;
  virtual std::string get_version() const;

  // The streams as the hot paths use them: set once by the constructors.
  std::istream* in() const noexcept { return in_; }
  std::ostream* out() const noexcept { return out_; }

  Stream::Access access;
  // Write a carriage return before each line feed. A line feed alone is the
  // native line end here, so every stream starts with false.
  bool lineEnd;
  Stream::DeleteObserver observer;
  std::atomic<int> refs{1};
  // Serialises flushes of the shared output stream: copies destroyed on
  // several threads at once each flush it.
  std::mutex flushMutex;

 protected:
  std::istream* in_ = nullptr;
  std::ostream* out_ = nullptr;
};

// A stream that is not attached.
class empty_imp : public stream_imp {
 public:
  using stream_imp::stream_imp;
};

// An owned input stream.
class istream_imp : public stream_imp {
 public:
  istream_imp(Stream::Access access, std::unique_ptr<std::istream> in) noexcept;
  std::istream* get_istream() override;
  bool is_random_access() const override;
  bool seek(long long offset, const SeekType& from) override;
  long long tell() override;
  bool is_compressed() const override;
  int get_state() const override;
  std::string get_version() const override;

 protected:
  void DestroyStream() noexcept;

 private:
  std::unique_ptr<std::istream> stream_;
};

// An owned output stream.
class ostream_imp : public stream_imp {
 public:
  ostream_imp(Stream::Access access, std::unique_ptr<std::ostream> out) noexcept;
  std::ostream* get_ostream() override;
  bool is_random_access() const override;
  bool seek(long long offset, const SeekType& from) override;
  long long tell() override;
  bool is_compressed() const override;
  int get_state() const override;
  std::string get_version() const override;

 protected:
  // Flushes and deletes the stream before a held descriptor closes.
  void DestroyStream() noexcept;

 private:
  // Flushes; false when the stream is bad afterwards.
  bool WriteOut();

  std::unique_ptr<std::ostream> stream_;
};

// The process's standard streams, borrowed.
class cin_imp : public stream_imp {
 public:
  explicit cin_imp(Stream::Access access) noexcept;
  std::istream* get_istream() override;
  int get_fid() const override { return 0; }
};

class cout_imp : public stream_imp {
 public:
  explicit cout_imp(Stream::Access access) noexcept;
  std::ostream* get_ostream() override;
  int get_fid() const override { return 1; }
};

class cerr_imp : public stream_imp {
 public:
  explicit cerr_imp(Stream::Access access) noexcept;
  std::ostream* get_ostream() override;
  int get_fid() const override { return 2; }
};

// Streams on a descriptor that they close at destruction when it is above 2.
class fid_istream_imp : public istream_imp {
 public:
  fid_istream_imp(Stream::Access access, int fd, std::unique_ptr<std::istream> in) noexcept;
  ~fid_istream_imp() override;
  int get_fid() const override { return fd_; }

 private:
  int fd_;
};

class fid_ostream_imp : public ostream_imp {
 public:
  fid_ostream_imp(Stream::Access access, int fd, std::unique_ptr<std::ostream> out) noexcept;
  ~fid_ostream_imp() override;
  int get_fid() const override { return fd_; }

 private:
  int fd_;
};

namespace detail {

// The format version text of a stream without container header.
inline constexpr const char* kPlainVersion = "Qvk00EB";

// Builds the implementation for a descriptor or a name as the access asks;
// sets errno when the result cannot be used. Never null. A failed
// allocation throws std::bad_alloc (a descriptor is closed first).
stream_imp* AttachDescriptor(Stream::Access access, int fd);
stream_imp* AttachName(Stream::Access access, const char* name);

}  // namespace detail

}  // namespace Port
