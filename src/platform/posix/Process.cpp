/*
 * Starts, watches and ends child processes and carries data over their pipes. The usual order is
 * CreatePipe, SpawnChild with the child's ends, OpenProcessDescriptor, then WaitForChild in turn
 * with ReadSome and WriteToPipe. WaitForChild only notices that the child has ended; ReapChild or
 * ReapInBackground must still collect it, or it remains a zombie. A death by signal becomes an
 * exit code through SignalExitCode, and SignalOfExitCode turns it back. Process names and parent
 * ids are read from /proc.
 */
#include "platform/Process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace Port::platform {

namespace {

constexpr int kFallbackPollMs = 5;  // child checks when there is no process descriptor

// Closes the spawn attributes and file actions on every path out.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  // Each flag is set only after its init call has succeeded, because destroying an uninitialised
  // object is undefined.
  bool haveActions = false;
  bool haveAttributes = false;
  ~SpawnSetup() {
    if (haveActions) posix_spawn_file_actions_destroy(&actions);
    if (haveAttributes) posix_spawnattr_destroy(&attributes);
  }
};

int AddRedirection(posix_spawn_file_actions_t& actions, int fd, int target) {
  if (fd < 0) return 0;
  // dup2 onto the same number would keep close-on-exec: go through a copy.
  if (fd == target) return 0;
  return posix_spawn_file_actions_adddup2(&actions, fd, target);
}

