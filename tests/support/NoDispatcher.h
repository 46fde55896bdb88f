// NoDispatcher.h
//
// For tests of the paths without a message dispatcher: start-up connects the
// component that lies next to libPortability.so, so such a test takes it out
// for its own duration and puts it back at the end.
#pragma once

#include "vexmar/messages/MsgDispatcher.h"

namespace test_support {

class NoDispatcher {
 public:
  NoDispatcher() : saved_(Port::detail::MsgDispatcherConnection::disconnect()) {}
  ~NoDispatcher() {
    if (saved_ != nullptr) Port::detail::MsgDispatcherConnection::connect(saved_);
  }
  NoDispatcher(const NoDispatcher&) = delete;
  NoDispatcher& operator=(const NoDispatcher&) = delete;

 private:
  SvcI::IMessageDispatcher* saved_;
};

}  // namespace test_support
