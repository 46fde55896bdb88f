#include "ManagerSet.h"

#include <algorithm>
#include <thread>

namespace msgdisp {

namespace {

// Per-thread state of the component lives in the static TLS block
// ("initial-exec"): the library is loaded once and never unloaded, and no
// look-up through __tls_get_addr happens on the message path.
__attribute__((tls_model("initial-exec"))) thread_local int tDeliveries = 0;

std::shared_ptr<const ManagerSet::Snapshot> makeSnapshot(ManagerSet::Managers managers) {
  auto snapshot = std::make_shared<ManagerSet::Snapshot>();
  snapshot->managers = std::move(managers);
  return snapshot;
}

}  // namespace

ManagerSet::Use::Use(std::shared_ptr<const Snapshot> snapshot) : snapshot_(std::move(snapshot)) { ++tDeliveries; }

ManagerSet::Use::~Use() {
  --tDeliveries;
  // Release: what the reader did with the managers happens before a
  // remover's wait sees the count drop.
  snapshot_->readers.fetch_sub(1, std::memory_order_release);
}

ManagerSet::ManagerSet() : current_(makeSnapshot({})) {}

// A retired snapshot gains no reader (holds are taken on the current one
// under the mutex), so a count seen at 0 stays 0.
void ManagerSet::retire() {
  std::erase_if(retired_, [](const std::shared_ptr<const Snapshot>& s) {
    return s->readers.load(std::memory_order_acquire) == 0;
  });
  retired_.push_back(current_);
}

void ManagerSet::publish(Managers managers) {
  retire();
  current_ = makeSnapshot(std::move(managers));
}

bool ManagerSet::add(Port_MsgMan* manager) {
  if (manager == nullptr) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  const Managers& now = current_->managers;
  if (std::find(now.begin(), now.end(), manager) != now.end()) return false;
  Managers next = now;
  next.push_back(manager);
  publish(std::move(next));
  return true;
}

bool ManagerSet::remove(Port_MsgMan* manager) {
  if (manager == nullptr) return false;
  std::vector<std::shared_ptr<const Snapshot>> holding;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const Managers& now = current_->managers;
    auto it = std::find(now.begin(), now.end(), manager);
    if (it == now.end()) return false;
    Managers next = now;
    next.erase(next.begin() + (it - now.begin()));
    publish(std::move(next));
    for (const auto& s : retired_) {
      if (std::find(s->managers.begin(), s->managers.end(), manager) != s->managers.end())
        holding.push_back(s);
    }
  }
  // Holds are taken under the mutex, so none of `holding` gains a reader
  // from now on.
  if (tDeliveries == 0) {
    for (const auto& s : holding)
      while (s->readers.load(std::memory_order_acquire) != 0) std::this_thread::yield();
  }
  return true;
}

bool ManagerSet::contains(Port_MsgMan* manager) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const Managers& now = current_->managers;
  return manager != nullptr && std::find(now.begin(), now.end(), manager) != now.end();
}

ManagerSet::Use ManagerSet::snapshot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  current_->readers.fetch_add(1, std::memory_order_relaxed);
  return Use(current_);
}

}  // namespace msgdisp
