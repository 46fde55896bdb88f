// vmrutil's progress display: one line redrawn in place on a terminal
// (a pseudo-terminal here), a line every 10 % into a pipe, nothing for
// small work, and the cancel probe stopping the work.
#include "ProgressDisplay.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// Both ends of a pseudo-terminal or a pipe: the display writes to `out`,
// the test reads back from `readFd`.
struct Channel {
  int readFd = -1;
  int writeFd = -1;
  std::FILE* out = nullptr;

  static Channel Terminal() {
    Channel c;
    termios raw{};
    cfmakeraw(&raw);  // no line-end translation: the bytes arrive as written
    if (openpty(&c.readFd, &c.writeFd, nullptr, &raw, nullptr) != 0) return c;
    c.out = fdopen(c.writeFd, "w");
    return c;
  }
  static Channel Pipe() {
    Channel c;
    int fds[2];
    if (pipe(fds) != 0) return c;
    c.readFd = fds[0];
    c.writeFd = fds[1];
    c.out = fdopen(c.writeFd, "w");
    return c;
  }
  // Closes the writing side and returns all that was written.
  std::string Drain() {
    std::fclose(out);
    out = nullptr;
    std::string text;
    fcntl(readFd, F_SETFL, O_NONBLOCK);
    char buf[4096];
    for (;;) {
      const ssize_t n = read(readFd, buf, sizeof buf);
      if (n <= 0) break;
      text.append(buf, static_cast<std::size_t>(n));
    }
    close(readFd);
    return text;
  }
};

std::string Visible(const std::string& s) {
  std::string out;
  for (const char c : s) out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
  return out;
}

constexpr unsigned long long kMiB = 1ull << 20;

// Feeds the work in `steps` equal blocks.
void Feed(vmrutil::ProgressDisplay& display, unsigned long long total, int steps) {
  for (int i = 1; i <= steps; ++i) ASSERT_EQ(display.advance(total * static_cast<unsigned>(i) / static_cast<unsigned>(steps)), 0);
  display.finish();
}

TEST(ProgressDisplay, ATerminalGetsOneLineRedrawnAndErased) {
  Channel terminal = Channel::Terminal();
  ASSERT_NE(terminal.out, nullptr);
  EXPECT_TRUE(Port::IsTerminal(terminal.writeFd));
  const unsigned long long total = 8 * kMiB;
  {
    vmrutil::ProgressDisplay display("Searching", total, terminal.out, Port::IsTerminal(terminal.writeFd));
    EXPECT_TRUE(display.active());
    Feed(display, total, 4);
  }
  EXPECT_EQ(Visible(terminal.Drain()),
            "\\rSearching 25%\\rSearching 50%\\rSearching 75%\\rSearching 100%\\r              \\r");
}

TEST(ProgressDisplay, APipeGetsALineEveryTenPercent) {
  Channel pipe = Channel::Pipe();
  ASSERT_NE(pipe.out, nullptr);
  EXPECT_FALSE(Port::IsTerminal(pipe.writeFd));
  const unsigned long long total = 100 * kMiB;
  {
    vmrutil::ProgressDisplay display("Packing", total, pipe.out, Port::IsTerminal(pipe.writeFd));
    Feed(display, total, 100);  // a call at every percent
  }
  std::string expected;
  for (int p = 10; p <= 100; p += 10) expected += "Packing: " + std::to_string(p) + "%\n";
  EXPECT_EQ(pipe.Drain(), expected);
}

TEST(ProgressDisplay, SmallWorkShowsNothing) {
  for (const bool terminal : {true, false}) {
    Channel c = terminal ? Channel::Terminal() : Channel::Pipe();
    ASSERT_NE(c.out, nullptr);
    {
      vmrutil::ProgressDisplay display("Searching", 4 * kMiB, c.out, terminal);
      EXPECT_FALSE(display.active());
      Feed(display, 4 * kMiB, 8);
    }
    EXPECT_EQ(c.Drain(), "") << (terminal ? "terminal" : "pipe");
  }
}

// Totals beyond 32 bits are scaled to the callback's positions.
TEST(ProgressDisplay, WorkBeyondFourGibibytesKeepsItsPercentages) {
  Channel pipe = Channel::Pipe();
  ASSERT_NE(pipe.out, nullptr);
  const unsigned long long total = 40000 * kMiB;
  {
    vmrutil::ProgressDisplay display("Packing", total, pipe.out, false);
    ASSERT_EQ(display.advance(total / 2), 0);
    ASSERT_EQ(display.advance(total), 0);
  }
  EXPECT_EQ(pipe.Drain(), "Packing: 50%\nPacking: 100%\n");
}

TEST(ProgressDisplay, TheCancelProbeStopsTheWork) {
  Channel pipe = Channel::Pipe();
  ASSERT_NE(pipe.out, nullptr);
  int asked = 0;
  const unsigned long long total = 10 * kMiB;
  {
    vmrutil::ProgressDisplay display("Searching", total, pipe.out, false, [&] { return ++asked == 3; });
    EXPECT_EQ(display.advance(total / 10), 0);
    EXPECT_EQ(display.advance(total / 5), 0);
    EXPECT_EQ(display.advance(total / 4), vmrutil::ProgressDisplay::kCancelled);
  }
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(pipe.Drain(), "Searching: 10%\nSearching: 20%\n");
}

}  // namespace
