#include "ManagerSet.h"

#include <algorithm>
#include <thread>

namespace msgdisp {

namespace {

// Per-thread state of the component lives in the static TLS block
// ("initial-exec"): the library is loaded once and never unloaded, and no
// look-up through __tls_get_addr happens on the message path.
__attribute__((tls_model("initial-exec"))) thread_local int tDeliveries = 0;

}  // namespace

ManagerSet::Delivery::Delivery() { ++tDeliveries; }
ManagerSet::Delivery::~Delivery() { --tDeliveries; }

void ManagerSet::retire() {
  std::erase_if(published_, [](const std::weak_ptr<const Snapshot>& w) { return w.expired(); });
  published_.push_back(current_);
}

ManagerSet::ManagerSet() : current_(std::make_shared<const Snapshot>()) {}

bool ManagerSet::add(Port_MsgMan* manager) {
  if (manager == nullptr) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (std::find(current_->begin(), current_->end(), manager) != current_->end()) return false;
  auto next = std::make_shared<Snapshot>(*current_);
  next->push_back(manager);
  retire();
  current_ = std::move(next);
  return true;
}

bool ManagerSet::remove(Port_MsgMan* manager) {
  if (manager == nullptr) return false;
  std::vector<std::weak_ptr<const Snapshot>> holding;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find(current_->begin(), current_->end(), manager);
    if (it == current_->end()) return false;
    auto next = std::make_shared<Snapshot>(*current_);
    next->erase(next->begin() + (it - current_->begin()));
    retire();
    current_ = std::move(next);
    for (const auto& w : published_) {
      if (auto s = w.lock(); s && std::find(s->begin(), s->end(), manager) != s->end()) holding.push_back(w);
    }
  }
  if (tDeliveries == 0) {
    for (const auto& w : holding)
      while (!w.expired()) std::this_thread::yield();
  }
  return true;
}

bool ManagerSet::contains(Port_MsgMan* manager) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return manager != nullptr && std::find(current_->begin(), current_->end(), manager) != current_->end();
}

std::shared_ptr<const ManagerSet::Snapshot> ManagerSet::snapshot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return current_;
}

}  // namespace msgdisp
