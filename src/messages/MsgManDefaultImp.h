// MsgManDefaultImp.h
//
// The implementation object of Port_MsgManDefault: settings, counters, type
// switches and their mutexes, the header-line builder and the console writer.
// Also the line-end rule and the narrow conversion of console output, which
// the stream manager applies to its streams as well.
#pragma once

#include <atomic>
#include <cstdarg>
#include <map>
#include <string>

#include "vexmar/foundation/Thread.h"
#include "vexmar/messages/Message.h"
#include "vexmar/messages/MsgManDefault.h"

namespace Port::detail {

// Whether `lines[index]` of a message of `type` gets a newline when written:
// always for internal, fatal and user-fatal messages; otherwise only where the
// text did not end the line itself, that is when the line is not a lone "\n",
// is not the last, the next line neither begins with "\n" nor is blanks and a
// "\n", and, should the line hold a newline, it is blanks before that newline.
// Null lines count as empty.
bool MsgLineTakesNewline(Port_MsgMan::MsgType type, const wchar_t* const* lines, int count,
                         int index);

// Appends `text` to `out` in the narrow encoding the console gets (nothing
// for null): what the managers write to their narrow streams.
void AppendNarrow(std::string& out, const wchar_t* text);

// Whether the type is fatal or user fatal: always on, written even by a
// disabled manager, shown in a message box by graphical tools.
inline bool IsFatalType(Port_MsgMan::MsgType type) {
  return type == Port_MsgMan::MsgFatal || type == Port_MsgMan::MsgUserFatal;
}

}  // namespace Port::detail

// Port_MsgManDefaultImp
//
// Holds the state of one default manager. Its virtual operations follow the
// slots 1 to 48 of Port_MsgMan, then the counter increments and the type
// switches. Formatting and writing call back through `owner` so that
// overrides in classes derived from Port_MsgManDefault take effect.
class Port_MsgManDefaultImp {
 public:
  using MsgType = Port_MsgMan::MsgType;

  Port_MsgManDefaultImp(Port_MsgManDefault* owner, const char* name);
  virtual ~Port_MsgManDefaultImp();
  Port_MsgManDefaultImp(const Port_MsgManDefaultImp&) = delete;
  Port_MsgManDefaultImp& operator=(const Port_MsgManDefaultImp&) = delete;

  virtual void setClean(unsigned char clean);
  virtual unsigned char getClean() const;
  virtual void setAbortFlag(unsigned char flag);
  virtual unsigned char getAbortFlag() const;
  virtual void output(MsgType type, const wchar_t** lines, int count);
  virtual void msgWrite(MsgType type, const wchar_t* text);
  virtual wchar_t** msgFormat(MsgType type, unsigned char clean, int width, const wchar_t* text,
                              int* count);
  virtual void setMaxLineWidth(int width);
  virtual int getMaxLineWidth() const;
  virtual void flush();
  virtual void enable();
  virtual void disable();
  virtual unsigned char isEnabled() const;
  virtual void msgMessage(MsgType type, const wchar_t* text, int num, const char* module,
                          const char* file, int line, const char* revision);
  virtual void printMsg(MsgType type, const wchar_t* text, int num, const char* module,
                        const char* file, int line, const char* revision);
  virtual void printMsg(MsgType type, const wchar_t* text, const char* module, const char* file,
                        int line, const char* revision);

  virtual void msgStatus(const char* module, const char* file, int line, const char* revision,
                         const char* fmt, va_list args);
  virtual void msgError(const char* module, const char* file, int line, const char* revision,
                        const char* fmt, va_list args);
  virtual void msgInfo(const char* module, const char* file, int line, const char* revision,
                       const char* fmt, va_list args);
  virtual void msgWarning(const char* module, const char* file, int line, const char* revision,
                          const char* fmt, va_list args);
  virtual void msgInternal(const char* module, const char* file, int line, const char* revision,
                           const char* fmt, va_list args);
  virtual void msgFatal(const char* module, const char* file, int line, const char* revision,
                        const char* fmt, va_list args);
  virtual void msgUserFatal(const char* module, const char* file, int line, const char* revision,
                            const char* fmt, va_list args);
  virtual void msgDebug(const char* module, const char* file, int line, const char* revision,
                        const char* fmt, va_list args);

