/*
 * Passes halt codes between processes through a table of slots, which lies in shared memory once
 * open() has mapped it and in a private array until then or when mapping fails. A process takes a
 * slot with claim and gives it back with release; send finds the slot of a pid, stores a code
 * there and marks it pending, and delivered tells whether that mark is still set. Other processes
 * touch the same memory, so fields go through atomic load and store, and the methods here change a
 * slot under its SlotGuard.
 */
#include "process/HaltTable.h"

#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/Process.h"
#include "platform/SharedMemory.h"

namespace Port::detail {

namespace {

constexpr unsigned long long kLockTakeOverNs = 1000000000ull;

// The const_cast is needed because load builds an atomic_ref, which takes a non-const field;
// nothing is written.
bool OwnerAlive(const HaltSlot& slot) {
  return platform::ProcessExists(HaltTable::load(const_cast<HaltSlot&>(slot).pid));
}

// inUse is stored last and with release order, so the unlocked reader in find that sees 1 there
// also sees the new pid.
void Fill(HaltSlot& slot, int pid) {
  HaltTable::store(slot.pid, pid);
  HaltTable::store(slot.pending, static_cast<unsigned char>(0));
  HaltTable::store(slot.code, static_cast<int>(Port_Halt::HaltNone));
  HaltTable::store(slot.inUse, static_cast<unsigned char>(1));
}

// A pending code may stay behind in the slot; Fill clears it on the next claim.
void Empty(HaltSlot& slot) {
  HaltTable::store(slot.pid, -1);
  HaltTable::store(slot.inUse, static_cast<unsigned char>(0));
}

}  // namespace

SlotGuard::SlotGuard(HaltSlot& slot) : slot_(slot) {
  std::atomic_ref<int> word(slot_.lock);
  if (word.exchange(1, std::memory_order_acquire) == 0) return;
  // The clock is read only after a first failed try, so a free lock costs a single exchange.
  const unsigned long long start = platform::monotonicNanoseconds();
  while (word.exchange(1, std::memory_order_acquire) != 0) {
    if (platform::monotonicNanoseconds() - start >= kLockTakeOverNs) return;
    platform::YieldProcessor();
  }
}

SlotGuard::~SlotGuard() { std::atomic_ref<int>(slot_.lock).store(0, std::memory_order_release); }

HaltTable::~HaltTable() { platform::CloseSharedBlock(mapped_, kHaltTableSize); }

std::string HaltTable::SharedName() {
  const char* named = platform::getEnvironmentVariable("VMR_HALT_TABLE");
  // An empty variable counts as unset, and a missing leading slash is added: "halts" becomes
  // "/halts".
  if (named != nullptr && named[0] != '\0') return named[0] == '/' ? std::string(named) : "/" + std::string(named);
  return "/vexmar-halt-" + std::to_string(platform::CurrentUserId());
}

HaltTableProblem HaltTable::open() {
  HaltTableProblem problem;
  problem.name = SharedName();
  platform::SharedBlockProblem why = platform::SharedBlockProblem::None;
  void* block = platform::OpenSharedBlock(problem.name.c_str(), kHaltTableSize, why, problem.error);
  if (block == nullptr) {
    problem.kind = why == platform::SharedBlockProblem::Unsafe ? HaltTableProblem::Unsafe : HaltTableProblem::Failed;
    return problem;
  }
  mapped_ = block;
  slots_ = static_cast<HaltSlot*>(block);
  return problem;
}

int HaltTable::claim(int pid) {
  int claimed = -1;
  for (int i = 0; i < kHaltSlots; ++i) {
    HaltSlot& slot = slots_[i];
    SlotGuard guard(slot);
    const bool inUse = load(slot.inUse) == 1;
    const bool ours = inUse && load(slot.pid) == pid;
    // The scan goes on after a slot is claimed, to clear older entries of the same pid. If slot 0
    // has a live owner, slot 1 a dead one and slot 5 names our pid, slot 1 is filled and slot 5
    // emptied.
    if (claimed < 0 && (!inUse || ours || !OwnerAlive(slot))) {
      Fill(slot, pid);
      claimed = i;
    } else if (ours) {
      Empty(slot);  // left by an ended process whose pid we now have
    }
  }
  return claimed;
}

void HaltTable::release(int index) {
  HaltSlot& slot = slots_[index];
  SlotGuard guard(slot);
  Empty(slot);
}

int HaltTable::find(int pid) {
  for (int i = 0; i < kHaltSlots; ++i) {
    HaltSlot& slot = slots_[i];
    // This reads without the slot's lock, so the answer may be out of date at once; send and
    // delivered check the slot again under the lock.
    if (load(slot.inUse) == 1 && load(slot.pid) == pid) return OwnerAlive(slot) ? i : -1;
  }
  return -1;
}

void HaltTable::send(int pid, int code) {
  const int i = find(pid);
  if (i < 0) return;
  HaltSlot& slot = slots_[i];
  SlotGuard guard(slot);
  if (load(slot.inUse) != 1 || load(slot.pid) != pid) return;
  // The code goes in before the pending mark, so whoever sees the mark finds the code already
  // there.
  store(slot.code, code);
  store(slot.pending, static_cast<unsigned char>(1));
}

int HaltTable::delivered(int pid) {
  const int i = find(pid);
  // A process without a slot has nothing left to take, which counts as delivered.
  if (i < 0) return 1;
  HaltSlot& slot = slots_[i];
  SlotGuard guard(slot);
  if (load(slot.inUse) != 1 || load(slot.pid) != pid) return 1;
  return load(slot.pending) == 1 ? 0 : 1;
}

std::vector<Port_Halt::SlotInfo> HaltTable::list() {
  std::vector<Port_Halt::SlotInfo> slots;
  for (int i = 0; i < kHaltSlots; ++i) {
    HaltSlot& slot = slots_[i];
    SlotGuard guard(slot);
    if (load(slot.inUse) != 1) continue;
    Port_Halt::SlotInfo info;
    info.index = i;
    info.pid = static_cast<unsigned long>(load(slot.pid));
    info.pending = load(slot.pending) == 1;
    info.code = load(slot.code);
    info.stale = !OwnerAlive(slot);
    slots.push_back(info);
  }
  // Names are looked up after the slot locks are released, so a slow lookup keeps no other process
  // spinning.
  for (Port_Halt::SlotInfo& info : slots) {
    if (!info.stale) info.program = platform::ProcessName(static_cast<int>(info.pid));
  }
  return slots;
}

}  // namespace Port::detail
