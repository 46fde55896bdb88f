#include "vexmar/messages/MsgStream.h"

#include "messages/MsgStreamImp.h"

Port_MsgStream::Port_MsgStream(const char* name)
    : Port_MsgManDefault(name), streamImp_(new Port_MsgStreamImp(this)) {}

Port_MsgStream::~Port_MsgStream() { delete streamImp_; }

void Port_MsgStream::output(MsgType type, const wchar_t** lines, int count) {
  streamImp_->output(type, lines, count);
}

void Port_MsgStream::flush() { streamImp_->flush(); }

void Port_MsgStream::dump() const { streamImp_->dump(); }

bool Port_MsgStream::isMsgOn(MsgType type, int index) const {
  return streamImp_->isMsgOn(type, index);
}

bool Port_MsgStream::isStdMsgOn(MsgType type, int index) const {
  return streamImp_->isStdMsgOn(type, index);
}

void Port_MsgStream::setMsg(MsgType type, int index, unsigned char on) {
  streamImp_->setMsg(type, index, on);
}

void Port_MsgStream::setStdMsg(MsgType type, int index, unsigned char on) {
  streamImp_->setStdMsg(type, index, on);
}

void Port_MsgStream::addStream(Port::Stream& stream) { streamImp_->addStream(stream); }
void Port_MsgStream::addStream(std::ostream& stream) { streamImp_->addStream(stream); }
void Port_MsgStream::delStream(Port::Stream& stream) { streamImp_->delStream(stream); }
void Port_MsgStream::delStream(std::ostream& stream) { streamImp_->delStream(stream); }

void Port_MsgStream::turnOn(std::ostream& stream, MsgType type) { streamImp_->turnOn(stream, type); }
void Port_MsgStream::turnOn(Port::Stream& stream, MsgType type) { streamImp_->turnOn(stream, type); }
void Port_MsgStream::turnOff(std::ostream& stream, MsgType type) {
  streamImp_->turnOff(stream, type);
}
void Port_MsgStream::turnOff(Port::Stream& stream, MsgType type) {
  streamImp_->turnOff(stream, type);
}

bool Port_MsgStream::queryStream(Port::Stream& stream, MsgType type) const {
  return streamImp_->queryStream(stream, type);
}
bool Port_MsgStream::queryStream(std::ostream& stream, MsgType type) const {
  return streamImp_->queryStream(stream, type);
}
bool Port_MsgStream::queryStream(Port::Stream& stream) const {
  return streamImp_->queryStream(stream);
}
bool Port_MsgStream::queryStream(std::ostream& stream) const {
  return streamImp_->queryStream(stream);
}
