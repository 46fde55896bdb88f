/*
 * Passes halt codes between processes through a table of slots and acts on them when the program
 * asks. Initialize() claims a slot for this process, SendSignal() leaves a code for another one,
 * and CheckHalt() takes a waiting code, runs the handler and returns the halt value. An interrupt
 * only raises a flag for the next CheckHalt(). The state exists between Initialize() and
 * Finalize(); outside that time the calls do nothing or give a neutral answer. Its pointer is not
 * guarded, so no other thread may be inside these calls during Finalize().
 */
#include "vexmar/process/Halt.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/Process.h"
#include "platform/ProcessExit.h"
#include "platform/SharedMemory.h"
#include "process/HaltTable.h"
#include "vexmar/foundation/Exception.h"
#include "vexmar/foundation/Thread.h"
#include "vexmar/messages/MsgDispatcher.h"
#include "vexmar/messages/MsgManData.h"

// Set before constructors of static objects run, so the first Port_HaltInit finds 0.
int Port_HaltInit::counter = 0;

namespace {

using Port::detail::HaltSlot;
using Port::detail::HaltTable;
using Port::detail::SlotGuard;

constexpr const char* kModule = "Portability";
constexpr const char* kSource = "Port_Halt";
constexpr const char* kRevision = "$Revision: 1.1 $";
constexpr int kExhaustedExit = 1;
constexpr const char kTooManyProcesses[] = "Unable to start program.  Too many Vexmar processes.\n";

struct HaltState {
  HaltTable table;
  int ownSlot = -1;
  int ownPid = 0;
  // Recursive because CheckHalt() holds it while the handler runs, and the handler may call
  // GetAction() or SetHaltValue().
  Port_ThrRecursiveLock lock;
  Port_ThrMutex interruptMutex;
  // The code being handled; back to HaltNone once the handler returns.
  int action = Port_Halt::HaltNone;
  // What CheckHalt() returns; it lasts until SetHaltValue() changes it.
  int haltValue = Port_Halt::HaltContinue;
  void (*handler)() = nullptr;
  bool interruptInstalled = false;
};

HaltState* gState = nullptr;
// Set by Ctrl-C and SetNotify(); the signal handler touches nothing else.
std::atomic<bool> gNotify{false};

Port_MsgManData& Message(int line) { return Port_MsgManData::createObject(kModule, kSource, line, kRevision); }

// A signal can arrive while a lock is held, so taking one here could block for ever.
void OnInterrupt(int) { gNotify.store(true); }

[[noreturn]] void Exhausted() {
  if (Port_MsgDispatcherIsAlive()) Message(__LINE__).issueFatal(kExhaustedExit, kTooManyProcesses);
  Port::PrintError(kTooManyProcesses);
  Port::platform::ExitProcess(kExhaustedExit);
}

constexpr const char kUnsafeTable[] =
    "The halt table %s belongs to another user or is open to others; this process uses a private halt table.\n";
constexpr const char kFailedTable[] =
    "The halt table %s cannot be opened (error %d); this process uses a private halt table.\n";

// Said through the messages when the dispatcher is there; at an early
// start-up, on standard error.
void WarnPrivateTable(const Port::detail::HaltTableProblem& problem) {
  const bool unsafe = problem.kind == Port::detail::HaltTableProblem::Unsafe;
  if (Port_MsgDispatcherIsAlive()) {
    if (unsafe)
      Message(__LINE__).issueWarning(kUnsafeTable, problem.name.c_str());
    else
      Message(__LINE__).issueWarning(kFailedTable, problem.name.c_str(), problem.error);
    return;
  }
  char text[512];
  if (unsafe)
    std::snprintf(text, sizeof text, kUnsafeTable, problem.name.c_str());
  else
    std::snprintf(text, sizeof text, kFailedTable, problem.name.c_str(), problem.error);
  Port::PrintError(text);
}

HaltSlot* SlotOf(HaltState& s) { return s.ownSlot >= 0 ? s.table.slot(s.ownSlot) : nullptr; }

// Takes the code waiting in the own slot into the action.
void TakePending(HaltState& s) {
  HaltSlot* slot = SlotOf(s);
  if (slot == nullptr) return;
  // Code and pending mark are read and cleared under one guard, so a sender using it cannot change
  // one between the two.
  SlotGuard guard(*slot);
  if (HaltTable::load(slot->pending) != 1) return;
  s.action = HaltTable::load(slot->code);
  HaltTable::store(slot->pending, static_cast<unsigned char>(0));
  HaltTable::store(slot->code, static_cast<int>(Port_Halt::HaltNone));
}

// Gives the lock back on return, which CheckHalt() relies on before ending the process.
int HaltValue(HaltState& s) {
  Port::ThrGuard<Port_ThrRecursiveLock> guard(s.lock);
  return s.haltValue;
}

}  // namespace

void Port_Halt::Initialize() {
  auto* s = new HaltState();
  s->ownPid = Port::platform::OwnProcessId();
  const Port::detail::HaltTableProblem problem = s->table.open();
  gState = s;
  if (problem.kind != Port::detail::HaltTableProblem::None) WarnPrivateTable(problem);
  s->ownSlot = s->table.claim(s->ownPid);
  if (s->ownSlot < 0) Exhausted();
}

