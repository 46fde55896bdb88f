/*
 * Turns host names and dotted text into IPv4 addresses. ResolveHostIPv4 asks getaddrinfo, writes
 * each address as text through DottedText and maps failures with ResolverErrorCode.
 * ParseDottedAddress works on the text alone and asks no name server.
 */
#include "platform/Resolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace Port::platform {

namespace {

// Frees the resolver's list on every path.
struct AddressList {
  addrinfo* head = nullptr;
  ~AddressList() {
    if (head != nullptr) ::freeaddrinfo(head);
  }
};

std::string DottedText(const sockaddr* address) {
  char text[INET_ADDRSTRLEN] = {};
  const auto* in = reinterpret_cast<const sockaddr_in*>(address);
  if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text)) == nullptr) return std::string();
  return text;
}

}  // namespace

// Codes without a case, such as EAI_SYSTEM, end in SystemCallFailure. The guarded codes are not
// defined by every C library.
int ResolverErrorCode(int resolverCode) noexcept {
  switch (resolverCode) {
    case 0: return 0;
    case EAI_NONAME: return ResolverCode::HostNotFound;
    case EAI_AGAIN: return ResolverCode::TryAgain;
    case EAI_FAIL: return ResolverCode::NoRecovery;
#ifdef EAI_NODATA
    case EAI_NODATA: return ResolverCode::NoData;
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY: return ResolverCode::NoData;
#endif
    case EAI_BADFLAGS: return ResolverCode::InvalidArgument;
    case EAI_FAMILY: return ResolverCode::FamilyNotSupported;
    case EAI_SOCKTYPE: return ResolverCode::SocketTypeNotSupported;
    case EAI_SERVICE: return ResolverCode::TypeNotFound;
    case EAI_MEMORY: return ResolverCode::NotEnoughMemory;
    default: return ResolverCode::SystemCallFailure;
  }
}

// The results are cleared first, so a failure leaves no addresses or name from an earlier lookup.
int ResolveHostIPv4(const char* name, ResolvedHost& out) {
  out.addresses.clear();
  out.canonicalName.clear();
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;  // one entry per address, not one per socket type
  hints.ai_flags = AI_CANONNAME;
  AddressList list;
  const int status = ::getaddrinfo(name, nullptr, &hints, &list.head);
  if (status != 0) return ResolverErrorCode(status);
  for (const addrinfo* entry = list.head; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET || entry->ai_addr == nullptr) continue;
    std::string text = DottedText(entry->ai_addr);
    if (text.empty()) continue;
    // Repeated addresses are dropped while the resolver's order is kept.
    if (std::find(out.addresses.begin(), out.addresses.end(), text) == out.addresses.end())
      out.addresses.push_back(std::move(text));
  }
  // getaddrinfo puts the canonical name on the first entry only.
  if (list.head != nullptr && list.head->ai_canonname != nullptr)
    out.canonicalName = list.head->ai_canonname;
  if (out.addresses.empty()) {
    // NoData must not come with a name, so both results are empty.
    out.canonicalName.clear();
    return ResolverCode::NoData;
  }
  return 0;
}

// The text must not be null, and number changes only on success.
bool ParseDottedAddress(const char* text, unsigned int& number) noexcept {
  // inet_aton stops at the first white space and accepts what came before;
  // an address given with anything after it is no address.
  for (const char* p = text; *p != '\0'; ++p) {
    if (std::isspace(static_cast<unsigned char>(*p))) return false;
  }
  in_addr address{};
  // inet_aton also takes short forms: "127.1" means 127.0.0.1.
  if (::inet_aton(text, &address) == 0) return false;
  number = address.s_addr;
  return true;
}

}  // namespace Port::platform
