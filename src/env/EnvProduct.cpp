// Port_Env: the per-user product directory.
#include <optional>
#include <regex>
#include <string>

#include "env/EnvImp.h"
#include "platform/Environment.h"
#include "vexmar/env/Env.h"
#include "vexmar/env/Version.h"

namespace {

constexpr const char* kDefaultProduct = "OZQ";

std::optional<std::string> NonEmptyVariable(const char* name) {
  std::optional<std::string> value = Port::platform::copyEnvironmentVariable(name);
  if (value && value->empty()) value.reset();
  return value;
}

// The user's own settings folder: "APPDATA" where it is set, else the
// desktop's configuration folder.
std::optional<std::string> UserRoot() {
  if (std::optional<std::string> appData = NonEmptyVariable("APPDATA")) return appData;
  if (std::optional<std::string> config = NonEmptyVariable("XDG_CONFIG_HOME")) return config;
  if (std::optional<std::string> home = NonEmptyVariable("HOME")) return *home + "/.config";
  return std::nullopt;
}

bool IsMajorMinor(const std::string& text) {
  static const std::regex kPattern("(\\d{1,2}\\.\\d{1})");
  return std::regex_match(text, kPattern);
}

bool Fail(Port::StringBase<char>& path, Port::StringBase<char>& error, const std::string& text) {
  path = Port::StringBase<char>();
  error = Port::StringBase<char>(text.c_str());
  return false;
}

}  // namespace

namespace Port::detail {

std::string CutVersion(const std::string& version) {
  const std::size_t dot = version.find('.');
  if (dot == std::string::npos || dot + 2 > version.size()) return version;
  return version.substr(0, dot + 2);
}

}  // namespace Port::detail

bool Port_Env::GetVexmarProductPathName(Port::StringBase<char>& path, Port::StringBase<char>& error,
                                        const char* product, const char* version) {
  const std::optional<std::string> root = UserRoot();
  if (!root)
    return Fail(path, error,
                "Environment variable $APPDATA is not defined.\n Can't form Vexmar product path.\n");
  const std::string given =
      version != nullptr ? std::string(version) : std::string(Port::Version::getValue("version").GetBuffer());
  const std::string cut = Port::detail::CutVersion(given);
  if (!IsMajorMinor(cut))
    return Fail(path, error,
                "Incorrect version specified " + given +
                    ".\nShould be one or two digits of major release, a dot then one digit of minor release.\n");
  const std::string full = *root + "/Vexmar/" + (product != nullptr ? product : kDefaultProduct) + "/" + cut;
  path = Port::StringBase<char>(full.c_str());
  return true;
}

bool Port_Env::GetVexmarProductPathName(Port::StringBase<char>& path, Port::StringBase<char>& error) {
  return GetVexmarProductPathName(path, error, nullptr, nullptr);
}
