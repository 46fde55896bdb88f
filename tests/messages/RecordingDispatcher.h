// RecordingDispatcher.h
//
// Test doubles of the message interfaces: a dispatcher component and a
// manager that log every call with its arguments (va_list arguments formatted
// through their format), answer with fixed, recognisable values, and on abort
// or exit print their log to standard error before ending the process, so
// that death tests can read the order of calls.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "vexmar/foundation/StringBase.h"
#include "vexmar/messages/MsgDispatcher.h"

namespace testing_msg {

// Null becomes the text "(null)", because building a std::string from a null pointer is undefined.
// The log entries and the catalogue keys both go through here, so a null module is logged and
// looked up as the same text as a literal "(null)".
inline std::string str(const char* text) { return text != nullptr ? text : "(null)"; }

// Wide to narrow for logs: ASCII kept, anything else as '?'.
inline std::string str(const wchar_t* text) {
  // Same null text as the narrow overload, so a log entry shows a missing wide text in the same
  // way as a missing narrow one.
  if (text == nullptr) return "(null)";
  std::string out;
  // The test against 0 matters where wchar_t is signed: a negative value would otherwise pass the
  // test against 128 and be cast to a meaningless char. The mapping loses information: two texts
  // that differ only outside ASCII give the same log entry.
  for (; *text != L'\0'; ++text) out += (*text >= 0 && *text < 128) ? static_cast<char>(*text) : '?';
  return out;
}

// A new wide copy of ASCII-or-bytes `text`, freed by the receiver with array delete.
inline wchar_t* newWide(const std::string& text) {
  // One element more than the text holds, for the terminator written after the loop; an empty text
  // still yields a valid one-element array that the receiver must free.
  auto* out = new wchar_t[text.size() + 1];
  // The cast through unsigned char stops sign extension. Where char is signed, byte 0xE9 would
  // otherwise widen to -23 instead of 233.
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = static_cast<unsigned char>(text[i]);
  out[text.size()] = L'\0';
  return out;
}

// Joins the source position into one comma-separated piece that the printing, issuing and manager
// entries share, for example "mod,a.cpp,12,r1". Tests that compare whole entries depend on this
// order and on there being no spaces.
inline std::string place(const char* module, const char* file, int line, const char* revision) {
  return str(module) + "," + str(file) + "," + std::to_string(line) + "," + str(revision);
}

// Formats `fmt` with `args` when formatting is on; the raw format otherwise.
inline std::string formatted(bool on, const char* fmt, va_list args) {
  // On this path the arguments stay unread and the "fmt=" prefix marks the text as unformatted:
  // "n=%d" comes back as "fmt=n=%d", and a null format as "fmt=(null)".
  if (!on || fmt == nullptr) return "fmt=" + str(fmt);
  va_list copy;
  // The text is formatted twice, once to measure and once to write, and each pass uses up its
  // argument list. The measuring pass therefore works on a copy, leaving `args` unread for the
  // second.
  va_copy(copy, args);
  // With a null buffer and size 0, vsnprintf writes nothing and returns the length the text would
  // have, not counting the terminator. A negative result means that formatting failed, and no
  // buffer may be sized from it.
  const int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (n < 0) return "fmt-error";
  // The extra character is room for the terminator, without which vsnprintf would cut off the last
  // character. For "n=%d" with 5, n is 3, the buffer has 4 characters, and the resize below drops
  // the terminator to leave "n=5".
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  // This pass reads the caller's own list, so `args` can't be read again after the call. The
  // doubles therefore format each list only once.
  std::vsnprintf(out.data(), out.size(), fmt, args);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// The log shared by the doubles of one test.
class CallLog {
 public:
  // Taken by value and moved in, so the caller builds the text before the lock is taken and the
  // lock covers only the append. Entries keep the order in which callers get the lock.
  void add(std::string entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(std::move(entry));
  }
  // Returns a copy, so the caller can walk it without the lock while other threads go on adding
  // entries.
  std::vector<std::string> entries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
  }
  std::string last() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty log gives an empty string, since back() on an empty vector is undefined.
    return entries_.empty() ? std::string() : entries_.back();
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
  }
  // Every entry on its own line on standard error.
  void dump() const {
    // Works on the copy from entries() and takes no lock itself: the mutex isn't recursive, so
    // holding it here while calling entries() would lock it twice on one thread.
    for (const std::string& e : entries()) std::fprintf(stderr, "%s\n", e.c_str());
    std::fflush(stderr);
  }

