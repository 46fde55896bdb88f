// RegistryFixture.h
//
// Every registry test runs against a fresh registry folder of its own: the
// fixture makes an empty temporary folder, points "VMR_REGISTRY_DIR" at the
// folder "registry" inside it (not yet made, as for a new user), rebinds the
// registry's stores to it, and at the end removes it and restores the
// previous setting. Children forked by a test inherit the folder.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "system/RegistryImp.h"
#include "vexmar/system/Registry.h"

namespace test_system {

class RegistryFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("VMR_REGISTRY_DIR")) saved_ = old;
    std::string pattern = ::testing::TempDir() + "vmr_registry_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    base_ = pattern;
    folder_ = base_ + "/registry";
    ::setenv("VMR_REGISTRY_DIR", folder_.c_str(), 1);
    Port::detail::RebindRegistryFolder();
  }

  void TearDown() override {
    if (saved_) ::setenv("VMR_REGISTRY_DIR", saved_->c_str(), 1);
    else ::unsetenv("VMR_REGISTRY_DIR");
    Port::detail::RebindRegistryFolder();
    std::error_code ignored;
    std::filesystem::remove_all(base_, ignored);
  }

  static const Port_RegKey* CU() { return Port_Registry::CurrentUser(); }
  static const Port_RegKey* LM() { return Port_Registry::LocalMachine(); }
  static const Port_RegKey* CR() { return Port_Registry::ClassesRoot(); }

  const std::string& folder() const { return folder_; }
  std::string storeFile(const char* root = "HKEY_CURRENT_USER") const {
    return folder_ + "/" + root + ".reg";
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }
  static void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
  }

  // The query's text, or "(false)".
  static std::string Query(const Port_RegKey* root, const char* key, const char* value) {
    Port::StringBase<char> out;
    return Port_Registry::QueryDataValue(root, key, value, out) ? std::string(out.GetBuffer(), out.GetLength())
                                                                 : "(false)";
  }
  static std::string Members(const Port_RegKey* root, const char* key) {
    Port::StringBase<char> out;
    return Port_Registry::EnumMember(root, key, out) ? std::string(out.GetBuffer(), out.GetLength()) : "(false)";
  }
  static std::string Values(const Port_RegKey* root, const char* key) {
    Port::StringBase<char> out;
    return Port_Registry::EnumValue(root, key, out) ? std::string(out.GetBuffer(), out.GetLength()) : "(false)";
  }

  // Runs `body` in a forked child, which exits 0 when it returns true.
  template <typename Body>
  static pid_t StartChild(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body() ? 0 : 1);
    return pid;
  }
  // The child's exit status, or 128 + the signal that ended it.
  static int WaitChild(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  std::optional<std::string> saved_;
  std::string base_;
  std::string folder_;
};

}  // namespace test_system
