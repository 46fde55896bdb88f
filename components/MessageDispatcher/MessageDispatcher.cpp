#include "MessageDispatcher.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <cwchar>
#include <thread>

#include "Language.h"
#include "MsgFormat.h"
#include "platform/Environment.h"
#include "platform/ProcessExit.h"
#include "vexmar/env/PathList.h"
#include "vexmar/foundation/CString.h"
#include "vexmar/foundation/StringBase.h"
#include "vexmar/messages/MsgManDefault.h"

namespace SvcC {

namespace {

using MsgType = Port_MsgMan::MsgType;

constexpr const char* kModule = "Portability";
constexpr const char* kSource = "MessageDispatcher";
constexpr const char* kRevision = "$Revision: 1.0 $";
constexpr int kDefaultExitValue = 19;

// Texts of the dispatcher's own messages; the catalogue numbers them.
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

// One word per type, as the managers print it first.
constexpr const wchar_t* kHeaders[] = {L"ERROR",       L"WARNING",    L"STATUS",
                                       L"DEBUG",       L"INTERNAL_ERROR", L"FATAL_ERROR",
                                       L"USER_ERROR",  L"INFO",       L"EXCEPTION"};

const wchar_t kCopyright[] =
    L"Portability message dispatcher. Copyright (c) Vexmar. All rights reserved.\n";

bool isFatal(MsgType type) { return type == Port_MsgMan::MsgFatal || type == Port_MsgMan::MsgUserFatal; }

// Set while this thread reports catalogue problems, so that a problem found
// while reporting is not reported again.
__attribute__((tls_model("initial-exec"))) thread_local bool tReporting = false;

// The thread that is ending the process, so that an abort function that
// aborts again ends at once instead of waiting for itself.
std::atomic<std::thread::id> gEndingThread{};

void defaultAbort() {
  std::fflush(stdout);
  std::fflush(stderr);
}

std::vector<std::string> installationRoots() {
  std::vector<std::string> roots;
  const Port::PathList list = Port::VexmarPath::TryGetInstance();
  for (auto it = list.begin(); it != list.end(); ++it) roots.emplace_back(it->GetBuffer(), it->GetLength());
  return roots;
}

wchar_t* newCopy(const wchar_t* text) {
  const std::size_t n = std::wcslen(text);
  auto* copy = new wchar_t[n + 1];
  std::wmemcpy(copy, text, n + 1);
  return copy;
}

// The sub-class text of `message` for `kind` without its "XML" or "HTML"
// prefix, or null.
const wchar_t* subClassBody(const Port_Message* message, const char* kind) {
  if (message == nullptr || kind == nullptr) return nullptr;
  const wchar_t* text = message->getMsgSubClass(kind);
  if (text == nullptr) return nullptr;
  return text + std::strlen(kind);
}

// `candidate` formatted when it takes the arguments `fmt` takes; else `fmt`.
wchar_t* formatChecked(const wchar_t* candidate, const char* fmt, va_list args) {
  if (candidate != nullptr && (fmt == nullptr || msgdisp::SameArguments(fmt, candidate))) {
    return msgdisp::FormatNew(candidate, args);
  }
  return msgdisp::FormatNew(fmt != nullptr ? fmt : "", args);
}

// formatChecked for a fixed text of our own with its arguments given here.
void formatChecked(std::wstring& out, const wchar_t* candidate, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  if (candidate != nullptr && msgdisp::SameArguments(fmt, candidate)) {
    msgdisp::FormatInto(out, candidate, args);
  } else {
    msgdisp::FormatInto(out, fmt, args);
  }
  va_end(args);
}

}  // namespace

CMessageDispatcher::CMessageDispatcher()
    : catalogue_(msgdisp::MessageLanguage(), &installationRoots),
      defaultManager_(std::make_unique<Port_MsgManDefault>("default")),
      abortFn_(&defaultAbort) {
  managers_.add(defaultManager_.get());
}

CMessageDispatcher::~CMessageDispatcher() { managers_.remove(defaultManager_.get()); }

KexI::IInterface* CMessageDispatcher::GetInterface(const Port::XUID& id) {
  if (id == SvcI::IMessageDispatcher::Id() || id == KexI::IInterfaceId()) {
    return static_cast<SvcI::IMessageDispatcher*>(this);
  }
  if (id == KexI::IRefCount::Id()) return static_cast<KexI::IRefCount*>(this);
  if (id == CommonI::IRefCounted::Id()) return static_cast<CommonI::IRefCounted*>(this);
  return nullptr;
}

int CMessageDispatcher::AddRef() { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }

int CMessageDispatcher::Release() {
  const int left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

// --- Managers -------------------------------------------------------------

const wchar_t* CMessageDispatcher::getMsgHeader(MsgType type) {
  const int t = static_cast<int>(type);
  return t >= 0 && t < static_cast<int>(std::size(kHeaders)) ? kHeaders[t] : nullptr;
}

Port_MsgMan* CMessageDispatcher::getDefaultMsgMan() { return defaultManager_.get(); }

unsigned char CMessageDispatcher::addMsgMan(Port_MsgMan* manager) { return managers_.add(manager) ? 1 : 0; }

unsigned char CMessageDispatcher::removeMsgMan(Port_MsgMan* manager) {
  return managers_.remove(manager) ? 1 : 0;
}

unsigned char CMessageDispatcher::containsMsgMan(Port_MsgMan* manager) {
  return managers_.contains(manager) ? 1 : 0;
}

Port_MsgManList CMessageDispatcher::getAllMsgMans() {
  const auto snapshot = managers_.snapshot();
  return Port_MsgManList(snapshot->data(), static_cast<int>(snapshot->size()));
}

void CMessageDispatcher::setMaxLineWidth(int width) {
  const auto snapshot = managers_.snapshot();
  for (Port_MsgMan* m : *snapshot) m->setMaxLineWidth(width);
}

void CMessageDispatcher::enable() { enabled_.store(true, std::memory_order_release); }
void CMessageDispatcher::disable() { enabled_.store(false, std::memory_order_release); }
unsigned char CMessageDispatcher::isEnabled() { return enabled_.load(std::memory_order_acquire) ? 1 : 0; }

// --- Exit path ------------------------------------------------------------

void CMessageDispatcher::setExitVal(int value) { exitValue_.store(value, std::memory_order_release); }
int CMessageDispatcher::getExitVal() { return exitValue_.load(std::memory_order_acquire); }

CMessageDispatcher::AbortFn CMessageDispatcher::getDefaultAbortFn() { return &defaultAbort; }

void CMessageDispatcher::setAbort(AbortFn fn) {
  abortFn_.store(fn != nullptr ? fn : &defaultAbort, std::memory_order_release);
}

void CMessageDispatcher::unsetAbort(AbortFn fn) {
  AbortFn expected = fn;
  abortFn_.compare_exchange_strong(expected, &defaultAbort, std::memory_order_acq_rel);
}

void CMessageDispatcher::endProcess(int code, bool runAbortFn) {
  const std::thread::id self = std::this_thread::get_id();
  std::thread::id nobody{};
  if (!gEndingThread.compare_exchange_strong(nobody, self)) {
    // Ending already: again on the same thread (an abort function that
    // aborts) ends at once; another thread waits for the end.
    if (nobody == self) Port::platform::TerminateProcess(code);
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  std::fflush(nullptr);
  if (runAbortFn) {
    if (AbortFn fn = abortFn_.load(std::memory_order_acquire)) fn();
    std::fflush(nullptr);
  }
  if (Port::platform::isEnvironmentVariableSet("VMR_DROPCORE")) Port::platform::TerminateProcess(code);
  Port::platform::ExitProcess(code);
}

void CMessageDispatcher::abort() { endProcess(getExitVal(), true); }

void CMessageDispatcher::exit(int code) { endProcess(code, false); }

// --- Issuing --------------------------------------------------------------

bool CMessageDispatcher::admits(MsgType type, const Port_Message* message) const {
  if (isFatal(type)) return true;
  if (!enabled_.load(std::memory_order_acquire)) return false;
  return !filter_.isOn() || filter_.passes(message);
}

void CMessageDispatcher::logXml(MsgType type, const Port_Message* message, const char* module,
                                const char* file, int line, const char* fmt, int num, va_list args) {
  std::unique_ptr<wchar_t[]> text(fmt != nullptr ? parseMsgVa(fmt, message, args)
                                                 : parseMsgByNumVa(num, message, args));
  std::unique_ptr<wchar_t[]> detail;
  if (subClassBody(message, "XML") != nullptr) {
    detail.reset(fmt != nullptr ? parseMsgSubClassVa("XML", type, fmt, message, args)
                                : parseMsgSubClassByNumVa("XML", type, num, message, args));
  }
  xml_.write(type, message != nullptr ? message->getMsgNum() : num, module, file, line, text.get(),
             detail.get());
}

void CMessageDispatcher::issueByFormat(MsgType type, FormatCall call, const char* module, const char* file,
                                       int line, const char* revision, const char* fmt, va_list args) {
  const bool filtering = filter_.isOn();
  const bool xml = xml_.isOn();
  const Port_Message* message = filtering || xml ? lookupMsg(module, fmt) : nullptr;
  if (!admits(type, message)) return;
  msgdisp::ManagerSet::Delivery delivery;
  const auto snapshot = managers_.snapshot();
  for (Port_MsgMan* m : *snapshot) {
    if (!isFatal(type) && m->isEnabled() == 0) continue;
    va_list copy;
    va_copy(copy, args);
    try {
      (m->*call)(module, file, line, revision, fmt, copy);
    } catch (...) {
      va_end(copy);
      throw;
    }
    va_end(copy);
  }
  if (xml) logXml(type, message, module, file, line, fmt, 0, args);
}

void CMessageDispatcher::issueByNum(MsgType type, NumCall call, const char* module, const char* file,
                                    int line, const char* revision, int num, va_list args) {
  const bool filtering = filter_.isOn();
  const bool xml = xml_.isOn();
  const Port_Message* message = filtering || xml ? lookupMsgByNum(module, num) : nullptr;
  if (!admits(type, message)) return;
  msgdisp::ManagerSet::Delivery delivery;
  const auto snapshot = managers_.snapshot();
  for (Port_MsgMan* m : *snapshot) {
    if (!isFatal(type) && m->isEnabled() == 0) continue;
    va_list copy;
    va_copy(copy, args);
    try {
      (m->*call)(module, file, line, revision, num, copy);
    } catch (...) {
      va_end(copy);
      throw;
    }
    va_end(copy);
  }
  if (xml) logXml(type, message, module, file, line, nullptr, num, args);
}

#define PORT_ISSUE_BY_FORMAT(Name, Type, Call)                                                    \
  void CMessageDispatcher::Name(const char* module, const char* file, int line,                   \
                                const char* revision, const char* fmt, va_list args) {            \
    issueByFormat(Port_MsgMan::Type, &Port_MsgMan::Call, module, file, line, revision, fmt, args); \
  }
PORT_ISSUE_BY_FORMAT(issueStatusMsg, MsgStatus, msgStatus)
PORT_ISSUE_BY_FORMAT(issueErrorMsg, MsgError, msgError)
PORT_ISSUE_BY_FORMAT(issueInfoMsg, MsgInfo, msgInfo)
PORT_ISSUE_BY_FORMAT(issueWarningMsg, MsgWarning, msgWarning)
PORT_ISSUE_BY_FORMAT(issueInternalMsg, MsgInternal, msgInternal)
PORT_ISSUE_BY_FORMAT(issueDebugMsg, MsgDebug, msgDebug)
#undef PORT_ISSUE_BY_FORMAT

#define PORT_ISSUE_BY_NUM(Name, Type, Call)                                                        \
  void CMessageDispatcher::Name(const char* module, const char* file, int line,                    \
                                const char* revision, int num, va_list args) {                     \
    issueByNum(Port_MsgMan::Type, &Port_MsgMan::Call, module, file, line, revision, num, args);     \
  }
PORT_ISSUE_BY_NUM(issueStatusMsgByNum, MsgStatus, msgStatusByNum)
PORT_ISSUE_BY_NUM(issueErrorMsgByNum, MsgError, msgErrorByNum)
PORT_ISSUE_BY_NUM(issueInfoMsgByNum, MsgInfo, msgInfoByNum)
PORT_ISSUE_BY_NUM(issueWarningMsgByNum, MsgWarning, msgWarningByNum)
PORT_ISSUE_BY_NUM(issueInternalMsgByNum, MsgInternal, msgInternalByNum)
PORT_ISSUE_BY_NUM(issueDebugMsgByNum, MsgDebug, msgDebugByNum)
#undef PORT_ISSUE_BY_NUM

// The fatal kinds keep the exit code for the abort that follows them.
void CMessageDispatcher::issueFatalMsg(const char* module, const char* file, int line,
                                       const char* revision, int exitCode, const char* fmt,
                                       va_list args) {
  setExitVal(exitCode);
  issueByFormat(Port_MsgMan::MsgFatal, &Port_MsgMan::msgFatal, module, file, line, revision, fmt, args);
}

void CMessageDispatcher::issueUserFatalMsg(const char* module, const char* file, int line,
                                           const char* revision, int exitCode, const char* fmt,
                                           va_list args) {
  setExitVal(exitCode);
  issueByFormat(Port_MsgMan::MsgUserFatal, &Port_MsgMan::msgUserFatal, module, file, line, revision,
                fmt, args);
}

void CMessageDispatcher::issueFatalMsgByNum(const char* module, const char* file, int line,
                                            const char* revision, int exitCode, int num,
                                            va_list args) {
  setExitVal(exitCode);
  issueByNum(Port_MsgMan::MsgFatal, &Port_MsgMan::msgFatalByNum, module, file, line, revision, num, args);
}

void CMessageDispatcher::issueUserFatalMsgByNum(const char* module, const char* file, int line,
                                                const char* revision, int exitCode, int num,
                                                va_list args) {
  setExitVal(exitCode);
  issueByNum(Port_MsgMan::MsgUserFatal, &Port_MsgMan::msgUserFatalByNum, module, file, line, revision,
             num, args);
}

void CMessageDispatcher::printMsg(MsgType type, const wchar_t* text, int num, const char* module,
                                  const char* file, int line, const char* revision, bool filter,
                                  bool xml) {
  if (text == nullptr) return;
  const Port_Message* message = nullptr;
  if (filter && filter_.isOn()) message = lookupMsgByNum(module, num);
  if (filter ? !admits(type, message) : (!isFatal(type) && !enabled_.load(std::memory_order_acquire))) {
    return;
  }
  {
    msgdisp::ManagerSet::Delivery delivery;
    const auto snapshot = managers_.snapshot();
    for (Port_MsgMan* m : *snapshot) {
      if (!isFatal(type) && m->isEnabled() == 0) continue;
      m->printMsg(type, text, num, module, file, line, revision);
    }
  }
  if (xml && xml_.isOn()) xml_.write(type, num, module, file, line, text, nullptr);
}

void CMessageDispatcher::printMsg(MsgType type, const wchar_t* text, int num, const char* module,
                                  const char* file, int line, const char* revision) {
  printMsg(type, text, num, module, file, line, revision, true, true);
}

void CMessageDispatcher::printMsg(MsgType type, const wchar_t* text, const char* module,
                                  const char* file, int line, const char* revision) {
  printMsg(type, text, 0, module, file, line, revision, true, true);
}

void CMessageDispatcher::warn(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  issueWarningMsg(kModule, kSource, 0, kRevision, fmt, args);
  va_end(args);
}

void CMessageDispatcher::report(const std::vector<std::string>& problems) {
  if (problems.empty() || tReporting) return;
  tReporting = true;
  try {
    for (const std::string& p : problems) warn(kCatalogueProblem, p.c_str());
  } catch (...) {
    tReporting = false;
    throw;
  }
  tReporting = false;
}

// --- Counting -------------------------------------------------------------

int CMessageDispatcher::highest(int (Port_MsgMan::*get)() const) {
  const auto snapshot = managers_.snapshot();
  int best = 0;
  for (Port_MsgMan* m : *snapshot) best = std::max(best, (m->*get)());
  return best;
}

void CMessageDispatcher::resetAll(void (Port_MsgMan::*reset)()) {
  const auto snapshot = managers_.snapshot();
  for (Port_MsgMan* m : *snapshot) (m->*reset)();
}

int CMessageDispatcher::getStatCount() { return highest(&Port_MsgMan::getStatCount); }
int CMessageDispatcher::getErrCount(bool all) {
  return all ? highest(&Port_MsgMan::getErrCount) : defaultManager_->getErrCount();
}
int CMessageDispatcher::getWarnCount(bool all) {
  return all ? highest(&Port_MsgMan::getWarnCount) : defaultManager_->getWarnCount();
}
int CMessageDispatcher::getInfoCount(bool all) {
  return all ? highest(&Port_MsgMan::getInfoCount) : defaultManager_->getInfoCount();
}
int CMessageDispatcher::getIntCount() { return highest(&Port_MsgMan::getIntCount); }
int CMessageDispatcher::getFatalCount() { return highest(&Port_MsgMan::getFatalCount); }
int CMessageDispatcher::getUserFatalCount() { return highest(&Port_MsgMan::getUserFatalCount); }
int CMessageDispatcher::getDbgCount() { return highest(&Port_MsgMan::getDbgCount); }

void CMessageDispatcher::resetStatCount() { resetAll(&Port_MsgMan::resetStatCount); }
void CMessageDispatcher::resetErrCount() { resetAll(&Port_MsgMan::resetErrCount); }
void CMessageDispatcher::resetWarnCount() { resetAll(&Port_MsgMan::resetWarnCount); }
void CMessageDispatcher::resetInfoCount() { resetAll(&Port_MsgMan::resetInfoCount); }
void CMessageDispatcher::resetIntCount() { resetAll(&Port_MsgMan::resetIntCount); }
void CMessageDispatcher::resetFatalCount() { resetAll(&Port_MsgMan::resetFatalCount); }
void CMessageDispatcher::resetUserFatalCount() { resetAll(&Port_MsgMan::resetUserFatalCount); }
void CMessageDispatcher::resetDbgCount() { resetAll(&Port_MsgMan::resetDbgCount); }

// --- Catalogue ------------------------------------------------------------

wchar_t* CMessageDispatcher::getCopyright() { return newCopy(kCopyright); }

unsigned char CMessageDispatcher::loadMsgs(const char* name) {
  std::vector<std::string> problems;
  const bool loaded = catalogue_.load(name, problems);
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
  return formatChecked(msg != nullptr ? msg->getMsgText() : nullptr, fmt, args);
}

wchar_t* CMessageDispatcher::parseMsgByNumVa(int num, const Port_Message* msg, va_list args) {
  if (msg != nullptr && msg->getMsgText() != nullptr) return msgdisp::FormatNew(msg->getMsgText(), args);
  const Port_Message* missing = lookupMsg(kModule, kNoEntry);
  std::wstring out;
  formatChecked(out, missing != nullptr ? missing->getMsgText() : nullptr, kNoEntry, num);
  return newCopy(out.c_str());
}

wchar_t* CMessageDispatcher::parseMsgSubClassVa(const char* kind, MsgType, const char* fmt,
                                                const Port_Message* msg, va_list args) {
  if (const wchar_t* body = subClassBody(msg, kind)) return formatChecked(body, fmt, args);
  return parseMsgVa(fmt, msg, args);
}

wchar_t* CMessageDispatcher::parseMsgSubClassByNumVa(const char* kind, MsgType, int num,
                                                     const Port_Message* msg, va_list args) {
  const wchar_t* body = subClassBody(msg, kind);
  // The sub-class must take what the entry's text takes.
  if (body != nullptr && msg->getMsgText() != nullptr &&
      msgdisp::ArgumentsOf(body) == msgdisp::ArgumentsOf(msg->getMsgText())) {
    return msgdisp::FormatNew(body, args);
  }
  return parseMsgByNumVa(num, msg, args);
}

wchar_t* CMessageDispatcher::translateMsgVa(int* num, const char* module, MsgType type, bool& flag,
                                            const char* fmt, va_list args) {
  const Port_Message* message = lookupMsg(module, fmt);
  if (num != nullptr) *num = message != nullptr ? message->getMsgNum() : 0;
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

// --- Filtering, XML, processing controls, forwarding ----------------------

bool CMessageDispatcher::turnOnFiltering(const char* include, const char* exclude) {
  std::string bad;
  if (filter_.turnOn(include, exclude, bad)) return true;
  if (!bad.empty()) warn(kFilterBadItem, bad.c_str());
  return false;
}

void CMessageDispatcher::turnOffFiltering() { filter_.turnOff(); }
bool CMessageDispatcher::isFilteringOn() { return filter_.isOn(); }

bool CMessageDispatcher::turnOnXmlMsg(const char* file) { return turnOnXmlMsg(file, false); }

bool CMessageDispatcher::turnOnXmlMsg(const char* file, bool append) {
  if (xml_.open(file, append)) return true;
  warn(kXmlFileFailed, file != nullptr ? file : "");
  return false;
}

bool CMessageDispatcher::controlMessageProcessing(const char* control) {
  if (control == nullptr) return false;
  struct Action {
    enum Kind { Enable, Disable, TypeOn, TypeOff, ExitValue, LineWidth, FilterOff, XmlOff, List } kind;
    int value;
    std::string name = {};
  };
  static const struct {
    const char* name;
    MsgType type;
  } kTypes[] = {{"error", Port_MsgMan::MsgError},       {"warning", Port_MsgMan::MsgWarning},
                {"status", Port_MsgMan::MsgStatus},     {"debug", Port_MsgMan::MsgDebug},
                {"internal", Port_MsgMan::MsgInternal}, {"info", Port_MsgMan::MsgInfo},
                {"exception", Port_MsgMan::MsgException}};
  const auto number = [](const std::string& text, int& value) {
    if (text.empty() || text.size() > 9) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (!(std::isdigit(static_cast<unsigned char>(text[i])) || (i == 0 && text[i] == '-' && text.size() > 1)))
        return false;
    value = std::stoi(text);
    return true;
  };
  std::vector<Action> actions;
  const std::string all = control;
  std::size_t i = 0;
  while (i < all.size()) {
    while (i < all.size() && (all[i] == ',' || all[i] == ';' || std::isspace(static_cast<unsigned char>(all[i])))) ++i;
    const std::size_t start = i;
    while (i < all.size() && !(all[i] == ',' || all[i] == ';' || std::isspace(static_cast<unsigned char>(all[i])))) ++i;
    if (start == i) break;
    const std::string original = all.substr(start, i - start);
    std::string item = original;
    for (char& c : item) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t eq = item.find('=');
    const std::string name = item.substr(0, eq);
    const std::string value = eq == std::string::npos ? std::string() : item.substr(eq + 1);
    const std::string originalValue = eq == std::string::npos ? std::string() : original.substr(eq + 1);
    int n = 0;
    bool ok = true;
    if (name == "catalogue" && msgdisp::IsCatalogueName(originalValue)) {
      actions.push_back({Action::List, 0, originalValue});
    } else if (eq == std::string::npos && name == "enable") {
      actions.push_back({Action::Enable, 0});
    } else if (eq == std::string::npos && name == "disable") {
      actions.push_back({Action::Disable, 0});
    } else if (name == "exitval" && number(value, n)) {
      actions.push_back({Action::ExitValue, n});
    } else if (name == "linewidth" && number(value, n) && n > 0) {
      actions.push_back({Action::LineWidth, n});
    } else if (name == "filter" && value == "off") {
      actions.push_back({Action::FilterOff, 0});
    } else if (name == "xml" && value == "off") {
      actions.push_back({Action::XmlOff, 0});
    } else {
      ok = false;
      for (const auto& t : kTypes) {
        if (name == t.name && (value == "on" || value == "off")) {
          actions.push_back({value == "on" ? Action::TypeOn : Action::TypeOff, static_cast<int>(t.type)});
          ok = true;
        }
      }
    }
    if (!ok) {
      warn(kControlBadItem, all.substr(start, i - start).c_str());
      return false;
    }
  }
  if (actions.empty()) return false;
  const auto snapshot = managers_.snapshot();
  for (const Action& a : actions) {
    switch (a.kind) {
      case Action::Enable: enable(); break;
      case Action::Disable: disable(); break;
      case Action::ExitValue: setExitVal(a.value); break;
      case Action::LineWidth: setMaxLineWidth(a.value); break;
      case Action::FilterOff: turnOffFiltering(); break;
      case Action::XmlOff: xml_.close(); break;
      case Action::List: listCatalogue(a.name); break;
      case Action::TypeOn:
      case Action::TypeOff:
        for (Port_MsgMan* m : *snapshot) {
          if (a.kind == Action::TypeOn) m->turnOnMsg(static_cast<MsgType>(a.value));
          else m->turnOffMsg(static_cast<MsgType>(a.value));
        }
        break;
    }
  }
  return true;
}

void CMessageDispatcher::listCatalogue(const std::string& module) {
  std::vector<std::string> problems;
  const std::vector<int> numbers = catalogue_.numbers(module.c_str(), problems);
  report(problems);
  for (int num : numbers) {
    const Port_Message* message = lookupMsgByNum(module.c_str(), num);
    if (message == nullptr || message->getMsgText() == nullptr) continue;
    std::wstring text = message->getMsgText();
    if (text.empty() || text.back() != L'\n') text.push_back(L'\n');
    std::wstring line;
    formatChecked(line, nullptr, kListLine, num, message->getMsgAlias(), text.c_str());
    printMsg(Port_MsgMan::MsgStatus, line.c_str(), 0, kModule, kSource, 0, kRevision, false, false);
  }
}

void CMessageDispatcher::turnOnXIPCMessages(bool on) {
  forwarding_.store(on, std::memory_order_release);
  if (on) warn(kNoForwarding);
}

void CMessageDispatcher::setXIPCMessagesPort(unsigned int port) {
  forwardingPort_.store(port, std::memory_order_release);
}

void CMessageDispatcher::setXIPCMessagesHost(const char* host) {
  std::lock_guard<std::mutex> lock(forwardingMutex_);
  forwardingHost_ = host != nullptr ? host : "";
}

}  // namespace SvcC
