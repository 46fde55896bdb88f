// MemoryManager.h
//
// The library's answer to an exhausted heap: a 300 KB reserve held from load
// on, a new-handler, and the one out-of-memory report that ends the process.
// Used by the C allocation entry points; no public interface.
#pragma once

#include <cstddef>

namespace Port::detail {

// MemoryManager
//
// Initialize() creates the lock when there is none and then, once per
// process and under the lock, installs NewHandler() and takes the reserve
// (reporting out of memory when the reserve cannot be had); it runs at load
// and before each use, and later calls do nothing. OutOfMemory() frees the
// reserve and reports: the first report goes through the message subsystem
// as a user-fatal message (exit code 19); a second one, one with
// VMR_NO_REALLY_DIE set, or one while no dispatcher is connected is printed
// with Port::PrintError and ends the process with 19. Any thread; the lock
// serialises initialisation and reports.
class MemoryManager {
 public:
  MemoryManager() = delete;

  static constexpr std::size_t kReserveBytes = 307200;
  static constexpr int kExitCode = 19;

  static void Initialize();
  [[noreturn]] static void OutOfMemory();
  [[noreturn]] static void NewHandler();

  // Whether the reserve is held (for tests).
  static bool HoldsReserve();
};

}  // namespace Port::detail
