// LibrarySearch.cpp
//
// The search for component library files.
#include "components/LibrarySearch.h"

#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include "env/PathListImp.h"
#include "files/FileImp.h"
#include "platform/DynamicLibrary.h"
#include "platform/FileSystem.h"
#include "platform/PlatformIdentity.h"
#include "vexmar/env/PathList.h"
#include "vexmar/files/File.h"

namespace KexP::detail {
namespace {

namespace fs = std::filesystem;

// The text form separates with '\\'; the system takes '/'.
std::string OsForm(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

// The file operations' existence test, with their name-length limit. A
// quiet test passes over a name beyond the limit without the warning, which
// could reach no dispatcher during the start-up search.
bool Exists(const std::string& path, bool quiet) {
  if (path.empty()) return false;
  if (quiet && path.size() > Port::detail::kMaxFileNameLength) return false;
  return Port::File::exist_no_caching(path.c_str());
}

bool HasDirectoryPart(const std::string& name) {
  return name.find_first_of("/\\") != std::string::npos;
}

std::vector<std::string> ExtraDirectories(const std::string& extraDirs) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= extraDirs.size()) {
    std::size_t end = extraDirs.find(';', start);
    if (end == std::string::npos) end = extraDirs.size();
    if (end > start) {
      // Each directory is taken as an installation root would be.
      std::string dir = Port::detail::NormalizeRootEntry(extraDirs.substr(start, end - start));
      if (Port::platform::IsDirectory(dir.c_str())) out.push_back(std::move(dir));
    }
    start = end + 1;
  }
  return out;
}

std::vector<std::string> InstallationRoots(bool required) {
  std::vector<std::string> out;
  if (required) {
    const Port::PathList& roots = Port::VexmarPath::GetInstance();
    for (Port::PathListIterator it = roots.begin(); it != roots.end(); ++it) {
      out.emplace_back(it->GetBuffer());
    }
  } else {
    const Port::PathList roots = Port::VexmarPath::TryGetInstance();
    for (Port::PathListIterator it = roots.begin(); it != roots.end(); ++it) {
      out.emplace_back(it->GetBuffer());
    }
  }
  return out;
}

std::string Join(const std::string& dir, const std::string& rest) {
  if (!dir.empty() && dir.back() == '/') return dir + rest;
  return dir + '/' + rest;
}

// Step through the candidates of one name; empty when none exists.
std::string Search(const std::string& name, const std::vector<std::string>& roots,
                   const std::vector<std::string>& extra, bool quiet) {
  // A name with a directory part is a file of its own; a bare name is never
  // taken from the current directory, where anyone may have put a file of
  // that name.
  if (HasDirectoryPart(name) && Exists(name, quiet)) return OsForm(name);
  const std::string platformDir = Port::platform::identity().directory;
  for (const char* folder : {"lib", "bin"}) {
    for (const std::string& root : roots) {
      const std::string candidate = Join(root, std::string(folder) + '/' + platformDir + '/' + name);
      if (Exists(candidate, quiet)) return OsForm(candidate);
    }
  }
  for (const std::string& dir : extra) {
    const std::string candidate = Join(dir, name);
    if (Exists(candidate, quiet)) return OsForm(candidate);
  }
  return {};
}

std::string Absolute(const std::string& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(fs::path(path), error);
  if (error) return path;
  return absolute.lexically_normal().string();
}

}  // namespace

std::string FindLibrary(const std::string& name, const std::string& extraDirs,
                        bool rootsRequired) {
  if (name.empty()) return {};
  const std::vector<std::string> roots = InstallationRoots(rootsRequired);
  const std::vector<std::string> extra = ExtraDirectories(extraDirs);
  const bool quiet = !rootsRequired;
  std::string found = Search(name, roots, extra, quiet);
  if (found.empty()) {
    found = Search(name + '.' + Port::platform::identity().libraryExt, roots, extra, quiet);
  }
  // No drive letters to upper-case on this platform.
  return found.empty() ? found : Absolute(found);
}

std::string PortabilityLibraryDirectory() {
  static const char kInThisLibrary = 0;
  const std::string file = Port::platform::ModuleFileOf(&kInThisLibrary);
  const std::size_t slash = file.rfind('/');
  if (slash == std::string::npos) return {};
  return Absolute(slash == 0 ? "/" : file.substr(0, slash));
}

std::string BaseFileName(const std::string& path) {
  const std::string os = OsForm(path);
  const std::size_t slash = os.rfind('/');
  return slash == std::string::npos ? os : os.substr(slash + 1);
}

std::string ScriptInitName(const std::string& path) {
  std::string base = BaseFileName(path);
  const std::size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.erase(dot);
  if (base.size() >= 3 && std::tolower(static_cast<unsigned char>(base[0])) == 'l' &&
      std::tolower(static_cast<unsigned char>(base[1])) == 'i' &&
      std::tolower(static_cast<unsigned char>(base[2])) == 'b') {
    base.erase(0, 3);
  }
  for (std::size_t i = 0; i < base.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(base[i]);
    base[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
  }
  return base + "_Init";
}

}  // namespace KexP::detail
