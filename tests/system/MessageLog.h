// MessageLog.h
//
// Records the messages issued while it lives: a recording dispatcher takes
// the place of the connected component and the component is put back at the
// end.
#pragma once

#include <string>
#include <vector>

#include "messages/RecordingDispatcher.h"
#include "vexmar/messages/MsgDispatcher.h"

namespace test_system {

class MessageLog {
 public:
  MessageLog() : dispatcher_(log_), saved_(Port::detail::MsgDispatcherConnection::disconnect()) {
    dispatcher_.setFormatting(true);
    Port::detail::MsgDispatcherConnection::connect(&dispatcher_);
  }
  ~MessageLog() {
    Port::detail::MsgDispatcherConnection::disconnect();
    if (saved_ != nullptr) Port::detail::MsgDispatcherConnection::connect(saved_);
  }
  MessageLog(const MessageLog&) = delete;
  MessageLog& operator=(const MessageLog&) = delete;

  // The issuing calls, "issueErrorMsg(module,file,line,revision,text)", in order.
  std::vector<std::string> issued() const {
    std::vector<std::string> out;
    for (const std::string& e : log_.entries())
      if (e.rfind("issue", 0) == 0) out.push_back(e);
    return out;
  }

 private:
  testing_msg::CallLog log_;
  testing_msg::RecordingDispatcher dispatcher_;
  SvcI::IMessageDispatcher* saved_;
};

}  // namespace test_system
