// The progress of vmrutil's long sub-commands: grep over its files' total
// size and pack over its input show "<label>: <n>%" every 10 % on standard
// error (a file here) for work above 4 MiB, and nothing for less.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "VmrutilRun.h"

namespace vmrutil_test {
namespace {

// The percentages of the progress lines "<label>: <n>%" of a run's standard
// error, in order.
std::vector<int> Percentages(const std::string& err, const std::string& label) {
  std::istringstream in(err);
  std::string line;
  std::vector<int> shown;
  while (std::getline(in, line))
    if (line.rfind(label + ": ", 0) == 0 && line.back() == '%')
      shown.push_back(std::stoi(line.substr(label.size() + 2)));
  return shown;
}

// A line at every growth of 10 % or more: rising by at least 10, from 10 %
// or more to 90 % or more, never past 100 %. The work is read in pieces, so
// the values are those the pieces reach (10, 20, 31, ...).
std::string CheckEveryTenPercent(const std::vector<int>& shown) {
  if (shown.size() < 5) return "too few lines";
  if (shown.front() < 10 || shown.back() < 90 || shown.back() > 100) return "wrong first or last value";
  for (std::size_t i = 1; i < shown.size(); ++i)
    if (shown[i] < shown[i - 1] + 10) return "a step below 10 %";
  return "";
}

std::string Show(const std::vector<int>& shown) {
  std::string text;
  for (const int p : shown) text += std::to_string(p) + "% ";
  return text;
}

// Lines of 63 letters and a line feed: `mib` MiB of them.
std::string Text(int mib) {
  const std::string line(63, 'a');
  std::string text;
  text.reserve(static_cast<std::size_t>(mib) << 20);
  while (text.size() < (static_cast<std::size_t>(mib) << 20)) text += line + "\n";
  return text;
}

class ProgressCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_.file("big.txt"), Text(6) + "the needle\n");
    WriteFile(dir_.file("half1.txt"), Text(3));
    WriteFile(dir_.file("half2.txt"), Text(3) + "needle again\n");
    WriteFile(dir_.file("small.txt"), Text(1) + "needle\n");
  }
  ToolRun run(const std::string& arguments) { return RunVmrutil(dir_.path(), arguments); }
  TempDir dir_;
};

TEST_F(ProgressCommand, LargeWorkShowsEveryTenPercentSmallWorkNothing) {
  const struct {
    const char* arguments;
    const char* label;
    bool shown;
  } rows[] = {
      {"grep -c needle big.txt", "Searching", true},
      {"grep -c needle half1.txt half2.txt", "Searching", true},  // 6 MiB in two files
      {"grep -c needle small.txt", "Searching", false},
      {"grep -c needle small.txt small.txt", "Searching", false},  // 2 MiB in all
      {"pack big.txt big.rec", "Packing", true},
      {"pack small.txt small.rec", "Packing", false},
  };
  for (const auto& row : rows) {
    const ToolRun r = run(row.arguments);
    EXPECT_EQ(r.status, 0) << row.arguments << "\n" << r.err;
    const std::vector<int> shown = Percentages(r.err, row.label);
    if (row.shown)
      EXPECT_EQ(CheckEveryTenPercent(shown), "") << row.arguments << ": " << Show(shown);
    else
      EXPECT_TRUE(shown.empty()) << row.arguments << ": " << Show(shown);
  }
  // Unpacking shows the progress of the bytes it restores.
  const ToolRun unpacked = run("unpack big.rec back.txt");
  EXPECT_EQ(unpacked.status, 0) << unpacked.err;
  const std::vector<int> restored = Percentages(unpacked.err, "Unpacking");
  EXPECT_EQ(CheckEveryTenPercent(restored), "") << Show(restored);
  EXPECT_EQ(ReadFile(dir_.file("back.txt")), ReadFile(dir_.file("big.txt")));
}

}  // namespace
}  // namespace vmrutil_test
