// ProcessTestSupport.h: what the child-process tests share. Real children
// are this test program run again in a helper mode (ChildHelper.cpp), and
// receivers that record what they got for the test to look at.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Environment.h"
#include "vexmar/process/Process.h"

namespace process_test {

inline constexpr const char* kHelperSwitch = "--process-helper";

inline std::string SelfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// The argument vector that runs this program in helper mode `words`.
class HelperArgs {
 public:
  explicit HelperArgs(std::vector<std::string> words) {
    words_.push_back(SelfPath());
    words_.push_back(kHelperSwitch);
    for (auto& w : words) words_.push_back(std::move(w));
    for (auto& w : words_) pointers_.push_back(w.c_str());
    pointers_.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(words_.size()); }
  const char* const* argv() const { return pointers_.data(); }
  // The same as one command text (no word holds white space).
  std::string text() const {
    std::string t;
    for (const auto& w : words_) t += w + " ";
    return t;
  }

 private:
  std::vector<std::string> words_;
  std::vector<const char*> pointers_;
};

// What a receiver saw, shared with the test so that it outlives the receiver.
struct Record {
  std::mutex lock;
  std::condition_variable changed;
  std::string text;
  struct Call {
    bool hasText;
    bool last;
    std::size_t size;
  };
  std::vector<Call> calls;
  int waits = 0;
  bool destroyed = false;

  // Waits up to `limit` until `done` holds under the lock.
  bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock<std::mutex> guard(lock);
    return changed.wait_for(guard, limit, done);
  }
  std::string snapshot() {
    std::lock_guard<std::mutex> guard(lock);
    return text;
  }
};

class Collector : public Port::ChildOutput {
 public:
  explicit Collector(std::shared_ptr<Record> record) : record_(std::move(record)) {}
  ~Collector() override {
    std::lock_guard<std::mutex> guard(record_->lock);
    record_->destroyed = true;
    record_->changed.notify_all();
  }
  void OnOutput(const char* text, bool last) override {
    std::lock_guard<std::mutex> guard(record_->lock);
    if (text != nullptr) record_->text += text;
    record_->calls.push_back({text != nullptr, last, text != nullptr ? std::strlen(text) : 0});
    record_->changed.notify_all();
  }
  void OnWait() override {
    std::lock_guard<std::mutex> guard(record_->lock);
    ++record_->waits;
  }

 private:
  std::shared_ptr<Record> record_;
};

inline std::unique_ptr<Port::ChildOutput> CollectInto(const std::shared_ptr<Record>& record) {
  return std::make_unique<Collector>(record);
}

// Whether the process is gone: no such process, or only its exit status left.
inline bool IsGone(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

// Waits, looking every few milliseconds, until `done` holds or `limit` passes.
inline bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Sets an environment variable for a scope (children inherit it).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    const char* old = Port::platform::getEnvironmentVariable(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    Port::platform::setEnvironmentVariable(name, value.c_str());
  }
  ~ScopedEnv() {
    if (had_)
      Port::platform::setEnvironmentVariable(name_, old_.c_str());
    else
      Port::platform::unsetEnvironmentVariable(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

// The lines of a text.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The byte at position `i` of the helper's "write" output.
inline char PatternByte(std::size_t i) { return (i % 64) == 63 ? '\n' : static_cast<char>('a' + (i % 26)); }

}  // namespace process_test
