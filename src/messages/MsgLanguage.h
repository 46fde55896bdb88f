// MsgLanguage.h
//
// The user's message language as the formatting of messages needs it:
// "usenglish" or "japanese", decided the way the environment services decide
// it, without their warning for an unsupported language.
#pragma once

namespace Port::detail {

// "usenglish" or "japanese": from the ':'-separated list in LANGUAGE, the
// first element holding "usenglish" or "en" (usenglish), "japanese" or "jp"
// (japanese); with LANGUAGE unset or empty, "japanese" when the user's locale
// (LC_ALL, else LC_MESSAGES, else LANG) is Japanese; "usenglish" otherwise.
// Decided at the first call, the same answer ever after. Any thread.
const char* MessageLanguage();

}  // namespace Port::detail
