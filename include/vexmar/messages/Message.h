// Message.h
//
// Port_Message, one entry of a message catalogue: its number, its alias, its
// text (a format) and the optional XML and HTML variants of the text. The
// dispatcher component builds them; callers read them through lookupMsg.
//
//   Port_Message m(12, "NoFile", L"Cannot open '%s'.\n");
//   m.addMsgSubClass(L"XML<msg>Cannot open '%s'.</msg>");
//   const wchar_t* xml = m.getMsgSubClass("XML");
#pragma once

#include "vexmar/foundation/Export.h"

class Port_MessageImp;

// Port_Message
//
// A handle that owns one Port_MessageImp. Copies are deep: each copy owns its
// own texts. Returned texts stay owned by the message and live as long as it
// does. Reading from several threads is safe; changing one message is not.
class PORT_API Port_Message {
 public:
  // Number 0, no alias, no text, no sub-classes.
  Port_Message();
  // Copies `alias` and `text` (either may be null); no sub-classes.
  Port_Message(int num, const char* alias, const wchar_t* text);
  Port_Message(const Port_Message& other);
  Port_Message& operator=(const Port_Message& other);
  ~Port_Message();

  // Stores a copy of `text`, prefix included, as the XML sub-class when it
  // begins with "XML", else as the HTML sub-class when it begins with "HTML";
  // any other text (or null) is ignored.
  void addMsgSubClass(const wchar_t* text);

  int getMsgNum() const;
  const char* getMsgAlias() const;
  const wchar_t* getMsgText() const;

  // The XML sub-class for kind exactly "XML", the HTML sub-class for exactly
  // "HTML" (case-sensitive); null otherwise and when that variant is absent.
  const wchar_t* getMsgSubClass(const char* kind) const;

 private:
  Port_MessageImp* imp_;
};
