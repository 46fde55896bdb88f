// Feeds arbitrary bytes to the text conversions, the wildcard matcher, the
// tokenizer and the message line breaker, checking what they promise.
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vexmar/foundation/CString.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool utf8 = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  (void)utf8;
  if (size < 2) return 0;
  // Width runs from -2 to 37 and indent from -1 to 6, so zero and negative settings are exercised
  // too; a first byte of 41 gives -1.
  const int width = data[0] % 40 - 2;
  const int indent = data[1] % 8 - 1;
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);  // stops at a NUL below

  wchar_t* wide = Port::strtowcs(text.c_str());
  char* back = Port::wcstombs(wide);
  if (back == nullptr) std::abort();
  delete[] back;

  int count = 0;
  wchar_t** lines = Port::wcsbreak(wide, width, &count, indent);
  for (int i = 0; i < count; ++i) {
    std::size_t visible = std::wcslen(lines[i]);
    // A line may keep its closing newline, which does not count towards the width.
    if (visible > 0 && lines[i][visible - 1] == L'\n') --visible;
    if (width > 0 && visible > static_cast<std::size_t>(width)) std::abort();
  }
  if (lines == nullptr || lines[count] != nullptr) std::abort();
  Port::wcsdel(lines, count);
  Port::wcsclean(wide);
  delete[] wide;

  const std::size_t cut = text.find('|');
  const std::string name = text.substr(0, cut);
  const std::string pattern = cut == std::string::npos ? "*" : text.substr(cut + 1);
  const bool matched = Port::strimatch(name.c_str(), pattern.c_str());
  // A pattern made only of asterisks has to match whatever the name is, even an empty one.
  if (pattern.find_first_not_of('*') == std::string::npos && !pattern.empty() && !matched) std::abort();

  std::string line = name;
  // Sized for the whole line plus its terminator, the longest token a cut could copy out.
  std::string token(line.size() + 1, '\0');
  // The guard bounds the number of cuts, so a call that leaves the line unchanged cannot loop
  // forever: a three-character name gets at most five.
  for (int guard = 0; guard <= static_cast<int>(name.size()) + 1 && !line.empty(); ++guard) {
    Port::strtok(line.data(), token.data(), " ,=");
    // Picks up the length strtok left in the buffer, which lets the empty test end the loop.
    line.resize(std::strlen(line.c_str()));
  }
  return 0;
}
