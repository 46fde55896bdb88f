/*
 * Carries the source position of one message from its creation to the call that issues it.
 * createObject() puts a record on the heap; the issue and print methods first take ownership of
 * it, then hand its texts and the message to the dispatcher or to a given manager, and free it on
 * return or exception. A record must therefore come from the heap and must not be touched after
 * such a call. The fatal methods go on to end the process. To make short-lived records cheap, a
 * thread keeps one freed block for its next record.
 */
#include "vexmar/messages/MsgManData.h"

#include <cstdarg>
#include <cstring>
#include <memory>

#include "vexmar/foundation/CString.h"
#include "vexmar/messages/MsgDispatcher.h"

namespace {

using MsgType = Port_MsgMan::MsgType;
using Consumed = std::unique_ptr<Port_MsgManData>;

// Runs `call` with the variable arguments after `last` collected in `args`,
// ending the list also when the call throws.
#define PORT_WITH_ARGS(last, call)  \
  va_list args;                     \
  va_start(args, last);             \
  try {                             \
    call;                           \
  } catch (...) {                   \
    va_end(args);                   \
    throw;                          \
  }                                 \
  va_end(args)

using IssueFn = void (*)(const char*, const char*, int, const char*, const char*, va_list);
using IssueByNumFn = void (*)(const char*, const char*, int, const char*, int, va_list);
using ManagerIssueFn = void (Port_MsgMan::*)(const char*, const char*, int, const char*,
                                             const char*, va_list);
using ManagerIssueByNumFn = void (Port_MsgMan::*)(const char*, const char*, int, const char*, int,
                                                  va_list);

// The dispatcher operation for the types issueErrwarn accepts; null for others.
IssueFn errwarnIssue(MsgType type) {
  // Types such as MsgInternal and MsgFatal fall to the default. The caller takes null as "issue
  // nothing" and still frees the record.
  switch (type) {
    case Port_MsgMan::MsgError: return &Port_MsgDispatcher::issueErrorMsg;
    case Port_MsgMan::MsgWarning: return &Port_MsgDispatcher::issueWarningMsg;
    case Port_MsgMan::MsgInfo: return &Port_MsgDispatcher::issueInfoMsg;
    case Port_MsgMan::MsgStatus: return &Port_MsgDispatcher::issueStatusMsg;
    default: return nullptr;
  }
}

IssueByNumFn errwarnIssueByNum(MsgType type) {
  // Accepts the same four types as errwarnIssue(). The switches must stay in step, or a type would
  // be issued by text but dropped by number.
  switch (type) {
    case Port_MsgMan::MsgError: return &Port_MsgDispatcher::issueErrorMsgByNum;
    case Port_MsgMan::MsgWarning: return &Port_MsgDispatcher::issueWarningMsgByNum;
    case Port_MsgMan::MsgInfo: return &Port_MsgDispatcher::issueInfoMsgByNum;
    case Port_MsgMan::MsgStatus: return &Port_MsgDispatcher::issueStatusMsgByNum;
    default: return nullptr;
  }
}

ManagerIssueFn errwarnManagerIssue(MsgType type) {
  // These are member pointers, so the caller needs a manager to call them on and has to test both
  // the manager and the result for null.
  switch (type) {
    case Port_MsgMan::MsgError: return &Port_MsgMan::msgError;
    case Port_MsgMan::MsgWarning: return &Port_MsgMan::msgWarning;
    case Port_MsgMan::MsgInfo: return &Port_MsgMan::msgInfo;
    case Port_MsgMan::MsgStatus: return &Port_MsgMan::msgStatus;
    default: return nullptr;
  }
}

ManagerIssueByNumFn errwarnManagerIssueByNum(MsgType type) {
  switch (type) {
    case Port_MsgMan::MsgError: return &Port_MsgMan::msgErrorByNum;
    case Port_MsgMan::MsgWarning: return &Port_MsgMan::msgWarningByNum;
    case Port_MsgMan::MsgInfo: return &Port_MsgMan::msgInfoByNum;
    case Port_MsgMan::MsgStatus: return &Port_MsgMan::msgStatusByNum;
    default: return nullptr;
  }
}

// The end of every fatal operation: the exit value, the record, the process.
[[noreturn]] void endFatal(Consumed& self, int exitCode) {
  // The exit value has to be set before abort(), which ends the process. The record is freed by
  // hand because control does not come back from abort(), so the caller's `self` would not go out
  // of scope. As this function is [[noreturn]], an abort() that returned would be undefined
  // behaviour.
  Port_MsgDispatcher::setExitVal(exitCode);
  self.reset();
  Port_MsgDispatcher::abort();
}

}  // namespace

