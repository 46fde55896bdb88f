/*
 * Forwards the message calls of the program to one connected component, whose address is held in
 * an atomic pointer. A forwarding call fetches that pointer through component(); when it is null,
 * the call prints a banner once per process and gives back a neutral value such as null, 0 or
 * false. Message counts, filters and texts live in the component, so nothing is queued or replayed
 * for one connected later. MsgDispatcherConnection sets and clears the pointer together with a
 * second one for the component's narrow formatter, and the order of those two stores matters to
 * ConnectedMsgNarrowFormat(). abort() and exit() are the exceptions that act without a component:
 * they still end the process.
 */
#include "vexmar/messages/MsgDispatcher.h"

#include "vexmar/foundation/StringBase.h"

#include <atomic>
#include <cstdio>

#include "messages/MsgNarrowFormat.h"
#include "platform/Environment.h"
#include "platform/ProcessExit.h"

namespace {

using Dispatcher = SvcI::IMessageDispatcher;
using MsgType = Port_MsgMan::MsgType;

// The connected component; it changes only at start-up and shutdown.
std::atomic<Dispatcher*> gDispatcher{nullptr};
// A latch for the whole process: nothing sets it back to false, so connecting a component and
// disconnecting it again does not bring the banner a second time.
std::atomic<bool> gBannerPrinted{false};
// The narrow formatter of the connected component, when it has one
// (MsgNarrowFormat.h).
std::atomic<Port::detail::MsgNarrowFormat*> gNarrowFormat{nullptr};

// Written with fputs, which adds no line end and interprets no percent sign, so the blank lines
// around the text have to be part of it.
constexpr const char kBanner[] =
    "\n\n\n"
    "********************************************************************************************\n"
    "\n"
    "THIS VEXMAR APPLICATION HAS ENCOUNTERED A PROBLEM WHILE ISSUING MESSAGES.\n"
    "\n"
    "               NO FURTHER MESSAGES WILL BE ISSUED.\n"
    "\n"
    "********************************************************************************************\n"
    "\n\n\n";

void printBannerOnce() {
  // exchange sets the flag and returns its old value in one step. When two threads arrive
  // together, one gets false and prints while the other gets true and returns; a separate load and
  // store would let both print.
  if (gBannerPrinted.exchange(true, std::memory_order_acq_rel)) return;
  std::fputs(kBanner, stderr);
  // Flushed at once, because callers such as abort() and exit() may end the process right after
  // this.
  std::fflush(stderr);
}

// The connected component, or null after printing the banner (once).
Dispatcher* component() {
  // The acquire load pairs with the release store in initialize(), so a thread that sees the
  // pointer also sees the component as it was set up before connecting. It is read once into a
  // local: the null test and the returned value agree even if the component is disconnected in
  // between.
  Dispatcher* d = gDispatcher.load(std::memory_order_acquire);
  if (d == nullptr) printBannerOnce();
  return d;
}

}  // namespace

// Reads the pointer directly and not through component(), so that merely asking does not print the
// banner or use up its one printing. MemoryManager::OutOfMemory() asks here before it chooses
// between the message path and direct printing.
bool Port_MsgDispatcherIsAlive() { return gDispatcher.load(std::memory_order_acquire) != nullptr; }

// Connects a component in place of any earlier one, which is neither deleted nor returned. A null
// argument leaves both pointers null, since dynamic_cast of a null pointer gives null.
void Port_MsgDispatcher::initialize(Dispatcher* dispatcher) {
  // The cast gives null when the component does not also implement MsgNarrowFormat, which clears
  // the formatter of an earlier component.
  gNarrowFormat.store(dynamic_cast<Port::detail::MsgNarrowFormat*>(dispatcher),
                      std::memory_order_release);
  // Stored last, so that a thread that acquires the new component from this store finds its
  // formatter already in place.
  gDispatcher.store(dispatcher, std::memory_order_release);
}

