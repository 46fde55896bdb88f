// GuiModule.h
//
// Stands a graphical module in for tests of the message-box decision: a copy
// of the C math library under the name "libGui_Rn.so", for a child process to
// preload, and a presenter that writes what a box would show to stderr.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace port_test {

// Records what a graphical presenter would show.
inline void PresentOnStderr(const char* caption, const char* text) {
  std::fprintf(stderr, "[%s|%s]", caption, text);
  std::fflush(stderr);
}

// A copy of the C math library named like a graphical module, in the
// temporary folder `folder`; empty when the library cannot be found. A
// death-test child, which runs this again with the copy already loaded in
// place of the library, finds the copy made by its parent.
inline std::string GuiModuleCopy(const char* folder) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / folder;
  const std::filesystem::path copy = dir / "libGui_Rn.so";
  if (std::filesystem::exists(copy)) return copy.string();
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    const auto at = line.find('/');
    if (at == std::string::npos || line.find("/libm.so") == std::string::npos) continue;
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(line.substr(at), copy, std::filesystem::copy_options::skip_existing);
    return copy.string();
  }
  return std::string();
}

}  // namespace port_test
