#include "vexmar/system/Host.h"

#include <string>

#include "platform/Resolver.h"
#include "system/HostImp.h"
#include "vexmar/foundation/CString.h"

namespace Port {

namespace {

// The calling thread's last look-up.
thread_local int tLastError = 0;

struct ErrorText {
  int code;
  const char* text;
};

constexpr ErrorText kErrorTexts[] = {
    {10004, "A blocking Windows Socket 1.1 call was canceled through WSACancelBlockingCall\n"},
    {10014, "The name parameter is not a valid part of the user address space\n"},
    {10036, "A blocking Windows Sockets 1.1 call is in progress, "
            "or the service provider is still processing a callback function\n"},
    {10050, "The network subsystem has failed\n"},
    {10067, "Limit on the number of tasks supported by the Windows Sockets implementation has "
            "been reached.\n"},
    {10091, "Indicates that the underlying network subsystem is not ready for network "
            "communication.\n"},
    {10092, "The version of Windows Sockets support requested is not provided by this "
            "particular Windows Sockets implementation.\n"},
    {10093, "A successful WSAStartup call must occur before using this function\n"},
    {11001, "Authoritative Answer Host not found\n"},
    {11002, "Nonauthoritative Host not found, or server failure\n"},
    {11003, "A nonrecoverable error occurred\n"},
    {11004, "Valid name, no data record of requested type\n"},
};

constexpr const char* kOtherErrorText = "Error creating socket/host\n";

bool SameIgnoringCase(const std::string& a, const char* b) {
  return Port::stricmp(a.c_str(), b) == 0;
}

void Resolve(detail::HostImp& host) {
  const char* name = host.name.GetBuffer();
  if (*name == '\0') {
    tLastError = platform::ResolverCode::HostNotFound;  // no name: nothing to look up
    return;
  }
  platform::ResolvedHost resolved;
  tLastError = platform::ResolveHostIPv4(name, resolved);
  if (tLastError != 0) return;
  host.valid = true;
  if (!resolved.canonicalName.empty() && !SameIgnoringCase(resolved.canonicalName, name))
    host.aliases.emplace_back(resolved.canonicalName.c_str());
  host.addresses.reserve(resolved.addresses.size());
  for (const std::string& text : resolved.addresses) host.addresses.emplace_back(text.c_str());
}

}  // namespace

Host::Host() : Host("localhost") {}

Host::Host(const char* name) : imp_(new detail::HostImp) {
  imp_->name = name;
  Resolve(*imp_);
}

Host::Host(const Host& other) : imp_(new detail::HostImp(*other.imp_)) {}

Host& Host::operator=(const Host& other) {
  if (this != &other) *imp_ = *other.imp_;
  return *this;
}

Host::~Host() { delete imp_; }

bool Host::IsValid() const noexcept { return imp_->valid; }

const StringBase<char>& Host::GetName() const noexcept { return imp_->name; }

Host::AddressType Host::GetAddrType() const noexcept { return imp_->type; }

const SocketAddress* Host::AddressBegin() const noexcept { return imp_->addresses.data(); }

const SocketAddress* Host::AddressEnd() const noexcept {
  return imp_->addresses.data() + imp_->addresses.size();
}

const StringBase<char>* Host::AliasBegin() const noexcept { return imp_->aliases.data(); }

const StringBase<char>* Host::AliasEnd() const noexcept {
  return imp_->aliases.data() + imp_->aliases.size();
}

int Host::GetLastError() noexcept { return tLastError; }

const char* Host::GetErrorText(int code) noexcept {
  for (const ErrorText& entry : kErrorTexts) {
    if (entry.code == code) return entry.text;
  }
  return kOtherErrorText;
}

}  // namespace Port
