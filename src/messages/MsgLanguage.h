// MsgLanguage.h
//
// The user's message language as the formatting of messages needs it:
// "usenglish" or "japanese", decided the way the environment services decide
// it. The dispatcher component uses the same rule.
#pragma once

namespace Port::detail {

// The rule applied to the given values (null for unset): with `language`
// unset or empty, "japanese" when the locale (`lcAll`, else `lcMessages`,
// else `lang`) starts with "ja", "usenglish" otherwise; else the first
// element of the ':'-separated `language` list that holds "usenglish" or
// "en" (usenglish), "japanese" or "jp" (japanese), keys tried in that order
// within each element; "usenglish" when none matches, and then
// `*unsupported` (when not null) is set. Any thread.
const char* DecideLanguage(const char* language, const char* lcAll, const char* lcMessages,
                           const char* lang, bool* unsupported);

// DecideLanguage() over LANGUAGE, LC_ALL, LC_MESSAGES and LANG, without a
// warning for an unsupported language. Decided at the first call, the same
// answer ever after. Any thread.
const char* MessageLanguage();

}  // namespace Port::detail
