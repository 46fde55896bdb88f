// The descriptor layer under streams: the interface's open flags,
// positioning and the errors of bad arguments.
#include "platform/FileDescriptor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "StreamFiles.h"

namespace {

namespace platform = Port::platform;

// Drives the descriptor functions against real files in the fixture's scratch folder and checks
// both results and errno. The first test takes one file through reading, appending, overwriting
// and truncating opens in turn, so later blocks depend on the bytes the earlier ones left. The
// second passes arguments that must fail. An errno check follows directly on the failing call,
// since a later call could change the value.
class FileDescriptor : public StreamFiles {};

TEST_F(FileDescriptor, OpenFlagsChooseDirectionCreationTruncationAndAppending) {
  const std::string p = Make("f.txt", "hello");
  int fd = platform::openDescriptor(p.c_str(), Port::Stream::ReadFlags);
  ASSERT_GE(fd, 0);
  char buf[16];
  EXPECT_EQ(platform::readDescriptor(fd, buf, sizeof buf), 5);
  EXPECT_EQ(platform::readDescriptor(fd, buf, sizeof buf), 0) << "the end";
  EXPECT_LT(platform::writeDescriptor(fd, "x", 1), 1) << "read only";
  EXPECT_EQ(errno, EBADF);
  EXPECT_EQ(platform::descriptorSize(fd), 5);
  // The last argument is the origin: 2 counts from the end, 5 - 2 = 3, and 1 from the current
  // position, 3 + 1 = 4. An origin of 7 is refused with EINVAL.
  EXPECT_EQ(platform::seekDescriptor(fd, -2, 2), 3);
  EXPECT_EQ(platform::seekDescriptor(fd, 1, 1), 4);
  EXPECT_EQ(platform::seekDescriptor(fd, 0, 7), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_TRUE(platform::syncDescriptor(fd));
  EXPECT_FALSE(platform::isTextModeDescriptor(fd));
  EXPECT_EQ(platform::closeDescriptor(fd), 0);

  fd = platform::openDescriptor(p.c_str(), Port::Stream::AppendFlags);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(platform::writeDescriptor(fd, "!", 1), 1);
  // The write left the position at the end, so without this seek the read would find no bytes.
  EXPECT_EQ(platform::seekDescriptor(fd, 0, 0), 0);
  EXPECT_EQ(platform::readDescriptor(fd, buf, 2), 2) << "append opens for reading too";
  platform::closeDescriptor(fd);
  EXPECT_EQ(Contents(p), "hello!");

  fd = platform::openDescriptor(p.c_str(), Port::Stream::WriteFlags);
  EXPECT_EQ(platform::writeDescriptor(fd, "J", 1), 1);
  platform::closeDescriptor(fd);
  EXPECT_EQ(Contents(p), "Jello!") << "without Truncate the old bytes stay";

  fd = platform::openDescriptor(p.c_str(), Port::Stream::WriteFlags | Port::Stream::Truncate);
  platform::closeDescriptor(fd);
  EXPECT_EQ(Contents(p), "");

  const std::string created = Path("new.txt");
  fd = platform::openDescriptor(created.c_str(), Port::Stream::WriteFlags);
  EXPECT_GE(fd, 0) << "write flags create";
  platform::closeDescriptor(fd);
  // Create together with Exclusive must fail because the block above has just made this file.
  EXPECT_EQ(platform::openDescriptor(created.c_str(), platform::OpenFlag::Create |
                                                          platform::OpenFlag::Exclusive |
                                                          platform::OpenFlag::WriteOnly),
            -1);
  EXPECT_EQ(errno, EEXIST);
}

TEST_F(FileDescriptor, BadArgumentsFailWithTheirErrorNumbers) {
  EXPECT_EQ(platform::openDescriptor(nullptr, 0), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(platform::openDescriptor("", 0), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(platform::openDescriptor(Path("none").c_str(), Port::Stream::ReadFlags), -1);
  EXPECT_EQ(errno, ENOENT);
  // An empty name yields the scratch folder itself. A plain POSIX open for reading accepts a
  // directory, so the descriptor layer has to refuse it.
  EXPECT_EQ(platform::openDescriptor(Path("").c_str(), Port::Stream::ReadFlags), -1);
  EXPECT_EQ(errno, EISDIR);
  EXPECT_EQ(platform::duplicateDescriptor(-1), -1);
  EXPECT_EQ(errno, EBADF);
  char c;
  EXPECT_EQ(platform::readDescriptor(-1, &c, 1), -1);
  EXPECT_EQ(platform::descriptorSize(-1), -1);
  EXPECT_EQ(platform::closeDescriptor(-1), -1);
  EXPECT_EQ(errno, EBADF);
}

}  // namespace
