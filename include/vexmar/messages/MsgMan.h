// MsgMan.h
//
// Port_MsgMan, the interface of every message manager, and its MsgType, the
// message types whose numeric values C callers and the dispatcher component
// exchange as integers. The dispatcher hands each message to every registered
// manager through this interface.
//
//   class MyManager : public Port_MsgMan { /* the pure operations */ };
//   MyManager m;
//   Port_MsgDispatcher::addMsgMan(&m);   // registering does not pass ownership
#pragma once

#include "vexmar/foundation/Export.h"

#include <cstdarg>

#include "vexmar/messages/MsgManInit.h"

// Port_MsgMan
//
// Abstract message manager. The virtual operations are declared in their fixed
// slot order; all are pure except turnOffMsg, turnOnMsg and isMsgOn, whose base
// versions do nothing and report every type as off. A manager is owned by
// whoever created it. Which threads may call a manager is the implementation's
// promise; the library's managers accept any thread.
class PORT_API Port_MsgMan {
 public:
  // Message types; the values are part of the interface. Any other value is
  // not a message type and managers drop it.
  enum MsgType {
    MsgError = 0,
    MsgWarning = 1,
    MsgStatus = 2,
    MsgDebug = 3,
    MsgInternal = 4,
    MsgFatal = 5,
    MsgUserFatal = 6,
    MsgInfo = 7,
    MsgException = 8,
  };

  // Slot 0.
  virtual ~Port_MsgMan() = default;

  // Slots 1-4: cleaning of unprintable characters; the flag a manager sets
  // when its last message was fatal.
  virtual void setClean(unsigned char clean) = 0;
  virtual unsigned char getClean() const = 0;
  virtual void setAbortFlag(unsigned char flag) = 0;
  virtual unsigned char getAbortFlag() const = 0;

  // Slot 5: writes `count` already broken lines.
  virtual void output(MsgType type, const wchar_t** lines, int count) = 0;
  // Slot 6: writes one formatted message.
  virtual void msgWrite(MsgType type, const wchar_t* text) = 0;
  // Slot 7: breaks `text` into lines of at most `width`; returns a new array of
  // new lines (freed with Port::wcsdel) and stores their number in `*count`.
  virtual wchar_t** msgFormat(MsgType type, unsigned char clean, int width, const wchar_t* text,
                              int* count) = 0;

  // Slots 8-9: the width for line breaking.
  virtual void setMaxLineWidth(int width) = 0;
  virtual int getMaxLineWidth() const = 0;

 protected:
  // Slot 10: flushes the outputs.
  virtual void flush() = 0;

 public:
  // Slots 11-13: a disabled manager writes only fatal and user-fatal messages.
  virtual void enable() = 0;
  virtual void disable() = 0;
  virtual unsigned char isEnabled() const = 0;

  // Slot 14: formats and writes one message.
  virtual void msgMessage(MsgType type, const wchar_t* text, int num, const char* module,
                          const char* file, int line, const char* revision) = 0;
  // Slot 15: the same as msgMessage.
  virtual void printMsg(MsgType type, const wchar_t* text, int num, const char* module,
                        const char* file, int line, const char* revision) = 0;
  // Slot 16: the same with number 0.
  virtual void printMsg(MsgType type, const wchar_t* text, const char* module, const char* file,
                        int line, const char* revision) = 0;

  // Slots 17-24: issue a message of the type from a catalogue format.
  virtual void msgStatus(const char* module, const char* file, int line, const char* revision,
                         const char* fmt, va_list args) = 0;
  virtual void msgError(const char* module, const char* file, int line, const char* revision,
                        const char* fmt, va_list args) = 0;
  virtual void msgInfo(const char* module, const char* file, int line, const char* revision,
                       const char* fmt, va_list args) = 0;
  virtual void msgWarning(const char* module, const char* file, int line, const char* revision,
                          const char* fmt, va_list args) = 0;
  virtual void msgInternal(const char* module, const char* file, int line, const char* revision,
                           const char* fmt, va_list args) = 0;
  virtual void msgFatal(const char* module, const char* file, int line, const char* revision,
                        const char* fmt, va_list args) = 0;
  virtual void msgUserFatal(const char* module, const char* file, int line,
                            const char* revision, const char* fmt, va_list args) = 0;
  virtual void msgDebug(const char* module, const char* file, int line, const char* revision,
                        const char* fmt, va_list args) = 0;

  // Slots 25-32: issue a message of the type by catalogue number.
  virtual void msgStatusByNum(const char* module, const char* file, int line,
                              const char* revision, int num, va_list args) = 0;
  virtual void msgErrorByNum(const char* module, const char* file, int line,
                             const char* revision, int num, va_list args) = 0;
  virtual void msgInfoByNum(const char* module, const char* file, int line, const char* revision,
                            int num, va_list args) = 0;
  virtual void msgWarningByNum(const char* module, const char* file, int line,
                               const char* revision, int num, va_list args) = 0;
  virtual void msgInternalByNum(const char* module, const char* file, int line,
                                const char* revision, int num, va_list args) = 0;
  virtual void msgFatalByNum(const char* module, const char* file, int line,
                             const char* revision, int num, va_list args) = 0;
  virtual void msgUserFatalByNum(const char* module, const char* file, int line,
                                 const char* revision, int num, va_list args) = 0;
  virtual void msgDebugByNum(const char* module, const char* file, int line,
                             const char* revision, int num, va_list args) = 0;

  // Slots 33-40: per-type counters.
  virtual int getStatCount() const = 0;
  virtual int getErrCount() const = 0;
  virtual int getWarnCount() const = 0;
  virtual int getInfoCount() const = 0;
  virtual int getIntCount() const = 0;
  virtual int getFatalCount() const = 0;
  virtual int getUserFatalCount() const = 0;
  virtual int getDbgCount() const = 0;

  // Slots 41-48: set a counter to 0.
  virtual void resetStatCount() = 0;
  virtual void resetErrCount() = 0;
  virtual void resetWarnCount() = 0;
  virtual void resetInfoCount() = 0;
  virtual void resetIntCount() = 0;
  virtual void resetFatalCount() = 0;
  virtual void resetUserFatalCount() = 0;
  virtual void resetDbgCount() = 0;

  // Slots 49-51: per-type switches. The base versions keep no switches: they
  // change nothing, and isMsgOn reports every type as off.
  virtual void turnOffMsg(MsgType type);
  virtual void turnOnMsg(MsgType type);
  virtual bool isMsgOn(MsgType type) const;
};
