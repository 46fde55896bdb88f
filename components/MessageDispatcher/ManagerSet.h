// ManagerSet.h
//
// The registered message managers of the dispatcher, in registration order.
// Issuing reads a snapshot; registration and removal publish a new one.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "vexmar/messages/MsgMan.h"

namespace msgdisp {

class ManagerSet {
 public:
  using Snapshot = std::vector<Port_MsgMan*>;

  ManagerSet();

  // Appends `manager` unless null or present already; true when added.
  bool add(Port_MsgMan* manager);
  // Removes `manager`; true when it was registered. Unless the calling
  // thread is itself delivering a message, waits until no delivery that
  // started before still uses a snapshot holding it, so that the caller may
  // destroy the manager as soon as this returns.
  bool remove(Port_MsgMan* manager);
  bool contains(Port_MsgMan* manager) const;
  // The current managers; the snapshot stays valid while it is held.
  std::shared_ptr<const Snapshot> snapshot() const;

  // Marks the calling thread as delivering while an object lives.
  class Delivery {
   public:
    Delivery();
    ~Delivery();
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;
  };

 private:
  // Keeps track of the current snapshot before it is replaced (mutex held).
  void retire();

  mutable std::mutex mutex_;
  std::shared_ptr<const Snapshot> current_;
  std::vector<std::weak_ptr<const Snapshot>> published_;  // snapshots that may still be in use
};

}  // namespace msgdisp
