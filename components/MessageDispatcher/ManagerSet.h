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

struct ReaderSlot;

class ManagerSet {
 public:
  using Managers = std::vector<Port_MsgMan*>;

  // One published list and the number of its counted readers.
  struct Snapshot {
    Managers managers;
    mutable std::atomic<int> readers{0};
  };

  // A reader's hold on the snapshot that was current when it was taken:
  // the managers in it stay alive until the hold ends (see remove()). The
  // dispatcher calls managers only through a hold, with none of its locks
  // held, so a manager may call back into the dispatcher; while a thread has
  // a hold it counts as delivering.
  //
  // A thread's outermost hold is marked in a slot of the thread's own (no
  // line of memory that all issuing threads write); a hold taken inside
  // another (a manager that issues while it delivers) shares the snapshot
  // and is counted in it.
  class Use {
   public:
    Use(const Snapshot* snapshot, ReaderSlot* slot);
    explicit Use(std::shared_ptr<const Snapshot> snapshot);
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    const Managers& operator*() const { return snapshot_->managers; }
    const Managers* operator->() const { return &snapshot_->managers; }

   private:
    const Snapshot* snapshot_;
    ReaderSlot* slot_;                        // the outermost hold's slot, or null
    std::shared_ptr<const Snapshot> counted_;  // a counted hold's snapshot, or null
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
  // Replaces the current snapshot (mutex held).
  void publish(Managers managers);
  // Frees the retired snapshots that nobody reads any more (mutex held).
  void prune();

  mutable std::mutex mutex_;
  std::shared_ptr<const Snapshot> current_;
  // current_ for the outermost holds, which read it without the mutex.
  std::atomic<const Snapshot*> published_{nullptr};
  // Snapshots replaced but perhaps still read; kept until prune() finds
  // them unread. Owned here, not watched through weak pointers: seeing a
  // weak pointer expired orders nothing with the last reader's use of a
  // manager, while dropping the last owner here does.
  std::vector<std::shared_ptr<const Snapshot>> retired_;
};

}  // namespace msgdisp
