// CodingTestSupport.h: a scratch folder, byte helpers and message capture
// for the compression-record tests.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "messages/RecordingDispatcher.h"

namespace coding_test {

using Bytes = std::vector<unsigned char>;

inline Bytes RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes out(n);
  for (auto& b : out) b = static_cast<unsigned char>(rng());
  return out;
}

// Words from a small vocabulary: compresses well, like the text files records hold.
inline Bytes Text(std::size_t n, unsigned seed) {
  static const char* const kWords[] = {"alpha ", "bravo ", "charlie ", "delta\n", "echo ", "foxtrot ", "golf ",
                                       "hotel\n", "india ", "juliet ", "kilo ", "lima "};
  std::mt19937 rng(seed);
  Bytes out;
  out.reserve(n + 16);
  while (out.size() < n) {
    const char* w = kWords[rng() % 12];
    out.insert(out.end(), w, w + std::char_traits<char>::length(w));
  }
  out.resize(n);
  return out;
}

inline Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }
inline std::string Str(const unsigned char* p, std::size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

// A folder of its own per test, removed afterwards.
class Scratch : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() / ("port_coding_" + std::to_string(rd()) + "_" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Make(const std::string& name, const Bytes& bytes) const {
    std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static Bytes Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  int OpenRead(const std::string& name) {
    const int fd = ::open(Path(name).c_str(), O_RDONLY | O_CLOEXEC);
    fds_.push_back(fd);
    return fd;
  }
  int OpenWrite(const std::string& name) {
    const int fd = ::open(Path(name).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    fds_.push_back(fd);
    return fd;
  }
  ~Scratch() override {
    for (int fd : fds_)
      if (fd >= 0) ::close(fd);
  }

  std::filesystem::path dir_;
  std::vector<int> fds_;
};

// Records the messages issued while it lives.
struct Messages {
  testing_msg::CallLog log;
  testing_msg::RecordingDispatcher dispatcher{log};
  testing_msg::ScopedConnection connection{&dispatcher};

  std::string All() const {
    std::string all;
    for (const std::string& e : log.entries()) all += e + "\n";
    return all;
  }
  bool Has(const std::string& text) const { return All().find(text) != std::string::npos; }
  std::size_t Count() const { return log.entries().size(); }
};

// Output of a shell command (for the reference tools), or nullopt-like empty with ok=false.
struct CommandResult {
  bool ok = false;
  std::string out;
};

inline CommandResult RunCommand(const std::string& command) {
  CommandResult r;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  r.ok = ::pclose(p) == 0;
  return r;
}

inline bool HaveCommand(const std::string& name) {
  return RunCommand("command -v " + name + " >/dev/null 2>&1 && echo yes").out == "yes\n";
}

}  // namespace coding_test