// Clears whatever is connected: the argument is not looked at. The component itself is not deleted
// and stays with its owner.
void Port_MsgDispatcher::finalize(Dispatcher*) {
  // The reverse of the order in initialize(). Between the two stores a formatter is present
  // without a component, which the comparison in ConnectedMsgNarrowFormat() catches.
  gDispatcher.store(nullptr, std::memory_order_release);
  gNarrowFormat.store(nullptr, std::memory_order_release);
}

// Null when no component is connected, so callers must test the result before using it as a
// string. The other forwarding calls that return pointers do the same.
const wchar_t* Port_MsgDispatcher::getMsgHeader(MsgType type) {
  if (Dispatcher* d = component()) return d->getMsgHeader(type);
  return nullptr;
}

Port_MsgMan* Port_MsgDispatcher::getDefaultMsgMan() {
  if (Dispatcher* d = component()) return d->getDefaultMsgMan();
  return nullptr;
}

// Without a component the manager is not remembered: the answer is 0, and the call has to be
// repeated once one is connected.
unsigned char Port_MsgDispatcher::addMsgMan(Port_MsgMan* manager) {
  if (Dispatcher* d = component()) return d->addMsgMan(manager);
  return 0;
}

unsigned char Port_MsgDispatcher::removeMsgMan(Port_MsgMan* manager) {
  if (Dispatcher* d = component()) return d->removeMsgMan(manager);
  return 0;
}

unsigned char Port_MsgDispatcher::containsMsgMan(Port_MsgMan* manager) {
  if (Dispatcher* d = component()) return d->containsMsgMan(manager);
  return 0;
}

// A value set while no component is connected is lost; getExitVal() then still answers -1.
void Port_MsgDispatcher::setExitVal(int value) {
  if (Dispatcher* d = component()) d->setExitVal(value);
}

int Port_MsgDispatcher::getExitVal() {
  if (Dispatcher* d = component()) return d->getExitVal();
  // Also the value with which abort() ends the process when no component is connected.
  return -1;
}

Port_MsgDispatcher::AbortFn Port_MsgDispatcher::getDefaultAbortFn() {
  if (Dispatcher* d = component()) return d->getDefaultAbortFn();
  return nullptr;
}

void Port_MsgDispatcher::setAbort(AbortFn fn) {
  if (Dispatcher* d = component()) d->setAbort(fn);
}

void Port_MsgDispatcher::unsetAbort(AbortFn fn) {
  if (Dispatcher* d = component()) d->unsetAbort(fn);
}

// Ends the process on both paths. A connected component gets the first say, and its exit value is
// read only after its own abort has returned, so a value it sets there still counts.
void Port_MsgDispatcher::abort() {
  if (Dispatcher* d = component()) {
    d->abort();
    // A component whose abort returns still ends the process, as it asked.
    Port::platform::ExitProcess(d->getExitVal());
  }
  // Reached only when no component was found above. getExitVal() looks again, so the value is -1
  // unless a component was connected in the meantime.
  const int value = getExitVal();
  // VMR_DROPCORE is consulted only on this path without a component; it selects TerminateProcess
  // in place of ExitProcess, with the same value.
  if (Port::platform::isEnvironmentVariableSet("VMR_DROPCORE")) Port::platform::TerminateProcess(value);
  Port::platform::ExitProcess(value);
}

void Port_MsgDispatcher::exit(int code) {
  // If the component's exit returns, the process ends with the code given here, not with the
  // component's exit value as in abort().
  if (Dispatcher* d = component()) d->exit(code);
  Port::platform::ExitProcess(code);
}

void Port_MsgDispatcher::setMaxLineWidth(int width) {
  if (Dispatcher* d = component()) d->setMaxLineWidth(width);
}

void Port_MsgDispatcher::enable() {
  if (Dispatcher* d = component()) d->enable();
}

void Port_MsgDispatcher::disable() {
  if (Dispatcher* d = component()) d->disable();
}

// No component reads the same as a disabled one: 0. Port_MsgDispatcherIsAlive() tells the two
// apart.
unsigned char Port_MsgDispatcher::isEnabled() {
  if (Dispatcher* d = component()) return d->isEnabled();
  return 0;
}