 private:
  // Mutable so that the const readers can lock it too.
  mutable std::mutex mutex_;
  std::vector<std::string> entries_;
};

// RecordingDispatcher
//
// Answers: getExitVal the stored value (7 until set), counters 11..18 (plus
// 100 when their flag is true), headers "HDR<type>", translations and parsed
// texts formatted from the catalogue text when the catalogue has the format,
// from the format otherwise. Managers added are kept for getAllMsgMans.
class RecordingDispatcher : public SvcI::IMessageDispatcher {
 public:
  // Keeps a reference to the log, so the log must outlive the dispatcher. Several doubles can be
  // given the same log, which then shows the order of calls across them.
  explicit RecordingDispatcher(CallLog& log) : log_(log) {
    // The header texts are built once and kept as members, which is what lets getMsgHeader hand
    // out plain pointers. Type 3 gets "HDR3".
    for (int t = 0; t < 9; ++t) headers_[t] = L"HDR" + std::to_wstring(t);
  }

  // Catalogue entry for (module, format).
  void addMessage(const char* module, const char* fmt, int num, const wchar_t* text) {
    // emplace leaves an existing entry alone, so the first text added for a module and format
    // stays and a later one for the same pair is ignored. Null arguments are stored under
    // "(null)", which is also how find() looks them up.
    catalogue_.emplace(std::make_pair(str(module), str(fmt)), Port_Message(num, "alias", text));
  }
  // Turned off, the issuing operations by format log the raw format, and translations and parsed
  // texts come back as "fmt=" plus their source text, without the arguments being read.
  void setFormatting(bool on) { format_ = on; }
  // Makes the issuing operations by format throw after logging.
  void setThrowing(bool on) { throwing_ = on; }

  KexI::IInterface* GetInterface(const Port::XUID&) override {
    log_.add("GetInterface");
    // The requested id is ignored: the same object is returned whatever interface is asked for.
    return this;
  }

  const wchar_t* getMsgHeader(MsgType type) override {
    log_.add("getMsgHeader(" + std::to_string(type) + ")");
    // Types 0 to 8 have a header; anything else gives null instead of an index past the array. The
    // pointer belongs to this object and must not be freed by the caller.
    return (type >= 0 && type < 9) ? headers_[type].c_str() : nullptr;
  }
  Port_MsgMan* getDefaultMsgMan() override {
    log_.add("getDefaultMsgMan");
    // The manager added first counts as the default. When it is removed, the next in order takes
    // its place, and with none left the answer is null.
    return managers_.empty() ? nullptr : managers_.front();
  }
  unsigned char addMsgMan(Port_MsgMan* m) override {
    log_.add("addMsgMan");
    // Only the pointer is kept: the caller still owns the manager. Adding the same one twice
    // stores it twice, and each removal then takes out one of them.
    managers_.push_back(m);
    return 1;
  }
  unsigned char removeMsgMan(Port_MsgMan* m) override {
    log_.add("removeMsgMan");
    for (auto it = managers_.begin(); it != managers_.end(); ++it) {
      if (*it == m) {
        managers_.erase(it);
        // Returns at once because erase invalidates the iterator, so the loop must not go on with
        // it. Only the first match is removed.
        return 1;
      }
    }
    return 0;
  }
  unsigned char containsMsgMan(Port_MsgMan* m) override {
    log_.add("containsMsgMan");
    for (Port_MsgMan* x : managers_)
      if (x == m) return 1;
    return 0;
  }
  void setExitVal(int v) override {
    log_.add("setExitVal(" + std::to_string(v) + ")");
    // Besides being the answer of getExitVal, this value becomes the process status when abort()
    // ends the process.
    exitVal_ = v;
  }
  int getExitVal() override {
    log_.add("getExitVal");
    return exitVal_;
  }
  AbortFn getDefaultAbortFn() override {
    log_.add("getDefaultAbortFn");
    // The address serves as an identity: setAbort and unsetAbort compare against it, so the log
    // shows whether a caller passed on the function it got here.
    return &defaultAbort;
  }
  // The function is logged but not stored, so abort() doesn't call it.
  void setAbort(AbortFn fn) override { log_.add(fn == &defaultAbort ? "setAbort(default)" : "setAbort"); }
  void unsetAbort(AbortFn fn) override {
    log_.add(fn == &defaultAbort ? "unsetAbort(default)" : "unsetAbort");
  }
  void abort() override {
    log_.add("abort");
    // The log is written before std::exit because that call doesn't return. The process ends with
    // exitVal_, so a death test sees status 7 unless setExitVal was called first.
    if (!returnFromAbort_) {
      log_.dump();
      std::exit(exitVal_);
    }
  }
  void exit(int code) override {
    log_.add("exit(" + std::to_string(code) + ")");
    if (!returnFromAbort_) {
      log_.dump();
      // Ends with the code passed in, not with the stored exit value that abort() uses.
      std::exit(code);
    }
  }
  // Makes abort and exit return, as a faulty component might.
  void setReturnFromAbort(bool on) { returnFromAbort_ = on; }

