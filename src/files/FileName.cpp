// FileName.cpp
//
// Port::FileName: construction, the component setters and getters, the path
// component pushes and pops, and the tests.
#include "vexmar/files/FileName.h"

#include <cctype>
#include <cstring>

#include "files/FileNameImp.h"
#include "files/NetworkDrives.h"
#include "vexmar/foundation/CString.h"
#include "vexmar/messages/MsgManData.h"

namespace Port {

namespace {

constexpr const char* kModule = "Portability";
constexpr const char* kSource = "Port_FileName";
constexpr const char* kRevision = "$Revision: 1.1 $";

using detail::NameText;
constexpr unsigned int npos = NameText::npos;

bool IsEmptyText(const char* text) { return text == nullptr || *text == '\0'; }

// Text pushed onto a path, with '/' taken as '\\'.
NameText PathPiece(const char* text) {
  NameText piece(text);
  piece.ReplaceChars('/', '\\');
  return piece;
}

}  // namespace

FileName::FileName() : imp_(new detail::FileNameImp(this)) {}

FileName::FileName(const char* fullName) : imp_(new detail::FileNameImp(this)) {
  SetFullName(fullName);
}

// Goes through the setters, so the parts get the same form as in later changes: "C", "a/b", "f",
// "txt" become "C:", "a\b\", "f", ".txt", unless the drive stands for a network share.
FileName::FileName(const char* mount, const char* path, const char* base, const char* extension)
    : imp_(new detail::FileNameImp(this)) {
  SetMount(mount);
  SetPath(path);
  SetBase(base);
  SetExtension(extension);
}

// Builds a record of its own and copies the four parts into it; a shared pointer would be deleted
// by both destructors.
FileName::FileName(const FileName& other) : imp_(new detail::FileNameImp(this)) {
  imp_->mount = other.imp_->mount;
  imp_->path = other.imp_->path;
  imp_->base = other.imp_->base;
  imp_->extension = other.imp_->extension;
}

FileName::~FileName() { delete imp_; }

FileName& FileName::operator=(const FileName& other) {
  if (this != &other) {
    imp_->mount = other.imp_->mount;
    imp_->path = other.imp_->path;
    imp_->base = other.imp_->base;
    imp_->extension = other.imp_->extension;
  }
  return *this;
}

FileName& FileName::operator=(const char* fullName) {
  // Parse first: the text may be the cached full name of this very record.
  auto* fresh = new detail::FileNameImp(this);
  detail::FileNameImp* old = imp_;
  imp_ = fresh;
  SetFullName(fullName);
  delete old;
  return *this;
}

void FileName::Empty() {
  imp_->mount.Empty();
  imp_->path.Empty();
  imp_->base.Empty();
  imp_->extension.Empty();
}

// --- Setters ---------------------------------------------------------------

void FileName::SetMount(const char* mount) {
  NameText& m = imp_->mount;
  m = mount;
  // "C:\" becomes "C:" here. A mount made only of separators is trimmed to nothing and stays
  // empty, without a ':' added.
  m.Trim("/\\", NameText::TrimTrailing);
  if (m.GetLength() == 0) return;
  // A share starts with two backslashes and holds no ':', so "\\srv\disk" is kept as it is, while
  // "C" gets its ':' and becomes "C:".
  const bool share = m.Compare(Port_RangeXL(0, 2), "\\\\") == 0 && m.GetIndexOfFirstChar(':') == npos;
  if (!share && !detail::EndsWith(m, ':')) m += ':';
  const char first = m.GetBuffer()[0];
  if (std::isalpha(static_cast<unsigned char>(first))) {
    // A drive letter that maps to a network share is stored as the share; GetMount translates it
    // back unless the native form is asked for.
    if (const std::string* remote = detail::NetworkShareOfDrive(first)) m = remote->c_str();
  }
}

// Stores "a/b" as "a\b\". The trailing backslash lets GetName append the base directly and lets
// the push and pop methods find where the last component ends. An empty path stays empty, since a
// backslash alone would mean the root.
void FileName::SetPath(const char* path) {
  NameText& p = imp_->path;
  p = path;
  if (p.GetLength() == 0) return;
  p.ReplaceChars('/', '\\');
  if (!detail::EndsWith(p, '\\')) p += '\\';
  detail::CollapseBackslashes(p);
}

void FileName::SetBase(const char* base) { imp_->base = base; }

void FileName::SetExtension(const char* extension) {
  NameText& e = imp_->extension;
  e = extension;
  // "txt" and ".txt" are both stored as ".txt", so GetTail can join base and extension without a
  // separator.
  if (e.GetLength() > 0 && e.GetBuffer()[0] != '.') e.Insert(0, '.', 1);
}

// Splits at the last dot: "a.tar.gz" gives the base "a.tar" and the extension ".gz". Without a dot
// the whole text is the base, and an earlier extension is cleared so that it does not stick to the
// new name.
void FileName::SetTail(const char* tail) {
  const NameText t(tail);
  const unsigned int dot = t.GetIndexOfLastChar('.');
  if (dot == npos) {
    imp_->base = t;
    imp_->extension.Empty();
    return;
  }
  imp_->base = detail::Slice(t, 0, dot);
  SetExtension(detail::Slice(t, dot + 1).GetBuffer());
}

void FileName::SetHead(const char* head) {
  if (IsEmptyText(head)) {
    Empty();
    return;
  }
  // The added backslash marks the last component as a directory; without it, the "b" of "a\b"
  // would read as a file name.
  SetFullName(NameText(head, "\\").GetBuffer());
}

// Works on relative paths only: "a/b" put before "c\" gives "a\b\c\". With an absolute path it
// issues a status message and changes nothing.
void FileName::PushPathStart(const char* components) {
  if (detail::StartsWith(imp_->path, '\\')) {
    Port_MsgManData::createObject(kModule, kSource, __LINE__, kRevision)
        .issueStatus("Prepending components to an absolute path is invalid.\n");
    return;
  }
  // Pushing nothing would turn a relative path into the root.
  if (IsEmptyText(components)) return;
  NameText p = PathPiece(components);
  if (!detail::EndsWith(p, '\\')) p += '\\';
  p += imp_->path;
  detail::CollapseBackslashes(p);
  imp_->path = p;
}

void FileName::PushPathEnd(const char* components) {
  if (IsEmptyText(components)) return;
  NameText piece = PathPiece(components);
  NameText& p = imp_->path;
  if (p.GetLength() > 0 && !detail::EndsWith(p, '\\')) p += '\\';
  // The path already ends in its separator or is empty. Dropping the piece's leading backslash
  // keeps "\b" pushed onto an empty path relative, as "b\".
  if (detail::StartsWith(piece, '\\')) piece.Remove(0);
  p += piece;
  if (!detail::EndsWith(p, '\\')) p += '\\';
  detail::CollapseBackslashes(p);
}

// --- Getters ---------------------------------------------------------------

StringBase<char> FileName::GetMount(bool native) const {
  const NameText& m = imp_->mount;
  if (native || m.GetLength() < 2) return m;
  const char* text = m.GetBuffer();
  if (std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':') return m;
  // Reverses the replacement made in SetMount: a share that has a drive letter comes back as, say,
  // "Z:", and one without a letter is returned unchanged.
  if (const char drive = detail::NetworkDriveOfShare(text, m.GetLength())) {
    const char letters[3] = {drive, ':', '\0'};
    return NameText(letters);
  }
  return m;
}

StringBase<char> FileName::GetPath() const { return imp_->path; }
StringBase<char> FileName::GetBase() const { return imp_->base; }
StringBase<char> FileName::GetExtension() const { return imp_->extension; }

StringBase<char> FileName::GetTail() const {
  NameText tail = imp_->base;
  tail += imp_->extension;
  return tail;
}

// Mount "C:" and path "\a\b\" give "C:\a\b\", or "C:\a\b" with stripSeparator. Stripping the root
// path without a mount leaves an empty text.
StringBase<char> FileName::GetHead(bool native, bool stripSeparator) const {
  NameText head = GetMount(native);
  detail::DropLast(head, '\\');
  head += imp_->path;
  if (stripSeparator) detail::DropLast(head, '\\');
  return head;
}

StringBase<char> FileName::GetName() const {
  NameText name = GetMount(true);
  name += imp_->path;
  name += imp_->base;
  name += imp_->extension;
  return name;
}

// Takes off the first component and makes an absolute path relative: "\a\b\" returns "a" and
// leaves "b\". The next call returns "b" and leaves the path empty, after which the result is
// empty too.
StringBase<char> FileName::PopPathStart() {
  NameText& p = imp_->path;
  if (detail::StartsWith(p, '\\')) p.Remove(0);
  const unsigned int slash = p.GetIndexOfFirstChar('\\');
  if (slash == npos) {
    NameText component = p;
    p.Empty();
    return component;
  }
  NameText component = detail::Slice(p, 0, slash);
  p = detail::Slice(p, slash + 1);
  return component;
}

// Takes off the last component but keeps a leading backslash: "\a\b\" returns "b" and leaves
// "\a\", then returns "a" and leaves "\". One more call returns an empty text and clears the root
// as well.
StringBase<char> FileName::PopPathEnd() {
  NameText& p = imp_->path;
  NameText rest = p;
  detail::DropLast(rest, '\\');
  const unsigned int slash = rest.GetIndexOfLastChar('\\');
  if (slash == npos) {
    p.Empty();
    return rest;
  }
  NameText component = detail::Slice(rest, slash + 1);
  p = detail::Slice(rest, 0, slash + 1);
  return component;
}

// --- Tests -----------------------------------------------------------------

bool FileName::HasMount() const { return imp_->mount.GetLength() > 0; }
bool FileName::HasPath() const { return imp_->path.GetLength() > 0; }
bool FileName::HasBase() const { return imp_->base.GetLength() > 0; }
bool FileName::HasExtension() const { return imp_->extension.GetLength() > 0; }

// The dot is optional and case is ignored, so "TXT" matches ".txt". A null or empty argument asks
// whether there is no extension at all.
bool FileName::HasExtension(const char* extension) const {
  if (IsEmptyText(extension)) return !HasExtension();
  NameText wanted(extension);
  if (wanted.GetBuffer()[0] != '.') wanted.Insert(0, '.', 1);
  return imp_->extension.Compare(wanted, NameText::CaseInsensitive) == 0;
}

bool FileName::IsEmpty() const {
  return !HasMount() && !HasPath() && !HasBase() && !HasExtension();
}

bool FileName::IsValidPath() const {
  static constexpr char kInvalid[] = "<>|:*?\"\n\t";
  // The mount is left out because the ':' of a drive is itself in the invalid set.
  for (const NameText* part : {&imp_->path, &imp_->base, &imp_->extension}) {
    const char* text = part->GetBuffer();
    // strchr also finds the terminating null of kInvalid, so a null character within the text has
    // to be passed over first or it would count as invalid.
    for (unsigned int i = 0; i < part->GetLength(); ++i)
      if (text[i] != '\0' && std::strchr(kInvalid, text[i]) != nullptr) return false;
  }
  return true;
}

}  // namespace Port
