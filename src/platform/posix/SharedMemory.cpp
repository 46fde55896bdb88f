/*
 * Maps named memory that processes of one user share, and handles the interrupt signal.
 * OpenSharedBlock creates or joins a block, CloseSharedBlock ends this process's mapping, and
 * RemoveSharedBlock takes away the name.
 */
#include "platform/SharedMemory.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace Port::platform {

void* OpenSharedBlock(const char* name, std::size_t size, SharedBlockProblem& problem, int& error) {
  problem = SharedBlockProblem::None;
  error = 0;
  const int fd = shm_open(name, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = errno;
    problem = errno == EACCES ? SharedBlockProblem::Unsafe : SharedBlockProblem::Failed;
    return nullptr;
  }
  struct stat info;
  if (fstat(fd, &info) != 0) {
    error = errno;
    problem = SharedBlockProblem::Failed;
    close(fd);
    return nullptr;
  }
  // The name may already have existed, so the 0600 above proves nothing about this object. Here
  // error stays 0, and only problem tells of the refusal.
  if (info.st_uid != geteuid() || (info.st_mode & 077) != 0 || !S_ISREG(info.st_mode)) {
    problem = SharedBlockProblem::Unsafe;
    close(fd);
    return nullptr;
  }
  // A block only grows: one of 8192 bytes opened with size 4096 keeps its length.
  if (static_cast<std::size_t>(info.st_size) < size && ftruncate(fd, static_cast<off_t>(size)) != 0) {
    error = errno;
    problem = SharedBlockProblem::Failed;
    close(fd);
    return nullptr;
  }
  // Every page gets its storage now: a page the system cannot back (a full
  // /dev/shm) fails the open here instead of ending the process with SIGBUS
  // at its first write. A file system without the call keeps the old way.
  if (const int reserved = posix_fallocate(fd, 0, static_cast<off_t>(size));
      reserved != 0 && reserved != EINVAL && reserved != EOPNOTSUPP) {
    error = reserved;
    problem = SharedBlockProblem::Failed;
    close(fd);
    return nullptr;
  }
  void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  // Saved before close, which may change errno. The mapping stays valid without the descriptor.
  const int mapError = errno;
  close(fd);
  if (block == MAP_FAILED) {
    error = mapError;
    problem = SharedBlockProblem::Failed;
    return nullptr;
  }
  return block;
}

// The size must be the one given to OpenSharedBlock, or part of the mapping may remain.
void CloseSharedBlock(void* block, std::size_t size) noexcept {
  if (block != nullptr) munmap(block, size);
}

// Processes that have the block mapped keep it until they unmap it.
int RemoveSharedBlock(const char* name) noexcept { return shm_unlink(name) == 0 ? 0 : errno; }

unsigned long CurrentUserId() noexcept { return static_cast<unsigned long>(geteuid()); }

void YieldProcessor() noexcept { sched_yield(); }

int InstallInterruptHandler(void (*handler)(int)) noexcept {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // SA_RESTART resumes many interrupted system calls, though poll still returns EINTR.
  action.sa_flags = SA_RESTART;
  return sigaction(SIGINT, &action, nullptr) == 0 ? 0 : errno;
}

int RestoreInterruptDefault() noexcept {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  return sigaction(SIGINT, &action, nullptr) == 0 ? 0 : errno;
}

void RaiseInterrupt() noexcept { raise(SIGINT); }

}  // namespace Port::platform
