// DispatcherTestSupport.h
//
// What the dispatcher tests share: the connected component (connected here
// when start-up did not), a manager that records the lines it would write,
// environment helpers and running a test program.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Environment.h"
#include "vexmar/components/Factory.h"
#include "vexmar/components/RefCountPtr.h"
#include "vexmar/env/PathList.h"
#include "vexmar/foundation/CString.h"
#include "vexmar/messages/MsgDispatcher.h"
#include "vexmar/messages/MsgManDefault.h"
#include "vexmar/messages/MsgManInit.h"

namespace dispatcher_test {

inline const Port::XUID& ClassId() { return Port::MessageDispatcherClassId(); }
inline const Port::XUID& InterfaceId() { return SvcI::IMessageDispatcher::Id(); }

// Makes sure the component is connected: start-up connects it when it finds
// the library next to libPortability.so; otherwise it is loaded from the
// build tree and connected the way the message Init object does.
inline void EnsureConnected() {
  if (Port_MsgDispatcherIsAlive()) return;
  ASSERT_TRUE(KexP::Factory::LoadLibraryFactory(PORT_DISPATCHER_LIBRARY, "",
                                               KexP::Factory::InstallRoots::WhenSet));
  CommonI::RefCountPtr<KexI::IInterface> instance = KexP::Factory::CreateInstanceRef(ClassId());
  ASSERT_TRUE(instance);
  KexI::IInterface* found = instance->GetInterface(InterfaceId());
  ASSERT_NE(found, nullptr);
  KexI::AddRef(found);  // the reference of the process-wide pointer, kept to the end
  Port::detail::MsgDispatcherConnection::connect(static_cast<SvcI::IMessageDispatcher*>(found));
}

// A default manager that keeps the lines it would write instead of writing
// them: one string per message, its broken lines joined by '|'.
class RecordingManager : public Port_MsgManDefault {
 public:
  explicit RecordingManager(const char* name = "recording") : Port_MsgManDefault(name) {}
  void output(MsgType type, const wchar_t** lines, int count) override {
    if (!isMsgOn(type)) return;
    std::wstring text;
    for (int i = 0; i < count; ++i) {
      if (i > 0) text += L'|';
      text += lines[i];
    }
    std::unique_ptr<char[]> narrow(Port::wcstombs(text.c_str()));
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.emplace_back(narrow.get());
    types_.push_back(type);
  }
  std::vector<std::string> messages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
  }
  std::string last() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_.empty() ? std::string() : messages_.back();
  }
  std::size_t count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> messages_;
  std::vector<MsgType> types_;
};

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = Port::platform::getEnvironmentVariable(name)) {
      had_ = true;
      old_ = old;
    }
    if (value != nullptr) Port::platform::setEnvironmentVariable(name, value);
    else Port::platform::unsetEnvironmentVariable(name);
  }
  ~ScopedEnv() {
    if (had_) Port::platform::setEnvironmentVariable(name_.c_str(), old_.c_str());
    else Port::platform::unsetEnvironmentVariable(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  bool had_ = false;
  std::string old_;
};

// A connected component with the default manager taken out (so that tests
// stay quiet) and recording managers put in; everything is put back after.
// No installation roots from the developer's environment: the catalogue is
// the built-in one unless a test points VEXMAR at a fixture tree.
class DispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Port::VexmarPath::Finalize();
    EnsureConnected();
    ASSERT_TRUE(Port_MsgDispatcherIsAlive());
    defaultManager_ = Port_MsgDispatcher::getDefaultMsgMan();
    ASSERT_NE(defaultManager_, nullptr);
    Port_MsgDispatcher::removeMsgMan(defaultManager_);
    ASSERT_EQ(Port_MsgDispatcher::addMsgMan(&first_), 1);
    ASSERT_EQ(Port_MsgDispatcher::addMsgMan(&second_), 1);
  }
  void TearDown() override {
    Port_MsgDispatcher::removeMsgMan(&first_);
    Port_MsgDispatcher::removeMsgMan(&second_);
    Port_MsgDispatcher::addMsgMan(defaultManager_);
    Port_MsgDispatcher::turnOffFiltering();
    Port_MsgDispatcher::enable();
  }

  ScopedEnv vexmar_{"VEXMAR", nullptr};
  ScopedEnv myVexmar_{"MYVEXMAR", nullptr};
  Port_MsgMan* defaultManager_ = nullptr;
  RecordingManager first_{"first"};
  RecordingManager second_{"second"};
};

// A recorded message with its line breaks undone: each "|" and the indent
// of the continuation line become the blank the break took.
inline std::string Unbroken(std::string text) {
  std::size_t at = 0;
  while ((at = text.find('|', at)) != std::string::npos) {
    std::size_t end = at + 1;
    while (end < text.size() && text[end] == ' ') ++end;
    text.replace(at, end - at, " ");
    ++at;
  }
  return text;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

inline std::string TempPath(const std::string& name) {
  const char* dir = Port::platform::getEnvironmentVariable("TMPDIR");
  static const unsigned int unique = std::random_device{}();
  return std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/dispatcher_test_" +
         std::to_string(unique) + "_" + name;
}

// Wide text of a new array, freed here.
inline std::wstring Take(wchar_t* text) {
  std::unique_ptr<wchar_t[]> owned(text);
  return owned ? std::wstring(owned.get()) : std::wstring(L"<null>");
}

}  // namespace dispatcher_test