  virtual void msgStatusByNum(const char* module, const char* file, int line, const char* revision,
                              int num, va_list args);
  virtual void msgErrorByNum(const char* module, const char* file, int line, const char* revision,
                             int num, va_list args);
  virtual void msgInfoByNum(const char* module, const char* file, int line, const char* revision,
                            int num, va_list args);
  virtual void msgWarningByNum(const char* module, const char* file, int line, const char* revision,
                               int num, va_list args);
  virtual void msgInternalByNum(const char* module, const char* file, int line,
                                const char* revision, int num, va_list args);
  virtual void msgFatalByNum(const char* module, const char* file, int line, const char* revision,
                             int num, va_list args);
  virtual void msgUserFatalByNum(const char* module, const char* file, int line,
                                 const char* revision, int num, va_list args);
  virtual void msgDebugByNum(const char* module, const char* file, int line, const char* revision,
                             int num, va_list args);

  virtual int getStatCount() const;
  virtual int getErrCount() const;
  virtual int getWarnCount() const;
  virtual int getInfoCount() const;
  virtual int getIntCount() const;
  virtual int getFatalCount() const;
  virtual int getUserFatalCount() const;
  virtual int getDbgCount() const;

  virtual void resetStatCount();
  virtual void resetErrCount();
  virtual void resetWarnCount();
  virtual void resetInfoCount();
  virtual void resetIntCount();
  virtual void resetFatalCount();
  virtual void resetUserFatalCount();
  virtual void resetDbgCount();

  virtual void incrementStatCount();
  virtual void incrementErrCount();
  virtual void incrementWarnCount();
  virtual void incrementInfoCount();
  virtual void incrementIntCount();
  virtual void incrementFatalCount();
  virtual void incrementUserFatalCount();
  virtual void incrementDbgCount();

  virtual void turnOffMsg(MsgType type);
  virtual void turnOnMsg(MsgType type);
  virtual bool isMsgOn(MsgType type) const;

 private:
  void writeDirect(MsgType type, const wchar_t* text);
  // The counters in the order of their getters.
  enum Counter { kStat, kErr, kWarn, kInfo, kInt, kFatal, kUserFatal, kDbg, kCounters };

  int count(Counter which) const;
  void reset(Counter which);
  void increment(Counter which);
  // Raises the counter of `type`; exception reports and non-types count nowhere.
  void countMessage(MsgType type);

  // The issuing operations by format and by number, after the type is known.
  void issue(MsgType type, const char* module, const char* file, int line, const char* revision,
             const char* fmt, va_list args);
  void issueByNum(MsgType type, const char* module, const char* file, int line,
                  const char* revision, int num, va_list args);
  // The narrow road (MsgNarrowFormat.h) of issue(); false when the message
  // is one for the general road, having done nothing that shows.
  bool issueNarrow(MsgType type, const char* module, int num, const char* fmt,
                   const Port_Message* message, va_list args);
  // writeDirect for a finished narrow header line of a plain message.
  void writeNarrow(MsgType type, const std::string& line);
  void writeLocked(MsgType type, const std::string& bytes);

  Port_MsgManDefault* owner_;
  char* name_;
  // The settings and counters are atomics: every thread that issues reads
  // the settings and raises a counter, and a lock each would make them
  // meet on its cache line at every message.
  std::atomic<unsigned char> clean_;
  std::atomic<unsigned char> abortFlag_;
  std::atomic<int> maxLineWidth_;
  // Raised by every issuing thread: a cache line of their own, so that the
  // settings read beside them stay in every reader's cache.
  alignas(64) std::atomic<int> counters_[kCounters];
  // Written under the output mutex, read without it.
  alignas(64) std::atomic<unsigned char> enabled_;

  mutable Port_ThrMutex outputLock_;  // output, enable and disable

  bool noHeader_;
  // The switchable types; fatal and user fatal have no entry. The set of
  // entries is fixed at construction, so only the flags change, atomically.
  std::map<MsgType, std::atomic<bool>> typeSwitches_;
  // The entries of typeSwitches_ by type (0 to 8), null for the types
  // without one: isMsgOn is asked at every message.
  std::atomic<bool>* switchOfType_[9] = {};
};
