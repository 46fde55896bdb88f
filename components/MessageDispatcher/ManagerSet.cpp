#include "ManagerSet.h"

#include <algorithm>
#include <thread>

namespace msgdisp {

// The slot in which one thread marks the snapshot its outermost hold reads.
struct ReaderSlot {
  std::atomic<const ManagerSet::Snapshot*> reading{nullptr};
  ReaderSlot* next = nullptr;
  ReaderSlot* previous = nullptr;
};

namespace {

// Per-thread state of the component lives in the static TLS block
// ("initial-exec"): the library is loaded once and never unloaded, and no
// look-up through __tls_get_addr happens on the message path.
__attribute__((tls_model("initial-exec"))) thread_local int tDeliveries = 0;

// Every thread's slot, linked under gSlotsMutex. A thread makes its slot at
// its first hold and takes it out when it ends; afterwards (in the
// destructors of other per-thread objects) its holds are counted ones.
constinit std::mutex gSlotsMutex;
ReaderSlot* gSlots = nullptr;

__attribute__((tls_model("initial-exec"))) thread_local ReaderSlot* tSlot = nullptr;
__attribute__((tls_model("initial-exec"))) thread_local bool tSlotEnded = false;

struct SlotKeeper {
  bool made = false;
  ~SlotKeeper() {
    tSlotEnded = true;
    if (tSlot == nullptr) return;
    {
      std::lock_guard<std::mutex> lock(gSlotsMutex);
      if (tSlot->previous != nullptr) tSlot->previous->next = tSlot->next;
      else gSlots = tSlot->next;
      if (tSlot->next != nullptr) tSlot->next->previous = tSlot->previous;
    }
    delete tSlot;
    tSlot = nullptr;
  }
};
thread_local SlotKeeper tSlotKeeper;

// The calling thread's slot, made at its first use; null once the thread
// is ending (or when no slot can be made).
ReaderSlot* threadSlot() noexcept {
  if (tSlot != nullptr || tSlotEnded) return tSlot;
  ReaderSlot* slot = new (std::nothrow) ReaderSlot;
  if (slot == nullptr) return nullptr;
  tSlotKeeper.made = true;  // to take the slot out when the thread ends
  std::lock_guard<std::mutex> lock(gSlotsMutex);
  slot->next = gSlots;
  if (gSlots != nullptr) gSlots->previous = slot;
  gSlots = slot;
  tSlot = slot;
  return slot;
}

// Whether some thread's outermost hold reads one of `snapshots`.
bool anySlotReads(const std::vector<std::shared_ptr<const ManagerSet::Snapshot>>& snapshots) {
  std::lock_guard<std::mutex> lock(gSlotsMutex);
  for (const ReaderSlot* slot = gSlots; slot != nullptr; slot = slot->next) {
    const ManagerSet::Snapshot* read = slot->reading.load(std::memory_order_seq_cst);
    if (read == nullptr) continue;
    for (const auto& s : snapshots)
      if (s.get() == read) return true;
  }
  return false;
}

std::shared_ptr<const ManagerSet::Snapshot> makeSnapshot(ManagerSet::Managers managers) {
  auto snapshot = std::make_shared<ManagerSet::Snapshot>();
  snapshot->managers = std::move(managers);
  return snapshot;
}

}  // namespace

ManagerSet::Use::Use(const Snapshot* snapshot, ReaderSlot* slot) : snapshot_(snapshot), slot_(slot) {
  ++tDeliveries;
}

ManagerSet::Use::Use(std::shared_ptr<const Snapshot> snapshot)
    : snapshot_(snapshot.get()), slot_(nullptr), counted_(std::move(snapshot)) {
  ++tDeliveries;
}

ManagerSet::Use::~Use() {
  --tDeliveries;
  // Release: what the reader did with the managers happens before a
  // remover's wait sees the hold end.
  if (slot_ != nullptr)
    slot_->reading.store(nullptr, std::memory_order_release);
  else
    counted_->readers.fetch_sub(1, std::memory_order_release);
}

ManagerSet::ManagerSet() : current_(makeSnapshot({})) {
  published_.store(current_.get(), std::memory_order_seq_cst);
}

void ManagerSet::prune() {
  std::erase_if(retired_, [](const std::shared_ptr<const Snapshot>& s) {
    // Only retired_ owns it, so no counted hold has it; and no slot reads
    // it. An outermost hold that read published_ before it changed and
    // marks its slot only now finds published_ changed and reads again,
    // without touching the freed snapshot.
    return s.use_count() == 1 && !anySlotReads({s});
  });
}

void ManagerSet::publish(Managers managers) {
  retired_.push_back(current_);
  current_ = makeSnapshot(std::move(managers));
  published_.store(current_.get(), std::memory_order_seq_cst);
  prune();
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
    for (const auto& s : retired_)
      if (std::find(s->managers.begin(), s->managers.end(), manager) != s->managers.end())
        holding.push_back(s);
  }
  // No hold on any of `holding` begins from now on: counted ones are taken
  // under the mutex, outermost ones find published_ changed.
  if (tDeliveries == 0) {
    for (const auto& s : holding)
      while (s->readers.load(std::memory_order_acquire) != 0) std::this_thread::yield();
    while (anySlotReads(holding)) std::this_thread::yield();
  }
  return true;
}

bool ManagerSet::contains(Port_MsgMan* manager) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const Managers& now = current_->managers;
  return manager != nullptr && std::find(now.begin(), now.end(), manager) != now.end();
}

ManagerSet::Use ManagerSet::snapshot() const {
  if (tDeliveries == 0) {
    if (ReaderSlot* slot = threadSlot()) {
      // Mark, then check that it is still the published one: a remover
      // publishes, then looks at the slots (both in the single total order),
      // so it either sees the mark or the mark is made again.
      const Snapshot* s = published_.load(std::memory_order_seq_cst);
      for (;;) {
        slot->reading.store(s, std::memory_order_seq_cst);
        const Snapshot* now = published_.load(std::memory_order_seq_cst);
        if (now == s) return Use(s, slot);
        s = now;
      }
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  current_->readers.fetch_add(1, std::memory_order_relaxed);
  return Use(current_);
}

}  // namespace msgdisp
