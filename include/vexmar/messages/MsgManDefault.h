// MsgManDefault.h
//
// Port_MsgManDefault, the message manager that tools see by default: it turns
// a message into one header line of fixed layout (header word, module, number,
// source place, text and trailer), breaks it to the line width and writes it
// to standard output (status, debug) or standard error (every other type); in
// graphical tools fatal messages go to a message box instead. It counts
// messages per type and lets types be switched off. A derived class may
// replace msgWrite, msgFormat, output or flush: the formatting calls them back
// through the virtual table.
//
//   Port_MsgManDefault manager("tool");
//   Port_MsgDispatcher::addMsgMan(&manager);     // the caller keeps ownership
//   manager.turnOffMsg(Port_MsgMan::MsgWarning); // warnings neither written nor counted
#pragma once

#include "vexmar/foundation/Export.h"

#include <cstdarg>

#include "vexmar/messages/MsgMan.h"

class Port_MsgManDefaultImp;

// Port_MsgManDefault
//
// Implements every operation of Port_MsgMan in its slot order by forwarding
// to its implementation object, which calls msgMessage, msgWrite, msgFormat,
// output and flush (and the switch and setting getters they use) back through
// this object, so that an override in a derived class takes effect everywhere.
//
// Construction reads VMR_NO_MESSAGE_HEADER (set: the short header "word - text")
// and VMR_MAXLINEWIDTH (a decimal width, used when above 80) once;
// VMR_PORTABILITY_MSGMAN_MACRO_SRC is read at every message (set: errors,
// warnings and fatal messages show the full source file and line, and the
// layouts that name the file show it whole). The
// manager never ends the process; for fatal messages it only sets the abort
// flag through msgFatal and msgUserFatal.
//
// Any thread may call any operation. Each setting and counter has its own
// mutex; writing holds the output mutex throughout, so the lines of two
// messages never interleave. A failure to take a mutex throws
// Port_ThrException. An override of msgFormat or output runs with the output
// mutex held: it must not call enable() or disable() or issue a message through
// this manager. Not copyable.
class PORT_API Port_MsgManDefault : public Port_MsgMan {
 public:
  // A manager without a name. Neither constructor registers it with the
  // dispatcher.
  Port_MsgManDefault();
  // A manager named `name` (copied; null for none).
  explicit Port_MsgManDefault(const char* name);
  ~Port_MsgManDefault() override;
  Port_MsgManDefault(const Port_MsgManDefault&) = delete;
  Port_MsgManDefault& operator=(const Port_MsgManDefault&) = delete;

  // Whether texts are cleaned of unprintable characters before breaking (1
  // at construction).
  void setClean(unsigned char clean) override;
  unsigned char getClean() const override;
  // 1 after msgFatal or msgUserFatal, 0 after the other issuing operations.
  void setAbortFlag(unsigned char flag) override;
  unsigned char getAbortFlag() const override;

  // Writes `count` broken lines of a message of `type` (dropped when the type
  // is switched off): status and debug on standard output, other types on
  // standard error, converted to the narrow encoding of the locale, in one
  // write. Internal, fatal and user-fatal lines each end with a newline. Other
  // lines get one only where the text did not end them itself: not a lone
  // "\n", not the last line, not before a line that begins with "\n" or is
  // blanks and "\n", and, for a line holding a newline, only when it is blanks
  // and that newline. The stream is flushed, also when there are no lines.
  void output(MsgType type, const wchar_t** lines, int count) override;
  // Writes one finished header line under the output mutex: nothing for a
  // disabled manager unless the type is fatal or user fatal; fatal and
  // user-fatal messages in a graphical tool go to a message box captioned
  // "Vexmar"; otherwise msgFormat, then output, then the lines are freed with
  // Port::wcsdel (an override of msgFormat must allocate them as wcsbreak does).
  void msgWrite(MsgType type, const wchar_t* text) override;
  // Breaks `text` for `type` into a new array of new lines of at most `width`
  // characters (continuation lines indented by 3, by 0 for status) and stores
  // their number in `*count`. With `clean`, internal, fatal and user-fatal
  // texts are folded into one paragraph, other texts under the language
  // "usenglish" have control characters replaced by blanks; without it one
  // trailing newline is removed from internal, fatal and user-fatal texts.
  // The caller frees the result with Port::wcsdel; null text gives null.
  wchar_t** msgFormat(MsgType type, unsigned char clean, int width, const wchar_t* text,
                      int* count) override;