// Blocked and ignored signals survive exec, so the child would inherit this process's settings. It
// starts with an empty mask and default actions instead. SIGKILL and SIGSTOP are left out because
// their actions cannot be changed.
int PrepareAttributes(posix_spawnattr_t& attributes) {
  sigset_t empty;
  sigemptyset(&empty);
  sigset_t defaults;
  sigfillset(&defaults);
  sigdelset(&defaults, SIGKILL);
  sigdelset(&defaults, SIGSTOP);
  if (int e = posix_spawnattr_setsigmask(&attributes, &empty)) return e;
  if (int e = posix_spawnattr_setsigdefault(&attributes, &defaults)) return e;
  // Without these flags the two sets stored above would have no effect.
  return posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

// The nanosecond part may be negative and corrects the seconds: from 10.9 s to 12.1 s is 2000 -
// 800 = 1200 ms. The monotonic clock keeps changes of the system time out of it.
int ElapsedMs(const timespec& start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int>((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000);
}

bool ChildHasEnded(int pid) {
  siginfo_t info;
  // With WNOHANG a child that still runs also gives a return of 0. Only si_pid tells the cases
  // apart, so it must start as zero.
  std::memset(&info, 0, sizeof info);
  // WNOWAIT leaves the exit status in place for ReapChild. A failed call counts as ended, since
  // there is then no child to wait for.
  if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return true;
  return info.si_pid == pid;
}

}  // namespace

int SignalExitCode(int signal) noexcept {
  if (signal == SIGINT) return kInterruptExitCode;
  return static_cast<int>(static_cast<unsigned>(kSignalExitBase) + static_cast<unsigned>(signal));
}

// Returns 0 for a code that stands for no signal.
int SignalOfExitCode(int exitCode) noexcept {
  if (exitCode == kInterruptExitCode) return SIGINT;
  const unsigned code = static_cast<unsigned>(exitCode);
  const unsigned base = static_cast<unsigned>(kSignalExitBase);
  // Accepts signals 1 to 64: base + 9 gives 9, while base itself and base + 65 give 0.
  if (code > base && code < base + 65u) return static_cast<int>(code - base);
  return 0;
}

// Returns 0 or an error number, and sets pid only on success. The spawn functions return their
// error directly, so errno is not consulted.
int SpawnChild(const SpawnRequest& request, int& pid) noexcept {
  if (request.argv == nullptr || request.argv[0] == nullptr || request.argv[0][0] == '\0') return EINVAL;
  SpawnSetup setup;
  if (int e = posix_spawn_file_actions_init(&setup.actions)) return e;
  setup.haveActions = true;
  if (int e = posix_spawnattr_init(&setup.attributes)) return e;
  setup.haveAttributes = true;
  if (int e = PrepareAttributes(setup.attributes)) return e;
  // The pipes are close-on-exec; dup2 in the child gives clean copies on 0, 1, 2.
  if (int e = AddRedirection(setup.actions, request.stdinFd, 0)) return e;
  if (int e = AddRedirection(setup.actions, request.stdoutFd, 1)) return e;
  if (int e = AddRedirection(setup.actions, request.stderrFd, 2)) return e;
  pid_t child = -1;
  char* const* argv = const_cast<char* const*>(request.argv);
  // With searchPath a name without a slash is looked up in PATH; otherwise argv[0] is used as a
  // path.
  const int e = request.searchPath
                    ? posix_spawnp(&child, request.argv[0], &setup.actions, &setup.attributes, argv, environ)
                    : posix_spawn(&child, request.argv[0], &setup.actions, &setup.attributes, argv, environ);
  if (e != 0) return e;
  pid = static_cast<int>(child);
  return 0;
}

int CreatePipe(int& readEnd, int& writeEnd) noexcept {
  int fds[2];
  // The flag is set as the pipe is made. Set afterwards, it would leave a moment in which a child
  // started by another thread could inherit the write end and keep the reader from seeing the end
  // of the data.
  if (pipe2(fds, O_CLOEXEC) != 0) return errno;
  readEnd = fds[0];
  writeEnd = fds[1];
  return 0;
}

bool SetNonBlocking(int fd) noexcept {
  // The old flags are read first because F_SETFL replaces the whole set.
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

void CloseFd(int fd) noexcept {
  if (fd >= 0) close(fd);
}

// Returns -1 on failure, so that 0 can mean an empty pipe.
long long BytesWaiting(int fd) noexcept {
  int n = 0;
  if (ioctl(fd, FIONREAD, &n) != 0) return -1;
  return n;
}

// Returns 0 at the end of the data and -1 with errno set on failure. An interrupted read is
// repeated.
long long ReadSome(int fd, void* buffer, std::size_t n) noexcept {
  for (;;) {
    const ssize_t got = read(fd, buffer, n);
    if (got >= 0 || errno != EINTR) return got;
  }
}

long long WriteToPipe(int fd, const void* data, std::size_t n) noexcept {
  // SIGPIPE is held back on this thread for the write; one raised by it is
  // taken off again, so that only EPIPE tells of a reader that has gone.
  sigset_t pipeOnly, old;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  sigset_t pendingBefore;
  sigpending(&pendingBefore);
  // A SIGPIPE that was pending before the write belongs to someone else and must stay pending.
  const bool wasPending = sigismember(&pendingBefore, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &pipeOnly, &old);
  const char* p = static_cast<const char*>(data);
  std::size_t done = 0;
  int error = 0;
  while (done < n) {
    const ssize_t put = write(fd, p + done, n - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    done += static_cast<std::size_t>(put);
  }
  if (error == EPIPE && !wasPending) {
    const timespec zero{0, 0};
    // The zero timeout takes the signal if it is there and does not wait for one.
    while (sigtimedwait(&pipeOnly, nullptr, &zero) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  // An error after partial progress is not reported now: if 4096 of 10000 bytes went out before
  // EAGAIN, the result is 4096 and the next call meets the error. errno is set again because the
  // signal calls above may have changed it.
  if (error != 0 && done == 0) {
    errno = error;
    return -1;
  }
  return static_cast<long long>(done);
}

// Returns -1 when the system has no such call or refuses it. WaitForChild accepts that and checks
// the child at short intervals.
int OpenProcessDescriptor(int pid) noexcept {
#ifdef SYS_pidfd_open
  const long fd = syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0);
  if (fd >= 0) {
    fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    return static_cast<int>(fd);
  }
#else
  (void)pid;
#endif
  return -1;
}

// A negative limit waits without end, and 0 looks once. An outputFd of -1 leaves the output out.
WaitEvent WaitForChild(int pid, int processFd, int outputFd, int milliseconds) noexcept {
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    int remaining = -1;
    if (milliseconds >= 0) {
      // Worked out anew on each round, so interruptions do not stretch the limit: with 500 ms
      // allowed and 120 gone, 380 remain.
      remaining = milliseconds - ElapsedMs(start);
      if (remaining < 0) remaining = 0;
    }
    pollfd fds[2];
    nfds_t count = 0;
    if (processFd >= 0) fds[count++] = pollfd{processFd, POLLIN, 0};
    if (outputFd >= 0) fds[count++] = pollfd{outputFd, POLLIN, 0};
    int timeout = remaining;
    // Nothing wakes the poll when the child ends, so it is cut into slices of 5 ms: 380 remaining
    // becomes 5, and 3 stays 3.
    if (processFd < 0 && (timeout < 0 || timeout > kFallbackPollMs)) timeout = kFallbackPollMs;
    const int ready = poll(fds, count, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return WaitEvent::Failed;
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      // The process descriptor comes first in the array. When both are ready the child's end wins,
      // and unread output may still be in the pipe.
      if (fds[i].fd == processFd) return WaitEvent::ChildEnded;
      // A closed pipe (POLLHUP) without data is no output: the child's end decides.
      if ((fds[i].revents & POLLIN) != 0) return WaitEvent::Output;
      // A hung-up pipe would make every further poll return at once, so it is dropped for the rest
      // of this call.
      if ((fds[i].revents & (POLLHUP | POLLERR)) != 0) outputFd = -1;
    }
    if (processFd < 0 && ChildHasEnded(pid)) return WaitEvent::ChildEnded;
    if (milliseconds >= 0 && ElapsedMs(start) >= milliseconds) return WaitEvent::TimedOut;
  }
}

// False means that nothing was collected: the child still runs and block is off, or waitpid
// failed. exitCode is then unchanged.
bool ReapChild(int pid, int& exitCode, bool block) noexcept {
  int status = 0;
  for (;;) {
    const pid_t got = waitpid(static_cast<pid_t>(pid), &status, block ? 0 : WNOHANG);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    break;
  }
  if (WIFEXITED(status))
    exitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    exitCode = SignalExitCode(WTERMSIG(status));
  else
    exitCode = 0;
  return true;
}

// The killed child must still be reaped.
int KillProcess(int pid) noexcept { return kill(static_cast<pid_t>(pid), SIGKILL) == 0 ? 0 : errno; }
int StopProcess(int pid) noexcept { return kill(static_cast<pid_t>(pid), SIGSTOP) == 0 ? 0 : errno; }
int ContinueProcess(int pid) noexcept { return kill(static_cast<pid_t>(pid), SIGCONT) == 0 ? 0 : errno; }

bool ProcessExists(int pid) noexcept {
  // kill takes 0 and negative numbers as process groups, which are not meant here.
  if (pid <= 0) return false;
  // Signal 0 only checks. An error such as EPERM still proves that the process exists, and so does
  // a zombie.
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

int OwnProcessId() noexcept { return static_cast<int>(getpid()); }

namespace {

// The parent id from "/proc/<pid>/stat": the fourth field, after the
// command name in parentheses (which may itself hold blanks and ')').
bool ReadParent(int pid, int& parent) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[512];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return false;
  text[n] = '\0';
  // The last parenthesis ends the name: in "42 (a) b) S 7" the scan starts after "b)" and reads
  // state S and parent 7.
  const char* close = std::strrchr(text, ')');
  if (close == nullptr) return false;
  char state = 0;
  return std::sscanf(close + 1, " %c %d", &state, &parent) == 2;
}

}  // namespace

// The list is no single snapshot: a process that ends before its stat file is read is left out.
std::vector<std::pair<int, int>> ProcessParents() {
  std::vector<std::pair<int, int>> result;
  DIR* dir = opendir("/proc");
  if (dir == nullptr) return result;
  while (dirent* entry = readdir(dir)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // Only names that are wholly numeric are processes; "self" and the like are skipped.
    if (end == entry->d_name || *end != '\0' || pid <= 0) continue;
    int parent = 0;
    if (ReadParent(static_cast<int>(pid), parent)) result.emplace_back(static_cast<int>(pid), parent);
  }
  closedir(dir);
  return result;
}

// Empty if the process is gone. The kernel stores a shortened name, so a long program name arrives
// cut.
std::string ProcessName(int pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/comm", pid);
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::string();
  char text[64];
  const ssize_t n = read(fd, text, sizeof text);
  close(fd);
  if (n <= 0) return std::string();
  std::string name(text, static_cast<std::size_t>(n));
  while (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

void ReapInBackground(int pid) {
  try {
    // The thread outlives this call, hence the copy of pid. ReapChild must not be used on the same
    // pid, as the two would compete for one status.
    std::thread([pid] {
      int status = 0;
      while (waitpid(static_cast<pid_t>(pid), &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (...) {
    // No thread to spare: the child stays a zombie until this process ends.
  }
}

}  // namespace Port::platform
