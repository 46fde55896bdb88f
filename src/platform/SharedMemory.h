// SharedMemory.h
//
// Named blocks of memory shared by the processes of one user, and the
// interrupt (Ctrl-C) signal of the process.
#pragma once

#include <cstddef>
#include <string>

namespace Port::platform {

// Why OpenSharedBlock() gave no block.
enum class SharedBlockProblem {
  None,
  Unsafe,  // owned by another user, or others may read or write it
  Failed,  // the system refused (errno-style code in `error`)
};

// Maps the shared block `name` ("/" and a name without further '/'),
// creating it with mode 0600 and zero-filled when it does not exist, and
// growing it to `size` bytes only when it is smaller. A block owned by
// another user, or one that group or others may read or write, is refused
// (Unsafe) and nothing is mapped. Returns the mapping or null with the reason
// in `problem` and, for Failed, the error number in `error`.
void* OpenSharedBlock(const char* name, std::size_t size, SharedBlockProblem& problem, int& error);

// Unmaps a block of OpenSharedBlock().
void CloseSharedBlock(void* block, std::size_t size) noexcept;

// Removes the name of a shared block; mappings stay valid. 0 or an error number.
int RemoveSharedBlock(const char* name) noexcept;

// The effective user id of the process, for per-user names.
unsigned long CurrentUserId() noexcept;

// Lets the current thread give way while it spins on a lock.
void YieldProcessor() noexcept;

// Installs `handler` for SIGINT (and keeps it after each delivery), or
// restores the default handling. 0 or an error number.
int InstallInterruptHandler(void (*handler)(int)) noexcept;
int RestoreInterruptDefault() noexcept;

// Sends SIGINT to the calling process.
void RaiseInterrupt() noexcept;

}  // namespace Port::platform