  void setMaxLineWidth(int w) override { log_.add("setMaxLineWidth(" + std::to_string(w) + ")"); }
  void enable() override { log_.add("enable"); }
  void disable() override { log_.add("disable"); }
  // A fixed answer: enable and disable are logged but don't change it.
  unsigned char isEnabled() override {
    log_.add("isEnabled");
    return 1;
  }

  wchar_t* translateMsgVa(int* num, const char* module, MsgType type, bool& flag, const char* fmt,
                          va_list args) override {
    // The flag is logged with its incoming value, before the line below flips it. The "4", "2" and
    // "1" in the entry names tell the overloads apart in the log.
    log_.add("translateMsg4(" + str(module) + "," + std::to_string(type) + "," +
             (flag ? "true" : "false") + ")");
    // Flipped so that a test can see whether the reference reaches the caller's own variable: a
    // caller passing true must find false afterwards.
    flag = !flag;
    return translate(num, module, fmt, args);
  }
  wchar_t* translateMsgVa(int* num, const char* module, const char* fmt, va_list args) override {
    log_.add("translateMsg2(" + str(module) + ")");
    return translate(num, module, fmt, args);
  }
  wchar_t* translateMsgVa(const char* module, const char* fmt, va_list args) override {
    log_.add("translateMsg1(" + str(module) + ")");
    // This overload has no place for a message number, so null is passed and translate() skips
    // writing one.
    return translate(nullptr, module, fmt, args);
  }
  wchar_t* translateMsgSubClassVa(const char* module, MsgType type, const char* kind,
                                  const char* fmt, va_list args) override {
    log_.add("translateMsgSubClass(" + str(module) + "," + std::to_string(type) + "," + str(kind) +
             ")");
    return translate(nullptr, module, fmt, args);
  }

