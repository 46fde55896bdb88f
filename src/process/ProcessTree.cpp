// Ending a child together with all its descendants.
#include <cerrno>
#include <set>

#include "platform/Process.h"
#include "process/ProcessImp.h"
#include "vexmar/messages/MsgManData.h"

namespace Port::detail {

namespace {

constexpr const char* kModule = "Portability";
constexpr const char* kSource = "Port_Process";
constexpr const char* kRevision = "$Revision: 1.1 $";

// Adds every process whose parent is in `tree`, stopping each as it is
// found, until a whole pass over the process table adds none. Stopped
// processes neither fork nor end, so none escapes by being reparented.
void CollectStoppedTree(std::set<int>& tree) {
  for (bool added = true; added;) {
    added = false;
    for (const auto& [pid, parent] : platform::ProcessParents()) {
      if (tree.count(parent) == 0 || tree.count(pid) != 0) continue;
      platform::StopProcess(pid);
      tree.insert(pid);
      added = true;
    }
  }
}

}  // namespace

bool ProcessImp::terminateTree(bool quiet) {
  if (!quiet) {
    Port_MsgManData::createObject(kModule, kSource, __LINE__, kRevision)
        .issueStatus("You are about to terminate process spawned by Port::Process\n");
  }
  RunState& state = *run;
  std::lock_guard<std::mutex> lock(state.childLock);
  if (state.reaped || state.childPid <= 0) {
    state.errorCode = ESRCH;
    return false;
  }
  const int child = state.childPid;
  if (int e = platform::StopProcess(child)) {
    state.errorCode = static_cast<unsigned long>(e);
    return false;
  }
  std::set<int> tree{child};
  CollectStoppedTree(tree);
  int expected = -1;
  state.endedWith.compare_exchange_strong(expected, kEndedByLibrary);
  for (int pid : tree)
    if (pid != child) platform::KillProcess(pid);
  if (int e = platform::KillProcess(child)) {
    state.errorCode = static_cast<unsigned long>(e);
    return false;
  }
  return true;
}

}  // namespace Port::detail
