// VmrutilTestSupport.h
//
// Runs the vmrutil program in a child process with a controlled environment
// and gives back its exit code and its output (standard output and error
// together).
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace testing_vmrutil {

struct ToolRun {
  int code = -1;
  std::string output;
};

// Runs a shell command line and gives its exit code and everything it wrote
// to standard output (the caller sends standard error there too).
inline ToolRun RunCommand(const std::string& command) {
  ToolRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  const int status = ::pclose(pipe);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

}  // namespace testing_vmrutil
