// MsgDispatcher.h
//
// The one entry through which messages are issued, translated and counted:
// the static facade Port_MsgDispatcher over the message dispatcher component
// (SvcI::IMessageDispatcher), the guard that makes a sequence of message calls
// atomic, and the snapshot list of registered managers. Without a connected
// component every operation prints a one-time banner and returns a neutral value.
//
//   Port::MsgDispatcherGuard guard;                 // hold the message lock
//   Port_MsgDispatcher::printMsg(Port_MsgMan::MsgInfo, L"Done.\n", "Tool", __FILE__, __LINE__, "1.0");
//   int errors = Port_MsgDispatcher::getErrCount(true);
#pragma once

#include "vexmar/foundation/Export.h"

#include <cstdarg>
#include <vector>

#include "vexmar/components/Interface.h"
#include "vexmar/messages/Message.h"
#include "vexmar/messages/MsgMan.h"

// Declared in vexmar/foundation/StringBase.h and vexmar/foundation/Thread.h;
// include those to call retrieveLocalizedMsgStr or to name the message lock.
namespace Port {
template <class T>
class StringBase;
}  // namespace Port
class Port_ThrRecursiveLock;
template <class L>
class Port_ThrGuard;

class Port_MsgManListIterator;

// Port_MsgManList
//
// A snapshot of the registered managers: owns a private copy of an array of
// manager pointers, so later registrations do not change it. The managers
// themselves are not owned. Copies copy the array. One list may be read from
// several threads; changing it (assignment) needs the caller's own exclusion.
class PORT_API Port_MsgManList {
 public:
  Port_MsgManList();
  // Copies `count` pointers from `managers` (nothing for a null array or a
  // count below 1). The dispatcher component builds its snapshots with it.
  Port_MsgManList(Port_MsgMan* const* managers, int count);
  Port_MsgManList(const Port_MsgManList& other);
  Port_MsgManList& operator=(const Port_MsgManList& other);
  ~Port_MsgManList();

  int getNumElements() const;

  // Iterators at the first element and one past the last; valid while this
  // list lives and is not assigned to.
  Port_MsgManListIterator begin();
  Port_MsgManListIterator end();
  Port_MsgManListIterator begin() const;
  Port_MsgManListIterator end() const;

 private:
  Port_MsgMan** items_;
  int count_;
};

// Port_MsgManListIterator
//
// A position in a Port_MsgManList. A default-constructed iterator has no
// position and must not be dereferenced or advanced.
class PORT_API Port_MsgManListIterator {
 public:
  Port_MsgManListIterator();
  Port_MsgManListIterator(const Port_MsgManListIterator& other);
  Port_MsgManListIterator& operator=(const Port_MsgManListIterator& other);
  ~Port_MsgManListIterator();

  // Prefix: advances one element and returns this iterator.
  Port_MsgManListIterator& operator++();
  // Postfix: returns a copy at the old position, then advances.
  Port_MsgManListIterator operator++(int);
  // The manager pointer at the position.
  Port_MsgMan*& operator*() const;
  bool operator==(const Port_MsgManListIterator& other) const;
  bool operator!=(const Port_MsgManListIterator& other) const;

 private:
  friend class Port_MsgManList;
  explicit Port_MsgManListIterator(Port_MsgMan** position);

  Port_MsgMan** pos_;
};

namespace SvcI {

// IMessageDispatcher
//
// The message dispatcher component: routing to managers, the catalogue,
// translation, counting, filtering and the exit path. The operations follow the
// component model's own (GetInterface, destructor) in this fixed order. Texts
// returned as wchar_t* are new arrays the caller frees with array delete.
// Every operation may be called from any thread; the component serialises what
// it needs.
class PORT_API IMessageDispatcher : public KexI::IInterface {
 public:
  using MsgType = Port_MsgMan::MsgType;
  using AbortFn = void (*)();

  // The interface's identifier, {eac27323-f699-4e71-b2e1-79c4b7c146b8}.
  static const Port::XUID& Id();