  // The digit in each printMsg entry is the number of parameters of that overload, so a test can
  // tell which one a call reached. The two flags end the entry as a pair of digits: true and false
  // give "10".
  void printMsg(MsgType type, const wchar_t* text, int num, const char* module, const char* file,
                int line, const char* revision, bool a, bool b) override {
    log_.add("printMsg9(" + std::to_string(type) + "," + str(text) + "," + std::to_string(num) +
             "," + place(module, file, line, revision) + "," + (a ? "1" : "0") + (b ? "1" : "0") +
             ")");
  }
  void printMsg(MsgType type, const wchar_t* text, int num, const char* module, const char* file,
                int line, const char* revision) override {
    log_.add("printMsg7(" + std::to_string(type) + "," + str(text) + "," + std::to_string(num) +
             "," + place(module, file, line, revision) + ")");
  }
  void printMsg(MsgType type, const wchar_t* text, const char* module, const char* file, int line,
                const char* revision) override {
    log_.add("printMsg6(" + std::to_string(type) + "," + str(text) + "," +
             place(module, file, line, revision) + ")");
  }

// Defines one issuing operation that logs under its own name, as in
// "issueInfoMsg(mod,a.cpp,12,r1,n=5)". The entry is added before the throw, so the log shows the
// call even when the exception reaches the test, and the exception text is the operation's name.
#define TESTING_MSG_ISSUE(name)                                                                 \
  void name(const char* module, const char* file, int line, const char* revision,              \
            const char* fmt, va_list args) override {                                           \
    log_.add(#name "(" + place(module, file, line, revision) + "," + formatted(format_, fmt, args) + \
             ")");                                                                              \
    if (throwing_) throw std::runtime_error(#name);                                             \
  }
  TESTING_MSG_ISSUE(issueStatusMsg)
  TESTING_MSG_ISSUE(issueErrorMsg)
  TESTING_MSG_ISSUE(issueInfoMsg)
  TESTING_MSG_ISSUE(issueWarningMsg)
  TESTING_MSG_ISSUE(issueInternalMsg)
  TESTING_MSG_ISSUE(issueDebugMsg)
#undef TESTING_MSG_ISSUE

  void issueFatalMsg(const char* module, const char* file, int line, const char* revision,
                     int code, const char* fmt, va_list args) override {
    // The code goes into the entry between the position and the text. It is only logged: the
    // process isn't ended here.
    log_.add("issueFatalMsg(" + place(module, file, line, revision) + "," + std::to_string(code) +
             "," + formatted(format_, fmt, args) + ")");
    if (throwing_) throw std::runtime_error("issueFatalMsg");
  }
  void issueUserFatalMsg(const char* module, const char* file, int line, const char* revision,
                         int code, const char* fmt, va_list args) override {
    log_.add("issueUserFatalMsg(" + place(module, file, line, revision) + "," +
             std::to_string(code) + "," + formatted(format_, fmt, args) + ")");
  }

  // By number the double takes one int argument, so that forwarding of the
  // arguments shows.
#define TESTING_MSG_ISSUE_BY_NUM(name)                                                       \
  void name(const char* module, const char* file, int line, const char* revision, int num,  \
            va_list args) override {                                                         \
    log_.add(#name "(" + place(module, file, line, revision) + "," + std::to_string(num) +  \
             ",arg=" + std::to_string(va_arg(args, int)) + ")");                             \
  }
  // These operations read exactly one int from the list, so a test must pass at least one int
  // argument; with none, or with another type, va_arg is undefined. Number 5 with argument 42 ends
  // the entry in ",5,arg=42)".
  TESTING_MSG_ISSUE_BY_NUM(issueStatusMsgByNum)
  TESTING_MSG_ISSUE_BY_NUM(issueErrorMsgByNum)
  TESTING_MSG_ISSUE_BY_NUM(issueInfoMsgByNum)
  TESTING_MSG_ISSUE_BY_NUM(issueWarningMsgByNum)
  TESTING_MSG_ISSUE_BY_NUM(issueInternalMsgByNum)
  TESTING_MSG_ISSUE_BY_NUM(issueDebugMsgByNum)
#undef TESTING_MSG_ISSUE_BY_NUM

  void issueFatalMsgByNum(const char* module, const char* file, int line, const char* revision,
                          int code, int num, va_list args) override {
    log_.add("issueFatalMsgByNum(" + place(module, file, line, revision) + "," +
             std::to_string(code) + "," + std::to_string(num) +
             ",arg=" + std::to_string(va_arg(args, int)) + ")");
  }
  void issueUserFatalMsgByNum(const char* module, const char* file, int line,
                              const char* revision, int code, int num, va_list args) override {
    log_.add("issueUserFatalMsgByNum(" + place(module, file, line, revision) + "," +
             std::to_string(code) + "," + std::to_string(num) +
             ",arg=" + std::to_string(va_arg(args, int)) + ")");
  }

  int getStatCount() override { return count("getStatCount", 11); }
  // The flag isn't in the log entry but shows in the result: 12 for false and 112 for true. As the
  // base values all differ, a result also tells which counter was asked.
  int getErrCount(bool flag) override { return count("getErrCount", 12 + (flag ? 100 : 0)); }
  int getWarnCount(bool flag) override { return count("getWarnCount", 13 + (flag ? 100 : 0)); }
  int getInfoCount(bool flag) override { return count("getInfoCount", 14 + (flag ? 100 : 0)); }
  int getIntCount() override { return count("getIntCount", 15); }
  int getFatalCount() override { return count("getFatalCount", 16); }
  int getUserFatalCount() override { return count("getUserFatalCount", 17); }
  int getDbgCount() override { return count("getDbgCount", 18); }

  void resetStatCount() override { log_.add("resetStatCount"); }
  void resetErrCount() override { log_.add("resetErrCount"); }
  void resetWarnCount() override { log_.add("resetWarnCount"); }
  void resetInfoCount() override { log_.add("resetInfoCount"); }
  void resetIntCount() override { log_.add("resetIntCount"); }
  void resetFatalCount() override { log_.add("resetFatalCount"); }
  void resetUserFatalCount() override { log_.add("resetUserFatalCount"); }
  void resetDbgCount() override { log_.add("resetDbgCount"); }

  wchar_t* getCopyright() override {
    log_.add("getCopyright");
    // A new array on each call, owned by the caller.
    return newWide("(c) test");
  }
  unsigned char loadMsgs(const char* name) override {
    log_.add("loadMsgs(" + str(name) + ")");
    // Only the name "good" loads, which gives tests both outcomes. A null name compares as
    // "(null)" and fails.
    return str(name) == "good" ? 1 : 0;
  }

  const Port_Message* lookupMsg(const char* module, const char* fmt) override {
    log_.add("lookupMsg(" + str(module) + "," + str(fmt) + ")");
    // The pointer refers to the entry inside the catalogue and is null when there is none. It
    // stays valid while further messages are added, since std::map doesn't move its elements.
    return find(module, fmt);
  }
  const Port_Message* lookupMsgByNum(const char* module, int num) override {
    log_.add("lookupMsgByNum(" + str(module) + "," + std::to_string(num) + ")");
    return findByNum(module, num);
  }
  const wchar_t* lookupMsgTranslation(const char* module, const char* fmt) override {
    log_.add("lookupMsgTranslation(" + str(module) + "," + str(fmt) + ")");
    const Port_Message* m = find(module, fmt);
    return m != nullptr ? m->getMsgText() : nullptr;
  }
  const wchar_t* lookupMsgTranslationByNum(const char* module, int num) override {
    log_.add("lookupMsgTranslationByNum(" + str(module) + "," + std::to_string(num) + ")");
    const Port_Message* m = findByNum(module, num);
    return m != nullptr ? m->getMsgText() : nullptr;
  }
  const wchar_t* lookupMsgSubClass(const char* module, const char* kind, const char* fmt) override {
    log_.add("lookupMsgSubClass(" + str(module) + "," + str(kind) + "," + str(fmt) + ")");
    const Port_Message* m = find(module, fmt);
    // The catalogue is searched by module and format alone; the kind is then left to the message
    // found.
    return m != nullptr ? m->getMsgSubClass(kind) : nullptr;
  }
  const wchar_t* lookupMsgSubClassByNum(const char* module, const char* kind, int num) override {
    log_.add("lookupMsgSubClassByNum(" + str(module) + "," + str(kind) + "," +
             std::to_string(num) + ")");
    const Port_Message* m = findByNum(module, num);
    return m != nullptr ? m->getMsgSubClass(kind) : nullptr;
  }

  wchar_t* parseMsgVa(const char* fmt, const Port_Message* msg, va_list args) override {
    log_.add("parseMsg(" + str(fmt) + "," + (msg != nullptr ? "msg" : "none") + ")");
    return parse(fmt, msg, args);
  }
  wchar_t* parseMsgByNumVa(int num, const Port_Message* msg, va_list args) override {
    log_.add("parseMsgByNum(" + std::to_string(num) + "," + (msg != nullptr ? "msg" : "none") + ")");
    // The "#%d" prints the first variadic argument, not `num`, which appears only in the log.
    // Without a message, number 12 with argument 42 returns "#42"; with a message, its text is
    // used as the format instead.
    return parse("#%d", msg, args);
  }
  wchar_t* parseMsgSubClassVa(const char* kind, MsgType type, const char* fmt,
                              const Port_Message* msg, va_list args) override {
    log_.add("parseMsgSubClass(" + str(kind) + "," + std::to_string(type) + "," + str(fmt) + "," +
             (msg != nullptr ? "msg" : "none") + ")");
    return parse(fmt, msg, args);
  }
  wchar_t* parseMsgSubClassByNumVa(const char* kind, MsgType type, int num,
                                   const Port_Message* msg, va_list args) override {
    log_.add("parseMsgSubClassByNum(" + str(kind) + "," + std::to_string(type) + "," +
             std::to_string(num) + "," + (msg != nullptr ? "msg" : "none") + ")");
    // As in parseMsgByNumVa, the fallback needs an int as the first argument.
    return parse("#%d", msg, args);
  }

  Port_MsgManList getAllMsgMans() override {
    log_.add("getAllMsgMans");
    return Port_MsgManList(managers_.data(), static_cast<int>(managers_.size()));
  }

  bool turnOnFiltering(const char* a, const char* b) override {
    log_.add("turnOnFiltering(" + str(a) + "," + str(b) + ")");
    return true;
  }
  void turnOffFiltering() override { log_.add("turnOffFiltering"); }
  bool turnOnXmlMsg(const char* f) override {
    log_.add("turnOnXmlMsg(" + str(f) + ")");
    return true;
  }
  bool turnOnXmlMsg(const char* f, bool flag) override {
    log_.add("turnOnXmlMsg(" + str(f) + "," + (flag ? "true" : "false") + ")");
    return true;
  }
  // A fixed answer that doesn't follow turnOnFiltering or turnOffFiltering.
  bool isFilteringOn() override {
    log_.add("isFilteringOn");
    return true;
  }
  bool controlMessageProcessing(const char* c) override {
    log_.add("controlMessageProcessing(" + str(c) + ")");
    return true;
  }
  void turnOnXIPCMessages(bool on) override {
    log_.add(std::string("turnOnXIPCMessages(") + (on ? "true" : "false") + ")");
  }
  void setXIPCMessagesPort(unsigned int port) override {
    log_.add("setXIPCMessagesPort(" + std::to_string(port) + ")");
  }
  void setXIPCMessagesHost(const char* host) override {
    log_.add("setXIPCMessagesHost(" + str(host) + ")");
  }
  void retrieveLocalizedMsgStr(const Port::StringBase<char>& key, Port::StringBase<char>& result,
                               unsigned int num, const std::vector<const char*>& args) override {
    // The entry is put together in steps because the number of arguments varies. Key "k", number 5
    // and arguments "a" and null give "retrieveLocalizedMsgStr(k,5,a,(null))".
    std::string entry = "retrieveLocalizedMsgStr(" + str(key.GetBuffer()) + "," +
                        std::to_string(num);
    for (const char* a : args) entry += "," + str(a);
    log_.add(entry + ")");
    // The key itself is handed back as the localized text, so a test can tell that the result came
    // from this call.
    result = key;
  }

  // Does nothing; it exists for its address, which getDefaultAbortFn returns.
  static void defaultAbort() {}

 private:
  // Shared body of the counters: the name is logged and the value handed back, so a counter fits
  // on one line.
  int count(const char* name, int value) {
    log_.add(name);
    return value;
  }
  const Port_Message* find(const char* module, const char* fmt) const {
    // Both parts go through str(), exactly as in addMessage; the two must stay alike or entries
    // would no longer be found.
    auto it = catalogue_.find(std::make_pair(str(module), str(fmt)));
    return it != catalogue_.end() ? &it->second : nullptr;
  }
  const Port_Message* findByNum(const char* module, int num) const {
    // The map is keyed by format, not number, so this walks all entries. If two messages of a
    // module share a number, the one whose format sorts first is returned.
    for (const auto& [key, message] : catalogue_)
      if (key.first == str(module) && message.getMsgNum() == num) return &message;
    return nullptr;
  }
  // The catalogue text (narrowed) when there is one, else `fmt`, formatted.
  wchar_t* parse(const char* fmt, const Port_Message* msg, va_list args) const {
    // The catalogue text is itself used as the format, so its placeholders must fit the arguments
    // passed. Format "n=%d" with catalogue text "Zahl %d" and argument 5 gives "Zahl 5", or "n=5"
    // without an entry. Characters outside ASCII become '?' on the way.
    const std::string source = msg != nullptr ? str(msg->getMsgText()) : str(fmt);
    return newWide(formatted(format_, source.c_str(), args));
  }
  wchar_t* translate(int* num, const char* module, const char* fmt, va_list args) const {
    const Port_Message* msg = find(module, fmt);
    // The number is written in both cases, 0 meaning that the catalogue has no entry, so the
    // caller's variable never keeps an old value.
    if (num != nullptr) *num = msg != nullptr ? msg->getMsgNum() : 0;
    return parse(fmt, msg, args);
  }

  CallLog& log_;
  std::wstring headers_[9];
  // Keyed by module and format, each as made by str().
  std::map<std::pair<std::string, std::string>, Port_Message> catalogue_;
  // In the order added and not owned; the front one is the default manager.
  std::vector<Port_MsgMan*> managers_;
  int exitVal_ = 7;
  bool format_ = true;
  // While false, abort and exit end the process. Tests set it to check what a caller does when
  // they come back.
  bool returnFromAbort_ = false;
  bool throwing_ = false;
};

// RecordingManager
//
// A manager that logs every operation it receives.
class RecordingManager : public Port_MsgMan {
 public:
  // The log is only referenced and must outlive the manager. Sharing the dispatcher's log puts the
  // calls of both in one sequence.
  explicit RecordingManager(CallLog& log) : log_(log) {}