void Port_Halt::Finalize() {
  HaltState* s = gState;
  if (s == nullptr) return;
  if (s->ownSlot >= 0) s->table.release(s->ownSlot);
  {
    Port::ThrGuard<Port_ThrMutex> guard(s->interruptMutex);
    // Only a handler installed through Start() is undone, so one set elsewhere stays.
    if (s->interruptInstalled) Port::platform::RestoreInterruptDefault();
    s->interruptInstalled = false;
  }
  // Cleared before the delete, so later calls find no state rather than a freed one.
  gState = nullptr;
  delete s;
}

// HaltNone, HaltContinue and unknown numbers all mean continue.
bool Port_Halt::CodeMeansHalt(int code) { return code == HaltExit || code == HaltStop || code == HaltAbort; }

bool Port_Halt::CodeMeansContinue(int code) { return !CodeMeansHalt(code); }

void Port_Halt::SendSignal(unsigned long pid, HaltCode code) {
  if (HaltState* s = gState) s->table.send(static_cast<int>(pid), code);
}

int Port_Halt::IsSignalDelivered(unsigned long pid) {
  HaltState* s = gState;
  // Without a table the answer is 1, as for a delivered signal, so a caller waiting for delivery
  // does not wait on.
  return s == nullptr ? 1 : s->table.delivered(static_cast<int>(pid));
}

void Port_Halt::SetHandler(void (*handler)()) {
  if (HaltState* s = gState) {
    Port::ThrGuard<Port_ThrRecursiveLock> guard(s->lock);
    s->handler = handler;
  }
}

void Port_Halt::SetHaltValue(HaltCode value) {
  if (HaltState* s = gState) {
    Port::ThrGuard<Port_ThrRecursiveLock> guard(s->lock);
    s->haltValue = value;
  }
}

void Port_Halt::SetNotify() {
  if (HaltState* s = gState) {
    Port::ThrGuard<Port_ThrRecursiveLock> guard(s->lock);
    // Makes the next CheckHalt() run the handler even when no code waits; GetAction() then gives
    // HaltNone.
    gNotify.store(true);
  }
}

Port_Halt::HaltCode Port_Halt::GetAction() {
  HaltState* s = gState;
  if (s == nullptr) return HaltNone;
  Port::ThrGuard<Port_ThrRecursiveLock> guard(s->lock);
  // Differs from HaltNone only while the handler runs, since CheckHalt() resets the action before
  // it gives up the lock.
  return static_cast<HaltCode>(s->action);
}

Port_Halt::HaltCode Port_Halt::CheckHalt() {
  HaltState* s = gState;
  if (s == nullptr) return HaltContinue;
  HaltSlot* slot = SlotOf(*s);
  // A look without the lock keeps the usual call, with nothing waiting, cheap. It is repeated
  // under the lock because another thread may have taken the code meanwhile.
  const bool pending = slot != nullptr && HaltTable::load(slot->pending) == 1;
  if (pending || gNotify.load()) {
    Port::ThrGuard<Port_ThrRecursiveLock> guard(s->lock);
    if ((slot != nullptr && HaltTable::load(slot->pending) == 1) || gNotify.load()) {
      TakePending(*s);
      // Cleared before the handler runs, so an interrupt during the handler is kept for the next
      // check.
      gNotify.store(false);
      if (s->handler != nullptr) s->handler();
      s->action = HaltNone;
    }
  }
  // The lock is free again before the process may end: exit handlers
  // release the slot and destroy the lock.
  const int value = HaltValue(*s);
  // The code received is not itself the result: after HaltStop arrives, the answer is still
  // HaltContinue unless the handler or another caller set a different value.
  if (value == HaltExit) Port::platform::ExitProcess(0);
  return static_cast<HaltCode>(value);
}

// Like the two calls below, this does the full check, so it may run the handler or end the
// process.
bool Port_Halt::CheckForHaltCmd() { return CodeMeansHalt(CheckHalt()); }

bool Port_Halt::CheckForContinueCmd() { return CodeMeansContinue(CheckHalt()); }

// Wider than CheckForHaltCmd(): a value of HaltNone counts as halted here, but not there.
bool Port_Halt::Halted() { return CheckHalt() != HaltContinue; }

void Port_Halt::Start() {
  HaltState* s = gState;
  if (s == nullptr) return;
  Port::ThrGuard<Port_ThrMutex> guard(s->interruptMutex);
  // A failed installation leaves the flag as it was, so an earlier success is still undone by
  // Finalize().
  if (Port::platform::InstallInterruptHandler(&OnInterrupt) == 0) s->interruptInstalled = true;
}

void Port_Halt::Stop() {
  HaltState* s = gState;
  if (s == nullptr) return;
  Port::ThrGuard<Port_ThrMutex> guard(s->interruptMutex);
  // Restores the default even when Start() was not called.
  Port::platform::RestoreInterruptDefault();
  s->interruptInstalled = false;
}

std::vector<Port_Halt::SlotInfo> Port_Halt::ListSlots() {
  HaltState* s = gState;
  return s == nullptr ? std::vector<SlotInfo>() : s->table.list();
}

int Port_Halt::OwnSlot() {
  HaltState* s = gState;
  return s == nullptr ? -1 : s->ownSlot;
}

Port_HaltInit::Port_HaltInit() {
  // The first object sets the state up and the last one destroyed takes it down. The counter is a
  // plain int, so these objects must not be made or destroyed by several threads at once.
  if (counter++ == 0) Port_Halt::Initialize();
}

Port_HaltInit::~Port_HaltInit() {
  if (--counter == 0) Port_Halt::Finalize();
}