  virtual const wchar_t* getMsgHeader(MsgType type) = 0;
  virtual Port_MsgMan* getDefaultMsgMan() = 0;
  virtual unsigned char addMsgMan(Port_MsgMan* manager) = 0;
  virtual unsigned char removeMsgMan(Port_MsgMan* manager) = 0;
  virtual unsigned char containsMsgMan(Port_MsgMan* manager) = 0;
  virtual void setExitVal(int value) = 0;
  virtual int getExitVal() = 0;
  virtual AbortFn getDefaultAbortFn() = 0;
  virtual void setAbort(AbortFn fn) = 0;
  virtual void unsetAbort(AbortFn fn) = 0;
  virtual void abort() = 0;
  virtual void exit(int code) = 0;
  virtual void setMaxLineWidth(int width) = 0;
  virtual void enable() = 0;
  virtual void disable() = 0;
  virtual unsigned char isEnabled() = 0;

  virtual wchar_t* translateMsgVa(int* num, const char* module, MsgType type, bool& flag,
                                  const char* fmt, va_list args) = 0;
  virtual wchar_t* translateMsgVa(int* num, const char* module, const char* fmt,
                                  va_list args) = 0;
  virtual wchar_t* translateMsgVa(const char* module, const char* fmt, va_list args) = 0;
  virtual wchar_t* translateMsgSubClassVa(const char* module, MsgType type, const char* kind,
                                          const char* fmt, va_list args) = 0;

  virtual void printMsg(MsgType type, const wchar_t* text, int num, const char* module,
                        const char* file, int line, const char* revision, bool first,
                        bool second) = 0;
  virtual void printMsg(MsgType type, const wchar_t* text, int num, const char* module,
                        const char* file, int line, const char* revision) = 0;
  virtual void printMsg(MsgType type, const wchar_t* text, const char* module, const char* file,
                        int line, const char* revision) = 0;

  virtual void issueStatusMsg(const char* module, const char* file, int line,
                              const char* revision, const char* fmt, va_list args) = 0;
  virtual void issueErrorMsg(const char* module, const char* file, int line,
                             const char* revision, const char* fmt, va_list args) = 0;
  virtual void issueInfoMsg(const char* module, const char* file, int line, const char* revision,
                            const char* fmt, va_list args) = 0;
  virtual void issueWarningMsg(const char* module, const char* file, int line,
                               const char* revision, const char* fmt, va_list args) = 0;
  virtual void issueInternalMsg(const char* module, const char* file, int line,
                                const char* revision, const char* fmt, va_list args) = 0;
  virtual void issueDebugMsg(const char* module, const char* file, int line,
                             const char* revision, const char* fmt, va_list args) = 0;
  virtual void issueFatalMsg(const char* module, const char* file, int line,
                             const char* revision, int exitCode, const char* fmt,
                             va_list args) = 0;
  virtual void issueUserFatalMsg(const char* module, const char* file, int line,
                                 const char* revision, int exitCode, const char* fmt,
                                 va_list args) = 0;

  virtual void issueStatusMsgByNum(const char* module, const char* file, int line,
                                   const char* revision, int num, va_list args) = 0;
  virtual void issueErrorMsgByNum(const char* module, const char* file, int line,
                                  const char* revision, int num, va_list args) = 0;
  virtual void issueInfoMsgByNum(const char* module, const char* file, int line,
                                 const char* revision, int num, va_list args) = 0;
  virtual void issueWarningMsgByNum(const char* module, const char* file, int line,
                                    const char* revision, int num, va_list args) = 0;
  virtual void issueInternalMsgByNum(const char* module, const char* file, int line,
                                     const char* revision, int num, va_list args) = 0;
  virtual void issueDebugMsgByNum(const char* module, const char* file, int line,
                                  const char* revision, int num, va_list args) = 0;
  virtual void issueFatalMsgByNum(const char* module, const char* file, int line,
                                  const char* revision, int exitCode, int num,
                                  va_list args) = 0;
  virtual void issueUserFatalMsgByNum(const char* module, const char* file, int line,
                                      const char* revision, int exitCode, int num,
                                      va_list args) = 0;

  virtual int getStatCount() = 0;
  virtual int getErrCount(bool flag) = 0;
  virtual int getWarnCount(bool flag) = 0;
  virtual int getInfoCount(bool flag) = 0;
  virtual int getIntCount() = 0;
  virtual int getFatalCount() = 0;
  virtual int getUserFatalCount() = 0;
  virtual int getDbgCount() = 0;

