// The file change monitor's system calls: stat for the attribute data,
// inotify for directory changes, an eventfd as the wake-up signal and poll
// to wait on both.
#include "platform/FileMonitor.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace Port::platform {

namespace {

// Folds the two parts into one number so that times compare as plain integers: 2 s and 5 ns give
// 2000000005.
long long nanoseconds(const struct timespec& t) {
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Creation, removal and renames in a directory are always watched: editors
// save by renaming a new file over the old one. So is the directory itself
// being renamed, which leaves the watch on the moved directory.
constexpr std::uint32_t kAlwaysWatched =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MOVE_SELF;

// IN_ONLYDIR makes the kernel refuse a path that is not a directory, so a plain file comes back
// from watch as an error.
std::uint32_t maskOf(unsigned changes) {
  std::uint32_t mask = kAlwaysWatched | IN_ONLYDIR;
  if (changes & kWatchContent) mask |= IN_MODIFY | IN_CLOSE_WRITE;
  if (changes & kWatchAttributes) mask |= IN_ATTRIB;
  return mask;
}

// Resetting to -1 lets close run twice without harm and lets open tell which descriptors it still
// has to make.
void closeOne(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

// Follows symbolic links and returns 0 or an errno value. On failure data keeps its old contents.
int ReadWatchedFileData(const char* path, WatchedFileData& data) noexcept {
  struct stat st;
  if (path == nullptr) return EINVAL;
  if (::stat(path, &st) != 0) return errno;
  const auto size = static_cast<unsigned long long>(st.st_size);
  data.mode = static_cast<unsigned>(st.st_mode);
  data.accessTime = nanoseconds(st.st_atim);
  data.modifyTime = nanoseconds(st.st_mtim);
  data.changeTime = nanoseconds(st.st_ctim);
  // The size is split into 32-bit halves: 5368709120 bytes (5 GiB) give sizeHigh 1 and sizeLow
  // 1073741824.
  data.sizeHigh = static_cast<unsigned>(size >> 32);
  data.sizeLow = static_cast<unsigned>(size & 0xFFFFFFFFULL);
  return 0;
}

DirectoryNotifier::~DirectoryNotifier() { close(); }

// Makes only what is missing, so a second call changes nothing. If the eventfd fails, the queue
// stays open for a retry or for close.
int DirectoryNotifier::open() noexcept {
  if (queue_ < 0) {
    queue_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (queue_ < 0) return errno;
  }
  if (signal_ < 0) {
    signal_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (signal_ < 0) return errno;
  }
  return 0;
}

void DirectoryNotifier::close() noexcept {
  closeOne(queue_);
  closeOne(signal_);
}

int DirectoryNotifier::watch(const char* directory, unsigned changes, int& id) noexcept {
  if (queue_ < 0) return EBADF;
  // IN_MASK_ADD widens an existing watch where a plain add would replace its mask. A directory
  // watched twice therefore has one id, and one unwatch ends it for both.
  const int wd = ::inotify_add_watch(queue_, directory, maskOf(changes) | IN_MASK_ADD);
  if (wd < 0) return errno;
  id = wd;
  return 0;
}

// The kernel answers a removal with IN_IGNORED, so the id turns up in the lost list of a later
// drain.
void DirectoryNotifier::unwatch(int id) noexcept {
  if (queue_ >= 0 && id >= 0) ::inotify_rm_watch(queue_, id);
}

// Blocks without a time limit. It consumes nothing: until clearSignal or drain has run, the next
// call returns at once for the same cause.
int DirectoryNotifier::wait(bool events, Wakeup& woken) noexcept {
  woken = Wakeup{};
  struct pollfd fds[2] = {{signal_, POLLIN, 0}, {queue_, POLLIN, 0}};
  // Without events the queue is left out of the poll, and its waiting records stay there for
  // later.
  const nfds_t count = events ? 2 : 1;
  for (;;) {
    const int ready = ::poll(fds, count, -1);
    if (ready >= 0) break;
    if (errno != EINTR) return errno;
  }
  if (fds[0].revents & POLLNVAL || (events && fds[1].revents & POLLNVAL)) return EBADF;
  woken.signalled = (fds[0].revents & POLLIN) != 0;
  woken.events = events && (fds[1].revents & POLLIN) != 0;
  return 0;
}

void DirectoryNotifier::clearSignal() noexcept {
  std::uint64_t value = 0;
  // One read sets the counter back to zero, so many signals collapse into one wake-up. With no
  // signal raised the read ends with EAGAIN, which is fine here.
  while (::read(signal_, &value, sizeof value) < 0 && errno == EINTR) {
  }
}

int DirectoryNotifier::signal() noexcept {
  const std::uint64_t one = 1;
  for (;;) {
    if (::write(signal_, &one, sizeof one) == static_cast<ssize_t>(sizeof one)) return 0;
    if (errno == EAGAIN) return 0;  // the counter is full: the signal is raised already
    if (errno != EINTR) return errno;
  }
}

// Reads until the queue is empty and appends to the caller's lists without clearing them.
int DirectoryNotifier::drain(Events& events) noexcept {
  alignas(struct inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t got = ::read(queue_, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN ? 0 : errno;
    }
    if (got == 0) return 0;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
      // Tested first because an overflow record carries no real watch id, and its wd must not
      // reach the lists.
      if (event->mask & IN_Q_OVERFLOW) {
        events.overflow = true;
      } else if (event->mask & IN_IGNORED) {
        // A deleted directory ends here too, since the kernel drops its watch.
        events.lost.push_back(event->wd);
      } else if (event->mask & IN_MOVE_SELF) {
        events.moved.push_back(event->wd);
      } else if (std::find(events.fired.begin(), events.fired.end(), event->wd) ==
                 events.fired.end()) {
        events.fired.push_back(event->wd);
      }
      // Records vary in length: a 16-byte header with a name padded to 16 bytes moves on by 32.
      at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
    }
  }
}

}  // namespace Port::platform
