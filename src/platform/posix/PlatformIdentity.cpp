/*
 * Supplies the Linux row of the platform table as one constant.
 */
#include "platform/PlatformIdentity.h"

namespace Port::platform {

const Identity& identity() noexcept {
  static constexpr Identity kLinux{
      kMachineLinux, "lin64", "", ".so", "so", "\n", 0,
  };
  return kLinux;
}

}  // namespace Port::platform
