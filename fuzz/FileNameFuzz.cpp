// Feeds arbitrary text to the file-name parser and checks the forms its
// components keep, then builds every derived form of the name.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "vexmar/files/FileName.h"

namespace {

// Aborting, unlike returning an error, is what makes the fuzzer record the input as a failure.
void Check(bool ok) {
  if (!ok) std::abort();
}

std::string S(const Port::StringBase<char>& s) { return std::string(s.GetBuffer(), s.GetLength()); }

// Holds the separator rules: a mount never ends in a separator, while a path that is not empty
// ends in exactly one backslash and contains no forward slash.
void CheckComponents(const Port::FileName& name) {
  const std::string mount = S(name.GetMount(true));
  const std::string path = S(name.GetPath());
  const std::string extension = S(name.GetExtension());
  Check(mount.empty() || (mount.back() != '\\' && mount.back() != '/'));
  Check(path.empty() || path.back() == '\\');
  Check(path.find("\\\\") == std::string::npos);
  Check(path.find('/') == std::string::npos);
  Check(extension.empty() || extension[0] == '.');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int maxLength = data[0] % 64;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);  // stops at a NUL below

  Port::FileName name(text.c_str());
  CheckComponents(name);
  // The text the parser gives back is parsed again, and the result must obey the same rules.
  const Port::FileName reparsed(S(name.GetName()).c_str());
  CheckComponents(reparsed);

  Port::FileName pushed(name);
  pushed.PushPathEnd(text.c_str());
  // Checked before the loop below strips the path. That loop ends only if each pop brings HasPath
  // closer to false.
  CheckComponents(pushed);
  while (pushed.HasPath()) pushed.PopPathEnd();

  Port::FileName forms(name);
  (void)forms.Normalize(false);
  (void)forms.GetAbsolutePath(true);
  (void)forms.GetNameAsURL();
  (void)forms.MakeCanonical(false);
  // The calls above share one object, so this covers whatever state they leave in it.
  CheckComponents(forms);
  const std::string abbreviated = S(forms.GetAbbreviatedName(maxLength, false));
  // The limit runs from 0 to 63; at 0 only an empty result passes.
  Check(abbreviated.size() <= static_cast<std::size_t>(maxLength));
  return 0;
}
