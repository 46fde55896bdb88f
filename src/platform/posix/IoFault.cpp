/*
 * Keeps one hook with its context for each IoCall, and askIoFault passes the call and the
 * requested size to that hook and returns its verdict, or kNoFault when none is set.
 */
#include "platform/IoFault.h"

#include <atomic>

namespace Port::platform {

namespace {

struct HookSlot {
  std::atomic<IoFaultHook> hook{nullptr};
  std::atomic<void*> context{nullptr};
};

// The numeric value of an IoCall is its index into gHooks, so this count must grow with the
// enumeration.
constexpr int kCalls = 4;
HookSlot gHooks[kCalls];

HookSlot& SlotOf(IoCall call) { return gHooks[static_cast<int>(call)]; }

}  // namespace

void setIoFaultHook(IoCall call, IoFaultHook hook, void* context) noexcept {
  HookSlot& slot = SlotOf(call);
  // The context first, so that a hook seen is never paired with an old one.
  slot.hook.store(nullptr, std::memory_order_release);
  slot.context.store(context, std::memory_order_release);
  slot.hook.store(hook, std::memory_order_release);
}

bool isIoFaultHookSet(IoCall call) noexcept {
  return SlotOf(call).hook.load(std::memory_order_acquire) != nullptr;
}

IoFault askIoFault(IoCall call, std::size_t requested) noexcept {
  HookSlot& slot = SlotOf(call);
  const IoFaultHook hook = slot.hook.load(std::memory_order_acquire);
  if (hook == nullptr) return kNoFault;
  return hook(call, requested, slot.context.load(std::memory_order_acquire));
}

}  // namespace Port::platform
