// MsgFilter.h
//
// The message filter: an include list and an exclude list of message numbers
// and aliases. While it is on, a message passes when the include list is
// empty or names it, and the exclude list does not name it. Fatal and
// user-fatal messages always pass: they end the process. A message without a
// catalogue entry is named by no list, so a non-empty include list holds it
// back.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "vexmar/messages/Message.h"

namespace msgdisp {

class MsgFilter {
 public:
  // Lists are separated by ',', ';' or blanks; each item is a number (1 to
  // 2147483647) or an alias (a letter or '_', then letters, digits, '_'),
  // compared ignoring case. Null or empty lists are empty. On a bad item the
  // filter stays as it was, `bad` receives the item and the result is false;
  // two empty lists leave the filter as it was and give false as well.
  bool turnOn(const char* include, const char* exclude, std::string& bad);
  void turnOff();
  bool isOn() const { return on_.load(std::memory_order_acquire); }
  // Whether a message with catalogue entry `message` (may be null) passes.
  bool passes(const Port_Message* message) const;

 private:
  struct Lists {
    std::set<int> includeNums, excludeNums;
    std::set<std::string> includeAliases, excludeAliases;  // lower case
    bool includeEmpty() const { return includeNums.empty() && includeAliases.empty(); }
  };
  static bool parse(const char* text, std::set<int>& nums, std::set<std::string>& aliases,
                    std::string& bad);

  std::atomic<bool> on_{false};
  mutable std::mutex mutex_;
  std::shared_ptr<const Lists> lists_;
};

}  // namespace msgdisp
