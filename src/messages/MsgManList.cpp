/*
 * Keeps an ordered array of message manager pointers and walks it with iterators. Each list owns
 * its own array but not the managers in it, so copying a list copies pointers and destroying it
 * deletes no manager. Iterators are bare positions in that array, so assigning to the list or
 * destroying it leaves them dangling.
 */
#include <algorithm>

#include "vexmar/messages/MsgDispatcher.h"

namespace {

// A new array holding `count` pointers from `managers`, or null for none.
Port_MsgMan** copyManagers(Port_MsgMan* const* managers, int count) {
  if (managers == nullptr || count < 1) return nullptr;
  Port_MsgMan** items = new Port_MsgMan*[static_cast<std::size_t>(count)];
  std::copy(managers, managers + count, items);
  return items;
}

}  // namespace

Port_MsgManList::Port_MsgManList() : items_(nullptr), count_(0) {}

// A count of -2 or a null array gives null items_ and count_ 0. The count is taken from items_, so
// the class must declare items_ first.
Port_MsgManList::Port_MsgManList(Port_MsgMan* const* managers, int count)
    : items_(copyManagers(managers, count)), count_(items_ != nullptr ? count : 0) {}

Port_MsgManList::Port_MsgManList(const Port_MsgManList& other)
    : items_(copyManagers(other.items_, other.count_)), count_(other.count_) {}

Port_MsgManList& Port_MsgManList::operator=(const Port_MsgManList& other) {
  if (this == &other) return *this;
  // Copied before the old array is deleted, so a failed allocation leaves this list unchanged.
  Port_MsgMan** items = copyManagers(other.items_, other.count_);
  delete[] items_;
  items_ = items;
  count_ = other.count_;
  return *this;
}

Port_MsgManList::~Port_MsgManList() { delete[] items_; }

int Port_MsgManList::getNumElements() const { return count_; }

Port_MsgManListIterator Port_MsgManList::begin() { return Port_MsgManListIterator(items_); }

// For an empty list this is null plus 0, which equals begin(), so loops run zero times.
Port_MsgManListIterator Port_MsgManList::end() { return Port_MsgManListIterator(items_ + count_); }

Port_MsgManListIterator Port_MsgManList::begin() const { return Port_MsgManListIterator(items_); }

Port_MsgManListIterator Port_MsgManList::end() const {
  return Port_MsgManListIterator(items_ + count_);
}

Port_MsgManListIterator::Port_MsgManListIterator() : pos_(nullptr) {}

Port_MsgManListIterator::Port_MsgManListIterator(Port_MsgMan** position) : pos_(position) {}

Port_MsgManListIterator::Port_MsgManListIterator(const Port_MsgManListIterator& other) = default;

Port_MsgManListIterator& Port_MsgManListIterator::operator=(const Port_MsgManListIterator& other) =
    default;

Port_MsgManListIterator::~Port_MsgManListIterator() = default;

Port_MsgManListIterator& Port_MsgManListIterator::operator++() {
  ++pos_;
  return *this;
}

Port_MsgManListIterator Port_MsgManListIterator::operator++(int) {
  Port_MsgManListIterator old(*this);
  ++pos_;
  return old;
}

// Yields the array slot itself, so assigning through it replaces the list's entry, even from a
// const list.
Port_MsgMan*& Port_MsgManListIterator::operator*() const { return *pos_; }

bool Port_MsgManListIterator::operator==(const Port_MsgManListIterator& other) const {
  return pos_ == other.pos_;
}

bool Port_MsgManListIterator::operator!=(const Port_MsgManListIterator& other) const {
  return pos_ != other.pos_;
}
