// MsgLineWriter.h
//
// The default manager's writing in one pass: a message text broken into
// lines as Port::wcsbreak breaks it, each line narrowed and ended as
// Port_MsgManDefaultImp::output ends it, appended to one narrow buffer
// without building the lines. Used when neither msgFormat nor output is
// replaced by a derived manager; the bytes are those of the two steps.
#pragma once

#include <string>

#include "vexmar/messages/MsgMan.h"

namespace Port::detail {

// Appends to `out` what output() writes for the lines of
// wcsbreak(text, width, &count, indent) of a message of `type`.
void AppendBrokenLines(std::string& out, Port_MsgMan::MsgType type, const wchar_t* text, int width,
                       int indent);

}  // namespace Port::detail
