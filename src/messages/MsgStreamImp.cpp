#include "messages/MsgStreamImp.h"

#include <iostream>
#include <string>

#include "messages/MsgManDefaultImp.h"
#include "vexmar/messages/MsgManData.h"
#include "vexmar/streams/Stream.h"

namespace {

constexpr const char* kModule = "Portability";
constexpr const char* kSource = "Port_MsgStream";
constexpr const char* kRevision = "$Revision: 1.1 $";

using Guard = Port_ThrGuard<Port_ThrMutex>;
using MsgType = Port_MsgMan::MsgType;
template <class S>
using List = Port::detail::MsgStreamList<S>;

bool isType(MsgType type) { return type >= 0 && type < List<std::ostream>::kTypes; }

void issueInternal(int line, const char* text) {
  Port_MsgManData::createObject(kModule, kSource, line, kRevision).issueInternal(text);
}

// The first entry of `stream`, or -1; the caller holds the list's lock.
template <class S>
int indexOf(const List<S>& list, const S& stream) {
  for (std::size_t i = 0; i < list.streams.size(); ++i)
    if (list.streams[i] == &stream) return static_cast<int>(i);
  return -1;
}

template <class S>
void append(List<S>& list, S& stream) {
  Guard guard(list.lock);
  if (list.streams.size() == list.streams.capacity()) {
    list.streams.reserve(list.streams.size() + 1);
    list.switches.reserve(list.switches.size() + 1);
  }
  list.streams.push_back(&stream);
  typename List<S>::Switches on;
  on.fill(1);
  list.switches.push_back(on);
}

void flushOne(std::ostream& stream) { stream.flush(); }
void flushOne(Port::Stream& stream) { stream.flush(); }

// Flushes and removes the first entry of `stream`; false when none.
template <class S>
bool remove(List<S>& list, S& stream) {
  Guard guard(list.lock);
  const int i = indexOf(list, stream);
  if (i < 0) return false;
  flushOne(stream);
  list.streams.erase(list.streams.begin() + i);
  list.switches.erase(list.switches.begin() + i);
  return true;
}

template <class S>
void setSwitch(List<S>& list, const S& stream, MsgType type, unsigned char on) {
  Guard guard(list.lock);
  const int i = indexOf(list, stream);
  if (i >= 0) list.switches[static_cast<std::size_t>(i)][static_cast<std::size_t>(type)] = on;
}

template <class S>
bool querySwitch(const List<S>& list, const S& stream, MsgType type) {
  if (!isType(type)) return false;
  Guard guard(list.lock);
  const int i = indexOf(list, stream);
  return i >= 0 && list.switches[static_cast<std::size_t>(i)][static_cast<std::size_t>(type)] != 0;
}

template <class S>
bool listed(const List<S>& list, const S& stream) {
  Guard guard(list.lock);
  return indexOf(list, stream) >= 0;
}

// The switch at `index`, checked against the list and the types.
template <class S>
bool switchAt(const List<S>& list, MsgType type, int index) {
  if (!isType(type)) return false;
  Guard guard(list.lock);
  if (index < 0 || static_cast<std::size_t>(index) >= list.switches.size()) return false;
  return list.switches[static_cast<std::size_t>(index)][static_cast<std::size_t>(type)] != 0;
}

template <class S>
void setSwitchAt(List<S>& list, MsgType type, int index, unsigned char on) {
  if (!isType(type)) return;
  Guard guard(list.lock);
  if (index < 0 || static_cast<std::size_t>(index) >= list.switches.size()) return;
  list.switches[static_cast<std::size_t>(index)][static_cast<std::size_t>(type)] = on ? 1 : 0;
}

template <class S>
void flushAll(const List<S>& list) {
  Guard guard(list.lock);
  for (S* stream : list.streams) flushOne(*stream);
}

template <class S>
void appendRows(std::string& out, const List<S>& list, const char* label) {
  Guard guard(list.lock);
  for (std::size_t i = 0; i < list.switches.size(); ++i) {
    out += label;
    out += std::to_string(i);
    for (unsigned char on : list.switches[i]) out += on ? " T" : " F";
    out += '\n';
  }
}

const wchar_t* lineAt(const wchar_t** lines, int i) {
  return lines[i] != nullptr ? lines[i] : L"";
}

constexpr const char kDashes[] = "-------------------\n";

}  // namespace

Port_MsgStreamImp::Port_MsgStreamImp(Port_MsgStream* owner) : owner_(owner) {}

