// The platform layer's fault hooks: exact short counts and failed calls.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/FileDescriptor.h"
#include "support/IoFaults.h"

namespace {

namespace platform = Port::platform;

// A pipe's write end, whose reader gives back what went through.
class Pipe {
 public:
  Pipe() { EXPECT_EQ(::pipe(fds_), 0); }
  ~Pipe() {
    ::close(fds_[0]);
    if (fds_[1] >= 0) ::close(fds_[1]);
  }
  int writer() const { return fds_[1]; }
  // Marks the end as closed with -1, so that the destructor doesn't close the same number again,
  // which could by then belong to another open file.
  void closeWriter() {
    ::close(fds_[1]);
    fds_[1] = -1;
  }
  std::string drain() {
    // A read reports the end of a pipe once no write end is open. Without this close the loop
    // below would block forever after the last byte.
    closeWriter();
    std::string got;
    char buf[256];
    ssize_t n;
    while ((n = ::read(fds_[0], buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(n));
    return got;
  }

 private:
  int fds_[2];
};

TEST(IoFaultTest, AWriteBudgetGivesExactShortCountsThenTheError) {
  struct Case {
    long long budget;
    std::size_t want;
    long long written;
    int error;
  };
  // With a budget of 9 for 10 bytes, 9 go through and the error is ENOSPC. A budget of exactly 10
  // is enough and leaves no error.
  const Case cases[] = {
      {0, 10, 0, ENOSPC},
      {1, 10, 1, ENOSPC},
      {9, 10, 9, ENOSPC},
      {10, 10, 10, 0},
      {100, 10, 10, 0},
  };
  for (const Case& c : cases) {
    Pipe pipe;
    long long written;
    int error;
    {
      ScopedWriteBudget budget(c.budget, ENOSPC);
      errno = 0;
      written = platform::writeDescriptor(pipe.writer(), "0123456789", c.want);
      // errno is read while the budget is still in place, before its destructor or later calls can
      // change it, and it counts only after a short write.
      error = written < static_cast<long long>(c.want) ? errno : 0;
    }
    EXPECT_EQ(written, c.written) << "budget " << c.budget;
    EXPECT_EQ(error, c.error) << "budget " << c.budget;
    EXPECT_EQ(pipe.drain(), std::string("0123456789").substr(0, static_cast<std::size_t>(c.written)))
        << "budget " << c.budget;
  }
  Pipe after;
  EXPECT_EQ(platform::writeDescriptor(after.writer(), "abc", 3), 3) << "the hook is gone";
}

TEST(IoFaultTest, CallFaultsFailSyncAndCloseAndStopAfterTheirCount) {
  char name[] = "/tmp/port_iofault_XXXXXX";
  const int fd = ::mkstemp(name);
  ASSERT_GE(fd, 0);
  {
    // The count of 1 covers a single call: the first sync fails with EIO and the second reaches
    // the real file.
    ScopedCallFault sync(platform::IoCall::Sync, EIO, 1);
    errno = 0;
    EXPECT_FALSE(platform::syncDescriptor(fd));
    EXPECT_EQ(errno, EIO);
    EXPECT_TRUE(platform::syncDescriptor(fd)) << "only the first call fails";
  }
  {
    ScopedCallFault close(platform::IoCall::Close, EIO, 1);
    EXPECT_EQ(platform::closeDescriptor(fd), -1);
    EXPECT_EQ(errno, EIO);
  }
  // F_GETFD fails on a descriptor that isn't open. The number was therefore released despite the
  // reported error, and the test must not close it again.
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "a failed close still closes";
  ::unlink(name);
}

}  // namespace
