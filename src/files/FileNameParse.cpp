// FileNameParse.cpp
//
// Port::FileName::SetFullName: a complete name split into mount, path, base
// and extension, with UNC names and mapped network shares.
#include <string>

#include "files/FileNameImp.h"
#include "files/NetworkDrives.h"
#include "vexmar/files/FileName.h"

namespace Port {

namespace {

using detail::NameText;
constexpr unsigned int npos = NameText::npos;

// Number of components of a path ("\\a\\b\\" has two).
unsigned int ComponentCount(const NameText& path) {
  unsigned int count = 0;
  const char* text = path.GetBuffer();
  for (unsigned int i = 0; i < path.GetLength(); ++i)
    if (text[i] == '\\' && i > 0 && text[i - 1] != '\\') ++count;
  return count;
}

// Whether the mapped share `remote` leads `path` as whole components: the
// share "\\\\srv\\sh" leads "\\\\srv\\sh\\a\\" but not "\\\\srv\\shop\\".
bool LeadsPath(const std::string& remote, const NameText& path) {
  const auto n = static_cast<unsigned int>(remote.size());
  return detail::StartsWithNoCase(path, remote.c_str(), n) &&
         (path.GetLength() == n || path.GetBuffer()[n] == '\\');
}

}  // namespace

void FileName::SetFullName(const char* fullName) {
  Empty();
  if (fullName == nullptr || *fullName == '\0') return;

  NameText converted(fullName);
  converted.ReplaceChars('/', '\\');
  NameText work = converted;
  detail::CollapseBackslashes(work);

  NameText mountText;
  if (const unsigned int colon = converted.GetIndexOfFirstChar(':'); colon != npos) {
    mountText = detail::Slice(converted, 0, colon + 1);
    work = detail::Slice(work, work.GetIndexOfFirstChar(':') + 1);
  }

  NameText pathText;
  if (const unsigned int slash = work.GetIndexOfLastChar('\\'); slash != npos) {
    pathText = detail::Slice(work, 0, slash + 1);
    work = detail::Slice(work, slash + 1);
  }
  if (work.Compare(".") == 0 || work.Compare("..") == 0) {
    pathText += work;
    work.Empty();
  }

  NameText extensionText;
  if (const unsigned int dot = work.GetIndexOfLastChar('.'); dot != npos && dot > 0) {
    extensionText = detail::Slice(work, dot);
    work.Truncate(dot);
  }

  SetPath(pathText.GetBuffer());
  SetBase(work.GetBuffer());
  SetExtension(extensionText.GetBuffer());

  const bool unc = converted.GetLength() >= 2 && converted.GetBuffer()[0] == '\\' &&
                   converted.GetBuffer()[1] == '\\' && mountText.GetLength() == 0;
  if (!unc) {
    SetMount(mountText.GetBuffer());
    return;
  }

  NameText& path = imp_->path;
  // "\\\\srv\\sh" names the share itself: its last component is the share,
  // not a file on it.
  if (ComponentCount(path) < 2 && (HasBase() || HasExtension())) {
    path += GetTail();
    path += '\\';
    imp_->base.Empty();
    imp_->extension.Empty();
  }

  path.Insert(0, '\\', 1);
  for (const auto& [letter, remote] : detail::NetworkDrives()) {
    if (!LeadsPath(remote, path)) continue;
    const auto n = static_cast<unsigned int>(remote.size());
    imp_->mount = detail::Slice(path, 0, n);
    path = detail::Slice(path, n);
    if (path.GetLength() == 0) path = "\\";
    return;
  }
  path.Remove(0);

  const NameText server = PopPathStart();
  const NameText share = PopPathStart();
  NameText rest("\\", path.GetBuffer());
  path = rest;
  if (server.GetLength() == 0) return;  // nothing but separators: the root
  NameText mount("\\\\", server.GetBuffer());
  if (share.GetLength() > 0) {
    mount += '\\';
    mount += share;
  }
  imp_->mount = mount;
}

}  // namespace Port
