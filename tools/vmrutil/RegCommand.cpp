// vmrutil reg get|set|delete: the persistent registry. A key is written as a
// root name, then '/' and the path below it ("HKEY_CURRENT_USER/Software/x");
// the root name alone is the root itself. "reg set" makes the key when it is
// missing.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Tool.h"
#include "vexmar/Portability.h"

namespace vmrutil {
namespace {

struct KeyName {
  const Port_RegKey* root = nullptr;
  std::string path;  // below the root, may be empty
};

const Port_RegKey* RootNamed(const std::string& name) {
  for (const Port_RegKey* root :
       {Port_Registry::CurrentUser(), Port_Registry::LocalMachine(), Port_Registry::ClassesRoot()}) {
    if (root != nullptr && name == root->GetName()) return root;
  }
  return nullptr;
}

bool ParseKey(const char* text, KeyName& key) {
  const char* end = text + std::strcspn(text, "/\\");
  key.root = RootNamed(std::string(text, end));
  key.path = *end != '\0' ? end + 1 : "";
  if (key.root != nullptr) return true;
  say(__LINE__).issueError(
      "'%s' does not start with a root key (HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE or HKEY_CLASSES_ROOT).\n", text);
  return false;
}

// A decimal 32-bit number, all of the text.
bool ParseNumber(const char* text, int& number) {
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (*text == '\0' || *end != '\0' || errno != 0 || value < INT_MIN || value > INT_MAX) {
    say(__LINE__).issueError("'%s' is not a 32-bit number.\n", text);
    return false;
  }
  number = static_cast<int>(value);
  return true;
}

std::vector<std::string> Lines(const Port::StringBase<char>& text) {
  std::vector<std::string> lines;
  std::string line;
  for (unsigned int i = 0; i < text.GetLength(); ++i) {
    if (text.GetBuffer()[i] == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += text.GetBuffer()[i];
    }
  }
  return lines;
}

int ListKey(const KeyName& key, const char* shown) {
  Port::StringBase<char> members;
  Port::StringBase<char> values;
  if (!Port_Registry::EnumMember(key.root, key.path.c_str(), members) ||
      !Port_Registry::EnumValue(key.root, key.path.c_str(), values)) {
    say(__LINE__).issueError("The key %s does not exist or its store cannot be used.\n", shown);
    return 1;
  }
  say(__LINE__).issueStatus("Subkeys of %s:\n", shown);
  for (const std::string& name : Lines(members)) say(__LINE__).issueStatus("  %s\n", name.c_str());
  say(__LINE__).issueStatus("Values of %s:\n", shown);
  const std::vector<std::string> names = Lines(values);
  for (std::size_t i = 0; i < names.size(); ++i) {
    Port::StringBase<char> data;
    // The listing shows the default value as "(default)", first.
    const bool isDefault = i == 0 && names[i] == "(default)" &&
                           Port_Registry::QueryDataValue(key.root, key.path.c_str(), "", data);
    if (!isDefault) Port_Registry::QueryDataValue(key.root, key.path.c_str(), names[i].c_str(), data);
    say(__LINE__).issueStatus("  %s = %s\n", names[i].c_str(), data.GetBuffer());
  }
  return 0;
}

int Get(const KeyName& key, const char* shown, const char* value) {
  if (value == nullptr) return ListKey(key, shown);
  Port::StringBase<char> data;
  if (!Port_Registry::QueryDataValue(key.root, key.path.c_str(), value, data)) {
    say(__LINE__).issueError("The value '%s' of %s does not exist.\n", value, shown);
    return 1;
  }
  say(__LINE__).issueStatus("%s\n", data.GetBuffer());
  return 0;
}

int Set(const KeyName& key, const char* shown, const char* value, const char* data, bool asNumber) {
  int number = 0;
  if (asNumber && !ParseNumber(data, number)) return 2;
  const bool made = key.path.find_first_not_of("/\\") == std::string::npos ||
                    Port_Registry::CreateKey(key.root, key.path.c_str(), "");
  const bool set = made && (asNumber ? Port_Registry::SetDataValue(key.root, key.path.c_str(), value, number)
                                     : Port_Registry::SetDataValue(key.root, key.path.c_str(), value, data));
  if (!set) {
    say(__LINE__).issueError("The value '%s' of %s cannot be set.\n", value, shown);
    return 1;
  }
  return 0;
}

int Delete(const KeyName& key, const char* shown, const char* value) {
  if (value != nullptr) {
    if (Port_Registry::DeleteValue(key.root, key.path.c_str(), value)) return 0;
    say(__LINE__).issueError("The value '%s' of %s cannot be deleted.\n", value, shown);
    return 1;
  }
  if (Port_Registry::DeleteMember(key.root, key.path.c_str())) return 0;
  say(__LINE__).issueError("The key %s cannot be deleted.\n", shown);
  return 1;
}

const char* OptionalArg(const UT_CMDARGS& args, const char* name) {
  const UT_CMDARGINFO* arg = args.getarg(name, 0);
  return arg != nullptr ? arg->getargtxt() : nullptr;
}

}  // namespace

int runReg(const UT_CMDARGS& args) {
  const char* action = argText(args, 0);
  const char* shown = OptionalArg(args, "key");
  KeyName key;
  if (!ParseKey(shown, key)) return 2;
  const char* value = OptionalArg(args, "value");
  if (std::strcmp(action, "get") == 0) return Get(key, shown, value);
  if (std::strcmp(action, "set") == 0) return Set(key, shown, value, OptionalArg(args, "data"), args.findsw("-int"));
  return Delete(key, shown, value);
}

}  // namespace vmrutil
