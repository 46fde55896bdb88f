// mrk::iostreams: format objects completing filtering streams, the filter
// types found in chains, the format queries, and what Port::Stream reports
// from a chain.
#include "vexmar/streams/FormatLibrary.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>

#include "StreamFiles.h"
#include "platform/FileDescriptor.h"
#include "streams/StreamImp.h"

namespace {

namespace io = mrk::iostreams;
namespace platform = Port::platform;

// Runs the format objects over real files: calling one with a name or a descriptor completes a
// filtering stream, and bytes are then moved through it. Further tests cover failures, queries on
// a plain file, and hand-built chains whose filters are looked up by type and then wrapped in the
// stream implementations that report compression and version. The filters pass bytes through
// unchanged, so results are compared with plain file contents. Output has to be flushed, by
// destroying the stream or by an explicit call, before the file is checked.
constexpr std::ios_base::openmode kIn = std::ios_base::in | std::ios_base::binary;
constexpr std::ios_base::openmode kOut = std::ios_base::out | std::ios_base::binary;

// Uses stream buffer iterators, which keep whitespace that formatted extraction would skip, and
// reads from the current position to the end.
std::string ReadAll(std::istream& in) {
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FormatLibrary : public StreamFiles {};

TEST_F(FormatLibrary, EveryFormatObjectMovesPlainBytesByNameAndDescriptor) {
  // An initializer list would have to copy its unique_ptr elements, so a lambda fills the vector
  // with emplace_back, and the result can still be const.
  const std::vector<std::pair<const char*, std::unique_ptr<io::format>>> outputs = [] {
    std::vector<std::pair<const char*, std::unique_ptr<io::format>>> v;
    v.emplace_back("basic_file", std::make_unique<io::basic_file>(kOut));
    v.emplace_back("zv_autodetect", std::make_unique<io::zv_autodetect>(kOut));
    v.emplace_back("zv_version33", std::make_unique<io::zv_version33>(kOut));
    v.emplace_back("zv_version37", std::make_unique<io::zv_version37>(kOut));
    v.emplace_back("zv_version65", std::make_unique<io::zv_version65>(kOut));
    v.emplace_back("zv_version80", std::make_unique<io::zv_version80>(kOut));
    return v;
  }();
  for (const auto& [name, format] : outputs) {
    SCOPED_TRACE(name);
    // The formats take turns on one file name. Each pass expects just "by name" after its first
    // write, so opening with kOut has to drop what the pass before left.
    const std::string p = Path("f.bin");
    {
      io::filtering_ostream out;
      (*format)(p.c_str(), out);
      ASSERT_TRUE(out.good() && out.is_complete());
      out << "by name";
    }
    EXPECT_EQ(Contents(p), "by name");
    // AppendFlags puts the descriptor's bytes after those written by name, which gives "by
    // name+fd".
    const int fd = platform::openDescriptor(p.c_str(), Port::Stream::AppendFlags);
    {
      io::filtering_ostream out;
      (*format)(fd, out);
      out << "+fd";
    }
    // Moving by 0 from the current position changes nothing but fails on a closed descriptor, so
    // it shows that destroying the stream did not close fd.
    EXPECT_GE(platform::seekDescriptor(fd, 0, 1), 0) << "the descriptor stays the caller's";
    platform::closeDescriptor(fd);
    EXPECT_EQ(Contents(p), "by name+fd");

    // Whichever format wrote the file, the autodetecting one reads it back.
    io::zv_autodetect reader(kIn);
    io::filtering_istream in;
    reader(p.c_str(), in);
    EXPECT_EQ(ReadAll(in), "by name+fd");
  }
  {
    io::filtering_ostream out;
    // The file still holds "by name+fd" from the last pass of the loop, and app keeps it.
    io::basic_file(kOut | std::ios_base::app)(Path("f.bin").c_str(), out);
    out << "!";
  }
  EXPECT_EQ(Contents(Path("f.bin")), "by name+fd!") << "app appends to a named file";
  EXPECT_EQ(io::zv_version<51>::version, 51);
}

TEST_F(FormatLibrary, FailuresLeaveTheStreamBadAndErrnoSet) {
  io::filtering_istream in;
  // The braces matter: with parentheses the statement would parse as the declaration of a new
  // variable named kIn, not as a call on a temporary format object.
  io::basic_file{kIn}(Path("missing").c_str(), in);
  EXPECT_TRUE(in.bad());
  EXPECT_FALSE(in.is_complete());
  EXPECT_EQ(errno, ENOENT);

  io::filtering_istream wrongMode;
  // An output format is asked to complete an input stream. The mismatch gives EINVAL.
  io::basic_file{kOut}(0, wrongMode);
  EXPECT_TRUE(wrongMode.bad());
  EXPECT_EQ(errno, EINVAL);

  io::filtering_ostream badFd;
  // Mode and stream agree here, so the invalid descriptor is what fails.
  io::zv_version37{kOut}(-1, badFd);
  EXPECT_TRUE(badFd.bad());
  EXPECT_EQ(errno, EBADF);

  io::device::file_source none(Path("missing").c_str());
  EXPECT_FALSE(none.is_open());
  EXPECT_EQ(none.handle(), -1);
  char c;
  EXPECT_EQ(none.read(&c, 1), -1);
}

TEST_F(FormatLibrary, QueriesAnswerForPlainFiles) {
  const std::string p = Make("q.bin", "plain");
  const int fd = platform::openDescriptor(p.c_str(), Port::Stream::ReadFlags);
  EXPECT_FALSE(io::zv::is_zv_format(p.c_str()));
  EXPECT_FALSE(io::zv::is_zv_format(fd));
  EXPECT_FALSE(io::zv::is_encrypted(p.c_str()));
  EXPECT_FALSE(io::zv::is_encrypted(fd));
  EXPECT_EQ(io::zv::get_version(p.c_str()), "");
  EXPECT_EQ(io::zv::get_version(fd), "");
  EXPECT_FALSE(io::device::file_source::is_in_zip(p.c_str()));
  // The descriptor queries must leave the position where they found it, here at 0, so a caller can
  // go on to read the whole file.
  EXPECT_EQ(platform::seekDescriptor(fd, 0, 1), 0);
  platform::closeDescriptor(fd);
}

TEST_F(FormatLibrary, FiltersAreFoundInAChainAndReportedByTheStream) {
  const std::string p = Make("chain.bin", "body");
  const int fd = platform::openDescriptor(p.c_str(), Port::Stream::ReadFlags);
  auto in = std::make_unique<io::filtering_istream>();
  // The device goes in last and completes the chain. Two zv_reader stages are pushed so that the
  // lookup below can show which of them it returns.
  in->push(io::filter::zv_decompress());
  in->push(io::filter::zv_reader("Hx37ABC"));
  in->push(io::filter::zv_reader("second"));
  in->push(io::device::fd_source(fd));
  ASSERT_NE(io::find_filter<io::filter::zv_reader>(*in), nullptr);
  EXPECT_EQ(io::find_filter<io::filter::zv_reader>(*in)->version(), "Hx37ABC") << "the first one";
  EXPECT_EQ(io::find_filter<io::filter::zv_writer>(*in), nullptr);
  EXPECT_EQ(io::find_filter<io::device::fd_source>(*in)->handle(), fd);

  Port::Stream::Access read = Port::Stream::Read;
  // The chain is handed over here, so the lookups through `in` have to come before this line.
  Port::fid_istream_imp imp(read, fd, std::move(in));
  // Compression and version are judged by the filters in the chain, not by the data: the file
  // holds only the plain text "body".
  EXPECT_TRUE(imp.is_compressed());
  EXPECT_EQ(imp.get_version(), "Hx37ABC");
  EXPECT_EQ(imp.get_fid(), fd);
  EXPECT_EQ(ReadAll(*imp.get_istream()), "body") << "the stages pass bytes unchanged";

  auto out = std::make_unique<io::filtering_ostream>();
  out->push(io::filter::zv_writer("Wv38XYZ"));
  out->push(io::filter::zv_compress());
  out->push(io::device::file_sink(Path("chain.out").c_str()));
  Port::ostream_imp writer(Port::Stream::Write, std::move(out));
  EXPECT_TRUE(writer.is_compressed());
  EXPECT_EQ(writer.get_version(), "Wv38XYZ");
  *writer.get_ostream() << "through";
  // The writer is still alive when the file is read, so the bytes must be flushed explicitly.
  writer.get_ostream()->flush();
  EXPECT_EQ(Contents(Path("chain.out")), "through");

  // A chain without filters counts as uncompressed and reports the default version string.
  Port::ostream_imp none(Port::Stream::Write, std::make_unique<io::filtering_ostream>());
  EXPECT_FALSE(none.is_compressed());
  EXPECT_EQ(none.get_version(), "Qvk00EB");
}

}  // namespace