  virtual void resetStatCount() = 0;
  virtual void resetErrCount() = 0;
  virtual void resetWarnCount() = 0;
  virtual void resetInfoCount() = 0;
  virtual void resetIntCount() = 0;
  virtual void resetFatalCount() = 0;
  virtual void resetUserFatalCount() = 0;
  virtual void resetDbgCount() = 0;

  virtual wchar_t* getCopyright() = 0;
  virtual unsigned char loadMsgs(const char* name) = 0;

  virtual const Port_Message* lookupMsg(const char* module, const char* fmt) = 0;
  virtual const Port_Message* lookupMsgByNum(const char* module, int num) = 0;
  virtual const wchar_t* lookupMsgTranslation(const char* module, const char* fmt) = 0;
  virtual const wchar_t* lookupMsgTranslationByNum(const char* module, int num) = 0;
  virtual const wchar_t* lookupMsgSubClass(const char* module, const char* kind,
                                           const char* fmt) = 0;
  virtual const wchar_t* lookupMsgSubClassByNum(const char* module, const char* kind,
                                                int num) = 0;

  virtual wchar_t* parseMsgVa(const char* fmt, const Port_Message* msg, va_list args) = 0;
  virtual wchar_t* parseMsgByNumVa(int num, const Port_Message* msg, va_list args) = 0;
  virtual wchar_t* parseMsgSubClassVa(const char* kind, MsgType type, const char* fmt,
                                      const Port_Message* msg, va_list args) = 0;
  virtual wchar_t* parseMsgSubClassByNumVa(const char* kind, MsgType type, int num,
                                           const Port_Message* msg, va_list args) = 0;

  virtual Port_MsgManList getAllMsgMans() = 0;

  virtual bool turnOnFiltering(const char* include, const char* exclude) = 0;
  virtual void turnOffFiltering() = 0;
  virtual bool turnOnXmlMsg(const char* file) = 0;
  virtual bool turnOnXmlMsg(const char* file, bool flag) = 0;
  virtual bool isFilteringOn() = 0;
  virtual bool controlMessageProcessing(const char* control) = 0;
  virtual void turnOnXIPCMessages(bool on) = 0;
  virtual void setXIPCMessagesPort(unsigned int port) = 0;
  virtual void setXIPCMessagesHost(const char* host) = 0;
  virtual void retrieveLocalizedMsgStr(const Port::StringBase<char>& key,
                                       Port::StringBase<char>& result, unsigned int num,
                                       const std::vector<const char*>& args) = 0;
};

}  // namespace SvcI

namespace Port::detail {
struct MsgDispatcherConnection;
}  // namespace Port::detail

// Port_MsgDispatcher
//
// Static facade: each operation forwards to the connected component's
// operation of the same name with the same arguments and returns its result
// unchanged; a variadic form collects its arguments into a va_list and calls
// the component's va_list form. With no component connected, each operation
// prints the one-time banner on standard error and returns its neutral value
// (null, 0, false, -1 for getExitVal, an empty list); nothing is thrown.
// Any thread may call any operation; the facade itself keeps no lock. Texts
// returned as wchar_t* are new arrays the caller frees with array delete;
// const texts and catalogue entries stay owned by the component.
class PORT_API Port_MsgDispatcher {
 public:
  using MsgType = Port_MsgMan::MsgType;
  using AbortFn = void (*)();

  static const wchar_t* getMsgHeader(MsgType type);
  static Port_MsgMan* getDefaultMsgMan();
  static unsigned char addMsgMan(Port_MsgMan* manager);
  static unsigned char removeMsgMan(Port_MsgMan* manager);
  static unsigned char containsMsgMan(Port_MsgMan* manager);
  static void setExitVal(int value);
  static int getExitVal();
  static AbortFn getDefaultAbortFn();
  static void setAbort(AbortFn fn);
  static void unsetAbort(AbortFn fn);

