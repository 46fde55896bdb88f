// Language.h
//
// The message language of the process, decided once: "usenglish" or
// "japanese", by the library's rule (Port::detail::DecideLanguage: the
// ':'-separated list in LANGUAGE, else the user's locale).
#pragma once

namespace msgdisp {

// "usenglish" or "japanese" by that rule; when LANGUAGE names no supported
// language, a warning through Port::PrintError and "usenglish". Decided at
// the first call. Any thread.
const char* MessageLanguage();

}  // namespace msgdisp