// The variadic forms only pack their arguments and hand them to the matching Va form, which does
// the forwarding. The values must follow fmt, the last named parameter, because va_start begins
// after it.
wchar_t* Port_MsgDispatcher::translateMsg(int* num, const char* module, MsgType type, bool& flag,
                                          const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  // Kept in a local so that va_end runs before the return, as each va_start requires.
  wchar_t* text = translateMsgVa(num, module, type, flag, fmt, args);
  va_end(args);
  return text;
}

// num and flag are handed on for the component to use. Without a component neither is touched, so
// a caller that reads them afterwards must have set them beforehand.
wchar_t* Port_MsgDispatcher::translateMsgVa(int* num, const char* module, MsgType type,
                                            bool& flag, const char* fmt, va_list args) {
  if (Dispatcher* d = component()) return d->translateMsgVa(num, module, type, flag, fmt, args);
  return nullptr;
}

// The type of the first argument separates the overloads: this one takes an int pointer, the
// shortest one starts with the module string.
wchar_t* Port_MsgDispatcher::translateMsg(int* num, const char* module, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  wchar_t* text = translateMsgVa(num, module, fmt, args);
  va_end(args);
  return text;
}

wchar_t* Port_MsgDispatcher::translateMsgVa(int* num, const char* module, const char* fmt,
                                            va_list args) {
  if (Dispatcher* d = component()) return d->translateMsgVa(num, module, fmt, args);
  return nullptr;
}

wchar_t* Port_MsgDispatcher::translateMsg(const char* module, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  wchar_t* text = translateMsgVa(module, fmt, args);
  va_end(args);
  return text;
}

wchar_t* Port_MsgDispatcher::translateMsgVa(const char* module, const char* fmt, va_list args) {
  if (Dispatcher* d = component()) return d->translateMsgVa(module, fmt, args);
  return nullptr;
}

// Here the kind follows module and type, while parseMsgSubClass() takes it first. Module, kind and
// fmt are all plain strings, so the compiler does not notice when two of them are swapped.
wchar_t* Port_MsgDispatcher::translateMsgSubClass(const char* module, MsgType type,
                                                  const char* kind, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  wchar_t* text = translateMsgSubClassVa(module, type, kind, fmt, args);
  va_end(args);
  return text;
}

wchar_t* Port_MsgDispatcher::translateMsgSubClassVa(const char* module, MsgType type,
                                                    const char* kind, const char* fmt,
                                                    va_list args) {
  if (Dispatcher* d = component()) return d->translateMsgSubClassVa(module, type, kind, fmt, args);
  return nullptr;
}

// Without a component the text is dropped, and the banner, if not yet printed, is the only sign of
// it.
void Port_MsgDispatcher::printMsg(MsgType type, const wchar_t* text, int num, const char* module,
                                  const char* file, int line, const char* revision, bool first,
                                  bool second) {
  if (Dispatcher* d = component())
    d->printMsg(type, text, num, module, file, line, revision, first, second);
}

// Calls the component's overload of the same shape instead of filling in the two flags here, so
// their effect when left out is the component's decision.
void Port_MsgDispatcher::printMsg(MsgType type, const wchar_t* text, int num, const char* module,
                                  const char* file, int line, const char* revision) {
  if (Dispatcher* d = component()) d->printMsg(type, text, num, module, file, line, revision);
}

void Port_MsgDispatcher::printMsg(MsgType type, const wchar_t* text, const char* module,
                                  const char* file, int line, const char* revision) {
  if (Dispatcher* d = component()) d->printMsg(type, text, module, file, line, revision);
}

// The issuing operations differ only in the component operation they reach.
#define PORT_FORWARD_ISSUE(name)                                                             \
  void Port_MsgDispatcher::name(const char* module, const char* file, int line,              \
                                const char* revision, const char* fmt, va_list args) {       \
    if (Dispatcher* d = component()) d->name(module, file, line, revision, fmt, args);       \
  }
// The macro argument names both the method defined and the component method called, so the two
// must keep the same name and parameter order. The va_list stays the caller's, who also ends it.
PORT_FORWARD_ISSUE(issueStatusMsg)
PORT_FORWARD_ISSUE(issueErrorMsg)
PORT_FORWARD_ISSUE(issueInfoMsg)
PORT_FORWARD_ISSUE(issueWarningMsg)
PORT_FORWARD_ISSUE(issueInternalMsg)
PORT_FORWARD_ISSUE(issueDebugMsg)
#undef PORT_FORWARD_ISSUE

