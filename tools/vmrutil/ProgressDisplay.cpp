// ProgressDisplay.cpp: vmrutil's progress line over Port::ProgressCallback.
#include "ProgressDisplay.h"

#include <atomic>
#include <climits>
#include <string>

#include "vexmar/process/Halt.h"

namespace vmrutil {

namespace {

constexpr unsigned int kTerminalThreshold = 1;
constexpr unsigned int kLineThreshold = 10;
constexpr int kStandardError = 2;

std::atomic<bool> gHaltRequested{false};

// A halt code from another process, or Ctrl-C (the action "no command").
void NoteHalt() {
  const int action = Port_Halt::GetAction();
  if (Port_Halt::CodeMeansHalt(action) || action == Port_Halt::HaltNone) gHaltRequested = true;
}

}  // namespace

bool ProgressDisplay::HaltRequested() {
  static const bool installed = [] {
    Port_Halt::SetHandler(&NoteHalt);
    Port_Halt::Start();
    return true;
  }();
  (void)installed;
  Port_Halt::CheckHalt();
  return gHaltRequested.load();
}

ProgressDisplay::ProgressDisplay(const char* label, unsigned long long totalBytes, CancelProbe cancelled)
    : ProgressDisplay(label, totalBytes, stderr, Port::IsTerminal(kStandardError), std::move(cancelled)) {}

ProgressDisplay::ProgressDisplay(const char* label, unsigned long long totalBytes, std::FILE* out, bool terminal,
                                 CancelProbe cancelled)
    : out_(out), terminal_(terminal), active_(totalBytes > kMinimumBytes), cancelled_(std::move(cancelled)) {
  while ((totalBytes >> shift_) > UINT_MAX) ++shift_;
  SetProgressLabel(label);
  SetUpdateThreshold(terminal_ ? kTerminalThreshold : kLineThreshold);
  SetNextTaskMinMaxLimits(0, static_cast<unsigned int>(totalBytes >> shift_));
}

ProgressDisplay::~ProgressDisplay() { finish(); }

Port::ProgressStatus ProgressDisplay::advance(unsigned long long doneBytes) {
  if (!active_) return BackgroundUpdate();
  return UpdateTaskProgress(static_cast<unsigned int>(doneBytes >> shift_));
}

Port::ProgressStatus ProgressDisplay::ReportProgress() {
  const std::string text = std::string(GetProgressLabel()) + (terminal_ ? " " : ": ") +
                           std::to_string(GetPercentDone()) + "%";
  if (terminal_) {
    std::fprintf(out_, "\r%s", text.c_str());
    if (text.size() > width_) width_ = text.size();
    drawn_ = true;
  } else {
    std::fprintf(out_, "%s\n", text.c_str());
  }
  std::fflush(out_);
  return 0;
}

Port::ProgressStatus ProgressDisplay::BackgroundUpdate() {
  return cancelled_ && cancelled_() ? kCancelled : 0;
}

void ProgressDisplay::finish() {
  if (finished_) return;
  finished_ = true;
  if (terminal_ && drawn_) {
    std::fprintf(out_, "\r%s\r", std::string(width_, ' ').c_str());
    std::fflush(out_);
  }
}

}  // namespace vmrutil