// The three owned copies live in one block, owned by `copies_`: a record
// costs one allocation for its texts, not three. A null text stays null.
Port_MsgManData::Port_MsgManData(const char* module, const char* file, int line,
                                 const char* revision)
    : module_(nullptr), file_(nullptr), line_(line), revision_(nullptr), copies_(nullptr) {
  const char* texts[3] = {module, file, revision};
  // Length 0 marks a null text. An empty string counts 1 for its terminator, so it is copied and
  // stays distinct from null.
  std::size_t lengths[3] = {};
  std::size_t total = 0;
  for (int i = 0; i < 3; ++i) {
    if (texts[i] != nullptr) {
      lengths[i] = std::strlen(texts[i]) + 1;
      total += lengths[i];
    }
  }
  if (total == 0) return;
  // Texts that fit in kLocalRoom bytes, terminators included, are stored inside the record itself.
  // The fields then point into the record, so its bytes must not be moved to another address.
  copies_ = total <= kLocalRoom ? local_ : new char[total];
  char* at = copies_;
  // With module "ab", a null file and revision "1.0", the lengths are 3, 0 and 4 and the total is
  // 7: module_ points to offset 0, revision_ to offset 3, and file_ stays null.
  char** fields[3] = {&module_, &file_, &revision_};
  for (int i = 0; i < 3; ++i) {
    if (texts[i] == nullptr) continue;
    std::memcpy(at, texts[i], lengths[i]);
    *fields[i] = at;
    at += lengths[i];
  }
}

Port_MsgManData::~Port_MsgManData() {
  // When all three texts were null, `copies_` is null, which delete[] accepts.
  if (copies_ != local_) delete[] copies_;
}

namespace {

// The block a thread keeps for its next record, and whether the thread
// still keeps one: trivial per-thread values, readable to the thread's end,
// while the keeper that frees the block is destroyed with the thread. In the
// static TLS block, so that a record costs no look-up of them.
__attribute__((tls_model("initial-exec"))) thread_local void* tSpareRecord = nullptr;
// Turns false when the keeper is destroyed. Records freed later in the thread's exit then go
// straight back to the heap, since nothing would be left to free a kept block.
__attribute__((tls_model("initial-exec"))) thread_local bool tSpareKept = true;

// `made` is not read anywhere; writing it is the use that brings the keeper into being for the
// thread and so gets its destructor run.
struct SpareRecordKeeper {
  bool made = false;
  ~SpareRecordKeeper() {
    tSpareKept = false;
    ::operator delete(tSpareRecord);
    // Without this, a record created later in the thread's exit would be given the block just
    // freed.
    tSpareRecord = nullptr;
  }
};
__attribute__((tls_model("initial-exec"))) thread_local SpareRecordKeeper tSpareKeeper;

}  // namespace

void* Port_MsgManData::operator new(std::size_t size) {
  // The size test keeps an object of a derived class with another size off a block that was made
  // for this class.
  if (size == sizeof(Port_MsgManData) && tSpareRecord != nullptr) {
    void* block = tSpareRecord;
    // Taking the block empties the slot, so a second record alive on the same thread gets its own
    // block from the heap.
    tSpareRecord = nullptr;
    return block;
  }
  return ::operator new(size);
}

