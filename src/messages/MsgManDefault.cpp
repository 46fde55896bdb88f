/*
 * Presents the default message manager as a thin shell around one implementation object that holds
 * its settings, counters and type switches. A message crosses this layer several times: msgError
 * goes down to the implementation, which formats the text and calls msgMessage here, which goes
 * down again and comes back for msgWrite, msgFormat and output. A derived class can therefore
 * replace one stage and keep the rest.
 */
#include "vexmar/messages/MsgManDefault.h"

#include "messages/MsgManDefaultImp.h"

// Every operation forwards to the implementation object, which calls the
// overridable ones back through this object.

Port_MsgManDefault::Port_MsgManDefault() : imp_(new Port_MsgManDefaultImp(this, nullptr)) {}

// The implementation receives `this` while the object is still being built, so its constructor may
// store the pointer but must not call through it.
Port_MsgManDefault::Port_MsgManDefault(const char* name)
    : imp_(new Port_MsgManDefaultImp(this, name)) {}

// The implementation points back here without owning this object, so deletion runs in one
// direction only.
Port_MsgManDefault::~Port_MsgManDefault() { delete imp_; }

void Port_MsgManDefault::setClean(unsigned char clean) { imp_->setClean(clean); }
unsigned char Port_MsgManDefault::getClean() const { return imp_->getClean(); }
void Port_MsgManDefault::setAbortFlag(unsigned char flag) { imp_->setAbortFlag(flag); }
unsigned char Port_MsgManDefault::getAbortFlag() const { return imp_->getAbortFlag(); }

// Reached from msgWrite while the implementation holds its output lock, so an override should not
// call enable(), disable() or msgWrite(), which take the same lock.
void Port_MsgManDefault::output(MsgType type, const wchar_t** lines, int count) {
  imp_->output(type, lines, count);
}

void Port_MsgManDefault::msgWrite(MsgType type, const wchar_t* text) { imp_->msgWrite(type, text); }

// The caller receives the array of lines and must free it; the implementation does so with
// Port::wcsdel. Count may be null.
wchar_t** Port_MsgManDefault::msgFormat(MsgType type, unsigned char clean, int width,
                                        const wchar_t* text, int* count) {
  return imp_->msgFormat(type, clean, width, text, count);
}

void Port_MsgManDefault::setMaxLineWidth(int width) { imp_->setMaxLineWidth(width); }
int Port_MsgManDefault::getMaxLineWidth() const { return imp_->getMaxLineWidth(); }
void Port_MsgManDefault::flush() { imp_->flush(); }
void Port_MsgManDefault::enable() { imp_->enable(); }
void Port_MsgManDefault::disable() { imp_->disable(); }
unsigned char Port_MsgManDefault::isEnabled() const { return imp_->isEnabled(); }

// The point where issued and printed messages meet, so an override here sees both.
void Port_MsgManDefault::msgMessage(MsgType type, const wchar_t* text, int num, const char* module,
                                    const char* file, int line, const char* revision) {
  imp_->msgMessage(type, text, num, module, file, line, revision);
}

void Port_MsgManDefault::printMsg(MsgType type, const wchar_t* text, int num, const char* module,
                                  const char* file, int line, const char* revision) {
  imp_->printMsg(type, text, num, module, file, line, revision);
}

// The overload without a number; the implementation supplies 0.
void Port_MsgManDefault::printMsg(MsgType type, const wchar_t* text, const char* module,
                                  const char* file, int line, const char* revision) {
  imp_->printMsg(type, text, module, file, line, revision);
}

// Defines a pair for each name, one taking a format and one a message number. The va_list is only
// passed along; whoever started it must end it.
#define PORT_MSGMAN_FORWARD_ISSUE(name)                                                \
  void Port_MsgManDefault::name(const char* module, const char* file, int line,        \
                                const char* revision, const char* fmt, va_list args) { \
    imp_->name(module, file, line, revision, fmt, args);                               \
  }                                                                                    \
  void Port_MsgManDefault::name##ByNum(const char* module, const char* file, int line, \
                                       const char* revision, int num, va_list args) {  \
    imp_->name##ByNum(module, file, line, revision, num, args);                        \
  }
PORT_MSGMAN_FORWARD_ISSUE(msgStatus)
PORT_MSGMAN_FORWARD_ISSUE(msgError)
PORT_MSGMAN_FORWARD_ISSUE(msgInfo)
PORT_MSGMAN_FORWARD_ISSUE(msgWarning)
PORT_MSGMAN_FORWARD_ISSUE(msgInternal)
PORT_MSGMAN_FORWARD_ISSUE(msgFatal)
PORT_MSGMAN_FORWARD_ISSUE(msgUserFatal)
PORT_MSGMAN_FORWARD_ISSUE(msgDebug)
#undef PORT_MSGMAN_FORWARD_ISSUE

#define PORT_MSGMAN_FORWARD_COUNTER(suffix)                                                 \
  int Port_MsgManDefault::get##suffix##Count() const { return imp_->get##suffix##Count(); } \
  void Port_MsgManDefault::reset##suffix##Count() { imp_->reset##suffix##Count(); }
PORT_MSGMAN_FORWARD_COUNTER(Stat)
PORT_MSGMAN_FORWARD_COUNTER(Err)
PORT_MSGMAN_FORWARD_COUNTER(Warn)
PORT_MSGMAN_FORWARD_COUNTER(Info)
PORT_MSGMAN_FORWARD_COUNTER(Int)
PORT_MSGMAN_FORWARD_COUNTER(Fatal)
PORT_MSGMAN_FORWARD_COUNTER(UserFatal)
PORT_MSGMAN_FORWARD_COUNTER(Dbg)
#undef PORT_MSGMAN_FORWARD_COUNTER

void Port_MsgManDefault::turnOffMsg(MsgType type) { imp_->turnOffMsg(type); }
// Has no effect on fatal types, which isMsgOn reports as on regardless.
void Port_MsgManDefault::turnOnMsg(MsgType type) { imp_->turnOnMsg(type); }
bool Port_MsgManDefault::isMsgOn(MsgType type) const { return imp_->isMsgOn(type); }
