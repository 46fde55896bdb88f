// VmrutilRun.h
//
// Runs the vmrutil program of the build (or a shell command around it) as a
// child process in a chosen directory and environment, against the demo
// installation of the build tree, and gives back its exit status and its
// output streams.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace vmrutil_test {

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh directory under the temporary directory, removed with the object.
class TempDir {
 public:
  TempDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::random_device random;
    path_ = std::filesystem::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") /
            ("vmrutil_test_" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string path() const { return path_.string(); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Single-quotes `word` for the shell.
inline std::string Quoted(const std::string& word) {
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs "vmrutil <arguments>" (each already quoted as needed) in `dir`, with
// the demo installation as VEXMAR, no other message settings, and `env`
// ("NAME=value ...") added; `input` becomes standard input when not empty.
inline ToolRun RunVmrutilAsIs(const std::string& dir, const std::string& arguments, const std::string& env = "",
                              const std::string& input = "") {
  TempDir streams;
  const std::string out = streams.file("out"), err = streams.file("err"), in = streams.file("in");
  WriteFile(in, input);
  const std::string command =
      "cd " + Quoted(dir) +
      " && env -u MYVEXMAR -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG -u VMR_NO_MESSAGE_HEADER "
      "-u VMR_MAXLINEWIDTH -u VMR_PORTABILITY_MSGMAN_MACRO_SRC VEXMAR=" + Quoted(PORT_DEMO_DIR) + " " + env + " " +
      Quoted(PORT_VMRUTIL) + " " + arguments + " <" + Quoted(in) + " >" + Quoted(out) + " 2>" + Quoted(err);
  ToolRun run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  return run;
}

// As RunVmrutilAsIs, with "-intstyle" first unless the arguments hold it: it
// keeps the release banner out of the output the sub-command tests read.
inline ToolRun RunVmrutil(const std::string& dir, const std::string& arguments, const std::string& env = "",
                          const std::string& input = "") {
  const bool quiet = arguments.find("-intstyle") != std::string::npos;
  return RunVmrutilAsIs(dir, quiet ? arguments : "-intstyle " + arguments, env, input);
}

// Runs a shell command line and gives its exit status and everything it
// wrote to standard output in `out` (the caller sends standard error there
// too).
inline ToolRun RunCommand(const std::string& command) {
  ToolRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// `environment` is a list of env(1) words, every "-u NAME" before the first
// "NAME=value" (values quoted by the caller); `words` are the tool's
// arguments. Lines are not broken below 400 characters.
inline ToolRun RunTool(const std::string& environment, const std::string& words) {
#ifdef PORT_VMRUTIL
  const std::string command = "env -u MYVEXMAR -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG "
                              "-u VEXMAR_VERBOSE_OVERRIDES -u VMR_TEST -u VMR_NO_MESSAGE_HEADER " +
                              environment + " VMR_MAXLINEWIDTH=400 '" PORT_VMRUTIL "' " + words + " 2>&1";
  return RunCommand(command);
#else
  (void)environment;
  (void)words;
  return ToolRun();
#endif
}

inline std::string DemoRoot() {
#ifdef PORT_DEMO_DIR
  return PORT_DEMO_DIR;
#else
  return "";
#endif
}

inline int Occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The fixture of the tool's tests: skipped when the tool is not built.
class ToolTest : public testing::Test {
 protected:
  void SetUp() override {
#ifndef PORT_VMRUTIL
    GTEST_SKIP() << "vmrutil is not built";
#endif
  }
  // The demo installation as VEXMAR, as env(1) words for RunTool.
  static std::string Demo() { return "VEXMAR='" + DemoRoot() + "'"; }
};

}  // namespace vmrutil_test