void Port_MsgManData::operator delete(void* block) noexcept {
  // The slot holds one block: when two records are alive, the first one freed fills it and the
  // second goes back to the heap. A record freed on another thread than the one that created it
  // leaves its block with the freeing thread, which works because the blocks come from the global
  // operator new.
  if (block != nullptr && tSpareKept && tSpareRecord == nullptr) {
    tSpareKeeper.made = true;  // made at the thread's first kept block, to free it at the end
    tSpareRecord = block;
    return;
  }
  ::operator delete(block);
}

Port_MsgManData& Port_MsgManData::createObject(const char* module, const char* file, int line,
                                               const char* revision) {
  // The reference carries ownership: the caller has to finish with one consuming call, which
  // deletes the record. Nothing here keeps a list of records that were never issued.
  return *new Port_MsgManData(module, file, line, revision);
}

// Through the dispatcher.

#define PORT_ISSUE(name, dispatcherFn)                                              \
  void Port_MsgManData::name(const char* fmt, ...) {                                \
    Consumed self(this);                                                            \
    PORT_WITH_ARGS(fmt, Port_MsgDispatcher::dispatcherFn(module_, file_, line_,     \
                                                         revision_, fmt, args));    \
  }
// `self` is declared before the arguments are collected, so the record and the texts it owns
// outlive the dispatcher call and are freed after it, also when it throws. The fatal variants
// below pass the exit code to the dispatcher as well and then finish in endFatal(). If the
// dispatcher throws there, the exception leaves the method and endFatal() is not reached.
PORT_ISSUE(issueStatus, issueStatusMsg)
PORT_ISSUE(issueError, issueErrorMsg)
PORT_ISSUE(issueInfo, issueInfoMsg)
PORT_ISSUE(issueWarning, issueWarningMsg)
PORT_ISSUE(issueInternal, issueInternalMsg)
PORT_ISSUE(issueDebug, issueDebugMsg)
#undef PORT_ISSUE

#define PORT_ISSUE_FATAL(name, dispatcherFn)                                             \
  void Port_MsgManData::name(int exitCode, const char* fmt, ...) {                       \
    Consumed self(this);                                                                 \
    PORT_WITH_ARGS(fmt, Port_MsgDispatcher::dispatcherFn(module_, file_, line_,          \
                                                         revision_, exitCode, fmt, args)); \
    endFatal(self, exitCode);                                                            \
  }
PORT_ISSUE_FATAL(issueFatal, issueFatalMsg)
PORT_ISSUE_FATAL(issueUserFatal, issueUserFatalMsg)
#undef PORT_ISSUE_FATAL

#define PORT_ISSUE_BY_NUM(name, dispatcherFn)                                        \
  void Port_MsgManData::name(int num, ...) {                                         \
    Consumed self(this);                                                             \
    PORT_WITH_ARGS(num, Port_MsgDispatcher::dispatcherFn(module_, file_, line_,      \
                                                         revision_, num, args));     \
  }
PORT_ISSUE_BY_NUM(issueStatusByNum, issueStatusMsgByNum)
PORT_ISSUE_BY_NUM(issueErrorByNum, issueErrorMsgByNum)
PORT_ISSUE_BY_NUM(issueInfoByNum, issueInfoMsgByNum)
PORT_ISSUE_BY_NUM(issueWarningByNum, issueWarningMsgByNum)
PORT_ISSUE_BY_NUM(issueInternalByNum, issueInternalMsgByNum)
PORT_ISSUE_BY_NUM(issueDebugByNum, issueDebugMsgByNum)
#undef PORT_ISSUE_BY_NUM

