// UtStrDetail.h
//
// Pieces shared by the C-string utility sources: case folding of single
// characters and the language switch that decides whether wide texts are
// cleaned and stripped of white space.
#pragma once

#include <cctype>
#include <cwctype>

namespace Port::detail {

// Upper and lower case of one character; narrow characters as unsigned bytes.
inline int UpperOf(char c) { return std::toupper(static_cast<unsigned char>(c)); }
inline int UpperOf(wchar_t c) { return static_cast<int>(std::towupper(static_cast<wint_t>(c))); }
inline int LowerOf(char c) { return std::tolower(static_cast<unsigned char>(c)); }
inline int LowerOf(wchar_t c) { return static_cast<int>(std::towlower(static_cast<wint_t>(c))); }

// True when "LANGUAGE" is unset or has the value "usenglish". Read on every
// call, so a change of the environment takes effect at once.
bool LanguageIsUsEnglish();

}  // namespace Port::detail
