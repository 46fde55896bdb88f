// UtStrEnv.h
//
// Environment questions shared by the C-string utility sources: the
// language switch that decides whether wide texts are cleaned.
#pragma once

namespace Port::detail {

// True when "LANGUAGE" is unset or has the value "usenglish". Read on every
// call, so a change of the environment takes effect at once.
bool LanguageIsUsEnglish();

}  // namespace Port::detail
