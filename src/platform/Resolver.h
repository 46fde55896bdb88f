// Resolver.h
//
// Host-name resolution and dotted-address conversion for IPv4. Failures are
// reported with the sockets codes of the library's interface (11001 host not
// found and its siblings), whatever the resolver of the system answers.
#pragma once

#include <string>
#include <vector>

namespace Port::platform {

// The sockets codes resolution failures map to.
namespace ResolverCode {
constexpr int HostNotFound = 11001;
constexpr int TryAgain = 11002;
constexpr int NoRecovery = 11003;
constexpr int NoData = 11004;
constexpr int InvalidArgument = 10022;
constexpr int FamilyNotSupported = 10047;
constexpr int SocketTypeNotSupported = 10044;
constexpr int TypeNotFound = 10109;
constexpr int NotEnoughMemory = 8;
constexpr int SystemCallFailure = 10107;
}  // namespace ResolverCode

// What a resolved name gives: its IPv4 addresses as dotted text, each once,
// in the resolver's order, and the canonical name (empty when the resolver
// gives none).
struct ResolvedHost {
  std::vector<std::string> addresses;
  std::string canonicalName;
};

// ResolveHostIPv4()
//
// Resolves `name` (never null) for IPv4 with one socket type, replacing
// `out`. 0, or the sockets code of the failure with `out` empty. Any thread.
int ResolveHostIPv4(const char* name, ResolvedHost& out);

// ResolverErrorCode()
//
// The sockets code of a resolver failure code of this system (an EAI_ value
// on POSIX): EAI_NONAME 11001, EAI_AGAIN 11002, EAI_FAIL 11003, EAI_NODATA
// and EAI_ADDRFAMILY 11004, the other documented codes their sockets
// equivalents, anything else 10107.
int ResolverErrorCode(int resolverCode) noexcept;

// ParseDottedAddress()
//
// Whether the whole of `text` (never null) is an IPv4 address as the classic
// parser reads it (one to four parts, each decimal, octal or hexadecimal);
// if so `number` is set in network byte order. Any thread.
bool ParseDottedAddress(const char* text, unsigned int& number) noexcept;

}  // namespace Port::platform
