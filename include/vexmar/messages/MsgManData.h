// MsgManData.h
//
// Port_MsgManData, the one-shot record through which library and tool code
// issue messages: it holds where a message comes from (module, source file,
// line, revision); the one issuing call made on it forwards the message to the
// dispatcher, or to one given manager, and then deletes the record. Fatal and
// user-fatal operations also end the process with their exit code.
//
//   Port_MsgManData::createObject("Portability", "Port_File", __LINE__, "$Revision: 1.5 $")
//       .issueError("Cannot open file '%s'.\n", name);
//   Port_MsgManData::createObject("Tool", __FILE__, __LINE__, "1.0").issueFatal(19, "Out of disk.\n");
#pragma once

#include <cstddef>

#include "vexmar/foundation/Export.h"

#include "vexmar/messages/MsgMan.h"

// Port_MsgManData
//
// A record made by createObject() and consumed by exactly one issuing call,
// which frees it even when the dispatcher or manager throws; never use a
// record after its issuing call. The format is the caller's own (a catalogue
// format); text from outside the program belongs in the arguments, never in
// the format. Any thread may create and consume its own records. A null
// manager issues nothing (fatal operations still end the process).
class PORT_API Port_MsgManData {
 public:
  using MsgType = Port_MsgMan::MsgType;

  // Copies the three texts (a null text stays null).
  Port_MsgManData(const char* module, const char* file, int line, const char* revision);
  ~Port_MsgManData();
  Port_MsgManData(const Port_MsgManData&) = delete;
  Port_MsgManData& operator=(const Port_MsgManData&) = delete;

  // A new record on the heap; the next issuing call on it deletes it.
  static Port_MsgManData& createObject(const char* module, const char* file, int line,
                                       const char* revision);

  // Records come and go once a message: each thread keeps the block of its
  // last record for its next one.
  static void* operator new(std::size_t size);
  static void operator delete(void* block) noexcept;

  // Through the dispatcher.
  void issueStatus(const char* fmt, ...);
  void issueError(const char* fmt, ...);
  void issueInfo(const char* fmt, ...);
  void issueWarning(const char* fmt, ...);
  void issueInternal(const char* fmt, ...);
  void issueDebug(const char* fmt, ...);
  // Issue, store `exitCode` as the dispatcher's exit value, delete the record,
  // then end the process through Port_MsgDispatcher::abort().
  [[noreturn]] void issueFatal(int exitCode, const char* fmt, ...);
  [[noreturn]] void issueUserFatal(int exitCode, const char* fmt, ...);

  void issueStatusByNum(int num, ...);
  void issueErrorByNum(int num, ...);
  void issueInfoByNum(int num, ...);
  void issueWarningByNum(int num, ...);
  void issueInternalByNum(int num, ...);
  void issueDebugByNum(int num, ...);
  [[noreturn]] void issueFatalByNum(int exitCode, int num, ...);
  [[noreturn]] void issueUserFatalByNum(int exitCode, int num, ...);

  // Issues an error, warning, info or status message when `doIssue` is
  // non-zero; any other type issues nothing. The record is consumed either way.
  void issueErrwarn(MsgType type, unsigned char doIssue, const char* fmt, ...);
  // The same by number, without the switch.
  void issueErrwarnByNum(MsgType type, int num, ...);

  // Port_MsgDispatcher::printMsg with the type, the text and the record's place.
  void print(MsgType type, const wchar_t* text);

  // To one manager, through its Port_MsgMan operations.
  void issueMsgManStatus(Port_MsgMan* manager, const char* fmt, ...);
  void issueMsgManError(Port_MsgMan* manager, const char* fmt, ...);
  void issueMsgManInfo(Port_MsgMan* manager, const char* fmt, ...);
  void issueMsgManWarning(Port_MsgMan* manager, const char* fmt, ...);
  void issueMsgManInternal(Port_MsgMan* manager, const char* fmt, ...);
  void issueMsgManDebug(Port_MsgMan* manager, const char* fmt, ...);
  [[noreturn]] void issueMsgManFatal(Port_MsgMan* manager, int exitCode, const char* fmt, ...);
  [[noreturn]] void issueMsgManUserFatal(Port_MsgMan* manager, int exitCode, const char* fmt,
                                         ...);

  void issueMsgManStatusByNum(Port_MsgMan* manager, int num, ...);
  void issueMsgManErrorByNum(Port_MsgMan* manager, int num, ...);
  void issueMsgManInfoByNum(Port_MsgMan* manager, int num, ...);
  void issueMsgManWarningByNum(Port_MsgMan* manager, int num, ...);
  void issueMsgManInternalByNum(Port_MsgMan* manager, int num, ...);
  void issueMsgManDebugByNum(Port_MsgMan* manager, int num, ...);
  [[noreturn]] void issueMsgManFatalByNum(Port_MsgMan* manager, int exitCode, int num, ...);
  [[noreturn]] void issueMsgManUserFatalByNum(Port_MsgMan* manager, int exitCode, int num, ...);

  void issueMsgManErrwarn(Port_MsgMan* manager, MsgType type, unsigned char doIssue,
                          const char* fmt, ...);
  void issueMsgManErrwarnByNum(Port_MsgMan* manager, MsgType type, int num, ...);

  void printMsgMan(Port_MsgMan* manager, MsgType type, const wchar_t* text, int num);
  void printMsgMan(Port_MsgMan* manager, MsgType type, const wchar_t* text);

  // Accepts any arguments and does nothing: the stand-in for debug messages a
  // build leaves out.
  static void debugStub(...);

 private:
  char* module_;
  char* file_;
  int line_;
  char* revision_;
  char* copies_;  // the block that holds the three copies: local_ or a new array
  // Room for the usual texts ("Portability", a source name, a revision).
  static constexpr std::size_t kLocalRoom = 64;
  char local_[kLocalRoom];
};
