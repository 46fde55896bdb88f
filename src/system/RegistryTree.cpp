/*
 * Implements the in-memory key tree, the splitting of paths and the comparison of trees. Subkeys
 * sit in a map under their folded names while each node keeps its own spelling, so lookup ignores
 * case and output does not lose it. Values sit in a vector searched from the front, which
 * preserves the order of setting. Paths are walked one component at a time through FindSubkey, and
 * value operations go through ValueIndex.
 */
#include "system/RegistryTree.h"

#include <cstring>

namespace Port::detail {

namespace {

// Upper case, as the Windows registry folds names: '_' then sorts after the
// letters.
char FoldChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // Equal sizes are needed before the loop, which indexes both texts with the same i.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldChar(a[i]) != FoldChar(b[i])) return false;
  }
  return true;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

std::string FoldRegistryName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = FoldChar(c);
  return folded;
}

std::vector<std::string> SplitRegistryPath(const char* path) {
  std::vector<std::string> components;
  if (path == nullptr) return components;
  const char* p = path;
  // For "/a//b/" the rounds yield "a", then "b"; the third skips the last separator, finds start
  // equal to p at the terminator and adds nothing.
  while (*p != '\0') {
    while (IsSeparator(*p)) ++p;
    const char* start = p;
    while (*p != '\0' && !IsSeparator(*p)) ++p;
    if (p != start) components.emplace_back(start, static_cast<std::size_t>(p - start));
  }
  return components;
}

bool operator==(const RegistryValue& a, const RegistryValue& b) {
  if (a.name != b.name || a.type != b.type) return false;
  // Only the member that the type selects is compared; what the other one holds does not matter.
  return a.type == RegistryValue::Type::Text ? a.text == b.text : a.number == b.number;
}

RegistryKeyNode* RegistryKeyNode::FindSubkey(std::string_view name) {
  const auto it = subkeys_.find(FoldRegistryName(name));
  return it == subkeys_.end() ? nullptr : it->second.get();
}

const RegistryKeyNode* RegistryKeyNode::FindSubkey(std::string_view name) const {
  const auto it = subkeys_.find(FoldRegistryName(name));
  return it == subkeys_.end() ? nullptr : it->second.get();
}

RegistryKeyNode& RegistryKeyNode::AddSubkey(const std::string& name, bool& made) {
  // Indexing creates an empty slot for a missing name, so a null pointer marks a new key. Adding
  // "foo" where "Foo" exists returns the node named "Foo" with `made` false.
  std::unique_ptr<RegistryKeyNode>& slot = subkeys_[FoldRegistryName(name)];
  made = slot == nullptr;
  if (made) slot = std::make_unique<RegistryKeyNode>(name);
  return *slot;
}

bool RegistryKeyNode::RemoveSubkey(std::string_view name) {
  return subkeys_.erase(FoldRegistryName(name)) != 0;
}

RegistryKeyNode* RegistryKeyNode::Find(const std::vector<std::string>& path) {
  RegistryKeyNode* node = this;
  for (const std::string& component : path) {
    node = node->FindSubkey(component);
    if (node == nullptr) return nullptr;
  }
  return node;
}

const RegistryKeyNode* RegistryKeyNode::Find(const std::vector<std::string>& path) const {
  // Casting const away is sound because the other overload changes nothing on its walk.
  return const_cast<RegistryKeyNode*>(this)->Find(path);
}

// Returns the number of values, one past the last index, when the name is missing; callers test
// for that before indexing.
std::size_t RegistryKeyNode::ValueIndex(std::string_view name) const {
  for (std::size_t i = 0; i < values_.size(); ++i) {
    if (SameIgnoringCase(values_[i].name, name)) return i;
  }
  return values_.size();
}

const RegistryValue* RegistryKeyNode::FindValue(std::string_view name) const {
  const std::size_t i = ValueIndex(name);
  return i < values_.size() ? &values_[i] : nullptr;
}

bool RegistryKeyNode::SetValue(RegistryValue value) {
  const std::size_t i = ValueIndex(value.name);
  if (i == values_.size()) {
    values_.push_back(std::move(value));
    return true;
  }
  // The name keeps the case it was made with.
  value.name = values_[i].name;
  // With the stored name copied in, only type and content can differ: setting "PATH" over "Path"
  // with the same text reports no change.
  if (values_[i] == value) return false;
  values_[i] = std::move(value);
  return true;
}

bool RegistryKeyNode::RemoveValue(std::string_view name) {
  const std::size_t i = ValueIndex(name);
  if (i == values_.size()) return false;
  // Later values move down one place, so their order holds, but pointers from FindValue may no
  // longer be used.
  values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(i));
  return true;
}

bool SameRegistryTree(const RegistryKeyNode& a, const RegistryKeyNode& b) {
  if (a.name() != b.name() || a.values() != b.values()) return false;
  if (a.subkeys().size() != b.subkeys().size()) return false;
  auto ia = a.subkeys().begin();
  auto ib = b.subkeys().begin();
  // The equal sizes checked above let `ib` advance without an end test of its own.
  for (; ia != a.subkeys().end(); ++ia, ++ib) {
    if (ia->first != ib->first || !SameRegistryTree(*ia->second, *ib->second)) return false;
  }
  return true;
}

}  // namespace Port::detail