  // Line width for breaking: 80, or VMR_MAXLINEWIDTH when above 80 at
  // construction. Any value is stored unchanged.
  void setMaxLineWidth(int width) override;
  int getMaxLineWidth() const override;

 protected:
  // Flushes standard output and standard error.
  void flush() override;

 public:
  // A disabled manager writes only fatal and user-fatal messages (it still
  // counts). enable() and disable() take the output mutex; isEnabled() reads
  // without locking.
  void enable() override;
  void disable() override;
  unsigned char isEnabled() const override;

  // Formats and writes one message: nothing for a null text or a type that is
  // switched off (or not a type); otherwise the header line is built, the
  // type's counter raised (not for exception reports), then msgWrite and
  // flush are called. A null module or file shows as "Unknown", a null
  // revision as "0.0".
  void msgMessage(MsgType type, const wchar_t* text, int num, const char* module, const char* file,
                  int line, const char* revision) override;
  // The same as msgMessage; the second form with number 0.
  void printMsg(MsgType type, const wchar_t* text, int num, const char* module, const char* file,
                int line, const char* revision) override;
  void printMsg(MsgType type, const wchar_t* text, const char* module, const char* file, int line,
                const char* revision) override;

  // Issue a message of the type: the number comes from the catalogue entry of
  // (module, fmt) (0 without one) and the text from
  // Port_MsgDispatcher::parseMsg with the arguments; then msgMessage.
  void msgStatus(const char* module, const char* file, int line, const char* revision,
                 const char* fmt, va_list args) override;
  void msgError(const char* module, const char* file, int line, const char* revision,
                const char* fmt, va_list args) override;
  void msgInfo(const char* module, const char* file, int line, const char* revision,
               const char* fmt, va_list args) override;
  void msgWarning(const char* module, const char* file, int line, const char* revision,
                  const char* fmt, va_list args) override;
  void msgInternal(const char* module, const char* file, int line, const char* revision,
                   const char* fmt, va_list args) override;
  void msgFatal(const char* module, const char* file, int line, const char* revision,
                const char* fmt, va_list args) override;
  void msgUserFatal(const char* module, const char* file, int line, const char* revision,
                    const char* fmt, va_list args) override;
  void msgDebug(const char* module, const char* file, int line, const char* revision,
                const char* fmt, va_list args) override;

  // The same by catalogue number: the text from Port_MsgDispatcher::parseMsgByNum
  // of the entry for (module, num), the number as given.
  void msgStatusByNum(const char* module, const char* file, int line, const char* revision, int num,
                      va_list args) override;
  void msgErrorByNum(const char* module, const char* file, int line, const char* revision, int num,
                     va_list args) override;
  void msgInfoByNum(const char* module, const char* file, int line, const char* revision, int num,
                    va_list args) override;
  void msgWarningByNum(const char* module, const char* file, int line, const char* revision,
                       int num, va_list args) override;
  void msgInternalByNum(const char* module, const char* file, int line, const char* revision,
                        int num, va_list args) override;
  void msgFatalByNum(const char* module, const char* file, int line, const char* revision, int num,
                     va_list args) override;
  void msgUserFatalByNum(const char* module, const char* file, int line, const char* revision,
                         int num, va_list args) override;
  void msgDebugByNum(const char* module, const char* file, int line, const char* revision, int num,
                     va_list args) override;

  // Messages counted per type since construction or the last reset.
  int getStatCount() const override;
  int getErrCount() const override;
  int getWarnCount() const override;
  int getInfoCount() const override;
  int getIntCount() const override;
  int getFatalCount() const override;
  int getUserFatalCount() const override;
  int getDbgCount() const override;

  void resetStatCount() override;
  void resetErrCount() override;
  void resetWarnCount() override;
  void resetInfoCount() override;
  void resetIntCount() override;
  void resetFatalCount() override;
  void resetUserFatalCount() override;
  void resetDbgCount() override;

  // Type switches: error, warning, status, debug, internal, info and
  // exception can be switched off and on; fatal and user fatal are always on
  // and other values always off.
  void turnOffMsg(MsgType type) override;
  void turnOnMsg(MsgType type) override;
  bool isMsgOn(MsgType type) const override;

 private:
  friend class Port_MsgManDefaultImp;

  Port_MsgManDefaultImp* imp_;
};
