/*
 * Turns two texts into sets of message numbers and lower-case aliases, and decides from them
 * whether a message may pass. turnOn parses into a fresh Lists object and publishes it under the
 * mutex only when both texts were good; after that the object is not changed any more. passes
 * copies the shared pointer under the same mutex and matches without holding it, so a concurrent
 * turnOn or turnOff cannot pull the lists away.
 */
#include "MsgFilter.h"

#include <cctype>
#include <climits>

namespace msgdisp {

namespace {

bool isSeparator(char c) { return c == ',' || c == ';' || c == ' ' || c == '\t' || c == '\n'; }

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// Items found before a bad one stay in the sets, so the caller must discard them on failure, as
// turnOn does.
bool MsgFilter::parse(const char* text, std::set<int>& nums, std::set<std::string>& aliases,
                      std::string& bad) {
  if (text == nullptr) return true;
  const std::string list = text;
  std::size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && isSeparator(list[i])) ++i;
    const std::size_t start = i;
    while (i < list.size() && !isSeparator(list[i])) ++i;
    if (start == i) break;
    const std::string item = list.substr(start, i - start);
    const auto u = [&](std::size_t k) { return static_cast<unsigned char>(item[k]); };
    // The first character decides the kind: "12a" is a bad number, not an alias.
    if (std::isdigit(u(0))) {
      long long value = 0;
      bool ok = true;
      for (std::size_t k = 0; k < item.size() && ok; ++k) {
        ok = std::isdigit(u(k)) != 0;
        // Adding stops once the value exceeds INT_MAX, so a long row of digits cannot overflow;
        // the remaining characters are still checked.
        if (ok && value <= INT_MAX) value = value * 10 + (item[k] - '0');
      }
      if (!ok || value < 1 || value > INT_MAX) {
        bad = item;
        return false;
      }
      nums.insert(static_cast<int>(value));
      continue;
    }
    bool ok = std::isalpha(u(0)) || item[0] == '_';
    for (std::size_t k = 1; k < item.size() && ok; ++k) ok = std::isalnum(u(k)) || item[k] == '_';
    if (!ok) {
      bad = item;
      return false;
    }
    aliases.insert(lower(item));
  }
  return true;
}

bool MsgFilter::turnOn(const char* include, const char* exclude, std::string& bad) {
  auto lists = std::make_shared<Lists>();
  if (!parse(include, lists->includeNums, lists->includeAliases, bad) ||
      !parse(exclude, lists->excludeNums, lists->excludeAliases, bad)) {
    return false;
  }
  if (lists->includeEmpty() && lists->excludeNums.empty() && lists->excludeAliases.empty()) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  lists_ = std::move(lists);
  on_.store(true, std::memory_order_release);
  return true;
}

void MsgFilter::turnOff() {
  std::lock_guard<std::mutex> lock(mutex_);
  on_.store(false, std::memory_order_release);
  lists_.reset();
}

bool MsgFilter::passes(const Port_Message* message) const {
  std::shared_ptr<const Lists> lists;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    lists = lists_;
  }
  // The pointer decides here, not on_, so the answer fits the lists just copied.
  if (!lists) return true;
  const int num = message != nullptr ? message->getMsgNum() : 0;
  const std::string alias =
      message != nullptr && message->getMsgAlias() != nullptr ? lower(message->getMsgAlias()) : std::string();
  const auto named = [&](const std::set<int>& nums, const std::set<std::string>& aliases) {
    return message != nullptr && (nums.count(num) > 0 || (!alias.empty() && aliases.count(alias) > 0));
  };
  // Exclusion wins: with include "100,200" and exclude "200", 100 passes while 200 and 300 are
  // held back.
  if (!lists->includeEmpty() && !named(lists->includeNums, lists->includeAliases)) return false;
  return !named(lists->excludeNums, lists->excludeAliases);
}

}  // namespace msgdisp
