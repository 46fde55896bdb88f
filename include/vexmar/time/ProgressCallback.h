// ProgressCallback.h
//
// Port::ProgressCallback, the base through which a long task reports how far
// it has come. The task sets the range of a step and reports positions; the
// derived class shows the percentage (ReportProgress) only when it has grown
// by at least the threshold, and may do background work on every update.
// A status other than 0 from either is passed back to the task unchanged.
//
//   class Bar : public Port::ProgressCallback {
//     Port::ProgressStatus ReportProgress() override { return Draw(GetPercentDone()); }
//   };
//   bar.SetNextTaskMinMaxLimits(0, size); for (...) if (bar.UpdateTaskProgress(done) != 0) break;
#pragma once

#include "vexmar/foundation/Export.h"

#include "vexmar/foundation/StringBase.h"

namespace Port {

namespace detail {
class ProgressStateImp;
}  // namespace detail

// ProgressStatus
//
// 0: go on. Any other value is the display's request (to cancel, say).
using ProgressStatus = int;

// ProgressCallback
//
// Holds a pointer to a progress state that copies share: a copy made by the
// copy constructor or by assignment sees and changes the same range,
// threshold, percentage and label; the state lives until the last object
// that refers to it is gone. The destructor is not virtual: destroy a
// display through its own type. Objects sharing a state are used by one
// thread at a time.
class PORT_API ProgressCallback {
 public:
  // Range 0 to 100, threshold 1, nothing shown yet, empty label.
  ProgressCallback();
  ProgressCallback(const ProgressCallback& other);
  ProgressCallback& operator=(const ProgressCallback& other);
  ~ProgressCallback();

  // BackgroundUpdate()
  //
  // Runs on every update that reaches it (see UpdateTaskProgress); the base
  // version does nothing and returns 0.
  virtual ProgressStatus BackgroundUpdate();
  // ReportProgress()
  //
  // Shows GetProgressLabel() and GetPercentDone(); its status is passed back.
  virtual ProgressStatus ReportProgress() = 0;

  // The positions that mean 0 % and 100 % for the next step. The percentage
  // shown so far stays.
  void SetNextTaskMinMaxLimits(unsigned int min, unsigned int max);
  unsigned int GetCurrentMinUpdateLimit() const;
  unsigned int GetCurrentMaxUpdateLimit() const;

  // The growth in percent the display waits for.
  void SetUpdateThreshold(unsigned int threshold);
  unsigned int GetUpdateThreshold() const;

  // The text shown with the progress; null sets the empty text.
  void SetProgressLabel(char const* label);
  const char* GetProgressLabel() const;

  // The percentage last shown.
  unsigned int GetPercentDone() const;

  // UpdateTaskProgress()
  //
  // The percentage of `position` in the range (the position clamped to it;
  // an empty range is 100 %), computed without overflow. When it has grown by
  // at least the threshold since the last one shown, it becomes the one
  // shown and ReportProgress() runs; a non-zero status from it is returned.
  // Otherwise the result is that of BackgroundUpdate().
  ProgressStatus UpdateTaskProgress(unsigned int position);

 private:
  detail::ProgressStateImp* state_;
};

// IsTerminal()
//
// Whether the descriptor `fd` is open on a terminal, where a progress
// display may redraw its line in place. Any thread.
PORT_API bool IsTerminal(int fd);

}  // namespace Port
