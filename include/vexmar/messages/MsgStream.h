// MsgStream.h
//
// Port_MsgStream, a message manager that writes the messages it is given to
// any number of registered streams instead of the console: standard-library
// narrow output streams and Port::Stream objects. It formats exactly as the
// default manager does; each stream chooses which message types it receives.
//
//   Port_MsgStream log("log");
//   Port::Stream file("tool.log", Port::Stream::Write);
//   log.addStream(file);  log.turnOff(file, Port_MsgMan::MsgDebug);
//   Port_MsgDispatcher::addMsgMan(&log);   // beside the default manager
#pragma once

#include "vexmar/foundation/Export.h"

#include <iosfwd>

#include "vexmar/messages/MsgManDefault.h"

namespace Port {
class Stream;
}  // namespace Port

class Port_MsgStreamImp;

// Port_MsgStream
//
// A Port_MsgManDefault whose output and flush go to its registered streams:
// every line of a message of type t goes, in registration order, to each
// standard stream and then each Port::Stream whose switch for t is on, with
// the default manager's line ends. A disabled manager writes nothing, not
// even fatal messages (which in graphical tools go to a message box). The
// streams are not owned: they must outlive their registration, and are
// neither flushed nor closed when the manager goes.
//
// Streams are identified by address; one added twice is listed twice. The
// two lists have a lock each, never held together; messages of different
// threads do not interleave, as the default manager writes under its output
// mutex. Any thread may call any operation; a failed lock throws
// Port_ThrException. Removing a stream that is not listed, and a message
// type outside 0 to 8 given to turnOn or turnOff, are reported as internal
// messages (source "Port_MsgStream"). Not copyable.
class PORT_API Port_MsgStream : public Port_MsgManDefault {
 public:
  // A manager named `name` (copied; null for none) with no stream.
  explicit Port_MsgStream(const char* name);
  ~Port_MsgStream() override;

  // Writes the lines to the registered streams (nothing when disabled). A
  // line the default manager would end is written to a standard stream with
  // "\n" and to a Port::Stream with writewideline; other lines without a
  // line end.
  void output(MsgType type, const wchar_t** lines, int count) override;

  // Flushes every registered standard stream, then every Port::Stream.
  void flush() override;

  using Port_MsgManDefault::isMsgOn;

  // dump()
  //
  // Writes the switch tables to std::cout: a line of 19 '-', one line
  // "STDSTREAM <i>" per standard stream and "STREAM <i>" per Port::Stream
  // with " T" or " F" for each of the nine types, and a closing dash line.
  virtual void dump() const;

  // isMsgOn(), isStdMsgOn(), setMsg(), setStdMsg()
  //
  // The switch of `type` for the Port::Stream (isMsgOn, setMsg) or the
  // standard stream (isStdMsgOn, setStdMsg) at position `index` of its list.
  // An index outside the list or a type outside 0 to 8 answers false and
  // changes nothing.
  virtual bool isMsgOn(MsgType type, int index) const;
  virtual bool isStdMsgOn(MsgType type, int index) const;
  virtual void setMsg(MsgType type, int index, unsigned char on);
  virtual void setStdMsg(MsgType type, int index, unsigned char on);

  // addStream()
  //
  // Appends the stream with all nine types on.
  virtual void addStream(Port::Stream& stream);
  virtual void addStream(std::ostream& stream);

  // delStream()
  //
  // Flushes the first entry of the stream and removes it with its switches;
  // the rest keep their order. A stream that is not listed gives the
  // internal message "Unable to delete requested message stream.\n".
  virtual void delStream(Port::Stream& stream);
  virtual void delStream(std::ostream& stream);

  // turnOn(), turnOff()
  //
  // Sets the switch of `type` for the first entry of the stream; an
  // unlisted stream changes nothing. A type outside 0 to 8 gives the
  // internal message "Bad message type in turnOn().\n" (or turnOff()).
  virtual void turnOn(std::ostream& stream, MsgType type);
  virtual void turnOn(Port::Stream& stream, MsgType type);
  virtual void turnOff(std::ostream& stream, MsgType type);
  virtual void turnOff(Port::Stream& stream, MsgType type);

  // queryStream()
  //
  // With a type: the switch of that type for the first entry of the stream
  // (false when not listed or for a type outside 0 to 8). Without: whether
  // the stream is listed.
  virtual bool queryStream(Port::Stream& stream, MsgType type) const;
  virtual bool queryStream(std::ostream& stream, MsgType type) const;
  virtual bool queryStream(Port::Stream& stream) const;
  virtual bool queryStream(std::ostream& stream) const;

 private:
  Port_MsgStreamImp* streamImp_;
};