Port_MsgStreamImp::~Port_MsgStreamImp() = default;

void Port_MsgStreamImp::output(MsgType type, const wchar_t** lines, int count) {
  if (!owner_->isEnabled() || !isType(type) || lines == nullptr || count < 1) return;
  const auto t = static_cast<std::size_t>(type);
  {
    Guard guard(standard_.lock);
    std::string text;  // the whole message, built once for every stream
    for (std::size_t s = 0; s < standard_.streams.size(); ++s) {
      if (!standard_.switches[s][t]) continue;
      if (text.empty()) {
        for (int i = 0; i < count; ++i) {
          Port::detail::AppendNarrow(text, lineAt(lines, i));
          if (Port::detail::MsgLineTakesNewline(type, lines, count, i)) text += '\n';
        }
      }
      standard_.streams[s]->write(text.data(), static_cast<std::streamsize>(text.size()));
    }
  }
  Guard guard(streams_.lock);
  for (std::size_t s = 0; s < streams_.streams.size(); ++s) {
    if (!streams_.switches[s][t]) continue;
    Port::Stream& stream = *streams_.streams[s];
    for (int i = 0; i < count; ++i) {
      if (Port::detail::MsgLineTakesNewline(type, lines, count, i)) {
        stream.writewideline(lineAt(lines, i));
      } else {
        std::string narrow;
        Port::detail::AppendNarrow(narrow, lineAt(lines, i));
        stream.write(reinterpret_cast<const unsigned char*>(narrow.data()), narrow.size());
      }
    }
  }
}

void Port_MsgStreamImp::flush() {
  flushAll(standard_);
  flushAll(streams_);
}

void Port_MsgStreamImp::dump() const {
  std::string text = kDashes;
  appendRows(text, standard_, "STDSTREAM ");
  appendRows(text, streams_, "STREAM ");
  text += kDashes;
  std::cout << text << std::flush;
}

bool Port_MsgStreamImp::isMsgOn(MsgType type, int index) const {
  return switchAt(streams_, type, index);
}

bool Port_MsgStreamImp::isStdMsgOn(MsgType type, int index) const {
  return switchAt(standard_, type, index);
}

void Port_MsgStreamImp::setMsg(MsgType type, int index, unsigned char on) {
  setSwitchAt(streams_, type, index, on);
}

void Port_MsgStreamImp::setStdMsg(MsgType type, int index, unsigned char on) {
  setSwitchAt(standard_, type, index, on);
}

void Port_MsgStreamImp::addStream(Port::Stream& stream) { append(streams_, stream); }
void Port_MsgStreamImp::addStream(std::ostream& stream) { append(standard_, stream); }

void Port_MsgStreamImp::delStream(Port::Stream& stream) {
  if (!remove(streams_, stream)) issueInternal(__LINE__, "Unable to delete requested message stream.\n");
}

void Port_MsgStreamImp::delStream(std::ostream& stream) {
  if (!remove(standard_, stream)) issueInternal(__LINE__, "Unable to delete requested message stream.\n");
}

void Port_MsgStreamImp::turnOn(std::ostream& stream, MsgType type) {
  if (!isType(type)) return issueInternal(__LINE__, "Bad message type in turnOn().\n");
  setSwitch(standard_, stream, type, 1);
}

void Port_MsgStreamImp::turnOn(Port::Stream& stream, MsgType type) {
  if (!isType(type)) return issueInternal(__LINE__, "Bad message type in turnOn().\n");
  setSwitch(streams_, stream, type, 1);
}

void Port_MsgStreamImp::turnOff(std::ostream& stream, MsgType type) {
  if (!isType(type)) return issueInternal(__LINE__, "Bad message type in turnOff().\n");
  setSwitch(standard_, stream, type, 0);
}

void Port_MsgStreamImp::turnOff(Port::Stream& stream, MsgType type) {
  if (!isType(type)) return issueInternal(__LINE__, "Bad message type in turnOff().\n");
  setSwitch(streams_, stream, type, 0);
}

bool Port_MsgStreamImp::queryStream(Port::Stream& stream, MsgType type) const {
  return querySwitch(streams_, stream, type);
}

bool Port_MsgStreamImp::queryStream(std::ostream& stream, MsgType type) const {
  return querySwitch(standard_, stream, type);
}

bool Port_MsgStreamImp::queryStream(Port::Stream& stream) const { return listed(streams_, stream); }

bool Port_MsgStreamImp::queryStream(std::ostream& stream) const { return listed(standard_, stream); }