void Port_MsgDispatcher::issueFatalMsg(const char* module, const char* file, int line,
                                       const char* revision, int exitCode, const char* fmt,
                                       va_list args) {
  // Written out because of the additional exitCode. Nothing here ends the process, unlike in
  // abort() and exit(): without a component the call prints the banner if needed and returns.
  if (Dispatcher* d = component()) d->issueFatalMsg(module, file, line, revision, exitCode, fmt, args);
}

void Port_MsgDispatcher::issueUserFatalMsg(const char* module, const char* file, int line,
                                           const char* revision, int exitCode, const char* fmt,
                                           va_list args) {
  if (Dispatcher* d = component())
    d->issueUserFatalMsg(module, file, line, revision, exitCode, fmt, args);
}

// The same forwarding with a message number in place of the format string.
#define PORT_FORWARD_ISSUE_BY_NUM(name)                                                      \
  void Port_MsgDispatcher::name(const char* module, const char* file, int line,              \
                                const char* revision, int num, va_list args) {               \
    if (Dispatcher* d = component()) d->name(module, file, line, revision, num, args);       \
  }
PORT_FORWARD_ISSUE_BY_NUM(issueStatusMsgByNum)
PORT_FORWARD_ISSUE_BY_NUM(issueErrorMsgByNum)
PORT_FORWARD_ISSUE_BY_NUM(issueInfoMsgByNum)
PORT_FORWARD_ISSUE_BY_NUM(issueWarningMsgByNum)
PORT_FORWARD_ISSUE_BY_NUM(issueInternalMsgByNum)
PORT_FORWARD_ISSUE_BY_NUM(issueDebugMsgByNum)
#undef PORT_FORWARD_ISSUE_BY_NUM

void Port_MsgDispatcher::issueFatalMsgByNum(const char* module, const char* file, int line,
                                            const char* revision, int exitCode, int num,
                                            va_list args) {
  // exitCode comes before num; both are int, so swapping them compiles without complaint.
  if (Dispatcher* d = component())
    d->issueFatalMsgByNum(module, file, line, revision, exitCode, num, args);
}

void Port_MsgDispatcher::issueUserFatalMsgByNum(const char* module, const char* file, int line,
                                                const char* revision, int exitCode, int num,
                                                va_list args) {
  if (Dispatcher* d = component())
    d->issueUserFatalMsgByNum(module, file, line, revision, exitCode, num, args);
}

// A count of 0 can mean that no component is connected as well as that nothing was counted. The
// other counters answer alike.
int Port_MsgDispatcher::getStatCount() {
  if (Dispatcher* d = component()) return d->getStatCount();
  return 0;
}

int Port_MsgDispatcher::getErrCount(bool flag) {
  if (Dispatcher* d = component()) return d->getErrCount(flag);
  return 0;
}

int Port_MsgDispatcher::getWarnCount(bool flag) {
  if (Dispatcher* d = component()) return d->getWarnCount(flag);
  return 0;
}

int Port_MsgDispatcher::getInfoCount(bool flag) {
  if (Dispatcher* d = component()) return d->getInfoCount(flag);
  return 0;
}

int Port_MsgDispatcher::getIntCount() {
  if (Dispatcher* d = component()) return d->getIntCount();
  return 0;
}

int Port_MsgDispatcher::getFatalCount() {
  if (Dispatcher* d = component()) return d->getFatalCount();
  return 0;
}

int Port_MsgDispatcher::getUserFatalCount() {
  if (Dispatcher* d = component()) return d->getUserFatalCount();
  return 0;
}

int Port_MsgDispatcher::getDbgCount() {
  if (Dispatcher* d = component()) return d->getDbgCount();
  return 0;
}

#define PORT_FORWARD_RESET(name)                           \
  void Port_MsgDispatcher::name() {                        \
    if (Dispatcher* d = component()) d->name();            \
  }
