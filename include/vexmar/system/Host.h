// Host.h
//
// Port::SocketAddress, one IPv4 address kept as dotted text and as the number
// the sockets interface uses, and Port::Host, a host name resolved to its IPv4
// addresses and aliases. Resolution failures keep a code per thread whose
// readable text Port::Host::GetErrorText gives.
//
//   Port::Host host("localhost");
//   for (const Port::SocketAddress* a = host.AddressBegin(); a != host.AddressEnd(); ++a)
//     std::puts(a->ToString());
#pragma once

#include "vexmar/foundation/Export.h"

#include "vexmar/foundation/StringBase.h"

namespace Port {

namespace detail {
class SocketAddressImp;
class HostImp;
}  // namespace detail

// SocketAddress
//
// A value type: copies and assignments copy the text and the number. An
// object may be used by one thread at a time; distinct objects by any thread.
class PORT_API SocketAddress {
 public:
  // The address "0.0.0.0", number 0.
  SocketAddress();

  // Keeps `text` and its number. A text that is not wholly a dotted address
  // (as the classic address parser reads it: one to four parts, decimal,
  // octal or hexadecimal), or whose number is all ones ("255.255.255.255"),
  // issues the error "Error Creating Socket : %s\n" with the text (source
  // "Port_Host"); the object keeps the text and its number is all ones. A
  // null text counts as the empty text, which is no address either.
  explicit SocketAddress(const char* text);

  SocketAddress(const SocketAddress& other);
  SocketAddress& operator=(const SocketAddress& other);
  ~SocketAddress();

  // The text as given, owned by the object.
  const char* ToString() const noexcept;
  operator const char*() const noexcept;  // NOLINT: implicit by design

  // The number in network byte order (the first part in the lowest-addressed
  // byte); 0xFFFFFFFF for a text that is no address.
  unsigned int GetAddress() const noexcept;

 private:
  detail::SocketAddressImp* imp_;
};

// Host
//
// A host name resolved at construction to its IPv4 addresses, each once and
// in the resolver's order. The resolver of this system gives no aliases: the
// alias list holds the canonical name when it differs (ignoring ASCII case)
// from the name given, and is empty otherwise. A value type: copies are deep.
// Construction sets the calling thread's GetLastError(); any thread may build
// hosts, and distinct objects may be used by any thread.
class PORT_API Host {
 public:
  // The address families; resolution is IPv4 only.
  enum AddressType { IPv4 = 0 };

  // Host("localhost").
  Host();

  // Resolves `name`. Resolved: valid, address type IPv4, its addresses and
  // aliases. Unresolved (a null or empty name included): not valid, no
  // addresses, no aliases, and no message; GetLastError() tells why.
  explicit Host(const char* name);

  Host(const Host& other);
  Host& operator=(const Host& other);
  ~Host();

  bool IsValid() const noexcept;
  // The name as given (a null name reads as the empty text).
  const StringBase<char>& GetName() const noexcept;
  // Always IPv4.
  AddressType GetAddrType() const noexcept;

  // AddressBegin(), AddressEnd(), AliasBegin(), AliasEnd()
  //
  // Ranges over contiguous arrays owned by the object, valid while it lives
  // unchanged. An empty range has begin equal to end.
  const SocketAddress* AddressBegin() const noexcept;
  const SocketAddress* AddressEnd() const noexcept;
  const StringBase<char>* AliasBegin() const noexcept;
  const StringBase<char>* AliasEnd() const noexcept;

  // GetLastError()
  //
  // The code of the calling thread's last look-up: 0 after success, 11001
  // host not found, 11002 temporary failure, 11003 unrecoverable failure,
  // 11004 no address of the asked type; other failures of the resolver give
  // other sockets codes (see GetErrorText). 0 before any look-up.
  static int GetLastError() noexcept;

  // GetErrorText()
  //
  // The readable text of a sockets code, ending with a line feed; an unknown
  // code gives "Error creating socket/host\n". The text is static.
  static const char* GetErrorText(int code) noexcept;

 private:
  detail::HostImp* imp_;
};

}  // namespace Port
