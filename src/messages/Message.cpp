/*
 * Holds one catalogue entry: a number, an alias, a text and optional XML and HTML variants.
 * Port_Message is a thin handle that owns one Port_MessageImp for its whole life and forwards to
 * it, and the Imp owns separate copies of its strings. Copying either class therefore copies the
 * strings, and a pointer returned by a getter lasts only until its string is replaced or the entry
 * destroyed.
 */
#include "vexmar/messages/Message.h"

#include <cstring>
#include <cwchar>
#include <utility>

#include "messages/MessageImp.h"
#include "vexmar/foundation/CString.h"

namespace {

// The two recognised sub-class prefixes, built once at load time.
const wchar_t kXmlPrefix[] = L"XML";
const wchar_t kHtmlPrefix[] = L"HTML";

// Case-sensitive; a text shorter than the prefix fails at its terminator, so L"XM" does not match
// L"XML".
bool startsWith(const wchar_t* text, const wchar_t* prefix) {
  return std::wcsncmp(text, prefix, std::wcslen(prefix)) == 0;
}

}  // namespace

Port_MessageImp::Port_MessageImp() = default;

Port_MessageImp::Port_MessageImp(int num, const char* alias, const wchar_t* text)
    : number_(num), alias_(Port::strdup(alias)), text_(Port::wcsdup(text)) {}

Port_MessageImp::Port_MessageImp(const Port_MessageImp& other)
    : number_(other.number_),
      alias_(Port::strdup(other.alias_)),
      text_(Port::wcsdup(other.text_)),
      html_(Port::wcsdup(other.html_)),
      xml_(Port::wcsdup(other.xml_)) {}

Port_MessageImp& Port_MessageImp::operator=(const Port_MessageImp& other) {
  if (this == &other) return *this;
  // Copy first, so that a failed allocation leaves this entry as it was.
  Port_MessageImp copy(other);
  freeTexts();
  number_ = copy.number_;
  // Each exchange takes the string and leaves null behind, so the destructor of copy does not free
  // what this entry now owns.
  alias_ = std::exchange(copy.alias_, nullptr);
  text_ = std::exchange(copy.text_, nullptr);
  html_ = std::exchange(copy.html_, nullptr);
  xml_ = std::exchange(copy.xml_, nullptr);
  return *this;
}

Port_MessageImp::~Port_MessageImp() { freeTexts(); }

void Port_MessageImp::freeTexts() {
  delete[] alias_;
  delete[] text_;
  delete[] html_;
  delete[] xml_;
  alias_ = nullptr;
  text_ = html_ = xml_ = nullptr;
}

// The stored string keeps its prefix: L"HTML<b>" goes to html_ whole. Text with neither prefix is
// ignored.
void Port_MessageImp::addMsgSubClass(const wchar_t* text) {
  if (text == nullptr) return;
  wchar_t** slot = nullptr;
  if (startsWith(text, kXmlPrefix)) {
    slot = &xml_;
  } else if (startsWith(text, kHtmlPrefix)) {
    slot = &html_;
  } else {
    return;
  }
  // Copied before the old string is freed, so text may be the very string being replaced.
  wchar_t* copy = Port::wcsdup(text);
  delete[] *slot;
  *slot = copy;
}

const wchar_t* Port_MessageImp::getMsgSubClass(const char* kind) const {
  if (kind == nullptr) return nullptr;
  if (std::strcmp(kind, "XML") == 0) return xml_;
  if (std::strcmp(kind, "HTML") == 0) return html_;
  return nullptr;
}

Port_Message::Port_Message() : imp_(new Port_MessageImp()) {}

Port_Message::Port_Message(int num, const char* alias, const wchar_t* text)
    : imp_(new Port_MessageImp(num, alias, text)) {}

Port_Message::Port_Message(const Port_Message& other) : imp_(new Port_MessageImp(*other.imp_)) {}

Port_Message& Port_Message::operator=(const Port_Message& other) {
  *imp_ = *other.imp_;
  return *this;
}

Port_Message::~Port_Message() { delete imp_; }

void Port_Message::addMsgSubClass(const wchar_t* text) { imp_->addMsgSubClass(text); }
int Port_Message::getMsgNum() const { return imp_->getMsgNum(); }
const char* Port_Message::getMsgAlias() const { return imp_->getMsgAlias(); }
const wchar_t* Port_Message::getMsgText() const { return imp_->getMsgText(); }
const wchar_t* Port_Message::getMsgSubClass(const char* kind) const {
  return imp_->getMsgSubClass(kind);
}
