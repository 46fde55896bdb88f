// CompressMessages.h: the message record of the Port_Compress sources and
// the clamping of sizes into the int arguments of its texts.
#pragma once

#include <climits>
#include <cstddef>

#include "vexmar/messages/MsgManData.h"

namespace Port::detail {

inline Port_MsgManData& CompressMessage(int line) {
  return Port_MsgManData::createObject("Portability", "PortCompress", line, "$Revision: 1.12 $");
}

inline int SizeArg(std::size_t n) { return n > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n); }

}  // namespace Port::detail
