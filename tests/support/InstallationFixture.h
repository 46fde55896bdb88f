// InstallationFixture.h
//
// Points "VEXMAR" at a fixture installation for the lifetime of an object,
// with "MYVEXMAR" unset and the roots and the version cache rebuilt on first
// use; the variables are restored and both rebuilt again afterwards.
#pragma once

#include <optional>
#include <string>

#include "platform/Environment.h"
#include "vexmar/env/PathList.h"
#include "vexmar/env/Version.h"

namespace test_support {

class ScopedInstallation {
 public:
  explicit ScopedInstallation(const std::string& root) {
    Save("VEXMAR", vexmar_);
    Save("MYVEXMAR", myvexmar_);
    Port::platform::unsetEnvironmentVariable("MYVEXMAR");
    Port::platform::setEnvironmentVariable("VEXMAR", root.c_str());
    Rebuild();
  }
  ~ScopedInstallation() {
    Restore("VEXMAR", vexmar_);
    Restore("MYVEXMAR", myvexmar_);
    Rebuild();
  }
  ScopedInstallation(const ScopedInstallation&) = delete;
  ScopedInstallation& operator=(const ScopedInstallation&) = delete;

 private:
  static void Rebuild() {
    Port::VexmarPath::Finalize();
    Port::Version::ResetCache();
  }
  static void Save(const char* name, std::optional<std::string>& into) {
    const char* value = Port::platform::getEnvironmentVariable(name);
    if (value != nullptr) into = value;
  }
  static void Restore(const char* name, const std::optional<std::string>& value) {
    if (value)
      Port::platform::setEnvironmentVariable(name, value->c_str());
    else
      Port::platform::unsetEnvironmentVariable(name);
  }

  std::optional<std::string> vexmar_;
  std::optional<std::string> myvexmar_;
};

}  // namespace test_support
