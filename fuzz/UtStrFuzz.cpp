// Fuzz target for the text-walking parts of UT_STR: the dialect rewriting,
// wildcard matching with and without escapes, token cutting, line breaking
// and the message-text helpers. The input is split at its first NUL into a
// text and a pattern.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/UtStrFormat.h"
#include "vexmar/foundation/UtStr.h"
#include "vexmar/foundation/UtStrText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find('\0');
  const std::string text = input.substr(0, cut);
  const std::string pattern = cut == std::string::npos ? std::string() : input.substr(cut + 1);
  const char* t = text.c_str();
  const char* p = pattern.c_str();

  {
    const Port::detail::FormatRewrite rewrite(t);
    volatile std::size_t n = std::strlen(rewrite.get());
    (void)n;
  }
  (void)UT_STR::Match(t, p);
  (void)UT_STR::IMatch(t, p);
  (void)UT_STR::SimpleMatch(t, p);

  std::vector<char> line(text.begin(), text.end());
  line.push_back('\0');
  std::vector<char> token(line.size() + 1);
  const char* delims = pattern.empty() ? "," : p;
  while (UT_STR::GetToken(line.data(), token.data(), delims) != 0) {
  }

  int count = 0;
  const int width = size > 0 ? data[0] % 40 : 0;
  const int indent = size > 1 ? data[1] % 14 : 0;
  char** lines = UT_STR::BreakString(t, width, &count, indent);
  UT_STR::DelStrings(lines, count);

  delete[] cleanchars(t);
  delete[] ut_strsubst(t, p, "<>");
  (void)count_str(t, p);
  wchar_t* wide = UT_STR::StrToWstr(t);
  delete[] add_cr(wide);
  delete[] get_str_by_sep(wide, L'|');
  delete[] wide;
  return 0;
}
