// Port::ProgressCallback: throttled display calls, statuses passed back,
// the state shared by copies, and percentages that neither wrap nor divide
// by zero.
#include "vexmar/time/ProgressCallback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what the task caused: "show <n>" for a display call, "bg" for a
// background update; answers with the statuses it is given.
class Recorder : public Port::ProgressCallback {
 public:
  Port::ProgressStatus ReportProgress() override {
    calls.push_back("show " + std::to_string(GetPercentDone()));
    return reportStatus;
  }
  Port::ProgressStatus BackgroundUpdate() override {
    calls.push_back("bg");
    return backgroundStatus;
  }
  std::vector<std::string> calls;
  Port::ProgressStatus reportStatus = 0;
  Port::ProgressStatus backgroundStatus = 0;
};

// Only the display is derived: the base background update goes on.
class DisplayOnly : public Port::ProgressCallback {
 public:
  Port::ProgressStatus ReportProgress() override { return ++shown, 0; }
  int shown = 0;
};

std::string Join(const std::vector<std::string>& calls) {
  std::string out;
  for (const auto& c : calls) out += (out.empty() ? "" : ",") + c;
  return out;
}

TEST(ProgressCallback, StartsWithItsDefaults) {
  DisplayOnly p;
  EXPECT_EQ(p.GetCurrentMinUpdateLimit(), 0u);
  EXPECT_EQ(p.GetCurrentMaxUpdateLimit(), 100u);
  EXPECT_EQ(p.GetUpdateThreshold(), 1u);
  EXPECT_EQ(p.GetPercentDone(), 0u);
  EXPECT_STREQ(p.GetProgressLabel(), "");
  EXPECT_EQ(p.UpdateTaskProgress(50), 0);
  EXPECT_EQ(p.shown, 1);
  p.SetProgressLabel("Packing");
  EXPECT_STREQ(p.GetProgressLabel(), "Packing");
  p.SetProgressLabel(nullptr);
  EXPECT_STREQ(p.GetProgressLabel(), "");
}

TEST(ProgressCallback, DisplayCallsFollowTheThreshold) {
  const struct {
    unsigned int min, max, threshold;
    std::vector<unsigned int> positions;
    const char* calls;
    unsigned int percent;
  } cases[] = {
      {0, 100, 1, {0}, "bg", 0},
      {0, 100, 1, {1}, "show 1,bg", 1},
      {0, 100, 1, {1, 1}, "show 1,bg,bg", 1},
      {0, 100, 10, {5, 9, 10}, "bg,bg,show 10,bg", 10},
      {0, 100, 10, {10, 19, 25, 100}, "show 10,bg,bg,show 25,bg,show 100,bg", 100},
      {0, 100, 1, {50, 40}, "show 50,bg,bg", 50},  // going back shows nothing
      {0, 200, 1, {1, 3}, "bg,show 1,bg", 1},       // truncated: 0 %, then 1 %
      {1000, 2000, 25, {1250, 1499, 1500}, "show 25,bg,bg,show 50,bg", 50},
      // Past the range counts as its end, before it as its start: no wrap.
      {0, 100, 1, {500}, "show 100,bg", 100},
      {1000, 2000, 1, {10, 999}, "bg,bg", 0},
      // Bytes of a large file: (position - min) * 100 passes 32 bits.
      {0, 4000000000u, 1, {42949673, 2000000000u, 4000000000u}, "show 1,bg,show 50,bg,show 100,bg", 100},
      {100, 4294967295u, 50, {2147483747u}, "show 50,bg", 50},
      // An empty range is complete; max below min the same.
      {7, 7, 1, {0}, "show 100,bg", 100},
      {7, 7, 1, {7}, "show 100,bg", 100},
      {9, 3, 1, {5}, "show 100,bg", 100},
      // A threshold so large that percentDone + threshold passes 32 bits.
      {0, 100, 4294967295u, {100}, "bg", 0},
      {0, 100, 0, {0, 0}, "show 0,bg,show 0,bg", 0},
  };
  for (const auto& c : cases) {
    Recorder r;
    r.SetNextTaskMinMaxLimits(c.min, c.max);
    r.SetUpdateThreshold(c.threshold);
    std::string positions;
    for (const unsigned int p : c.positions) {
      positions += std::to_string(p) + " ";
      EXPECT_EQ(r.UpdateTaskProgress(p), 0);
    }
    EXPECT_EQ(Join(r.calls), c.calls) << "range " << c.min << "-" << c.max << " threshold " << c.threshold
                                      << " positions " << positions;
    EXPECT_EQ(r.GetPercentDone(), c.percent) << "positions " << positions;
  }
}

TEST(ProgressCallback, StatusesArePassedBackUnchanged) {
  const struct {
    Port::ProgressStatus report, background;
    unsigned int position;
    Port::ProgressStatus result;
    const char* calls;
  } cases[] = {
      {2, 0, 10, 2, "show 10"},   // the display's request, background skipped
      {-7, 5, 10, -7, "show 10"},
      {0, 3, 10, 3, "show 10,bg"},
      {9, 4, 0, 4, "bg"},         // no display call: the background's status
  };
  for (const auto& c : cases) {
    Recorder r;
    r.reportStatus = c.report;
    r.backgroundStatus = c.background;
    EXPECT_EQ(r.UpdateTaskProgress(c.position), c.result) << c.report << "/" << c.background;
    EXPECT_EQ(Join(r.calls), c.calls) << c.report << "/" << c.background;
  }
}

TEST(ProgressCallback, ANewRangeKeepsThePercentage) {
  Recorder r;
  r.UpdateTaskProgress(60);
  r.SetNextTaskMinMaxLimits(0, 1000);
  EXPECT_EQ(r.GetCurrentMinUpdateLimit(), 0u);
  EXPECT_EQ(r.GetCurrentMaxUpdateLimit(), 1000u);
  EXPECT_EQ(r.GetPercentDone(), 60u);
  r.UpdateTaskProgress(100);  // 10 %: below the 60 % shown
  r.UpdateTaskProgress(610);
  EXPECT_EQ(Join(r.calls), "show 60,bg,bg,show 61,bg");
}

TEST(ProgressCallback, CopiesShareOneState) {
  Recorder original;
  original.SetProgressLabel("Searching");
  {
    Recorder copy(original);
    copy.SetNextTaskMinMaxLimits(0, 10);
    copy.SetUpdateThreshold(20);
    copy.UpdateTaskProgress(5);
    EXPECT_EQ(Join(copy.calls), "show 50,bg");
  }
  // The copy is gone; its changes live on in the shared state.
  EXPECT_EQ(original.GetCurrentMaxUpdateLimit(), 10u);
  EXPECT_EQ(original.GetUpdateThreshold(), 20u);
  EXPECT_EQ(original.GetPercentDone(), 50u);
  EXPECT_STREQ(original.GetProgressLabel(), "Searching");

  Recorder other;
  other.SetProgressLabel("Other");
  other = original;
  EXPECT_STREQ(other.GetProgressLabel(), "Searching");
  other.SetProgressLabel("Both");
  EXPECT_STREQ(original.GetProgressLabel(), "Both");
  other = other;  // self-assignment keeps the state
  EXPECT_STREQ(other.GetProgressLabel(), "Both");
}

}  // namespace
