// MsgNarrowFormat.h
//
// The narrow road of a message from its format to the bytes the default
// manager writes. A dispatcher component that can format a message straight
// into narrow text offers a Port::detail::MsgNarrowFormat; while that
// component is the connected one, the default manager builds the header
// line of a plain message (error, warning, info, status, debug) in narrow
// characters with no wide text and no new array in between. Whatever the
// narrow road cannot give byte for byte (text outside ASCII, conversions
// other than the plain ones) takes the general road.
#pragma once

#include <cstdarg>
#include <string>

#include "vexmar/messages/Message.h"
#include "vexmar/messages/MsgDispatcher.h"

namespace Port::detail {

// MsgNarrowFormat
//
// What a component offers for the narrow road, as one more base class of
// its dispatcher object. Any thread may call it.
class MsgNarrowFormat {
 public:
  // The component that formats, as the facade is connected to it.
  virtual SvcI::IMessageDispatcher* formattingComponent() = 0;
  // Appends to `out` the text that parseMsg(fmt, message, args) gives, in
  // narrow characters, and returns true, when that text is ASCII and its
  // conversions are only "%%" and plain (no flag, width, precision or
  // length) "%s", "%z", "%d", "%i" and "%u"; otherwise `out` is left as it
  // was and false is returned. `args` itself is not consumed.
  virtual bool formatAscii(std::string& out, const char* fmt, const Port_Message* message,
                           va_list args) = 0;

 protected:
  ~MsgNarrowFormat() = default;
};

// The formatter of the connected component, or null. The facade finds it
// when a component is connected: the component object itself, when it
// derives from MsgNarrowFormat.
MsgNarrowFormat* ConnectedMsgNarrowFormat() noexcept;

}  // namespace Port::detail