  // to_string turns the unsigned char into its number, so 1 is logged as "setClean(1)" and not as
  // a control character.
  void setClean(unsigned char c) override { log_.add("setClean(" + std::to_string(c) + ")"); }
  // Fixed and not logged, so a value given to setClean isn't read back here.
  unsigned char getClean() const override { return 1; }
  void setAbortFlag(unsigned char f) override { log_.add("setAbortFlag(" + std::to_string(f) + ")"); }
  unsigned char getAbortFlag() const override { return 0; }
  void output(MsgType type, const wchar_t**, int count) override {
    // Only the type and the number of lines are logged; the lines themselves are not read.
    log_.add("output(" + std::to_string(type) + "," + std::to_string(count) + ")");
  }
  void msgWrite(MsgType type, const wchar_t* text) override {
    log_.add("msgWrite(" + std::to_string(type) + "," + str(text) + ")");
  }
  wchar_t** msgFormat(MsgType, unsigned char, int, const wchar_t*, int* count) override {
    *count = 0;
    // No lines are produced: the count is set to 0 through the pointer, which must not be null,
    // and there is nothing for the caller to free.
    return nullptr;
  }
  void setMaxLineWidth(int) override {}
  // Fixed at 80, whatever setMaxLineWidth was given.
  int getMaxLineWidth() const override { return 80; }
  void flush() override {}
  void enable() override {}
  void disable() override {}
  unsigned char isEnabled() const override { return 1; }
  void msgMessage(MsgType type, const wchar_t* text, int num, const char* module, const char* file,
                  int line, const char* revision) override {
    log_.add("msgMessage(" + std::to_string(type) + "," + str(text) + "," + std::to_string(num) +
             "," + place(module, file, line, revision) + ")");
  }
  void printMsg(MsgType type, const wchar_t* text, int num, const char* module, const char* file,
                int line, const char* revision) override {
    // The "mgr." prefix keeps this entry apart from the dispatcher's "printMsg7" when both doubles
    // write to one log.
    log_.add("mgr.printMsg7(" + std::to_string(type) + "," + str(text) + "," +
             std::to_string(num) + "," + place(module, file, line, revision) + ")");
  }
  void printMsg(MsgType type, const wchar_t* text, const char* module, const char* file, int line,
                const char* revision) override {
    log_.add("mgr.printMsg6(" + std::to_string(type) + "," + str(text) + "," +
             place(module, file, line, revision) + ")");
  }

// Unlike the dispatcher's operations, these format in every case, since the manager has no switch
// for it. An entry reads "mgr.msgInfo(mod,a.cpp,12,r1,n=5)".
#define TESTING_MSG_MGR(name)                                                                 \
  void name(const char* module, const char* file, int line, const char* revision,            \
            const char* fmt, va_list args) override {                                         \
    log_.add("mgr." #name "(" + place(module, file, line, revision) + "," +                   \
             formatted(true, fmt, args) + ")");                                               \
  }
  // Each operation is listed under its exact name because the macro turns that name into both the
  // override and the log text.
  TESTING_MSG_MGR(msgStatus)
  TESTING_MSG_MGR(msgError)
  TESTING_MSG_MGR(msgInfo)
  TESTING_MSG_MGR(msgWarning)
  TESTING_MSG_MGR(msgInternal)
  TESTING_MSG_MGR(msgFatal)
  TESTING_MSG_MGR(msgUserFatal)
  TESTING_MSG_MGR(msgDebug)
#undef TESTING_MSG_MGR

#define TESTING_MSG_MGR_BY_NUM(name)                                                          \
  void name(const char* module, const char* file, int line, const char* revision, int num,   \
            va_list args) override {                                                          \
    log_.add("mgr." #name "(" + place(module, file, line, revision) + "," +                   \
             std::to_string(num) + ",arg=" + std::to_string(va_arg(args, int)) + ")");         \
  }
  TESTING_MSG_MGR_BY_NUM(msgStatusByNum)
  TESTING_MSG_MGR_BY_NUM(msgErrorByNum)
  TESTING_MSG_MGR_BY_NUM(msgInfoByNum)
  TESTING_MSG_MGR_BY_NUM(msgWarningByNum)
  TESTING_MSG_MGR_BY_NUM(msgInternalByNum)
  TESTING_MSG_MGR_BY_NUM(msgFatalByNum)
  TESTING_MSG_MGR_BY_NUM(msgUserFatalByNum)
  TESTING_MSG_MGR_BY_NUM(msgDebugByNum)
#undef TESTING_MSG_MGR_BY_NUM