// The counts are kept by the component, so without one there is nothing to reset.
PORT_FORWARD_RESET(resetStatCount)
PORT_FORWARD_RESET(resetErrCount)
PORT_FORWARD_RESET(resetWarnCount)
PORT_FORWARD_RESET(resetInfoCount)
PORT_FORWARD_RESET(resetIntCount)
PORT_FORWARD_RESET(resetFatalCount)
PORT_FORWARD_RESET(resetUserFatalCount)
PORT_FORWARD_RESET(resetDbgCount)
#undef PORT_FORWARD_RESET

wchar_t* Port_MsgDispatcher::getCopyright() {
  if (Dispatcher* d = component()) return d->getCopyright();
  return nullptr;
}

unsigned char Port_MsgDispatcher::loadMsgs(const char* name) {
  if (Dispatcher* d = component()) return d->loadMsgs(name);
  return 0;
}

const Port_Message* Port_MsgDispatcher::lookupMsg(const char* module, const char* fmt) {
  if (Dispatcher* d = component()) return d->lookupMsg(module, fmt);
  return nullptr;
}

const Port_Message* Port_MsgDispatcher::lookupMsgByNum(const char* module, int num) {
  if (Dispatcher* d = component()) return d->lookupMsgByNum(module, num);
  return nullptr;
}

const wchar_t* Port_MsgDispatcher::lookupMsgTranslation(const char* module, const char* fmt) {
  if (Dispatcher* d = component()) return d->lookupMsgTranslation(module, fmt);
  return nullptr;
}

const wchar_t* Port_MsgDispatcher::lookupMsgTranslationByNum(const char* module, int num) {
  if (Dispatcher* d = component()) return d->lookupMsgTranslationByNum(module, num);
  return nullptr;
}

const wchar_t* Port_MsgDispatcher::lookupMsgSubClass(const char* module, const char* kind,
                                                     const char* fmt) {
  if (Dispatcher* d = component()) return d->lookupMsgSubClass(module, kind, fmt);
  return nullptr;
}

const wchar_t* Port_MsgDispatcher::lookupMsgSubClassByNum(const char* module, const char* kind,
                                                          int num) {
  if (Dispatcher* d = component()) return d->lookupMsgSubClassByNum(module, kind, num);
  return nullptr;
}

// The values to format follow msg here and not fmt, so va_start names msg.
wchar_t* Port_MsgDispatcher::parseMsg(const char* fmt, const Port_Message* msg, ...) {
  va_list args;
  va_start(args, msg);
  wchar_t* text = parseMsgVa(fmt, msg, args);
  va_end(args);
  return text;
}

wchar_t* Port_MsgDispatcher::parseMsgVa(const char* fmt, const Port_Message* msg, va_list args) {
  if (Dispatcher* d = component()) return d->parseMsgVa(fmt, msg, args);
  return nullptr;
}

wchar_t* Port_MsgDispatcher::parseMsgByNum(int num, const Port_Message* msg, ...) {
  va_list args;
  va_start(args, msg);
  wchar_t* text = parseMsgByNumVa(num, msg, args);
  va_end(args);
  return text;
}

wchar_t* Port_MsgDispatcher::parseMsgByNumVa(int num, const Port_Message* msg, va_list args) {
  if (Dispatcher* d = component()) return d->parseMsgByNumVa(num, msg, args);
  return nullptr;
}

wchar_t* Port_MsgDispatcher::parseMsgSubClass(const char* kind, MsgType type, const char* fmt,
                                              const Port_Message* msg, ...) {
  va_list args;
  va_start(args, msg);
  wchar_t* text = parseMsgSubClassVa(kind, type, fmt, msg, args);
  va_end(args);
  return text;
}

wchar_t* Port_MsgDispatcher::parseMsgSubClassVa(const char* kind, MsgType type, const char* fmt,
                                                const Port_Message* msg, va_list args) {
  if (Dispatcher* d = component()) return d->parseMsgSubClassVa(kind, type, fmt, msg, args);
  return nullptr;
}

