// HostImp.h: the records behind Port::SocketAddress and Port::Host.
#pragma once

#include <vector>

#include "vexmar/foundation/StringBase.h"
#include "vexmar/system/Host.h"

namespace Port::detail {

class SocketAddressImp {
 public:
  StringBase<char> text;
  unsigned int number = 0;  // network byte order
};

class HostImp {
 public:
  bool valid = false;
  StringBase<char> name;
  Host::AddressType type = Host::IPv4;
  std::vector<SocketAddress> addresses;
  std::vector<StringBase<char>> aliases;
};

}  // namespace Port::detail