  // Ends the process. With a component, the component decides how (its exit
  // value after a fatal message); should it return, the process ends normally
  // with its exit value. Without one: the banner, then the exit value -1,
  // ending at once without exit handlers when VMR_DROPCORE is set, normally
  // otherwise.
  [[noreturn]] static void abort();
  // Ends the process with `code`, through the component when one is connected
  // (should it return, normally with `code`); without one after the banner.
  [[noreturn]] static void exit(int code);

  static void setMaxLineWidth(int width);
  static void enable();
  static void disable();
  static unsigned char isEnabled();

  static wchar_t* translateMsg(int* num, const char* module, MsgType type, bool& flag,
                               const char* fmt, ...);
  static wchar_t* translateMsgVa(int* num, const char* module, MsgType type, bool& flag,
                                 const char* fmt, va_list args);
  // The catalogue number of the message found is stored through `num`.
  static wchar_t* translateMsg(int* num, const char* module, const char* fmt, ...);
  static wchar_t* translateMsgVa(int* num, const char* module, const char* fmt, va_list args);
  static wchar_t* translateMsg(const char* module, const char* fmt, ...);
  static wchar_t* translateMsgVa(const char* module, const char* fmt, va_list args);
  static wchar_t* translateMsgSubClass(const char* module, MsgType type, const char* kind,
                                       const char* fmt, ...);
  static wchar_t* translateMsgSubClassVa(const char* module, MsgType type, const char* kind,
                                         const char* fmt, va_list args);

  static void printMsg(MsgType type, const wchar_t* text, int num, const char* module,
                       const char* file, int line, const char* revision, bool first,
                       bool second);
  static void printMsg(MsgType type, const wchar_t* text, int num, const char* module,
                       const char* file, int line, const char* revision);
  static void printMsg(MsgType type, const wchar_t* text, const char* module, const char* file,
                       int line, const char* revision);

  static void issueStatusMsg(const char* module, const char* file, int line,
                             const char* revision, const char* fmt, va_list args);
  static void issueErrorMsg(const char* module, const char* file, int line, const char* revision,
                            const char* fmt, va_list args);
  static void issueInfoMsg(const char* module, const char* file, int line, const char* revision,
                           const char* fmt, va_list args);
  static void issueWarningMsg(const char* module, const char* file, int line,
                              const char* revision, const char* fmt, va_list args);
  static void issueInternalMsg(const char* module, const char* file, int line,
                               const char* revision, const char* fmt, va_list args);
  static void issueDebugMsg(const char* module, const char* file, int line, const char* revision,
                            const char* fmt, va_list args);
  static void issueFatalMsg(const char* module, const char* file, int line, const char* revision,
                            int exitCode, const char* fmt, va_list args);
  static void issueUserFatalMsg(const char* module, const char* file, int line,
                                const char* revision, int exitCode, const char* fmt,
                                va_list args);

  static void issueStatusMsgByNum(const char* module, const char* file, int line,
                                  const char* revision, int num, va_list args);
  static void issueErrorMsgByNum(const char* module, const char* file, int line,
                                 const char* revision, int num, va_list args);
  static void issueInfoMsgByNum(const char* module, const char* file, int line,
                                const char* revision, int num, va_list args);
  static void issueWarningMsgByNum(const char* module, const char* file, int line,
                                   const char* revision, int num, va_list args);
  static void issueInternalMsgByNum(const char* module, const char* file, int line,
                                    const char* revision, int num, va_list args);
  static void issueDebugMsgByNum(const char* module, const char* file, int line,
                                 const char* revision, int num, va_list args);
  static void issueFatalMsgByNum(const char* module, const char* file, int line,
                                 const char* revision, int exitCode, int num, va_list args);
  static void issueUserFatalMsgByNum(const char* module, const char* file, int line,
                                     const char* revision, int exitCode, int num, va_list args);

  static int getStatCount();
  static int getErrCount(bool flag);
  static int getWarnCount(bool flag);
  static int getInfoCount(bool flag);
  static int getIntCount();
  static int getFatalCount();
  static int getUserFatalCount();
  static int getDbgCount();

  static void resetStatCount();
  static void resetErrCount();
  static void resetWarnCount();
  static void resetInfoCount();
  static void resetIntCount();
  static void resetFatalCount();
  static void resetUserFatalCount();
  static void resetDbgCount();