#define PORT_ISSUE_FATAL_BY_NUM(name, dispatcherFn)                                          \
  void Port_MsgManData::name(int exitCode, int num, ...) {                                   \
    Consumed self(this);                                                                     \
    PORT_WITH_ARGS(num, Port_MsgDispatcher::dispatcherFn(module_, file_, line_, revision_,   \
                                                         exitCode, num, args));              \
    endFatal(self, exitCode);                                                                \
  }
PORT_ISSUE_FATAL_BY_NUM(issueFatalByNum, issueFatalMsgByNum)
PORT_ISSUE_FATAL_BY_NUM(issueUserFatalByNum, issueUserFatalMsgByNum)
#undef PORT_ISSUE_FATAL_BY_NUM

void Port_MsgManData::issueErrwarn(MsgType type, unsigned char doIssue, const char* fmt, ...) {
  // Ownership is taken before the tests, so a message that is switched off or has an unsupported
  // type still frees its record.
  Consumed self(this);
  IssueFn issue = errwarnIssue(type);
  if (doIssue == 0 || issue == nullptr) return;
  // The argument list is opened after the tests, so the early return above has no va_end to
  // perform.
  PORT_WITH_ARGS(fmt, issue(module_, file_, line_, revision_, fmt, args));
}

void Port_MsgManData::issueErrwarnByNum(MsgType type, int num, ...) {
  Consumed self(this);
  IssueByNumFn issue = errwarnIssueByNum(type);
  // There is no `doIssue` switch in this form; the type alone decides. MsgFatal, for example,
  // yields null and the message is dropped.
  if (issue == nullptr) return;
  PORT_WITH_ARGS(num, issue(module_, file_, line_, revision_, num, args));
}

void Port_MsgManData::print(MsgType type, const wchar_t* text) {
  Consumed self(this);
  // The text is passed on as it stands, without formatting arguments and without a null test here.
  Port_MsgDispatcher::printMsg(type, text, module_, file_, line_, revision_);
}

// To one manager.

#define PORT_ISSUE_MANAGER(name, managerFn)                                          \
  void Port_MsgManData::name(Port_MsgMan* manager, const char* fmt, ...) {           \
    Consumed self(this);                                                             \
    if (manager == nullptr) return;                                                  \
    PORT_WITH_ARGS(fmt, manager->managerFn(module_, file_, line_, revision_, fmt, args)); \
  }
// A null manager drops the message, but the record is still freed. The fatal variants below
// differ: with a null manager they skip the message and still end the process. Their exit code is
// not handed to the manager; it reaches the dispatcher through endFatal().
PORT_ISSUE_MANAGER(issueMsgManStatus, msgStatus)
PORT_ISSUE_MANAGER(issueMsgManError, msgError)
PORT_ISSUE_MANAGER(issueMsgManInfo, msgInfo)
PORT_ISSUE_MANAGER(issueMsgManWarning, msgWarning)
PORT_ISSUE_MANAGER(issueMsgManInternal, msgInternal)
PORT_ISSUE_MANAGER(issueMsgManDebug, msgDebug)
#undef PORT_ISSUE_MANAGER

#define PORT_ISSUE_MANAGER_FATAL(name, managerFn)                                          \
  void Port_MsgManData::name(Port_MsgMan* manager, int exitCode, const char* fmt, ...) {   \
    Consumed self(this);                                                                   \
    if (manager != nullptr) {                                                              \
      PORT_WITH_ARGS(fmt, manager->managerFn(module_, file_, line_, revision_, fmt, args)); \
    }                                                                                      \
    endFatal(self, exitCode);                                                              \
  }
PORT_ISSUE_MANAGER_FATAL(issueMsgManFatal, msgFatal)
PORT_ISSUE_MANAGER_FATAL(issueMsgManUserFatal, msgUserFatal)
#undef PORT_ISSUE_MANAGER_FATAL