// Takes the message number where parseMsgSubClass() takes the format string; kind and type stay in
// front in both.
wchar_t* Port_MsgDispatcher::parseMsgSubClassByNum(const char* kind, MsgType type, int num,
                                                   const Port_Message* msg, ...) {
  va_list args;
  va_start(args, msg);
  wchar_t* text = parseMsgSubClassByNumVa(kind, type, num, msg, args);
  va_end(args);
  return text;
}

wchar_t* Port_MsgDispatcher::parseMsgSubClassByNumVa(const char* kind, MsgType type, int num,
                                                     const Port_Message* msg, va_list args) {
  if (Dispatcher* d = component()) return d->parseMsgSubClassByNumVa(kind, type, num, msg, args);
  return nullptr;
}

Port_MsgManList Port_MsgDispatcher::getAllMsgMans() {
  if (Dispatcher* d = component()) return d->getAllMsgMans();
  // The list is returned by value, so a default-constructed one takes the place that null has in
  // the pointer calls.
  return Port_MsgManList();
}

// False also when no component is connected; the request is not kept for a later one.
bool Port_MsgDispatcher::turnOnFiltering(const char* include, const char* exclude) {
  if (Dispatcher* d = component()) return d->turnOnFiltering(include, exclude);
  return false;
}

void Port_MsgDispatcher::turnOffFiltering() {
  if (Dispatcher* d = component()) d->turnOffFiltering();
}

bool Port_MsgDispatcher::turnOnXmlMsg(const char* file) {
  if (Dispatcher* d = component()) return d->turnOnXmlMsg(file);
  return false;
}

bool Port_MsgDispatcher::turnOnXmlMsg(const char* file, bool flag) {
  if (Dispatcher* d = component()) return d->turnOnXmlMsg(file, flag);
  return false;
}

bool Port_MsgDispatcher::isFilteringOn() {
  if (Dispatcher* d = component()) return d->isFilteringOn();
  return false;
}

bool Port_MsgDispatcher::controlMessageProcessing(const char* control) {
  if (Dispatcher* d = component()) return d->controlMessageProcessing(control);
  return false;
}

void Port_MsgDispatcher::turnOnXIPCMessages(bool on) {
  if (Dispatcher* d = component()) d->turnOnXIPCMessages(on);
}

void Port_MsgDispatcher::setXIPCMessagesPort(unsigned int port) {
  if (Dispatcher* d = component()) d->setXIPCMessagesPort(port);
}

void Port_MsgDispatcher::setXIPCMessagesHost(const char* host) {
  if (Dispatcher* d = component()) d->setXIPCMessagesHost(host);
}

// Without a component result is left as the caller passed it, and no return value reports that.
void Port_MsgDispatcher::retrieveLocalizedMsgStr(const Port::StringBase<char>& key,
                                                 Port::StringBase<char>& result, unsigned int num,
                                                 const std::vector<const char*>& args) {
  if (Dispatcher* d = component()) d->retrieveLocalizedMsgStr(key, result, num, args);
}

namespace Port::detail {

void MsgDispatcherConnection::connect(Dispatcher* dispatcher) {
  Port_MsgDispatcher::initialize(dispatcher);
}

// Hands the component back so that the caller can dispose of it, or null when none was connected.
// The pointer is read before finalize() clears it; as these are two steps, connecting and
// disconnecting must not run at the same time.
Dispatcher* MsgDispatcherConnection::disconnect() {
  Dispatcher* old = gDispatcher.load(std::memory_order_acquire);
  Port_MsgDispatcher::finalize(old);
  return old;
}

// Reads both pointers directly, so a caller can probe for a formatter without causing the banner.
MsgNarrowFormat* ConnectedMsgNarrowFormat() noexcept {
  MsgNarrowFormat* format = gNarrowFormat.load(std::memory_order_acquire);
  if (format == nullptr) return nullptr;
  // The two pointers change in separate stores, so they are matched here. While a new component
  // replaces an old one, the formatter is already the new one's but the dispatcher still the old:
  // they differ and the result is null. After the second store they agree and the formatter is
  // returned.
  return format->formattingComponent() == gDispatcher.load(std::memory_order_acquire) ? format : nullptr;
}

}  // namespace Port::detail
