// The catalogue side of the dispatcher: look-ups, translation, formatting
// of catalogue texts, loading and listing.
#include <climits>
#include <cstring>
#include <cwchar>

#include "DispatcherTexts.h"
#include "MessageDispatcher.h"
#include "MsgFormat.h"
#include "vexmar/foundation/CString.h"
#include "vexmar/foundation/StringBase.h"

namespace SvcC::detail {

// The result is a new[] array that the caller owns. `text` must not be null, as its length is
// taken at once. Copying n + 1 characters brings the terminator along, so an empty text gives an
// array of one character.
wchar_t* NewCopy(const wchar_t* text) {
  const std::size_t n = std::wcslen(text);
  auto* copy = new wchar_t[n + 1];
  std::wmemcpy(copy, text, n + 1);
  return copy;
}

// Steps over as many characters as `kind` has (three for "XML"), relying on the sub-class text to
// begin with its kind. The result points into the text the entry handed out: it is no copy and
// must not be deleted.
const wchar_t* SubClassBody(const Port_Message* message, const char* kind) {
  if (message == nullptr || kind == nullptr) return nullptr;
  const wchar_t* text = message->getMsgSubClass(kind);
  if (text == nullptr) return nullptr;
  return text + std::strlen(kind);
}

// A va_list carries no types, so a translation that reads other kinds than `fmt` would misread the
// caller's arguments: with fmt "%s" a candidate "%d" is passed over and `fmt` is formatted. A null
// `fmt` leaves nothing to compare, so the candidate is taken unchecked; with both null the result
// is an empty text.
wchar_t* FormatChecked(const wchar_t* candidate, const char* fmt, va_list args) {
  if (candidate != nullptr && (fmt == nullptr || msgdisp::SameArguments(fmt, candidate))) {
    return msgdisp::FormatNew(candidate, args);
  }
  return msgdisp::FormatNew(fmt != nullptr ? fmt : "", args);
}

// FormatChecked for arguments given directly instead of as a va_list, appending to `out`. A null
// candidate means that `fmt` is formatted as it stands.
void FormatCheckedInto(std::wstring& out, const wchar_t* candidate, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  if (candidate != nullptr && msgdisp::SameArguments(fmt, candidate)) {
    msgdisp::FormatInto(out, candidate, args);
  } else {
    msgdisp::FormatInto(out, fmt, args);
  }
  va_end(args);
}

}  // namespace SvcC::detail

