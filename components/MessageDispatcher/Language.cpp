/*
 * Works out the message language from four environment variables, prints a warning when the
 * library's rule flags the LANGUAGE value, and keeps the result for the life of the process.
 */
#include "Language.h"

#include <string>

#include "messages/MsgLanguage.h"
#include "platform/Environment.h"
#include "vexmar/foundation/Exception.h"

namespace msgdisp {

namespace {

// The library's rule, with the warning for a LANGUAGE that names no
// supported language.
const char* decideFromEnvironment() {
  using Port::platform::getEnvironmentVariable;
  bool unsupported = false;
  const char* value = getEnvironmentVariable("LANGUAGE");
  const char* language = Port::detail::DecideLanguage(value, getEnvironmentVariable("LC_ALL"),
                                                      getEnvironmentVariable("LC_MESSAGES"),
                                                      getEnvironmentVariable("LANG"), &unsupported);
  if (unsupported) {
    const std::string text =
        std::string("WARNING: ") + value + " is not supported as a language.  Using usenglish.\n";
    Port::PrintError(text.c_str());
  }
  return language;
}

}  // namespace

const char* MessageLanguage() {
  // The initialiser runs once, with concurrent first callers waiting for it, so the warning is not
  // repeated and later environment changes have no effect.
  static const char* const language = decideFromEnvironment();
  return language;
}

}  // namespace msgdisp
