// MessageDispatcher.h
//
// SvcC::CMessageDispatcher, the message dispatcher component: the set of
// registered managers (a Port_MsgManDefault first), header words, the
// catalogue with translation, formatting, filtering, XML output, counting
// over the managers and the exit path. The library's facade Port_MsgDispatcher
// reaches it through SvcI::IMessageDispatcher.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "Catalogue.h"
#include "ManagerSet.h"
#include "MsgFilter.h"
#include "XmlLog.h"
#include "messages/MsgNarrowFormat.h"
#include "vexmar/components/RefCountPtr.h"
#include "vexmar/messages/MsgDispatcher.h"

namespace SvcC {

// CMessageDispatcher
//
// Created by the component's factory with no reference counted; the
// Release() that drops the last reference deletes it, and with it the
// default manager it made. Every operation may be called from any thread.
//
// Issuing delivers to every registered manager that is enabled (fatal and
// user-fatal messages also to disabled ones) through its Port_MsgMan
// operation for the type, with va_list copies of the arguments; an exception
// thrown by a manager goes back to the caller. While the dispatcher is
// disabled only fatal and user-fatal messages are delivered. The fatal kinds
// also store their exit code as the exit value; ending the process is the
// caller's abort().
//
// What the operations left open do here:
// - Counters: getXxxCount() is the highest count among the registered
//   managers (each counts what it wrote, so the highest is the number
//   written at least once); the forms with a flag give, for false, the
//   default manager's own count. resetXxxCount() resets every manager.
// - abort(): flushes the C streams, calls the abort function (setAbort;
//   getDefaultAbortFn() flushes standard output and error), then ends the
//   process with the exit value (19 until set): at once without exit
//   handlers when VMR_DROPCORE is set, normally otherwise. An abort function
//   that aborts again ends at once; a second thread that aborts waits for
//   the first to end the process. exit(code) is the same without the abort
//   function. unsetAbort(fn) puts the default back when fn is the current one.
// - Catalogue (Catalogue.h, CatalogueFile.h): lookupMsg finds the entry whose
//   usenglish text is the format; its text is the message language's.
//   parseMsg formats the entry's text only when it takes the same arguments
//   as the format, else the format itself; parseMsgByNum without an entry
//   gives message 65 ("Message number %d has no catalogue entry.\n");
//   the sub-class forms format the sub-class without its "XML"/"HTML" prefix,
//   or the plain text when the entry has none. loadMsgs(name) reads the
//   catalogue file `name`, or searches the installation again for the module
//   `name`; problems in catalogue files are issued as warnings (message 60).
// - Formatting (MsgFormat.h): printf conventions plus the library's "%z",
//   "%I", "%U"; widths and precisions of any size, within one limit for the
//   whole formatted message, kMaxMessageLength (1,048,576 characters): a
//   conversion that would pass it is shown as written, as a malformed one.
// - translateMsg with a type and a flag: the flag tells whether a message of
//   that type with that entry would be issued now (enabled, filter).
// - retrieveLocalizedMsgStr(module, result, num, texts): entry `num` of the
//   module with each conversion filled by the next text; empty without one.
// - printMsg with two flags: the first applies the filter (by the number),
//   the second writes the XML record; the shorter forms set both.
// - Filtering (MsgFilter.h) and XML records (XmlLog.h): see there; the second
//   argument of turnOnXmlMsg appends to the file instead of starting it anew.
//   A bad filter item or an XML file that cannot be opened is reported as a
//   warning and gives false.
// - controlMessageProcessing: items separated by ',', ';' or blanks, case
//   ignored: "enable", "disable", "<type>=on|off" (error, warning, status,
//   debug, internal, info, exception: switched in every registered manager),
//   "exitval=<n>", "linewidth=<n>", "filter=off", "xml=off",
//   "catalogue=<module>" (issues the module's entries as status messages).
//   All items are checked before any applies: one unknown item is reported
//   and nothing changes (false).
// - turnOnXIPCMessages and its port and host are kept; no network is ever
//   opened, and turning forwarding on issues a warning saying so.
// - The narrow road (messages/MsgNarrowFormat.h): the facade finds it as a
//   base of the component, so the default manager formats plain messages
//   straight to bytes.
class CMessageDispatcher final : public SvcI::IMessageDispatcher,
                                 public KexI::IRefCount,
                                 public CommonI::IRefCounted,
                                 public Port::detail::MsgNarrowFormat {
 public:
  CMessageDispatcher();
  ~CMessageDispatcher() override;

  KexI::IInterface* GetInterface(const Port::XUID& id) override;
  int AddRef() override;
  int Release() override;

  const wchar_t* getMsgHeader(MsgType type) override;
  Port_MsgMan* getDefaultMsgMan() override;
  unsigned char addMsgMan(Port_MsgMan* manager) override;
  unsigned char removeMsgMan(Port_MsgMan* manager) override;
  unsigned char containsMsgMan(Port_MsgMan* manager) override;
  void setExitVal(int value) override;
  int getExitVal() override;
  AbortFn getDefaultAbortFn() override;
  void setAbort(AbortFn fn) override;
  void unsetAbort(AbortFn fn) override;
  [[noreturn]] void abort() override;
  [[noreturn]] void exit(int code) override;
  void setMaxLineWidth(int width) override;
  void enable() override;
  void disable() override;
  unsigned char isEnabled() override;

  wchar_t* translateMsgVa(int* num, const char* module, MsgType type, bool& flag, const char* fmt,
                          va_list args) override;
  wchar_t* translateMsgVa(int* num, const char* module, const char* fmt, va_list args) override;
  wchar_t* translateMsgVa(const char* module, const char* fmt, va_list args) override;
  wchar_t* translateMsgSubClassVa(const char* module, MsgType type, const char* kind, const char* fmt,
                                  va_list args) override;

  void printMsg(MsgType type, const wchar_t* text, int num, const char* module, const char* file,
                int line, const char* revision, bool filter, bool xml) override;
  void printMsg(MsgType type, const wchar_t* text, int num, const char* module, const char* file,
                int line, const char* revision) override;
  void printMsg(MsgType type, const wchar_t* text, const char* module, const char* file, int line,
                const char* revision) override;

  void issueStatusMsg(const char* module, const char* file, int line, const char* revision,
                      const char* fmt, va_list args) override;
  void issueErrorMsg(const char* module, const char* file, int line, const char* revision,
                     const char* fmt, va_list args) override;
  void issueInfoMsg(const char* module, const char* file, int line, const char* revision,
                    const char* fmt, va_list args) override;
  void issueWarningMsg(const char* module, const char* file, int line, const char* revision,
                       const char* fmt, va_list args) override;
  void issueInternalMsg(const char* module, const char* file, int line, const char* revision,
                        const char* fmt, va_list args) override;
  void issueDebugMsg(const char* module, const char* file, int line, const char* revision,
                     const char* fmt, va_list args) override;
  void issueFatalMsg(const char* module, const char* file, int line, const char* revision,
                     int exitCode, const char* fmt, va_list args) override;
  void issueUserFatalMsg(const char* module, const char* file, int line, const char* revision,
                         int exitCode, const char* fmt, va_list args) override;

  void issueStatusMsgByNum(const char* module, const char* file, int line, const char* revision,
                           int num, va_list args) override;
  void issueErrorMsgByNum(const char* module, const char* file, int line, const char* revision,
                          int num, va_list args) override;
  void issueInfoMsgByNum(const char* module, const char* file, int line, const char* revision,
                         int num, va_list args) override;
  void issueWarningMsgByNum(const char* module, const char* file, int line, const char* revision,
                            int num, va_list args) override;
  void issueInternalMsgByNum(const char* module, const char* file, int line, const char* revision,
                             int num, va_list args) override;
  void issueDebugMsgByNum(const char* module, const char* file, int line, const char* revision,
                          int num, va_list args) override;
  void issueFatalMsgByNum(const char* module, const char* file, int line, const char* revision,
                          int exitCode, int num, va_list args) override;
  void issueUserFatalMsgByNum(const char* module, const char* file, int line, const char* revision,
                              int exitCode, int num, va_list args) override;

  int getStatCount() override;
  int getErrCount(bool all) override;
  int getWarnCount(bool all) override;
  int getInfoCount(bool all) override;
  int getIntCount() override;
  int getFatalCount() override;
  int getUserFatalCount() override;
  int getDbgCount() override;

  void resetStatCount() override;
  void resetErrCount() override;
  void resetWarnCount() override;
  void resetInfoCount() override;
  void resetIntCount() override;
  void resetFatalCount() override;
  void resetUserFatalCount() override;
  void resetDbgCount() override;

  wchar_t* getCopyright() override;
  unsigned char loadMsgs(const char* name) override;

  const Port_Message* lookupMsg(const char* module, const char* fmt) override;
  const Port_Message* lookupMsgByNum(const char* module, int num) override;
  const wchar_t* lookupMsgTranslation(const char* module, const char* fmt) override;
  const wchar_t* lookupMsgTranslationByNum(const char* module, int num) override;
  const wchar_t* lookupMsgSubClass(const char* module, const char* kind, const char* fmt) override;
  const wchar_t* lookupMsgSubClassByNum(const char* module, const char* kind, int num) override;

  wchar_t* parseMsgVa(const char* fmt, const Port_Message* msg, va_list args) override;
  wchar_t* parseMsgByNumVa(int num, const Port_Message* msg, va_list args) override;
  wchar_t* parseMsgSubClassVa(const char* kind, MsgType type, const char* fmt,
                              const Port_Message* msg, va_list args) override;
  wchar_t* parseMsgSubClassByNumVa(const char* kind, MsgType type, int num, const Port_Message* msg,
                                   va_list args) override;

  Port_MsgManList getAllMsgMans() override;

  bool turnOnFiltering(const char* include, const char* exclude) override;
  void turnOffFiltering() override;
  bool turnOnXmlMsg(const char* file) override;
  bool turnOnXmlMsg(const char* file, bool append) override;
  bool isFilteringOn() override;
  bool controlMessageProcessing(const char* control) override;
  void turnOnXIPCMessages(bool on) override;
  void setXIPCMessagesPort(unsigned int port) override;
  void setXIPCMessagesHost(const char* host) override;
  void retrieveLocalizedMsgStr(const Port::StringBase<char>& key, Port::StringBase<char>& result,
                               unsigned int num, const std::vector<const char*>& args) override;

 private:
  SvcI::IMessageDispatcher* formattingComponent() override { return this; }
  bool formatAscii(std::string& out, const char* fmt, const Port_Message* message,
                   va_list args) override;

  using FormatCall = void (Port_MsgMan::*)(const char*, const char*, int, const char*, const char*,
                                           va_list);
  using NumCall = void (Port_MsgMan::*)(const char*, const char*, int, const char*, int, va_list);

  void issueByFormat(MsgType type, FormatCall call, const char* module, const char* file, int line,
                     const char* revision, const char* fmt, va_list args);
  void issueByNum(MsgType type, NumCall call, const char* module, const char* file, int line,
                  const char* revision, int num, va_list args);
  // Whether a message of `type` with entry `message` is to be issued.
  bool admits(MsgType type, const Port_Message* message) const;
  // The XML record of a message issued by format or number, when XML is on.
  void logXml(MsgType type, const Port_Message* message, const char* module, const char* file,
              int line, const char* fmt, int num, va_list args);
  // Counter `get` over the managers: the highest count among them.
  int highest(int (Port_MsgMan::*get)() const);
  void resetAll(void (Port_MsgMan::*reset)());
  // Issues the catalogue problems as warnings (outside every lock).
  void report(const std::vector<std::string>& problems);
  void warn(const char* fmt, ...);
  [[noreturn]] void endProcess(int code, bool runAbortFn);
  // Issues every entry of `module` as a status message, in number order.
  void listCatalogue(const std::string& module);

  std::atomic<int> references_{0};
  msgdisp::Catalogue catalogue_;
  std::unique_ptr<Port_MsgMan> defaultManager_;
  msgdisp::ManagerSet managers_;
  std::atomic<int> exitValue_{19};
  std::atomic<AbortFn> abortFn_;
  std::atomic<bool> enabled_{true};
  msgdisp::MsgFilter filter_;
  msgdisp::XmlLog xml_;
  std::atomic<bool> forwarding_{false};
  std::atomic<unsigned int> forwardingPort_{0};
  std::mutex forwardingMutex_;
  std::string forwardingHost_;
};

}  // namespace SvcC