namespace SvcC {

namespace {

using MsgType = Port_MsgMan::MsgType;
using namespace SvcC::detail;

const wchar_t kCopyright[] =
    L"Portability message dispatcher. Copyright (c) Vexmar. All rights reserved.\n";

}  // namespace

// --- Catalogue ------------------------------------------------------------

wchar_t* CMessageDispatcher::getCopyright() { return NewCopy(kCopyright); }

unsigned char CMessageDispatcher::loadMsgs(const char* name) {
  std::vector<std::string> problems;
  const bool loaded = catalogue_.load(name, problems);
  // Reported only once catalogue_ has returned, so that the warnings are issued outside its locks,
  // and also when the load failed.
  report(problems);
  return loaded ? 1 : 0;
}

const Port_Message* CMessageDispatcher::lookupMsg(const char* module, const char* fmt) {
  std::vector<std::string> problems;
  const Port_Message* message = catalogue_.lookup(module, fmt, problems);
  report(problems);
  return message;
}

const Port_Message* CMessageDispatcher::lookupMsgByNum(const char* module, int num) {
  std::vector<std::string> problems;
  const Port_Message* message = catalogue_.lookupByNum(module, num, problems);
  report(problems);
  return message;
}

const wchar_t* CMessageDispatcher::lookupMsgTranslation(const char* module, const char* fmt) {
  // Going through lookupMsg reports catalogue problems on this road too. The text comes back raw,
  // with its conversions unfilled.
  const Port_Message* message = lookupMsg(module, fmt);
  return message != nullptr ? message->getMsgText() : nullptr;
}

const wchar_t* CMessageDispatcher::lookupMsgTranslationByNum(const char* module, int num) {
  const Port_Message* message = lookupMsgByNum(module, num);
  return message != nullptr ? message->getMsgText() : nullptr;
}

const wchar_t* CMessageDispatcher::lookupMsgSubClass(const char* module, const char* kind, const char* fmt) {
  const Port_Message* message = lookupMsg(module, fmt);
  return message != nullptr ? message->getMsgSubClass(kind) : nullptr;
}

const wchar_t* CMessageDispatcher::lookupMsgSubClassByNum(const char* module, const char* kind, int num) {
  const Port_Message* message = lookupMsgByNum(module, num);
  return message != nullptr ? message->getMsgSubClass(kind) : nullptr;
}

wchar_t* CMessageDispatcher::parseMsgVa(const char* fmt, const Port_Message* msg, va_list args) {
  return FormatChecked(msg != nullptr ? msg->getMsgText() : nullptr, fmt, args);
}

// parseMsgVa's choice of text, formatted narrow when it can be.
bool CMessageDispatcher::formatAscii(std::string& out, const char* fmt, const Port_Message* msg,
                                     va_list args) {
  // This choice must stay the same as FormatChecked's, or the narrow and the wide road would show
  // different texts for one message. On false `out` is as it was and `args` is still unread,
  // because FormatAscii works on a copy, so the caller can still format the wide way.
  const wchar_t* candidate = msg != nullptr ? msg->getMsgText() : nullptr;
  if (candidate != nullptr && (fmt == nullptr || msgdisp::SameArguments(fmt, candidate)))
    return msgdisp::FormatAscii(out, candidate, args);
  return msgdisp::FormatAscii(out, fmt != nullptr ? fmt : "", args);
}

wchar_t* CMessageDispatcher::parseMsgByNumVa(int num, const Port_Message* msg, va_list args) {
  // There is no format here to compare with, so the caller's arguments must already fit the
  // entry's text.
  if (msg != nullptr && msg->getMsgText() != nullptr) return msgdisp::FormatNew(msg->getMsgText(), args);
  // The fallback is looked up like any other message, so it can be translated. Its one argument is
  // `num`; `args` stays unread.
  const Port_Message* missing = lookupMsg(kModule, kNoEntry);
  std::wstring out;
  FormatCheckedInto(out, missing != nullptr ? missing->getMsgText() : nullptr, kNoEntry, num);
  return NewCopy(out.c_str());
}

wchar_t* CMessageDispatcher::parseMsgSubClassVa(const char* kind, MsgType, const char* fmt,
                                                const Port_Message* msg, va_list args) {
  // A sub-class that takes other arguments than `fmt` gives way to `fmt` itself, not to the
  // entry's plain text; the plain text is considered only when there is no sub-class.
  if (const wchar_t* body = SubClassBody(msg, kind)) return FormatChecked(body, fmt, args);
  return parseMsgVa(fmt, msg, args);
}

wchar_t* CMessageDispatcher::parseMsgSubClassByNumVa(const char* kind, MsgType, int num,
                                                     const Port_Message* msg, va_list args) {
  const wchar_t* body = SubClassBody(msg, kind);
  // The sub-class must take what the entry's text takes.
  if (body != nullptr && msg->getMsgText() != nullptr &&
      msgdisp::ArgumentsOf(body) == msgdisp::ArgumentsOf(msg->getMsgText())) {
    return msgdisp::FormatNew(body, args);
  }
  // Also reached with a null entry, which parseMsgByNumVa answers with the missing-entry message.
  return parseMsgByNumVa(num, msg, args);
}

wchar_t* CMessageDispatcher::translateMsgVa(int* num, const char* module, MsgType type, bool& flag,
                                            const char* fmt, va_list args) {
  const Port_Message* message = lookupMsg(module, fmt);
  if (num != nullptr) *num = message != nullptr ? message->getMsgNum() : 0;
  // The flag only informs: the text is formatted and returned even when it is false, and a number
  // of 0 tells the caller that no entry was found.
  flag = admits(type, message);
  return parseMsgVa(fmt, message, args);
}

wchar_t* CMessageDispatcher::translateMsgVa(int* num, const char* module, const char* fmt, va_list args) {
  const Port_Message* message = lookupMsg(module, fmt);
  if (num != nullptr) *num = message != nullptr ? message->getMsgNum() : 0;
  return parseMsgVa(fmt, message, args);
}

wchar_t* CMessageDispatcher::translateMsgVa(const char* module, const char* fmt, va_list args) {
  return parseMsgVa(fmt, lookupMsg(module, fmt), args);
}

wchar_t* CMessageDispatcher::translateMsgSubClassVa(const char* module, MsgType type, const char* kind,
                                                    const char* fmt, va_list args) {
  return parseMsgSubClassVa(kind, type, fmt, lookupMsg(module, fmt), args);
}

void CMessageDispatcher::retrieveLocalizedMsgStr(const Port::StringBase<char>& key,
                                                 Port::StringBase<char>& result, unsigned int num,
                                                 const std::vector<const char*>& args) {
  const std::string module(key.GetBuffer(), key.GetLength());
  // Catalogue numbers are ints. A value such as 3000000000 does not fit one, so anything above
  // INT_MAX is treated as having no entry instead of being cast.
  const Port_Message* message =
      num <= static_cast<unsigned int>(INT_MAX) ? lookupMsgByNum(module.c_str(), static_cast<int>(num)) : nullptr;
  if (message == nullptr || message->getMsgText() == nullptr) {
    result = Port::StringBase<char>();
    return;
  }
  const std::wstring text = msgdisp::FormatWithTexts(message->getMsgText(), args);
  std::unique_ptr<char[]> narrow(Port::wcstombs(text.c_str()));
  result = Port::StringBase<char>(narrow.get());
}

void CMessageDispatcher::listCatalogue(const std::string& module) {
  std::vector<std::string> problems;
  const std::vector<int> numbers = catalogue_.numbers(module.c_str(), problems);
  report(problems);
  for (int num : numbers) {
    const Port_Message* message = lookupMsgByNum(module.c_str(), num);
    if (message == nullptr || message->getMsgText() == nullptr) continue;
    std::wstring text = message->getMsgText();
    // Adds a line end only where the entry has none, so that listed entries neither run together
    // nor get a blank line between them.
    if (text.empty() || text.back() != L'\n') text.push_back(L'\n');
    std::wstring line;
    // The null candidate forces kListLine itself, without a translation.
    FormatCheckedInto(line, nullptr, kListLine, num, message->getMsgAlias(), text.c_str());
    // Both flags are false so that an active filter hides no entry of the listing and no XML
    // records are written for it.
    printMsg(Port_MsgMan::MsgStatus, line.c_str(), 0, kModule, kSource, 0, kRevision, false, false);
  }
}

}  // namespace SvcC
