// ErrorText.h
//
// The system's text for an error number, for messages that name a failure.
#pragma once

#include <string>

namespace Port::platform {

// The system's text for `error` ("No such file or directory"); empty when the
// system has none for it. Any thread.
std::string ErrorText(int error);

}  // namespace Port::platform
