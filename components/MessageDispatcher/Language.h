// Language.h
//
// The message language of the process, decided once: "usenglish" or
// "japanese", by the rule of the environment services (the ':'-separated
// list in LANGUAGE, else the user's locale).
#pragma once

namespace msgdisp {

// "usenglish" or "japanese". LANGUAGE unset or empty: "japanese" when the
// user's locale (LC_ALL, else LC_MESSAGES, else LANG) starts with "ja",
// "usenglish" otherwise. Set: the first element of the list that holds
// "usenglish" or "en" (usenglish), "japanese" or "jp" (japanese), keys tried
// in that order within each element; when none matches, a warning through
// Port::PrintError and "usenglish". Decided at the first call. Any thread.
const char* MessageLanguage();

// The same rule applied to the given values (null for unset), without the
// warning; `unsupported` (when not null) tells whether no element matched.
const char* DecideLanguage(const char* language, const char* lcAll, const char* lcMessages,
                           const char* lang, bool* unsupported);

}  // namespace msgdisp
