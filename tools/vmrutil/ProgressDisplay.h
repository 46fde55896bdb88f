// ProgressDisplay.h: the progress line of vmrutil's long sub-commands.
//
// Work of more than 4 MiB shows its progress on standard error. On a
// terminal one line "<label> <n>%" is redrawn in place at each percent and
// erased at the end; elsewhere (a pipe, a file) a plain line "<label>: <n>%"
// is written every 10 %. A cancel probe, asked between updates, stops the
// work with the status kCancelled; on standard error the probe is a halt
// request of the halt table (vmrutil halt send) or Ctrl-C.
//
//   ProgressDisplay progress("Searching", totalBytes);
//   for (...) if (progress.advance(doneBytes) != 0) break;
//   progress.finish();
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "vexmar/time/ProgressCallback.h"

namespace vmrutil {

class ProgressDisplay : public Port::ProgressCallback {
 public:
  // Work below this many bytes shows nothing.
  static constexpr unsigned long long kMinimumBytes = 4ull << 20;
  // The status of work stopped by the cancel probe.
  static constexpr Port::ProgressStatus kCancelled = 1;

  using CancelProbe = std::function<bool()>;

  // On standard error, redrawn in place when it is a terminal; cancelled by
  // HaltRequested() unless another probe is given.
  ProgressDisplay(const char* label, unsigned long long totalBytes, CancelProbe cancelled = &HaltRequested);
  // On `out`, in the terminal or the line style.
  ProgressDisplay(const char* label, unsigned long long totalBytes, std::FILE* out, bool terminal,
                  CancelProbe cancelled = {});
  ProgressDisplay(const ProgressDisplay&) = delete;
  ProgressDisplay& operator=(const ProgressDisplay&) = delete;
  ~ProgressDisplay();

  // Reports `doneBytes` of the total; 0 to go on, kCancelled to stop.
  Port::ProgressStatus advance(unsigned long long doneBytes);
  // Erases the terminal line; nothing in the line style. Runs once, also
  // from the destructor.
  void finish();

  Port::ProgressStatus ReportProgress() override;
  Port::ProgressStatus BackgroundUpdate() override;

  // Whether this work shows progress at all.
  bool active() const { return active_; }

  // Whether a halt request (Port_Halt) or Ctrl-C arrived since the first
  // call, which installs the handler that notices them.
  static bool HaltRequested();

 private:
  std::FILE* out_;
  bool terminal_;
  bool active_;
  bool drawn_ = false;
  bool finished_ = false;
  unsigned shift_ = 0;  // bytes to positions: totals beyond 32 bits are scaled down
  std::size_t width_ = 0;
  CancelProbe cancelled_;
};

}  // namespace vmrutil
