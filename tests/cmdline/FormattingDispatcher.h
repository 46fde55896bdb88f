// FormattingDispatcher.h
//
// A dispatcher double for the command-line tests: it translates and issues
// messages by formatting them in the library's dialect ("%z" a wide string),
// keeps the issued texts by type, and on abort prints them to standard error
// before ending the process with the stored exit value, so death tests can
// match the text of a fatal message.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "messages/RecordingDispatcher.h"
#include "support/NoDispatcher.h"
#include "vexmar/cmdline/CmdOpcodes.h"

namespace testing_cmd {

// `fmt` with "%z" read as a wide string, formatted with `args`.
inline std::string dialectFormat(const char* fmt, va_list args) {
  std::string c;
  for (const char* p = fmt; *p != '\0'; ++p) {
    c += *p;
    if (*p == '%' && p[1] == '%') {
      c += *++p;
    } else if (*p == '%' && p[1] == 'z') {
      c += "ls";
      ++p;
    }
  }
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, c.c_str(), copy);
  va_end(copy);
  if (n < 0) return "format-error";
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), c.c_str(), args);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

class FormattingDispatcher : public testing_msg::RecordingDispatcher {
 public:
  explicit FormattingDispatcher(testing_msg::CallLog& log) : RecordingDispatcher(log), log_(log) {}

  wchar_t* translateMsgVa(const char* module, const char* fmt, va_list args) override {
    translated.push_back(testing_msg::str(module) + ":" + testing_msg::str(fmt));
    return testing_msg::newWide(dialectFormat(fmt, args));
  }
  void issueStatusMsg(const char*, const char*, int, const char*, const char* fmt,
                      va_list args) override {
    status.push_back(dialectFormat(fmt, args));
  }
  void issueErrorMsg(const char*, const char*, int, const char*, const char* fmt,
                     va_list args) override {
    errors.push_back(dialectFormat(fmt, args));
  }
  void issueFatalMsg(const char*, const char* file, int, const char*, int code, const char* fmt,
                     va_list args) override {
    log_.add("fatal(" + std::to_string(code) + "," + testing_msg::str(file) + "):" +
             dialectFormat(fmt, args));
  }

  // Everything issued as status messages, joined.
  std::string statusText() const {
    std::string all;
    for (const std::string& s : status) all += s;
    return all;
  }
  void clear() {
    translated.clear();
    status.clear();
    errors.clear();
  }

  std::vector<std::string> translated;
  std::vector<std::string> status;
  std::vector<std::string> errors;

 private:
  testing_msg::CallLog& log_;
};

// Connects a FormattingDispatcher for the lifetime of a test fixture, in
// place of the component that start-up connected.
class DispatcherFixture {
 public:
  DispatcherFixture() : dispatcher(log), connection(&dispatcher) {}
  test_support::NoDispatcher component;
  testing_msg::CallLog log;
  FormattingDispatcher dispatcher;
  testing_msg::ScopedConnection connection;
};

// A handler that records what it receives.
struct Captured {
  std::vector<std::string> formatErrors;
  std::vector<std::string> lineErrors;
  bool destroyed = false;
};

class CapturingHandler : public Port::CmdargErrHandler {
 public:
  explicit CapturingHandler(Captured& into) : into_(into) {}
  ~CapturingHandler() override { into_.destroyed = true; }
  void OnFormatError(const char* text) override { into_.formatErrors.push_back(text); }
  void OnCommandLineError(const wchar_t* text) override {
    into_.lineErrors.push_back(text != nullptr ? testing_msg::str(text) : "(null)");
  }

 private:
  Captured& into_;
};

inline std::unique_ptr<Port::CmdargErrHandler> capture(Captured& into) {
  return std::make_unique<CapturingHandler>(into);
}

}  // namespace testing_cmd