  static wchar_t* getCopyright();
  static unsigned char loadMsgs(const char* name);

  static const Port_Message* lookupMsg(const char* module, const char* fmt);
  static const Port_Message* lookupMsgByNum(const char* module, int num);
  static const wchar_t* lookupMsgTranslation(const char* module, const char* fmt);
  static const wchar_t* lookupMsgTranslationByNum(const char* module, int num);
  static const wchar_t* lookupMsgSubClass(const char* module, const char* kind, const char* fmt);
  static const wchar_t* lookupMsgSubClassByNum(const char* module, const char* kind, int num);

  // The message's translated text (or, with no message, `fmt` itself)
  // formatted with the arguments.
  static wchar_t* parseMsg(const char* fmt, const Port_Message* msg, ...);
  static wchar_t* parseMsgVa(const char* fmt, const Port_Message* msg, va_list args);
  static wchar_t* parseMsgByNum(int num, const Port_Message* msg, ...);
  static wchar_t* parseMsgByNumVa(int num, const Port_Message* msg, va_list args);
  static wchar_t* parseMsgSubClass(const char* kind, MsgType type, const char* fmt,
                                   const Port_Message* msg, ...);
  static wchar_t* parseMsgSubClassVa(const char* kind, MsgType type, const char* fmt,
                                     const Port_Message* msg, va_list args);
  static wchar_t* parseMsgSubClassByNum(const char* kind, MsgType type, int num,
                                        const Port_Message* msg, ...);
  static wchar_t* parseMsgSubClassByNumVa(const char* kind, MsgType type, int num,
                                          const Port_Message* msg, va_list args);

  // A snapshot of the registered managers.
  static Port_MsgManList getAllMsgMans();

  static bool turnOnFiltering(const char* include, const char* exclude);
  static void turnOffFiltering();
  static bool turnOnXmlMsg(const char* file);
  static bool turnOnXmlMsg(const char* file, bool flag);
  static bool isFilteringOn();
  static bool controlMessageProcessing(const char* control);
  static void turnOnXIPCMessages(bool on);
  static void setXIPCMessagesPort(unsigned int port);
  static void setXIPCMessagesHost(const char* host);
  static void retrieveLocalizedMsgStr(const Port::StringBase<char>& key,
                                      Port::StringBase<char>& result, unsigned int num,
                                      const std::vector<const char*>& args);

 private:
  friend struct Port::detail::MsgDispatcherConnection;

  // The connection, reserved to the message Init object.
  static void initialize(SvcI::IMessageDispatcher* dispatcher);
  static void finalize(SvcI::IMessageDispatcher* dispatcher);
};

// Port_MsgDispatcherIsAlive()
//
// True while a dispatcher component is connected. Any thread.
PORT_API bool Port_MsgDispatcherIsAlive();

namespace Port {

// MsgDispatcherGuard
//
// Holds the message lock from construction to destruction, making a sequence
// of message calls atomic with respect to other threads. The lock is
// recursive, so the holder may issue messages. Blocks until the lock is free;
// a failure to lock throws Port_ThrException from the constructor.
class PORT_API MsgDispatcherGuard {
 public:
  MsgDispatcherGuard();
  ~MsgDispatcherGuard();
  MsgDispatcherGuard(const MsgDispatcherGuard&) = delete;
  MsgDispatcherGuard& operator=(const MsgDispatcherGuard&) = delete;

 private:
  Port_ThrGuard<Port_ThrRecursiveLock>* guard_;
};

namespace detail {

// MsgDispatcherConnection
//
// The connection path of the message Init object (and of test doubles).
// connect() makes `dispatcher` the process-wide component; the reference the
// caller brings is the one the process-wide pointer holds from then on.
// disconnect() clears it and returns the component it held (null when none),
// whose reference the caller then releases. Called at start-up and shutdown;
// messages issued meanwhile from other threads see one or the other.
// messageLock() is the message lock, created at its first call.
struct MsgDispatcherConnection {
  static void connect(SvcI::IMessageDispatcher* dispatcher);
  static SvcI::IMessageDispatcher* disconnect();
  static Port_ThrRecursiveLock& messageLock();
};

}  // namespace detail
}  // namespace Port
