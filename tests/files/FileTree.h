// FileTree.h
//
// A per-test folder for the file tests: made empty before each test, given
// back every right and removed after it. Helpers write and read files as
// plain bytes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

class FileTree : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("port_files_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" +
            info->name());
    Clear();
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { Clear(); }

  // The full name of `tail` in the folder (the folder itself for "").
  std::string Path(const std::string& tail = "") const {
    return tail.empty() ? dir_.string() : (dir_ / tail).string();
  }

  // Writes `bytes` into `tail` (made or emptied) and gives its full name.
  std::string Make(const std::string& tail, const std::string& bytes) const {
    const std::string p = Path(tail);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
  }

  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  static bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found &&
           !ec;
  }

  // The sorted names directly in `tail`.
  std::vector<std::string> Names(const std::string& tail = "") const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Path(tail))) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Whether permission bits stop this process (root passes them all).
  static bool PermissionsBind() { return ::geteuid() != 0; }

 private:
  // Rights back on every folder below, so that the removal cannot fail.
  void Clear() {
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(dir_, ec))) return;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    for (auto it = std::filesystem::recursive_directory_iterator(
             dir_, std::filesystem::directory_options::skip_permission_denied, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (ec) break;
      if (it->is_directory(ec) && !it->is_symlink(ec)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
      }
    }
    std::filesystem::remove_all(dir_, ec);
  }

  std::filesystem::path dir_;
};
