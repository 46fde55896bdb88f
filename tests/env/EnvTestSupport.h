// EnvTestSupport.h
//
// Scoped environment variables and small installation trees built in a
// per-test temporary folder, for the environment-service tests.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Environment.h"
#include "vexmar/env/PathList.h"

namespace testing_env {

// Sets (or, for null, unsets) variables for the lifetime of the object and
// restores them afterwards. The installation roots are rebuilt on first use
// after both.
class ScopedVariables {
 public:
  ScopedVariables(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [name, value] : values) {
      const char* old = Port::platform::getEnvironmentVariable(name);
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      Set(name, value);
    }
    Port::VexmarPath::Finalize();
    Port::VmrenvPath::Finalize();
  }
  ~ScopedVariables() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) Set(it->first.c_str(), it->second ? it->second->c_str() : nullptr);
    Port::VexmarPath::Finalize();
    Port::VmrenvPath::Finalize();
  }
  ScopedVariables(const ScopedVariables&) = delete;
  ScopedVariables& operator=(const ScopedVariables&) = delete;

  static void Set(const char* name, const char* value) {
    if (value != nullptr)
      Port::platform::setEnvironmentVariable(name, value);
    else
      Port::platform::unsetEnvironmentVariable(name);
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A folder of the test's own, removed with everything in it at the end.
class TempTree {
 public:
  TempTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "port_env_XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
  }
  ~TempTree() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // Creates the file `relative` (and its folders) holding `text`; returns
  // its full name.
  std::string File(const std::string& relative, const std::string& text = "x\n") const {
    const std::filesystem::path path = std::filesystem::path(root_) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
    return path.string();
  }
  // Creates the folder `relative`; returns its full name.
  std::string Dir(const std::string& relative) const {
    const std::filesystem::path path = std::filesystem::path(root_) / relative;
    std::filesystem::create_directories(path);
    return path.string();
  }
  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

 private:
  std::string root_;
};

}  // namespace testing_env
