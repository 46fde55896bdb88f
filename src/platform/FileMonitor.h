// FileMonitor.h
//
// What the file change monitor asks of the system: the attribute data of a
// watched file, and directory change notifications with a wake-up signal
// that other threads can raise.
#pragma once

#include <vector>

namespace Port::platform {

// The attribute data the monitor keeps of a file: the mode bits, the three
// times in nanoseconds since 1970 (access, modification, status change) and
// the size as two 32-bit words.
struct WatchedFileData {
  unsigned mode = 0;
  long long accessTime = 0;
  long long modifyTime = 0;
  long long changeTime = 0;
  unsigned sizeHigh = 0;
  unsigned sizeLow = 0;
};

// ReadWatchedFileData()
//
// Reads the data of `path` (links followed): 0, or the system's error
// number. Any thread.
int ReadWatchedFileData(const char* path, WatchedFileData& data) noexcept;

// What a directory watch reports, beside creation, removal and renames of
// its entries, which every watch reports.
enum WatchedChange : unsigned {
  kWatchContent = 1,     // an entry written or closed after writing
  kWatchAttributes = 2,  // an entry's mode, owner or times changed
};

// DirectoryNotifier
//
// One notification queue for any number of directory watches, and a wake-up
// signal. wait() blocks until the queue has events or the signal is raised
// (by signal(), from any thread); the other operations belong to the one
// thread that waits. A watch whose directory goes away is lost, one whose
// directory is renamed follows it; drain() reports both. Not copyable; the destructor closes what open() made.
class DirectoryNotifier {
 public:
  DirectoryNotifier() = default;
  ~DirectoryNotifier();
  DirectoryNotifier(const DirectoryNotifier&) = delete;
  DirectoryNotifier& operator=(const DirectoryNotifier&) = delete;

  // Makes the queue and the signal: 0, or the system's error number (when
  // both are there already, 0 at once).
  int open() noexcept;
  bool isOpen() const noexcept { return queue_ >= 0 && signal_ >= 0; }
  // Closes both; later calls of the other operations fail with EBADF.
  void close() noexcept;

  // Watches `directory` (not its subtree) for `changes` (WatchedChange
  // bits), adding them to what an existing watch of it reports: 0 with the
  // watch's id in `id`, or the system's error number.
  int watch(const char* directory, unsigned changes, int& id) noexcept;
  // Ends the watch `id`; its end is reported by drain() as lost.
  void unwatch(int id) noexcept;

  // What wait() found.
  struct Wakeup {
    bool signalled = false;
    bool events = false;
  };
  // Blocks until the signal is raised or, with `events`, the queue has
  // events: 0, or the system's error number.
  int wait(bool events, Wakeup& woken) noexcept;
  // Clears the signal.
  void clearSignal() noexcept;
  // Raises the signal: 0, or the system's error number.
  int signal() noexcept;

  // What drain() read.
  struct Events {
    std::vector<int> fired;  // ids of watches with events
    std::vector<int> lost;   // ids of watches gone with their directory
    std::vector<int> moved;  // ids of watches whose directory was renamed
    bool overflow = false;   // events were dropped: any watch may have fired
  };
  // Reads every queued event without blocking: 0, or the system's error
  // number.
  int drain(Events& events) noexcept;

 private:
  int queue_ = -1;
  int signal_ = -1;
};

}  // namespace Port::platform
