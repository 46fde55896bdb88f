// Port_Process: one synchronous command, its output through DispatchOutput().
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ProcessTestSupport.h"
#include "vexmar/process/PortProcess.h"

namespace {

using process_test::HelperArgs;

// Keeps the calls one by one, so the tests can check how the output was cut into pieces, which one
// was marked finished and which user pointer came with it.
class Recording : public Port_Process {
 public:
  explicit Recording(int seconds) : Port_Process(seconds) {}
  struct Call {
    std::string text;
    unsigned char finished;
    void* data;
  };
  std::vector<Call> calls;
  std::string all() const {
    std::string t;
    for (const Call& c : calls) t += c.text;
    return t;
  }

 protected:
  void DispatchOutput(const char* text, unsigned char finished, void* data) override {
    // A null text is stored as an empty string, so a call without text still counts as a call.
    calls.push_back({text != nullptr ? text : "", finished, data});
  }
};

// GetProcessErrmsg hands over a new array, which the unique_ptr frees with delete[].
std::wstring Errmsg(const Port_Process& p) {
  std::unique_ptr<wchar_t[]> text(p.GetProcessErrmsg());
  return text ? std::wstring(text.get()) : std::wstring(L"(none)");
}

TEST(PortProcess, RunsAndHandsTheOutputOnWithTheUserData) {
  Recording run(0);
  int marker = 0;
  // The pointer is handed through unchanged and compared by address.
  run.SetUserData(&marker);
  HelperArgs both({"both"});
  EXPECT_EQ(run.Run(both.text().c_str()), Port_Process::Finished);
  EXPECT_EQ(run.all(), "to-stdout\nto-stderr\n");
  ASSERT_FALSE(run.calls.empty());
  EXPECT_EQ(run.calls.back().finished, 1);
  EXPECT_EQ(run.calls.back().data, &marker);
  EXPECT_EQ(run.GetChildRetcode(), 0);
  EXPECT_NE(run.GetProcessID(), 0xFFFFFFFFul);
}

TEST(PortProcess, RefusesWhatItCannotRun) {
  // Besides broken texts, this class refuses whatever would need a shell, such as a pipe, a
  // wildcard or a redirection, while Port::Process runs such commands through /bin/sh.
  const char* refused[] = {"", "prog \"open", "echo a | tr a b", "ls *.c", "prog > out"};
  for (const char* text : refused) {
    Recording run(0);
    EXPECT_EQ(run.Run(text), Port_Process::InvalidCommand) << text;
    EXPECT_TRUE(run.calls.empty()) << text;
  }
  Recording run(0);
  run.Run("");
  EXPECT_EQ(Errmsg(run), L"Invalid command line.");
  // The same object is used again, so the new failure has to replace the message of the refused
  // command. A program that cannot be started leaves 0xFFFFFFFF as the process id.
  EXPECT_EQ(run.Run("/nonexistent/prog"), Port_Process::Failed);
  EXPECT_EQ(Errmsg(run), L"/nonexistent/prog: No such file or directory");
  EXPECT_EQ(run.GetProcessID(), 0xFFFFFFFFul);
}

TEST(PortProcess, ExitCodeAndCarriageReturns) {
  Recording run(0);
  HelperArgs exits({"exit", "9"});
  EXPECT_EQ(run.Run(exits.text().c_str()), Port_Process::Finished);
  EXPECT_EQ(run.GetChildRetcode(), 9);
  HelperArgs crlf({"crlf"});
  EXPECT_EQ(run.Run(crlf.text().c_str()), Port_Process::Finished);
  // The calls of the first run are still in the list, so the last one is looked at. The lone
  // carriage return in "b\rc" goes too, not just the one before the line feed.
  EXPECT_EQ(run.calls.back().text, "a\nbc");
}

// Without a limit the output comes at the end, yet a child that writes more
// than a pipe holds is never blocked.
TEST(PortProcess, LargeOutputWithAndWithoutALimit) {
  // 4 MiB is far more than a Linux pipe holds by default (64 KiB), so the child would block if
  // nobody read while it writes.
  constexpr std::size_t kSize = 4u << 20;
  for (int seconds : {0, 30}) {
    Recording run(seconds);
    HelperArgs writer({"write", std::to_string(kSize)});
    ASSERT_EQ(run.Run(writer.text().c_str()), Port_Process::Finished) << seconds;
    const std::string all = run.all();
    ASSERT_EQ(all.size(), kSize) << seconds;
    // kSize stands for "no wrong byte"; the loop stops at the first difference, so a failure names
    // its position instead of printing megabytes.
    std::size_t wrong = kSize;
    for (std::size_t i = 0; i < kSize && wrong == kSize; ++i)
      if (all[i] != process_test::PatternByte(i)) wrong = i;
    EXPECT_EQ(wrong, kSize) << "first wrong byte with a limit of " << seconds;
    if (seconds == 0)
      EXPECT_EQ(run.calls.size(), 1u);
    else
      EXPECT_GT(run.calls.size(), 1u) << "passed on as it arrives";
    // The last call is left out, since it carries the flag. Writing i + 1 on the left avoids the
    // wrap of size() - 1 for an empty list.
    for (std::size_t i = 0; i + 1 < run.calls.size(); ++i) EXPECT_EQ(run.calls[i].finished, 0);
  }
}

// "VMR_LINUX_WINE" is read once per process: a child of its own reads it.
TEST(PortProcess, CompatibilityLayerKeepsLoneCarriageReturns) {
  const struct {
    const char* wine;
    const char* expected;
  } cases[] = {{"", "a\nbc"}, {"1", "a\nb<CR>c"}};
  for (const auto& c : cases) {
    // The variable is set before the child starts, because the child gets a copy of the
    // environment at that moment.
    process_test::ScopedEnv env("VMR_LINUX_WINE", c.wine);
    // Three processes take part: this one runs the port-process helper, which runs the crlf helper
    // through Port_Process and prints what it received. With the variable set to 1 the lone
    // carriage return stays and shows as "<CR>".
    HelperArgs inner({"port-process"});
    auto record = std::make_shared<process_test::Record>();
    Port::Process p;
    ASSERT_EQ(p.Run(inner.argc(), inner.argv(), process_test::CollectInto(record), 0, true, false, false),
              Port::Process::Finished);
    EXPECT_EQ(record->text, c.expected) << "VMR_LINUX_WINE=" << c.wine;
  }
}

}  // namespace
