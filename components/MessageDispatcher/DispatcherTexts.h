// DispatcherTexts.h
//
// What the parts of the dispatcher component share: the place its own
// messages are issued from, their texts (the catalogue numbers them), and
// the helpers that format catalogue texts.
#pragma once

#include <cstdarg>
#include <string>

#include "vexmar/messages/Message.h"
#include "vexmar/messages/MsgMan.h"

namespace SvcC::detail {

constexpr const char* kModule = "Portability";
constexpr const char* kSource = "MessageDispatcher";
constexpr const char* kRevision = "$Revision: 1.0 $";

constexpr const char* kCatalogueProblem = "Message catalogue: %s.\n";
constexpr const char* kXmlFileFailed = "The XML message file %s cannot be opened for writing.\n";
constexpr const char* kFilterBadItem =
    "'%s' in the message filter is neither a message number nor an alias.\n";
constexpr const char* kControlBadItem = "'%s' is not a message processing control.\n";
constexpr const char* kNoForwarding =
    "Messages cannot be forwarded over the network; they are issued locally only.\n";
constexpr const char* kNoEntry = "Message number %d has no catalogue entry.\n";
// One entry of a catalogue listing: number, alias, text.
constexpr const char* kListLine = "%6d  %-20s %z";

inline bool IsFatal(Port_MsgMan::MsgType type) {
  return type == Port_MsgMan::MsgFatal || type == Port_MsgMan::MsgUserFatal;
}

// A new copy (array delete) of `text`.
wchar_t* NewCopy(const wchar_t* text);

// The sub-class text of `message` for `kind` without its "XML" or "HTML"
// prefix, or null.
const wchar_t* SubClassBody(const Port_Message* message, const char* kind);

// `candidate` formatted when it takes the arguments `fmt` takes (or `fmt`
// is null); else `fmt` itself. A new array.
wchar_t* FormatChecked(const wchar_t* candidate, const char* fmt, va_list args);
// The same appended to `out`, for a fixed text of our own with its arguments.
void FormatCheckedInto(std::wstring& out, const wchar_t* candidate, const char* fmt, ...);

}  // namespace SvcC::detail