#define PORT_ISSUE_MANAGER_BY_NUM(name, managerFn)                                   \
  void Port_MsgManData::name(Port_MsgMan* manager, int num, ...) {                   \
    Consumed self(this);                                                             \
    if (manager == nullptr) return;                                                  \
    PORT_WITH_ARGS(num, manager->managerFn(module_, file_, line_, revision_, num, args)); \
  }
PORT_ISSUE_MANAGER_BY_NUM(issueMsgManStatusByNum, msgStatusByNum)
PORT_ISSUE_MANAGER_BY_NUM(issueMsgManErrorByNum, msgErrorByNum)
PORT_ISSUE_MANAGER_BY_NUM(issueMsgManInfoByNum, msgInfoByNum)
PORT_ISSUE_MANAGER_BY_NUM(issueMsgManWarningByNum, msgWarningByNum)
PORT_ISSUE_MANAGER_BY_NUM(issueMsgManInternalByNum, msgInternalByNum)
PORT_ISSUE_MANAGER_BY_NUM(issueMsgManDebugByNum, msgDebugByNum)
#undef PORT_ISSUE_MANAGER_BY_NUM

#define PORT_ISSUE_MANAGER_FATAL_BY_NUM(name, managerFn)                                   \
  void Port_MsgManData::name(Port_MsgMan* manager, int exitCode, int num, ...) {           \
    Consumed self(this);                                                                   \
    if (manager != nullptr) {                                                              \
      PORT_WITH_ARGS(num, manager->managerFn(module_, file_, line_, revision_, num, args)); \
    }                                                                                      \
    endFatal(self, exitCode);                                                              \
  }
PORT_ISSUE_MANAGER_FATAL_BY_NUM(issueMsgManFatalByNum, msgFatalByNum)
PORT_ISSUE_MANAGER_FATAL_BY_NUM(issueMsgManUserFatalByNum, msgUserFatalByNum)
#undef PORT_ISSUE_MANAGER_FATAL_BY_NUM

void Port_MsgManData::issueMsgManErrwarn(Port_MsgMan* manager, MsgType type,
                                         unsigned char doIssue, const char* fmt, ...) {
  Consumed self(this);
  ManagerIssueFn issue = errwarnManagerIssue(type);
  // One of these conditions is enough to drop the message. The manager must be tested before the
  // call below, which dereferences it.
  if (manager == nullptr || doIssue == 0 || issue == nullptr) return;
  // The parentheses around `manager->*issue` are required, because a function call binds tighter
  // than `->*`.
  PORT_WITH_ARGS(fmt, (manager->*issue)(module_, file_, line_, revision_, fmt, args));
}

void Port_MsgManData::issueMsgManErrwarnByNum(Port_MsgMan* manager, MsgType type, int num, ...) {
  Consumed self(this);
  ManagerIssueByNumFn issue = errwarnManagerIssueByNum(type);
  // As in issueErrwarnByNum(), there is no switch argument, so a null manager or an unsupported
  // type is what suppresses the message.
  if (manager == nullptr || issue == nullptr) return;
  PORT_WITH_ARGS(num, (manager->*issue)(module_, file_, line_, revision_, num, args));
}

void Port_MsgManData::printMsgMan(Port_MsgMan* manager, MsgType type, const wchar_t* text,
                                  int num) {
  Consumed self(this);
  // Here `num` accompanies a finished text, so no variable arguments are collected as in the ByNum
  // methods.
  if (manager != nullptr) manager->printMsg(type, text, num, module_, file_, line_, revision_);
}

void Port_MsgManData::printMsgMan(Port_MsgMan* manager, MsgType type, const wchar_t* text) {
  Consumed self(this);
  // Calls the printMsg overload without a number instead of passing a placeholder such as 0.
  if (manager != nullptr) manager->printMsg(type, text, module_, file_, line_, revision_);
}

// Accepts arguments of whatever kind and ignores them. It makes no Consumed, so unlike the issue
// and print methods it does not free a record.
void Port_MsgManData::debugStub(...) {}
