// MsgData.h
//
// Port::MsgData builds one message string, header and module in front, for a
// caller that prints it itself instead of issuing it through the managers.
//
//   Port::MsgData data("Portability", "WARNING");
//   Port::StringBase<char> line = data.TranslateMsg("%d files skipped.\n", skipped);
//   std::fputs(line.GetBuffer(), stderr);
#pragma once

#include "vexmar/foundation/Export.h"

#include "vexmar/foundation/StringBase.h"

namespace Port {

// MsgData
//
// Keeps the module and header pointers as given (they must outlive the
// object). Texts come from the dispatcher; with none connected the text part
// is empty. Any thread may use its own object; formatting calls are read-only.
class PORT_API MsgData {
 public:
  MsgData(const char* module, const char* header);
  ~MsgData();

  // The catalogue translation of `fmt` with the arguments. Unless the header
  // is "Status" (ignoring case), it is preceded by "<header>:<module>:<number>"
  // when the catalogue has the message, "<header>:<module>" when not, and " - ".
  StringBase<char> TranslateMsg(const char* fmt, ...) const;

  // "<header>:<module> - " and `fmt` formatted with the arguments, without a
  // catalogue look-up.
  StringBase<char> FormatMsg(const char* fmt, ...) const;

 private:
  const char* module_;
  const char* header_;
};

}  // namespace Port
