// HaltTable.h: the table of 256 halt slots shared by the processes of one
// user, each slot guarded by a spin lock inside the table.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "vexmar/process/Halt.h"

namespace Port::detail {

// One slot, 20 bytes, laid out as every process of the suite reads it.
struct HaltSlot {
  int lock;             // 0 free, 1 held
  unsigned char inUse;  // 1 while a process owns the slot
  unsigned char reserved1[3];
  int pid;                // the owner; -1 after release
  unsigned char pending;  // 1 while a code waits to be taken
  unsigned char reserved2[3];
  int code;  // the code sent; 4 when none
};
static_assert(sizeof(HaltSlot) == 20, "a halt slot is 20 bytes");

constexpr int kHaltSlots = 256;
constexpr std::size_t kHaltTableSize = kHaltSlots * sizeof(HaltSlot);

// Holds a slot's spin lock for a scope. A lock held longer than a second is
// taken over: its holder has died while holding it.
class SlotGuard {
 public:
  explicit SlotGuard(HaltSlot& slot);
  ~SlotGuard();
  SlotGuard(const SlotGuard&) = delete;
  SlotGuard& operator=(const SlotGuard&) = delete;

 private:
  HaltSlot& slot_;
};

// Why the shared table could not be used.
struct HaltTableProblem {
  enum Kind { None, Unsafe, Failed } kind = None;
  std::string name;
  int error = 0;
};

class HaltTable {
 public:
  HaltTable() = default;
  ~HaltTable();
  HaltTable(const HaltTable&) = delete;
  HaltTable& operator=(const HaltTable&) = delete;

  // Maps the table named by "VMR_HALT_TABLE", else the user's own; on a
  // problem the table is private to this process.
  HaltTableProblem open();
  // The name of the shared table for this user and setting.
  static std::string SharedName();

  HaltSlot* slot(int index) { return &slots_[index]; }
  bool shared() const { return mapped_ != nullptr; }

  // Claims the first free slot (free: not in use, or its owner has ended,
  // or its owner has our pid) and frees the other slots that name `pid`;
  // the index, or -1 when every slot belongs to a live process.
  int claim(int pid);
  void release(int index);
  void send(int pid, int code);
  int delivered(int pid);
  std::vector<Port_Halt::SlotInfo> list();

  template <class T>
  static T load(T& field) {
    return std::atomic_ref<T>(field).load(std::memory_order_acquire);
  }
  template <class T>
  static void store(T& field, T value) {
    std::atomic_ref<T>(field).store(value, std::memory_order_release);
  }

 private:
  // The first slot in use by the live process `pid`, or -1.
  int find(int pid);

  HaltSlot* slots_ = private_;
  void* mapped_ = nullptr;
  HaltSlot private_[kHaltSlots] = {};
};

}  // namespace Port::detail
