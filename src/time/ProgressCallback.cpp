// ProgressCallback.cpp: the shared progress state and the throttled update.
#include "vexmar/time/ProgressCallback.h"

#include <atomic>

#include "platform/Terminal.h"

namespace Port::detail {

// The state that copies of a ProgressCallback share, counted by them.
class ProgressStateImp {
 public:
  std::atomic<int> holders{1};
  unsigned int min = 0;
  unsigned int max = 100;
  unsigned int threshold = 1;
  unsigned int percentDone = 0;
  StringBase<char> label;
};

}  // namespace Port::detail

namespace Port {

namespace {

void Release(detail::ProgressStateImp* state) {
  if (state->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete state;
}

// The percentage of `position` in [min, max], in 64 bits so that no product
// wraps: a position outside the range counts as its nearer end and an empty
// range (max not above min) is complete. Within the range this is the plain
// quotient, truncated.
unsigned long long Percent(unsigned int min, unsigned int max, unsigned int position) {
  if (max <= min) return 100;
  if (position <= min) return 0;
  if (position >= max) return 100;
  return static_cast<unsigned long long>(position - min) * 100ULL / (max - min);
}

}  // namespace

ProgressCallback::ProgressCallback() : state_(new detail::ProgressStateImp) {}

ProgressCallback::ProgressCallback(const ProgressCallback& other) : state_(other.state_) {
  state_->holders.fetch_add(1, std::memory_order_relaxed);
}

ProgressCallback& ProgressCallback::operator=(const ProgressCallback& other) {
  if (state_ != other.state_) {
    other.state_->holders.fetch_add(1, std::memory_order_relaxed);
    Release(state_);
    state_ = other.state_;
  }
  return *this;
}

ProgressCallback::~ProgressCallback() { Release(state_); }

ProgressStatus ProgressCallback::BackgroundUpdate() { return 0; }

void ProgressCallback::SetNextTaskMinMaxLimits(unsigned int min, unsigned int max) {
  state_->min = min;
  state_->max = max;
}

unsigned int ProgressCallback::GetCurrentMinUpdateLimit() const { return state_->min; }

unsigned int ProgressCallback::GetCurrentMaxUpdateLimit() const { return state_->max; }

void ProgressCallback::SetUpdateThreshold(unsigned int threshold) { state_->threshold = threshold; }

unsigned int ProgressCallback::GetUpdateThreshold() const { return state_->threshold; }

void ProgressCallback::SetProgressLabel(char const* label) { state_->label = label; }

const char* ProgressCallback::GetProgressLabel() const { return state_->label.GetBuffer(); }

unsigned int ProgressCallback::GetPercentDone() const { return state_->percentDone; }

ProgressStatus ProgressCallback::UpdateTaskProgress(unsigned int position) {
  detail::ProgressStateImp& state = *state_;
  const unsigned long long percent = Percent(state.min, state.max, position);
  if (percent >= static_cast<unsigned long long>(state.percentDone) + state.threshold) {
    state.percentDone = static_cast<unsigned int>(percent);
    const ProgressStatus status = ReportProgress();
    if (status != 0) return status;
  }
  return BackgroundUpdate();
}

bool IsTerminal(int fd) { return platform::isTerminal(fd); }

}  // namespace Port
