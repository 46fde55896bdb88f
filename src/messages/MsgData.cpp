/*
 * Builds a message string in memory: a prefix from the stored header and module, then the
 * formatted text. TranslateMsg looks the format up in the catalogue first, while FormatMsg skips
 * that. The dispatcher returns the text as a wide string, which appendWide converts, appends and
 * frees.
 */
#include "vexmar/messages/MsgData.h"

#include <cstdarg>
#include <string>

#include "vexmar/foundation/AutoArray.h"
#include "vexmar/foundation/CString.h"
#include "vexmar/messages/MsgDispatcher.h"

namespace {

const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

// Appends `text`, converted to narrow characters, and frees it.
void appendWide(std::string& out, wchar_t* text) {
  Port::auto_array<wchar_t> owned(text);
  if (!owned) return;
  Port::auto_array<char> narrow(Port::wcstombs(owned.get()));
  if (narrow) out += narrow.get();
}

Port::StringBase<char> toString(const std::string& text) {
  return Port::StringBase<char>(text.data(), static_cast<unsigned int>(text.size()));
}

}  // namespace

namespace Port {

MsgData::MsgData(const char* module, const char* header) : module_(module), header_(header) {}

MsgData::~MsgData() = default;

StringBase<char> MsgData::TranslateMsg(const char* fmt, ...) const {
  const Port_Message* message = Port_MsgDispatcher::lookupMsg(module_, fmt);
  std::string out;
  // With header "Error", module "Net" and number 12 the prefix is "Error:Net:12 - "; the number is
  // left out when no entry was found, and the header "Status", in whatever case, gets no prefix.
  if (Port::stricmp(orEmpty(header_), "Status") != 0) {
    out += orEmpty(header_);
    out += ':';
    out += orEmpty(module_);
    if (message != nullptr) {
      out += ':';
      out += std::to_string(message->getMsgNum());
    }
    out += " - ";
  }
  va_list args;
  va_start(args, fmt);
  wchar_t* text = nullptr;
  try {
    text = Port_MsgDispatcher::parseMsgVa(fmt, message, args);
  } catch (...) {
    // Every va_start needs its va_end, also when leaving by exception.
    va_end(args);
    throw;
  }
  va_end(args);
  appendWide(out, text);
  return toString(out);
}

StringBase<char> MsgData::FormatMsg(const char* fmt, ...) const {
  std::string out;
  out += orEmpty(header_);
  out += ':';
  out += orEmpty(module_);
  out += " - ";
  va_list args;
  va_start(args, fmt);
  wchar_t* text = nullptr;
  try {
    text = Port_MsgDispatcher::parseMsgVa(fmt, nullptr, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
  appendWide(out, text);
  return toString(out);
}

}  // namespace Port
