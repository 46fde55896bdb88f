#include "vexmar/system/Registry.h"

#include <string>
#include <vector>

#include "system/RegistryImp.h"
#include "system/RegistryTree.h"

namespace {

using Port::detail::RegistryEdit;
using Port::detail::RegistryKeyNode;
using Port::detail::RegistryStore;
using Port::detail::RegistryValue;
using Path = std::vector<std::string>;

RegistryStore* StoreOf(const Port_RegKey* root) {
  return Port::detail::RegistryRootStore(Port::detail::RegistryRootIndex(root));
}

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

// `name` is appended to the key path as it stands: only '\\' separates in it.
void AppendNameComponents(Path& path, const char* name) {
  std::string component;
  for (const char* p = OrEmpty(name);; ++p) {
    if (*p == '\\' || *p == '\0') {
      if (!component.empty()) path.push_back(component);
      component.clear();
      if (*p == '\0') break;
    } else {
      component += *p;
    }
  }
}

// Runs `read` on the key at `subKey` as the store holds it now.
template <typename Read>
bool WithKey(const Port_RegKey* root, const char* subKey, Read read) {
  RegistryStore* store = StoreOf(root);
  if (store == nullptr) return false;
  RegistryKeyNode tree;
  if (!store->Read(tree)) return false;
  const RegistryKeyNode* key = tree.Find(Port::detail::SplitRegistryPath(subKey));
  return key != nullptr && read(*key);
}

// Changes the key at `subKey`, which must exist.
template <typename Edit>
bool ChangeKey(const Port_RegKey* root, const char* subKey, Edit edit) {
  RegistryStore* store = StoreOf(root);
  if (store == nullptr) return false;
  const Path path = Port::detail::SplitRegistryPath(subKey);
  return store->Change([&](RegistryKeyNode& tree) {
    RegistryKeyNode* key = tree.Find(path);
    return key != nullptr ? edit(*key) : RegistryEdit::Failed;
  });
}

bool SetValue(const Port_RegKey* root, const char* subKey, RegistryValue value) {
  return ChangeKey(root, subKey, [&](RegistryKeyNode& key) {
    return key.SetValue(std::move(value)) ? RegistryEdit::Changed : RegistryEdit::Unchanged;
  });
}

}  // namespace

const Port_RegKey* Port_Registry::CurrentUser() { return Port::detail::RegistryRootKey(0); }

const Port_RegKey* Port_Registry::LocalMachine() { return Port::detail::RegistryRootKey(1); }

const Port_RegKey* Port_Registry::ClassesRoot() {
  return Port::detail::RegistryRootKey(Port::detail::kClassesRootIndex);
}

bool Port_Registry::CreateKey(const Port_RegKey* root, const char* subKey, const char* name) {
  const int index = Port::detail::RegistryRootIndex(root);
  RegistryStore* store = Port::detail::RegistryRootStore(index);
  if (store == nullptr) return false;
  Path path = Port::detail::SplitRegistryPath(subKey);
  if (path.empty() && index != Port::detail::kClassesRootIndex) return false;
  AppendNameComponents(path, name);
  if (path.size() > Port::detail::kRegistryMaxDepth) return false;
  return store->Change([&](RegistryKeyNode& tree) {
    RegistryKeyNode* key = &tree;
    bool changed = false;
    for (const std::string& component : path) {
      bool made = false;
      key = &key->AddSubkey(component, made);
      changed = changed || made;
    }
    return changed ? RegistryEdit::Changed : RegistryEdit::Unchanged;
  });
}

bool Port_Registry::SetDataValue(const Port_RegKey* root, const char* subKey, const char* valueName,
                                 int value) {
  RegistryValue v;
  v.name = OrEmpty(valueName);
  v.type = RegistryValue::Type::Number;
  v.number = value;
  return SetValue(root, subKey, std::move(v));
}

bool Port_Registry::SetDataValue(const Port_RegKey* root, const char* subKey, const char* valueName,
                                 const char* text) {
  if (text == nullptr) return false;
  RegistryValue v;
  v.name = OrEmpty(valueName);
  v.type = RegistryValue::Type::Text;
  v.text = text;
  return SetValue(root, subKey, std::move(v));
}

bool Port_Registry::QueryDataValue(const Port_RegKey* root, const char* subKey, const char* valueName,
                                   Port::StringBase<char>& out) {
  return WithKey(root, subKey, [&](const RegistryKeyNode& key) {
    const RegistryValue* value = key.FindValue(OrEmpty(valueName));
    if (value == nullptr) return false;
    if (value->type == RegistryValue::Type::Number) {
      out = std::to_string(value->number).c_str();
    } else {
      out.Assign(value->text.data(), static_cast<unsigned int>(value->text.size()));
    }
    return true;
  });
}

bool Port_Registry::EnumMember(const Port_RegKey* root, const char* subKey, Port::StringBase<char>& out) {
  return WithKey(root, subKey, [&](const RegistryKeyNode& key) {
    for (const auto& [folded, subkey] : key.subkeys()) {
      out.Append(subkey->name().data(), static_cast<unsigned int>(subkey->name().size()));
      out += '\n';
    }
    return true;
  });
}

bool Port_Registry::EnumValue(const Port_RegKey* root, const char* subKey, Port::StringBase<char>& out) {
  return WithKey(root, subKey, [&](const RegistryKeyNode& key) {
    if (key.FindValue("") != nullptr) out += "(default)\n";
    for (const RegistryValue& value : key.values()) {
      if (value.name.empty()) continue;
      out.Append(value.name.data(), static_cast<unsigned int>(value.name.size()));
      out += '\n';
    }
    return true;
  });
}

bool Port_Registry::DeleteValue(const Port_RegKey* root, const char* subKey, const char* valueName) {
  return ChangeKey(root, subKey, [&](RegistryKeyNode& key) {
    return key.RemoveValue(OrEmpty(valueName)) ? RegistryEdit::Changed : RegistryEdit::Failed;
  });
}

bool Port_Registry::DeleteMember(const Port_RegKey* root, const char* subKey) {
  RegistryStore* store = StoreOf(root);
  if (store == nullptr) return false;
  Path path = Port::detail::SplitRegistryPath(subKey);
  // Nothing left of the path names the root itself, which is never deleted.
  if (path.empty()) return false;
  const std::string last = path.back();
  path.pop_back();
  return store->Change([&](RegistryKeyNode& tree) {
    RegistryKeyNode* parent = tree.Find(path);
    return parent != nullptr && parent->RemoveSubkey(last) ? RegistryEdit::Changed : RegistryEdit::Failed;
  });
}
