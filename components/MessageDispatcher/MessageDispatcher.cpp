// The dispatcher component: construction and counting of references, the
// managers, the exit path, issuing and counting.
#include "MessageDispatcher.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <thread>

#include "DispatcherTexts.h"
#include "platform/ProcessExit.h"
#include "vexmar/env/Env.h"
#include "vexmar/env/PathList.h"
#include "vexmar/messages/MsgManDefault.h"

namespace SvcC {

namespace {

using MsgType = Port_MsgMan::MsgType;
using namespace SvcC::detail;

// One word per type, as the managers print it first.
constexpr const wchar_t* kHeaders[] = {L"ERROR",       L"WARNING",    L"STATUS",
                                       L"DEBUG",       L"INTERNAL_ERROR", L"FATAL_ERROR",
                                       L"USER_ERROR",  L"INFO",       L"EXCEPTION"};

// Set while this thread reports catalogue problems, so that a problem found
// while reporting is not reported again.
__attribute__((tls_model("initial-exec"))) thread_local bool tReporting = false;

// The thread that is ending the process, so that an abort function that
// aborts again ends at once instead of waiting for itself.
std::atomic<std::thread::id> gEndingThread{};

// Flushes only; ending the process is left to endProcess. It is also what abortFn_ falls back to,
// so there is an abort function even when no caller has set one.
void defaultAbort() {
  std::fflush(stdout);
  std::fflush(stderr);
}

// Given to catalogue_ as a function pointer. The paths are copied into strings of their own, so
// the result does not depend on the path list, which ends with this call; an empty list gives no
// roots.
std::vector<std::string> installationRoots() {
  std::vector<std::string> roots;
  const Port::PathList list = Port::VexmarPath::TryGetInstance();
  for (auto it = list.begin(); it != list.end(); ++it) roots.emplace_back(it->GetBuffer(), it->GetLength());
  return roots;
}

// Hands a message to every registered manager that takes it: the enabled
// ones, and every one for fatal messages. The set may change meanwhile.
template <class Deliver>
void ForEachTakingManager(msgdisp::ManagerSet& managers, MsgType type, Deliver deliver) {
  // The hold must be a named variable: it keeps the managers alive for the whole loop, while a
  // temporary inside the for statement could end before the first call. A manager added during the
  // loop is not reached, because the list held here does not change.
  const auto snapshot = managers.snapshot();
  for (Port_MsgMan* m : *snapshot) {
    if (!IsFatal(type) && m->isEnabled() == 0) continue;
    deliver(m);
  }
}

// Calls `f` with its own copy of `args`, ended however `f` ends.
template <class F>
void WithArgsCopy(va_list args, F f) {
  // A callee that reads a va_list leaves it used up, so every manager needs a fresh copy. `args`
  // itself stays at its first argument and can still be read after the last manager has been
  // served.
  va_list copy;
  va_copy(copy, args);
  try {
    f(copy);
  } catch (...) {
    va_end(copy);
    throw;
  }
  va_end(copy);
}

}  // namespace

// The default manager is registered like any other, so it takes part in delivery, counting and
// resets, and removeMsgMan can take it out of the set while the dispatcher goes on owning it.
CMessageDispatcher::CMessageDispatcher()
    : catalogue_(Port_Env::GetLang(), &installationRoots),
      defaultManager_(std::make_unique<Port_MsgManDefault>("default")),
      abortFn_(&defaultAbort) {
  managers_.add(defaultManager_.get());
}

// Runs before the members are destroyed, so the default manager leaves the set while it is still
// alive. If it was removed earlier, the call does nothing.
CMessageDispatcher::~CMessageDispatcher() { managers_.remove(defaultManager_.get()); }

// Each cast picks the base whose interface was asked for, and the plain IInterface id is answered
// through IMessageDispatcher. The reference count is not changed here; an unknown id gives null.
KexI::IInterface* CMessageDispatcher::GetInterface(const Port::XUID& id) {
  if (id == SvcI::IMessageDispatcher::Id() || id == KexI::IInterfaceId()) {
    return static_cast<SvcI::IMessageDispatcher*>(this);
  }
  if (id == KexI::IRefCount::Id()) return static_cast<KexI::IRefCount*>(this);
  if (id == CommonI::IRefCounted::Id()) return static_cast<CommonI::IRefCounted*>(this);
  return nullptr;
}

int CMessageDispatcher::AddRef() { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }

// The acquire-release order makes what other threads did before their own release visible to the
// thread that deletes. The count is kept in a local variable because no member may be read after
// the delete.
int CMessageDispatcher::Release() {
  const int left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

// --- Managers -------------------------------------------------------------

const wchar_t* CMessageDispatcher::getMsgHeader(MsgType type) {
  // The type is used as an index, so the order of kHeaders must follow the values of MsgType: 2
  // gives STATUS, 8 gives EXCEPTION, and -1 or 9 gives null.
  const int t = static_cast<int>(type);
  return t >= 0 && t < static_cast<int>(std::size(kHeaders)) ? kHeaders[t] : nullptr;
}

// The dispatcher keeps ownership; the pointer is good only as long as the dispatcher lives.
Port_MsgMan* CMessageDispatcher::getDefaultMsgMan() { return defaultManager_.get(); }

// 0 means that the manager was null or already registered. The set stores the bare pointer, so the
// caller must keep the manager alive until it has been removed.
unsigned char CMessageDispatcher::addMsgMan(Port_MsgMan* manager) { return managers_.add(manager) ? 1 : 0; }

// After this returns the caller may destroy the manager, except when the call comes from inside a
// delivery: then there is no wait, and other threads may still be using it.
unsigned char CMessageDispatcher::removeMsgMan(Port_MsgMan* manager) {
  return managers_.remove(manager) ? 1 : 0;
}

unsigned char CMessageDispatcher::containsMsgMan(Port_MsgMan* manager) {
  return managers_.contains(manager) ? 1 : 0;
}

// The hold ends on return, so the pointers in the list are no longer protected against a removal
// by another thread.
Port_MsgManList CMessageDispatcher::getAllMsgMans() {
  const auto snapshot = managers_.snapshot();
  return Port_MsgManList(snapshot->data(), static_cast<int>(snapshot->size()));
}

// Reaches the managers registered now, disabled ones included; one added later does not get this
// width from here.
void CMessageDispatcher::setMaxLineWidth(int width) {
  const auto snapshot = managers_.snapshot();
  for (Port_MsgMan* m : *snapshot) m->setMaxLineWidth(width);
}

// This switch belongs to the dispatcher and is separate from each manager's own. Fatal messages
// pass both.
void CMessageDispatcher::enable() { enabled_.store(true, std::memory_order_release); }
void CMessageDispatcher::disable() { enabled_.store(false, std::memory_order_release); }
unsigned char CMessageDispatcher::isEnabled() { return enabled_.load(std::memory_order_acquire) ? 1 : 0; }

// --- Exit path ------------------------------------------------------------

void CMessageDispatcher::setExitVal(int value) { exitValue_.store(value, std::memory_order_release); }
int CMessageDispatcher::getExitVal() { return exitValue_.load(std::memory_order_acquire); }

CMessageDispatcher::AbortFn CMessageDispatcher::getDefaultAbortFn() { return &defaultAbort; }

// Null puts the default back, so abortFn_ does not become null through this call.
void CMessageDispatcher::setAbort(AbortFn fn) {
  abortFn_.store(fn != nullptr ? fn : &defaultAbort, std::memory_order_release);
}

// Restores the default only if `fn` is still the installed function. After setAbort(A) and
// setAbort(B), unsetAbort(A) leaves B in place.
void CMessageDispatcher::unsetAbort(AbortFn fn) {
  AbortFn expected = fn;
  abortFn_.compare_exchange_strong(expected, &defaultAbort, std::memory_order_acq_rel);
}

void CMessageDispatcher::endProcess(int code, bool runAbortFn) {
  const std::thread::id self = std::this_thread::get_id();
  std::thread::id nobody{};
  // A default-constructed id means that no thread is ending the process. The first caller puts its
  // own id there; for a later one the exchange fails and writes the id it found into `nobody`,
  // which the test below compares with `self`.
  if (!gEndingThread.compare_exchange_strong(nobody, self)) {
    // Ending already: again on the same thread (an abort function that
    // aborts) ends at once; another thread waits for the end.
    if (nobody == self) Port::platform::TerminateProcess(code);
    // Callers of abort and exit do not expect control back, so this thread sleeps until the ending
    // thread takes the process down.
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  // A null argument flushes all open output streams. It is done before the abort function, which
  // may not return, and again afterwards for what that function wrote.
  std::fflush(nullptr);
  if (runAbortFn) {
    if (AbortFn fn = abortFn_.load(std::memory_order_acquire)) fn();
    std::fflush(nullptr);
  }
  // Only whether the variable is found counts, not its value. Both ways end with the same code.
  if (Port_Env::GetEnv("VMR_DROPCORE") != nullptr) Port::platform::TerminateProcess(code);
  Port::platform::ExitProcess(code);
}

// Ends with the stored exit value, which the fatal issue methods set from their exitCode.
void CMessageDispatcher::abort() { endProcess(getExitVal(), true); }

// Uses the code given, ignores the stored exit value and does not run the abort function.
void CMessageDispatcher::exit(int code) { endProcess(code, false); }

// --- Issuing --------------------------------------------------------------

bool CMessageDispatcher::admits(MsgType type, const Port_Message* message) const {
  // Must stay the first test: fatal messages get past both the disabled dispatcher and the filter.
  if (IsFatal(type)) return true;
  if (!enabled_.load(std::memory_order_acquire)) return false;
  // With the filter off `message` is not looked at, which lets callers skip the look-up and pass
  // null.
  return !filter_.isOn() || filter_.passes(message);
}

// A non-null `fmt` selects the variants that work by format, a null one those that work by number.
// The returned arrays are owned here and freed with delete[] at the end.
void CMessageDispatcher::logXml(MsgType type, const Port_Message* message, const char* module,
                                const char* file, int line, const char* fmt, int num, va_list args) {
  std::unique_ptr<wchar_t[]> text(fmt != nullptr ? parseMsgVa(fmt, message, args)
                                                 : parseMsgByNumVa(num, message, args));
  std::unique_ptr<wchar_t[]> detail;
  // The sub-class text is formatted only if the catalogue entry has an XML one; otherwise `detail`
  // stays null.
  if (SubClassBody(message, "XML") != nullptr) {
    detail.reset(fmt != nullptr ? parseMsgSubClassVa("XML", type, fmt, message, args)
                                : parseMsgSubClassByNumVa("XML", type, num, message, args));
  }
  // The number comes from the catalogue entry if there is one. A format without an entry is logged
  // with 0, since issueByFormat passes 0 as `num`.
  xml_.write(type, message != nullptr ? message->getMsgNum() : num, module, file, line, text.get(),
             detail.get());
}

// Common path of the issue methods that take a format: look up, admit, deliver, log. `call` is the
// Port_MsgMan method for the type, called on each manager that takes the message.
void CMessageDispatcher::issueByFormat(MsgType type, FormatCall call, const char* module, const char* file,
                                       int line, const char* revision, const char* fmt, va_list args) {
  // The catalogue is searched only when the filter or the XML log needs the entry, so plain
  // issuing does without it. `xml` is read once, so the look-up and the logging below go by the
  // same answer.
  const bool filtering = filter_.isOn();
  const bool xml = xml_.isOn();
  const Port_Message* message = filtering || xml ? lookupMsg(module, fmt) : nullptr;
  // A refused message goes no further, so it is missing from the XML log too.
  if (!admits(type, message)) return;
  ForEachTakingManager(managers_, type, [&](Port_MsgMan* m) {
    WithArgsCopy(args, [&](va_list copy) { (m->*call)(module, file, line, revision, fmt, copy); });
  });
  // Comes after the managers, which read only copies, so `args` is still unread here.
  if (xml) logXml(type, message, module, file, line, fmt, 0, args);
}

// The same steps as issueByFormat with the number as the key. The null format passed to logXml at
// the end makes it work by number.
void CMessageDispatcher::issueByNum(MsgType type, NumCall call, const char* module, const char* file,
                                    int line, const char* revision, int num, va_list args) {
  const bool filtering = filter_.isOn();
  const bool xml = xml_.isOn();
  const Port_Message* message = filtering || xml ? lookupMsgByNum(module, num) : nullptr;
  if (!admits(type, message)) return;
  ForEachTakingManager(managers_, type, [&](Port_MsgMan* m) {
    WithArgsCopy(args, [&](va_list copy) { (m->*call)(module, file, line, revision, num, copy); });
  });
  if (xml) logXml(type, message, module, file, line, nullptr, num, args);
}

// Type is an enumerator and Call a method of Port_MsgMan: the first use below defines
// issueStatusMsg, which passes MsgStatus and &Port_MsgMan::msgStatus. The fatal kinds are written
// out by hand because they take an exit code as well.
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
  // Stored before delivery, so that an abort called by a manager during the message already ends
  // with this code. It is stored whether or not any manager takes the message, and a later fatal
  // message replaces it.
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

// Takes text that is already formatted. `filter` false skips the message filter but not the
// enabled switch, and `xml` false keeps the message out of the XML log.
void CMessageDispatcher::printMsg(MsgType type, const wchar_t* text, int num, const char* module,
                                  const char* file, int line, const char* revision, bool filter,
                                  bool xml) {
  // Null text is dropped whatever the type, fatal ones included.
  if (text == nullptr) return;
  const Port_Message* message = nullptr;
  if (filter && filter_.isOn()) message = lookupMsgByNum(module, num);
  // Without filtering, only the type and the enabled switch decide; admits would consult the
  // filter as well.
  if (filter ? !admits(type, message) : (!IsFatal(type) && !enabled_.load(std::memory_order_acquire))) {
    return;
  }
  ForEachTakingManager(managers_, type, [&](Port_MsgMan* m) {
    m->printMsg(type, text, num, module, file, line, revision);
  });
  // The text is final and there are no arguments to format a sub-class with, so the detail is
  // null.
  if (xml && xml_.isOn()) xml_.write(type, num, module, file, line, text, nullptr);
}

void CMessageDispatcher::printMsg(MsgType type, const wchar_t* text, int num, const char* module,
                                  const char* file, int line, const char* revision) {
  printMsg(type, text, num, module, file, line, revision, true, true);
}

// Without a number the message counts as number 0, both for the filter's look-up and in the XML
// log.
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
  // Problems that arrive while this thread is already reporting are dropped, not kept for later.
  // The flag is per thread, so other threads still report theirs.
  if (problems.empty() || tReporting) return;
  tReporting = true;
  try {
    // The problem goes in as an argument, not as the format, so a percent sign in it is not taken
    // for a conversion.
    for (const std::string& p : problems) warn(kCatalogueProblem, p.c_str());
  } catch (...) {
    // Without this reset an exception would leave the flag set and silence all later reports on
    // this thread.
    tReporting = false;
    throw;
  }
  tReporting = false;
}

// --- Counting -------------------------------------------------------------

int CMessageDispatcher::highest(int (Port_MsgMan::*get)() const) {
  // The largest count is taken, not the sum, because one message is delivered to several managers:
  // counts of 3 and 5 give 5, not 8. Disabled managers are included, and with no managers the
  // result is 0.
  const auto snapshot = managers_.snapshot();
  int best = 0;
  for (Port_MsgMan* m : *snapshot) best = std::max(best, (m->*get)());
  return best;
}

// Resets every registered manager, disabled ones included; one that is not in the set keeps its
// counts.
void CMessageDispatcher::resetAll(void (Port_MsgMan::*reset)()) {
  const auto snapshot = managers_.snapshot();
  for (Port_MsgMan* m : *snapshot) (m->*reset)();
}

int CMessageDispatcher::getStatCount() { return highest(&Port_MsgMan::getStatCount); }
// With `all` false only the default manager is asked, even if it has been removed from the set. If
// it counts 2 errors and another manager 5, true gives 5 and false gives 2.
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

// The resets have no choice like the `all` of the getters: they go to the whole set.
void CMessageDispatcher::resetStatCount() { resetAll(&Port_MsgMan::resetStatCount); }
void CMessageDispatcher::resetErrCount() { resetAll(&Port_MsgMan::resetErrCount); }
void CMessageDispatcher::resetWarnCount() { resetAll(&Port_MsgMan::resetWarnCount); }
void CMessageDispatcher::resetInfoCount() { resetAll(&Port_MsgMan::resetInfoCount); }
void CMessageDispatcher::resetIntCount() { resetAll(&Port_MsgMan::resetIntCount); }
void CMessageDispatcher::resetFatalCount() { resetAll(&Port_MsgMan::resetFatalCount); }
void CMessageDispatcher::resetUserFatalCount() { resetAll(&Port_MsgMan::resetUserFatalCount); }
void CMessageDispatcher::resetDbgCount() { resetAll(&Port_MsgMan::resetDbgCount); }

}  // namespace SvcC