  int getStatCount() const override { return 0; }
  // The counters stay at 0 and leave no log entry, whatever has been issued through this manager;
  // the resets are empty too.
  int getErrCount() const override { return 0; }
  int getWarnCount() const override { return 0; }
  int getInfoCount() const override { return 0; }
  int getIntCount() const override { return 0; }
  int getFatalCount() const override { return 0; }
  int getUserFatalCount() const override { return 0; }
  int getDbgCount() const override { return 0; }
  void resetStatCount() override {}
  void resetErrCount() override {}
  void resetWarnCount() override {}
  void resetInfoCount() override {}
  void resetIntCount() override {}
  void resetFatalCount() override {}
  void resetUserFatalCount() override {}
  void resetDbgCount() override {}

 private:
  CallLog& log_;
};

// Connects a double for the lifetime of the object, through the connection
// path of the message Init object.
class ScopedConnection {
 public:
  explicit ScopedConnection(SvcI::IMessageDispatcher* d) : dispatcher_(d) {
    // Connecting in the constructor and disconnecting in the destructor means the connection is
    // also undone when a test leaves its scope early or by an exception. The dispatcher isn't
    // owned and must outlive this object.
    Port::detail::MsgDispatcherConnection::connect(d);
  }
  // The disconnect names no dispatcher, and nothing connected before this object is put back.
  ~ScopedConnection() { Port::detail::MsgDispatcherConnection::disconnect(); }
  SvcI::IMessageDispatcher* dispatcher() const { return dispatcher_; }

 private:
  SvcI::IMessageDispatcher* dispatcher_;
};

// The banner the facade prints when no component is connected.
inline const std::string& Banner() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. Tests that compare output with it depend on every newline and space.
  static const std::string banner =
      "\n\n\n" + std::string(92, '*') + "\n\n" +
      "THIS VEXMAR APPLICATION HAS ENCOUNTERED A PROBLEM WHILE ISSUING MESSAGES.\n\n" +
      "               NO FURTHER MESSAGES WILL BE ISSUED.\n\n" + std::string(92, '*') +
      "\n\n\n\n";
  return banner;
}

}  // namespace testing_msg
