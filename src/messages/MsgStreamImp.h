// MsgStreamImp.h
//
// The implementation object of Port_MsgStream: its two lists of streams
// (standard streams and Port::Stream objects), each with nine type switches
// per entry and a lock of its own.
#pragma once

#include <array>
#include <iosfwd>
#include <vector>

#include "vexmar/foundation/Thread.h"
#include "vexmar/messages/MsgStream.h"

namespace Port::detail {

// One list of registered streams of type S, in registration order, each
// entry with its switches (byte t: messages of type t go to the stream).
// `lock` guards both vectors. The capacity starts at one entry and grows by
// exactly one when the list is full.
template <class S>
struct MsgStreamList {
  static constexpr int kTypes = 9;
  using Switches = std::array<unsigned char, kTypes>;

  MsgStreamList() {
    streams.reserve(1);
    switches.reserve(1);
  }

  mutable Port_ThrMutex lock;
  std::vector<S*> streams;
  std::vector<Switches> switches;
};

}  // namespace Port::detail

// Port_MsgStreamImp
//
// Holds the lists of one Port_MsgStream. Every operation takes the lock of
// the one list it works on; those that touch both take the standard list's
// lock, release it, then take the other's.
class Port_MsgStreamImp {
 public:
  using MsgType = Port_MsgMan::MsgType;

  explicit Port_MsgStreamImp(Port_MsgStream* owner);
  virtual ~Port_MsgStreamImp();
  Port_MsgStreamImp(const Port_MsgStreamImp&) = delete;
  Port_MsgStreamImp& operator=(const Port_MsgStreamImp&) = delete;

  void output(MsgType type, const wchar_t** lines, int count);
  void flush();
  void dump() const;

  bool isMsgOn(MsgType type, int index) const;
  bool isStdMsgOn(MsgType type, int index) const;
  void setMsg(MsgType type, int index, unsigned char on);
  void setStdMsg(MsgType type, int index, unsigned char on);

  void addStream(Port::Stream& stream);
  void addStream(std::ostream& stream);
  void delStream(Port::Stream& stream);
  void delStream(std::ostream& stream);
  void turnOn(std::ostream& stream, MsgType type);
  void turnOn(Port::Stream& stream, MsgType type);
  void turnOff(std::ostream& stream, MsgType type);
  void turnOff(Port::Stream& stream, MsgType type);
  bool queryStream(Port::Stream& stream, MsgType type) const;
  bool queryStream(std::ostream& stream, MsgType type) const;
  bool queryStream(Port::Stream& stream) const;
  bool queryStream(std::ostream& stream) const;

 private:
  Port_MsgStream* owner_;
  Port::detail::MsgStreamList<std::ostream> standard_;
  Port::detail::MsgStreamList<Port::Stream> streams_;
};
