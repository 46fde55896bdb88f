// FileNameForms.cpp
//
// The forms of a Port::FileName built from its components: the absolute head
// and full name, the normalised and absolute forms, the native, canonical,
// abbreviated and URL forms.
#include <atomic>
#include <cctype>
#include <string>

#include "files/FileNameImp.h"
#include "files/NetworkDrives.h"
#include "platform/FileSystem.h"
#include "vexmar/files/FileName.h"

namespace Port {

namespace detail {

namespace {

// A head without a drive whose current directory could be needed.
constexpr int kNoDrive = -1;

int PlatformCurrentDrive() { return platform::CurrentDriveNumber(); }
bool PlatformReadDirectory(std::string& dir) { return platform::ReadCurrentDirectory(dir); }
bool PlatformReadDriveDirectory(int drive, std::string& dir) {
  return platform::ReadDriveCurrentDirectory(drive, dir);
}

constexpr CurrentPlace kPlatformPlace = {&PlatformCurrentDrive, &PlatformReadDirectory,
                                         &PlatformReadDriveDirectory};
// Constant-initialised with the address of a constexpr record, so names can be made absolute even
// while other static objects are still being constructed.
std::atomic<const CurrentPlace*> gPlace{&kPlatformPlace};

// The acquire pairs with the release in SetCurrentPlace, so the function pointers of a newly set
// record are visible before they are called.
const CurrentPlace& Place() { return *gPlace.load(std::memory_order_acquire); }

bool IsDriveHead(const NameText& head) {
  return head.GetLength() >= 2 && std::isalpha(static_cast<unsigned char>(head.GetBuffer()[0])) &&
         head.GetBuffer()[1] == ':';
}

// A head that a relative path follows after a separator when the directory
// below it is the root: a drive ("C:") or a share ("\\\\srv\\sh").
bool TakesRootSeparator(const NameText& head) {
  // A longer drive head such as "C:\\work\\" already carries a directory and takes no further
  // separator.
  if (IsDriveHead(head)) return head.GetLength() == 2;
  return head.Compare(Port_RangeXL(0, 2), "\\\\") == 0 &&
         head.GetIndexOfFirstChar(':') == NameText::npos && !EndsWith(head, '\\');
}

// The drive a head names: its letter (A = 1), or for a share the drive
// mapped to it; kNoDrive when it names none.
int DriveOfHead(const NameText& head) {
  // "c:" and "C:" both give 3. The cast matters because toupper is undefined for negative char
  // values.
  if (IsDriveHead(head)) return std::toupper(static_cast<unsigned char>(head.GetBuffer()[0])) - 'A' + 1;
  if (head.GetLength() >= 2 && head.GetBuffer()[0] == '\\' && head.GetBuffer()[1] == '\\') {
    // The lookup matches the whole head, so "\\\\srv\\sh" mapped to Z gives 26, and a share
    // without a drive falls through to kNoDrive.
    if (const char letter = NetworkDriveOfShare(head.GetBuffer(), head.GetLength()))
      return letter - 'A' + 1;
  }
  return kNoDrive;
}

}  // namespace

void SetCurrentPlace(const CurrentPlace* place) {
  gPlace.store(place != nullptr ? place : &kPlatformPlace, std::memory_order_release);
}

// The result keeps its drive or server prefix, unlike that of DriveDirectory; AbsoluteHead relies
// on this to recognise a UNC directory.
NameText FileNameImp::ProcessDirectory() {
  std::string dir;
  if (!Place().readDirectory(dir) || dir.empty()) return NameText();
  NameText text(dir.c_str());
  text.ReplaceChars('/', '\\');
  if (!EndsWith(text, '\\')) text += '\\';
  return text;
}

NameText FileNameImp::DriveDirectory(int drive) {
  std::string dir;
  if (!Place().readDriveDirectory(drive, dir)) return NameText();
  NameText text(dir.c_str());
  text.ReplaceChars('/', '\\');
  // "C:\\work\\proj" below its drive head; the root is "".
  if (IsDriveHead(text)) text = Slice(text, 2);
  // "C:\\" is down to "\\" here and becomes "", which is returned before separators are put back.
  // "C:\\work\\proj" leaves this step as "\\work\\proj" and gains its final backslash below.
  text.Trim("/\\", NameText::TrimTrailing);
  if (text.GetLength() == 0) return text;
  if (!StartsWith(text, '\\')) text.Insert(0, '\\', 1);
  text += '\\';
  return text;
}

// With directory "\\\\srv\\sh\\work\\" and path "sub\\", the mount becomes "\\\\srv\\sh" and the
// path "\\work\\sub\\". An empty path becomes the directory itself; a path from the root is left
// alone.
void FileNameImp::TakeMountFromShareDirectory(const NameText& directory) {
  FileName place;
  place.SetPath(directory.GetBuffer());
  const NameText server = place.PopPathStart();
  const NameText share = place.PopPathStart();
  NameText mountText("\\\\", server.GetBuffer());
  if (share.GetLength() > 0) {
    mountText += '\\';
    mountText += share;
  }
  mount = mountText;
  if (!StartsWith(path, '\\')) {
    NameText below("\\", place.GetPath().GetBuffer());
    below += path;
    owner_->SetPath(below.GetBuffer());
  }
}

// The head is settled first, since it decides whose current directory completes the path: the
// name's own mount wins, then defMount, the current drive, and last the process directory.
NameText FileNameImp::AbsoluteHead(bool native, const char* defMount, const char* defPath) {
  NameText head;
  int drive = kNoDrive;
  bool driveKnown = false;
  NameText processDirectory;
  if (mount.GetLength() > 0) {
    head = owner_->GetMount(native);
  } else if (defMount != nullptr) {
    FileName given;
    given.SetMount(defMount);
    // The default mount goes through a temporary name, so this name's own mount stays empty.
    head = Slice(given.GetMount(native), 0, 2);
  } else if (const int current = Place().currentDrive(); current > 0) {
    const char letters[3] = {static_cast<char>('A' + current - 1), ':', '\0'};
    head = letters;
  } else {
    processDirectory = ProcessDirectory();
    if (processDirectory.Compare(Port_RangeXL(0, 2), "\\\\") == 0) {
      TakeMountFromShareDirectory(processDirectory);
      // Read only after the step above has stored the mount. That step may also have changed the
      // path, so the path is tested further down and not before.
      head = owner_->GetMount(native);
    } else {
      // No drives: the process's own directory stands where a drive's would.
      drive = 0;
      // An empty head would make DriveOfHead answer kNoDrive and lose the process directory; the
      // flag keeps drive at 0.
      driveKnown = true;
    }
  }
  if (!driveKnown) drive = DriveOfHead(head);

  // Deferred, so that a path from the root costs no directory read.
  auto driveDirectory = [&]() -> NameText {
    if (drive > 0) return DriveDirectory(drive);
    if (drive == 0) return processDirectory;
    return NameText();
  };

  if (path.GetLength() == 0) {
    if (defPath != nullptr) {
      // Stored in the name, so later calls find a path and no longer depend on the default or the
      // current directory.
      owner_->SetPath(defPath);
    } else {
      const NameText dir = driveDirectory();
      // An unreadable directory leaves the name relative, so that the
      // system still resolves it where the process stands.
      if (dir.GetLength() > 0) {
        owner_->SetPath(dir.GetBuffer());
      } else if (drive != 0) {
        // Here "" from DriveDirectory means the root or no readable directory, and both are taken
        // as the root: "C:" becomes "C:\\".
        owner_->SetPath("\\");
      }
    }
    head += path;
  } else if (StartsWith(path, '\\')) {
    // Prevents a doubled separator where the head ends with one and the path begins with one.
    head.Trim("/\\", NameText::TrimTrailing);
    head += path;
  } else {
    const NameText dir = driveDirectory();
    head += dir;
    // Without the separator "C:" and "sub\\" would join to "C:sub\\", which is still relative to
    // the drive's directory. In this branch the completed path goes into the result only, not into
    // the name.
    if (dir.GetLength() == 0 && TakesRootSeparator(head)) head += '\\';
    head += path;
  }
  return head;
}

}  // namespace detail

using detail::NameText;

StringBase<char> FileName::GetFullName(bool native, const char* defMount, const char* defPath,
                                       const char* defBase, const char* defExtension,
                                       bool stripSeparator) {
  // Must run before the components are read, as it may store a path or mount. The defaults for
  // base and extension below are never stored.
  NameText full = imp_->AbsoluteHead(native, defMount, defPath);
  if (imp_->base.GetLength() == 0 && defBase != nullptr) {
    full += defBase;
  } else {
    full += imp_->base;
  }
  if (imp_->extension.GetLength() == 0 && defExtension != nullptr && *defExtension != '\0') {
    // "txt" and ".txt" both add ".txt"; an empty default adds nothing, not even a dot.
    if (*defExtension != '.') full += '.';
    full += defExtension;
  } else {
    full += imp_->extension;
  }
  if (stripSeparator) detail::DropLast(full, '\\');
  return full;
}

StringBase<char> FileName::GetAbsolutePath(bool native) {
  NameText absolute = imp_->AbsoluteHead(native, nullptr, nullptr);
  absolute += imp_->base;
  absolute += imp_->extension;
  // The joined text is parsed again because a relative path was completed only in that text. So
  // "..\\x" in "C:\\work\\" becomes "C:\\work\\..\\x", which normalises to "C:\\x".
  const FileName parsed(absolute.GetBuffer());
  return parsed.Normalize(native);
}

// Works on the stored components alone: no current directory is consulted, and a relative name
// stays relative.
StringBase<char> FileName::Normalize(bool native) const {
  NameText name = GetMount(native);
  name += detail::NormalizePath(imp_->path);
  name += imp_->base;
  name += imp_->extension;
  return name;
}

StringBase<char> FileName::MakeNative() {
  return GetFullName(true, nullptr, nullptr, nullptr, nullptr, false);
}

StringBase<char> FileName::MakeCanonical(bool native) {
  // The name is completed but not normalised, so ".." components remain, unlike in
  // GetAbsolutePath.
  NameText name = GetFullName(native, nullptr, nullptr, nullptr, nullptr, false);
  if (!native) name.ReplaceChars('\\', '/');
  return name;
}

FileName::operator const char*() {
  // The record holds the text so that the pointer outlives this call; the next conversion of the
  // same name replaces it.
  imp_->fullNameCache = GetFullName(true, nullptr, nullptr, nullptr, nullptr, false);
  return imp_->fullNameCache.GetBuffer();
}

StringBase<char> FileName::GetAbbreviatedName(int maxLength, bool keepTail) {
  const auto fits = [maxLength](const NameText& text) {
    // Widened to a signed type: compared as unsigned, a negative maxLength would turn huge and let
    // everything fit.
    return static_cast<long long>(text.GetLength()) <= maxLength;
  };
  const NameText full = GetFullName(true, nullptr, nullptr, nullptr, nullptr, true);
  if (fits(full)) return full;
  // The final separator was stripped, so for a directory its last component serves as the tail.
  FileName shortened(full.GetBuffer());
  const NameText tail = shortened.GetTail();
  if (!fits(tail)) return keepTail ? tail : NameText();
  NameText prefix = imp_->mount.GetLength() > 0 ? GetMount(true) : NameText();
  prefix += "\\...\\";
  // Leading components go one at a time until the rest fits. "C:\\first\\second\\f.txt" with a
  // limit of 20 drops "first" and gives "C:\\...\\second\\f.txt", 19 characters.
  while (shortened.HasPath()) {
    shortened.PopPathStart();
    NameText candidate = prefix;
    candidate += shortened.GetPath();
    candidate += tail;
    if (fits(candidate)) return candidate;
  }
  // Known to fit from the check above, even when the prefix leaves no room.
  return tail;
}

StringBase<char> FileName::GetNameAsURL() {
  const NameText absolute = GetAbsolutePath(false);
  NameText url("file:");
  if (absolute.GetLength() >= 2 && absolute.GetBuffer()[1] == ':') {
    const char drive[5] = {'/', '/', '/', absolute.GetBuffer()[0], '\0'};
    url += drive;
    url += '|';
    url += detail::Slice(absolute, 2);
  } else {
    url += absolute;
  }
  url.ReplaceChars('\\', '/');
  return url;
}

}  // namespace Port
