// The options of the dispatcher: filtering, XML records, processing
// controls and the network forwarding settings.
#include <cctype>
#include <string>
#include <vector>

#include "DispatcherTexts.h"
#include "MessageDispatcher.h"

namespace SvcC {

namespace {

using MsgType = Port_MsgMan::MsgType;
using namespace SvcC::detail;

}  // namespace

// --- Filtering, XML, processing controls, forwarding ----------------------

bool CMessageDispatcher::turnOnFiltering(const char* include, const char* exclude) {
  // The filter puts the offending item into bad. Two empty lists also give false but leave bad
  // empty, so that case is refused without a warning.
  std::string bad;
  if (filter_.turnOn(include, exclude, bad)) return true;
  if (!bad.empty()) warn(kFilterBadItem, bad.c_str());
  return false;
}

void CMessageDispatcher::turnOffFiltering() { filter_.turnOff(); }
bool CMessageDispatcher::isFilteringOn() { return filter_.isOn(); }

bool CMessageDispatcher::turnOnXmlMsg(const char* file) { return turnOnXmlMsg(file, false); }

bool CMessageDispatcher::turnOnXmlMsg(const char* file, bool append) {
  if (xml_.open(file, append)) return true;
  // A null file name is reported as an empty text, so the warning never receives a null argument.
  warn(kXmlFileFailed, file != nullptr ? file : "");
  return false;
}

// Works in two passes: the whole text is first parsed into actions, and only then do the actions
// run, in the order given. A bad item ends the call before anything has changed:
// "error=off,linewidth=0" leaves errors on, because 0 is not an accepted width. Null text, or text
// made of separators alone, gives false without a warning.
bool CMessageDispatcher::controlMessageProcessing(const char* control) {
  if (control == nullptr) return false;
  struct Action {
    enum Kind { Enable, Disable, TypeOn, TypeOff, ExitValue, LineWidth, FilterOff, XmlOff, List } kind;
    int value;
    std::string name = {};
  };
  // Compared with the lower-cased item name, so entries added here must be lower case.
  static const struct {
    const char* name;
    MsgType type;
  } kTypes[] = {{"error", Port_MsgMan::MsgError},       {"warning", Port_MsgMan::MsgWarning},
                {"status", Port_MsgMan::MsgStatus},     {"debug", Port_MsgMan::MsgDebug},
                {"internal", Port_MsgMan::MsgInternal}, {"info", Port_MsgMan::MsgInfo},
                {"exception", Port_MsgMan::MsgException}};
  // Nine characters at most keep std::stoi from overflowing, as 999999999 still fits a 32-bit int.
  // A minus counts only in front of at least one digit, so "-5" is a number and "-" is not.
  const auto number = [](const std::string& text, int& value) {
    if (text.empty() || text.size() > 9) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (!(std::isdigit(static_cast<unsigned char>(text[i])) || (i == 0 && text[i] == '-' && text.size() > 1)))
        return false;
    value = std::stoi(text);
    return true;
  };
  std::vector<Action> actions;
  const std::string all = control;
  std::size_t i = 0;
  while (i < all.size()) {
    while (i < all.size() && (all[i] == ',' || all[i] == ';' || std::isspace(static_cast<unsigned char>(all[i])))) ++i;
    const std::size_t start = i;
    while (i < all.size() && !(all[i] == ',' || all[i] == ';' || std::isspace(static_cast<unsigned char>(all[i])))) ++i;
    if (start == i) break;
    const std::string original = all.substr(start, i - start);
    std::string item = original;
    for (char& c : item) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t eq = item.find('=');
    const std::string name = item.substr(0, eq);
    const std::string value = eq == std::string::npos ? std::string() : item.substr(eq + 1);
    // Lower-casing keeps the length, so the position of '=' found in item is valid in original
    // too. The catalogue name is taken from there to keep its case.
    const std::string originalValue = eq == std::string::npos ? std::string() : original.substr(eq + 1);
    int n = 0;
    bool ok = true;
    // A name that fails the check falls through to the last branch, where no type is called
    // "catalogue", and is refused there.
    if (name == "catalogue" && msgdisp::IsCatalogueName(originalValue)) {
      actions.push_back({Action::List, 0, originalValue});
    } else if (eq == std::string::npos && name == "enable") {
      actions.push_back({Action::Enable, 0});
    } else if (eq == std::string::npos && name == "disable") {
      actions.push_back({Action::Disable, 0});
    } else if (name == "exitval" && number(value, n)) {
      // Negative exit values are accepted here, while a line width must also be above zero.
      actions.push_back({Action::ExitValue, n});
    } else if (name == "linewidth" && number(value, n) && n > 0) {
      actions.push_back({Action::LineWidth, n});
    } else if (name == "filter" && value == "off") {
      actions.push_back({Action::FilterOff, 0});
    } else if (name == "xml" && value == "off") {
      actions.push_back({Action::XmlOff, 0});
    } else {
      // The item counts as bad until a type name with the value on or off matches, so
      // "error=maybe" and "enable=on" both end in the warning.
      ok = false;
      for (const auto& t : kTypes) {
        if (name == t.name && (value == "on" || value == "off")) {
          actions.push_back({value == "on" ? Action::TypeOn : Action::TypeOff, static_cast<int>(t.type)});
          ok = true;
        }
      }
    }
    if (!ok) {
      warn(kControlBadItem, all.substr(start, i - start).c_str());
      return false;
    }
  }
  if (actions.empty()) return false;
  // One snapshot serves all actions, so every type switch in the same control text reaches the
  // same set of managers.
  const auto snapshot = managers_.snapshot();
  for (const Action& a : actions) {
    switch (a.kind) {
      case Action::Enable: enable(); break;
      case Action::Disable: disable(); break;
      case Action::ExitValue: setExitVal(a.value); break;
      case Action::LineWidth: setMaxLineWidth(a.value); break;
      case Action::FilterOff: turnOffFiltering(); break;
      case Action::XmlOff: xml_.close(); break;
      case Action::List: listCatalogue(a.name); break;
      case Action::TypeOn:
      case Action::TypeOff:
        // The message type travelled through the action as an int and is cast back here. With
        // "error=off,error=on" both actions run and the later one decides.
        for (Port_MsgMan* m : *snapshot) {
          if (a.kind == Action::TypeOn) m->turnOnMsg(static_cast<MsgType>(a.value));
          else m->turnOffMsg(static_cast<MsgType>(a.value));
        }
        break;
    }
  }
  return true;
}

void CMessageDispatcher::turnOnXIPCMessages(bool on) {
  forwarding_.store(on, std::memory_order_release);
  if (on) warn(kNoForwarding);
}

void CMessageDispatcher::setXIPCMessagesPort(unsigned int port) {
  forwardingPort_.store(port, std::memory_order_release);
}

void CMessageDispatcher::setXIPCMessagesHost(const char* host) {
  // The host is a string and cannot be stored atomically like the flag and the port, hence the
  // mutex.
  std::lock_guard<std::mutex> lock(forwardingMutex_);
  forwardingHost_ = host != nullptr ? host : "";
}

}  // namespace SvcC
