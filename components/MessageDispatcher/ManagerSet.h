// ManagerSet.h
//
// The registered message managers of the dispatcher, in registration order.
// Issuing reads a snapshot; registration and removal publish a new one.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "vexmar/messages/MsgMan.h"

namespace msgdisp {

class ManagerSet {
 public:
  using Managers = std::vector<Port_MsgMan*>;

  // One published list and the number of its readers.
  struct Snapshot {
    Managers managers;
    mutable std::atomic<int> readers{0};
  };

  // A reader's hold on the snapshot that was current when it was taken:
  // the managers in it stay alive until the hold ends (see remove()). The
  // dispatcher calls managers only through a hold, with none of its locks
  // held, so a manager may call back into the dispatcher; while a thread has
  // a hold it counts as delivering.
  class Use {
   public:
    explicit Use(std::shared_ptr<const Snapshot> snapshot);
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    const Managers& operator*() const { return snapshot_->managers; }
    const Managers* operator->() const { return &snapshot_->managers; }

   private:
    std::shared_ptr<const Snapshot> snapshot_;
  };

  ManagerSet();

  // Appends `manager` unless null or present already; true when added.
  bool add(Port_MsgMan* manager);
  // Removes `manager`; true when it was registered. Unless the calling
  // thread is itself delivering (it holds a snapshot: a manager that calls
  // back from inside a call of the dispatcher), waits until every hold taken
  // before on a list holding it has ended, so that the caller may destroy
  // the manager as soon as this returns. A delivering thread does not wait,
  // for it could wait on its own hold, or on a thread that waits on it.
  bool remove(Port_MsgMan* manager);
  bool contains(Port_MsgMan* manager) const;
  // A hold on the current managers.
  Use snapshot() const;

 private:
  // Keeps the current snapshot before it is replaced, and lets go of the
  // retired ones whose readers have all gone (mutex held).
  void retire();
  void publish(Managers managers);

  mutable std::mutex mutex_;
  std::shared_ptr<const Snapshot> current_;
  // Replaced snapshots, owned here until their reader count is seen at 0
  // with an acquire load: that load, not the snapshot's expiry, orders a
  // reader's last use of a manager before remove() returns. (Seeing a
  // std::weak_ptr expired carries no such order.)
  std::vector<std::shared_ptr<const Snapshot>> retired_;
};

}  // namespace msgdisp
