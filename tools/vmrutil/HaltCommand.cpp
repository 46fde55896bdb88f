// vmrutil halt list | halt send <tool>: the halt table of the user's
// processes of the suite. "send" asks every other process whose program or
// pid is <tool> to halt (code 1) and reports whether each took the request
// within five seconds.
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Tool.h"
#include "vexmar/Portability.h"

namespace vmrutil {
namespace {

// This limit applies to each process separately, since every AwaitDelivery call starts its own
// deadline: three targets that never respond hold up Send for about 15 seconds. The warning in
// Send spells out the 5 seconds, so change both together.
constexpr auto kDeliveryWait = std::chrono::seconds(5);
constexpr auto kDeliveryPoll = std::chrono::milliseconds(10);

int List() {
  const int own = Port_Halt::OwnSlot();
  say(__LINE__).issueStatus("%-5s %-8s %-16s %-8s %-5s %s\n", "slot", "pid", "program", "pending", "code", "state");
  for (const Port_Halt::SlotInfo& slot : Port_Halt::ListSlots()) {
    // A stale slot is shown as stale even when its index equals our own.
    const char* state = slot.stale ? "stale" : (slot.index == own ? "this process" : "live");
    say(__LINE__).issueStatus("%-5d %-8lu %-16s %-8s %-5d %s\n", slot.index, slot.pid,
                              slot.program.empty() ? "-" : slot.program.c_str(), slot.pending ? "yes" : "no",
                              slot.code, state);
  }
  return 0;
}

// The pid is compared as decimal text, so "123" matches pid 123 but "0123" does not.
bool Matches(const Port_Halt::SlotInfo& slot, const char* tool) {
  return slot.program == tool || std::to_string(slot.pid) == tool;
}

// Delivery is tested before the deadline, so a request already taken returns true without
// sleeping.
bool AwaitDelivery(unsigned long pid) {
  const auto end = std::chrono::steady_clock::now() + kDeliveryWait;
  while (Port_Halt::IsSignalDelivered(pid) == 0) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(kDeliveryPoll);
  }
  return true;
}

int Send(const char* tool) {
  const int own = Port_Halt::OwnSlot();
  std::vector<Port_Halt::SlotInfo> targets;
  // Leaving out our own slot keeps the command from halting itself when its own program name is
  // given.
  for (const Port_Halt::SlotInfo& slot : Port_Halt::ListSlots())
    if (slot.index != own && !slot.stale && Matches(slot, tool)) targets.push_back(slot);
  if (targets.empty()) {
    say(__LINE__).issueError("No other process of the suite is named %s.\n", tool);
    return 1;
  }
  // All requests go out before the first wait, so later targets can respond while an earlier one
  // is being polled.
  for (const Port_Halt::SlotInfo& t : targets) Port_Halt::SendSignal(t.pid, Port_Halt::HaltExit);
  int missed = 0;
  for (const Port_Halt::SlotInfo& t : targets) {
    if (AwaitDelivery(t.pid)) {
      say(__LINE__).issueStatus("Process %lu (%s) took the halt request.\n", t.pid, t.program.c_str());
    } else {
      say(__LINE__).issueWarning("Process %lu (%s) did not take the halt request within 5 seconds.\n", t.pid,
                                 t.program.c_str());
      ++missed;
    }
  }
  // One miss is enough for 3, which stays distinct from the 1 returned when nothing matched.
  return missed == 0 ? 0 : 3;
}

}  // namespace

int runHalt(const UT_CMDARGS& args) {
  if (std::strcmp(argText(args, 0), "list") == 0) return List();
  return Send(argText(args, 1));
}

}  // namespace vmrutil
