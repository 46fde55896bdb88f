// Halt.h
//
// Port_Halt lets one process of the suite ask another to halt, and lets a
// tool notice Ctrl-C. Every process that loads the library owns a slot of a
// table of 256 slots shared by the user's processes; a sender writes a halt
// code into the target's slot, and the target looks at its slot where
// stopping is safe (CheckHalt), calls its handler and acts on its halt value.
//
//   Port_Halt::SetHandler(&onHalt);               // may call SetHaltValue()
//   Port_Halt::Start();                           // Ctrl-C reaches CheckHalt too
//   while (work() && !Port_Halt::CheckForHaltCmd()) {}
#pragma once

#include "vexmar/foundation/Export.h"

#include <string>
#include <vector>

// Port_Halt
//
// Static members only. The table is a shared-memory object of the user
// (its name holds the user id, mode 0600); the setting "VMR_HALT_TABLE"
// names another one. A table owned by another user or open to others is
// refused: the process warns and keeps a private table. The process claims
// a slot when the library starts (a slot whose owner process no longer
// exists counts as free) and releases it at the end; when all 256 are
// taken by live processes it ends with exit status 1. Any thread may call
// every member; the handler runs under the halt lock on the thread that
// called CheckHalt().
class PORT_API Port_Halt {
 public:
  // The codes a sender can send; 1, 2 and 3 mean halt, every other value
  // continue; HaltNone is "no command".
  enum HaltCode {
    HaltContinue = 0,
    HaltExit = 1,
    HaltStop = 2,
    HaltAbort = 3,
    HaltNone = 4,
  };

  // One slot of the table as ListSlots() shows it.
  struct PORT_API SlotInfo {
    int index;
    unsigned long pid;
    bool pending;
    int code;
    bool stale;           // its owner process no longer exists
    std::string program;  // the owner's program name, empty when unknown
  };

  Port_Halt() = delete;

  static bool CodeMeansHalt(int code);
  static bool CodeMeansContinue(int code);

  // SendSignal()
  //
  // Writes `code` into the slot of the live process `pid` and marks it
  // pending; a pid without a slot (or whose owner has ended) is ignored.
  static void SendSignal(unsigned long pid, HaltCode code);

  // IsSignalDelivered()
  //
  // 0 while a code sent to `pid` waits to be taken, 1 otherwise (also when
  // `pid` owns no slot or has ended).
  static int IsSignalDelivered(unsigned long pid);

  static void SetHandler(void (*handler)());
  static void SetHaltValue(HaltCode value);
  static void SetNotify();

  // The code being handled: meaningful inside the handler, HaltNone otherwise.
  static HaltCode GetAction();

  // CheckHalt()
  //
  // Takes a pending code (or a Ctrl-C seen since the last call), calls the
  // handler with it as the action, then returns the halt value; a halt value
  // of HaltExit ends the process with exit status 0 (its slot released).
  static HaltCode CheckHalt();
  static bool CheckForHaltCmd();      // CodeMeansHalt(CheckHalt())
  static bool CheckForContinueCmd();  // CodeMeansContinue(CheckHalt())
  static bool Halted();               // CheckHalt() != HaltContinue

  // Start() installs the Ctrl-C (SIGINT) handler, which only marks the
  // event for the next CheckHalt(); Stop() restores the default handling.
  static void Start();
  static void Stop();

  // The slots in use, in slot order; the table of this process.
  static std::vector<SlotInfo> ListSlots();
  // The slot index of this process, -1 when it has none.
  static int OwnSlot();

 private:
  friend class Port_HaltInit;
  static void Initialize();
  static void Finalize();
};

// Port_HaltInit
//
// The Init object of the halt table: every unit that includes this header
// holds one. The first claims the slot of the process; the last releases
// it and removes the Ctrl-C handler. Runs during static initialisation and
// destruction, on one thread.
class PORT_API Port_HaltInit {
 public:
  Port_HaltInit();
  Port_HaltInit(const Port_HaltInit&) = delete;
  ~Port_HaltInit();
  Port_HaltInit& operator=(const Port_HaltInit&) { return *this; }

  static int counter;
};

// This unit's share in keeping the halt table alive.
static Port_HaltInit port_HaltInit;
