// ScopedTimeZone.h
//
// Sets "TZ" to a fixed zone for the lifetime of an object, so that local
// times do not depend on the machine; the earlier value comes back after.
// Zones are given as POSIX rules ("PST8PDT,M3.2.0,M11.1.0"), which need no
// zone database.
#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "platform/Environment.h"

namespace test_support {

// The United States Pacific zone with its rules since 2007.
inline constexpr const char* kPacificZone = "PST8PDT,M3.2.0,M11.1.0";

class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* value = Port::platform::getEnvironmentVariable("TZ")) saved_ = value;
    Port::platform::setEnvironmentVariable("TZ", zone);
    tzset();
  }
  ~ScopedTimeZone() {
    if (saved_)
      Port::platform::setEnvironmentVariable("TZ", saved_->c_str());
    else
      Port::platform::unsetEnvironmentVariable("TZ");
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> saved_;
};

}  // namespace test_support
