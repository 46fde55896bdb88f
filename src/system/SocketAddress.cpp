/*
 * Keeps a dotted address as both text and number in a heap object that each SocketAddress owns
 * alone. Construction from text parses once; the accessors only return what was stored. Copying
 * duplicates the owned object, so each destructor deletes its own.
 */
#include "platform/Resolver.h"
#include "system/HostImp.h"
#include "vexmar/messages/MsgManData.h"
#include "vexmar/system/Host.h"

namespace Port {

namespace {

constexpr const char* kModule = "Portability";
constexpr const char* kSource = "Port_Host";
constexpr const char* kRevision = "$Revision: 1.3 $";

constexpr unsigned int kNoAddress = 0xFFFFFFFFu;

}  // namespace

SocketAddress::SocketAddress() : imp_(new detail::SocketAddressImp) { imp_->text = "0.0.0.0"; }

SocketAddress::SocketAddress(const char* text) : imp_(new detail::SocketAddressImp) {
  imp_->text = text;  // null gives the empty text
  unsigned int number = kNoAddress;
  // The all-ones number is the classic parser's failure value, so that
  // address is refused as well.
  if (!platform::ParseDottedAddress(imp_->text.GetBuffer(), number) || number == kNoAddress) {
    imp_->number = kNoAddress;
    Port_MsgManData::createObject(kModule, kSource, __LINE__, kRevision)
        .issueError("Error Creating Socket : %s\n", imp_->text.GetBuffer());
    return;
  }
  imp_->number = number;
}

SocketAddress::SocketAddress(const SocketAddress& other)
    : imp_(new detail::SocketAddressImp(*other.imp_)) {}

SocketAddress& SocketAddress::operator=(const SocketAddress& other) {
  // Assigns into the existing object, so imp_ itself does not change.
  if (this != &other) *imp_ = *other.imp_;
  return *this;
}

SocketAddress::~SocketAddress() { delete imp_; }

// The pointer is borrowed from this object; use it before the object is assigned to or destroyed.
const char* SocketAddress::ToString() const noexcept { return imp_->text.GetBuffer(); }

SocketAddress::operator const char*() const noexcept { return imp_->text.GetBuffer(); }

unsigned int SocketAddress::GetAddress() const noexcept { return imp_->number; }

}  // namespace Port
