// RegistryTree.h
//
// The registry as it is held in memory while an operation runs: a tree of
// keys below one root, each with its values in the order they were first set
// and its subkeys ordered by their names ignoring ASCII case. Names keep the
// case they were made with.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Port::detail {

// Keys nest at most this deep below their root.
constexpr std::size_t kRegistryMaxDepth = 512;

// The name with ASCII letters in upper case: the form names compare and
// sort in.
std::string FoldRegistryName(std::string_view name);

// SplitRegistryPath()
//
// The components of a path below a root: '/' and '\\' separate them and
// empty components are skipped. Null gives no components.
std::vector<std::string> SplitRegistryPath(const char* path);

struct RegistryValue {
  enum class Type { Text, Number };
  std::string name;
  Type type = Type::Text;
  std::string text;  // Text
  int number = 0;    // Number
};

bool operator==(const RegistryValue& a, const RegistryValue& b);

class RegistryKeyNode {
 public:
  explicit RegistryKeyNode(std::string name = std::string()) : name_(std::move(name)) {}
  RegistryKeyNode(const RegistryKeyNode&) = delete;
  RegistryKeyNode& operator=(const RegistryKeyNode&) = delete;

  const std::string& name() const noexcept { return name_; }

  // The subkey of that name, or null.
  RegistryKeyNode* FindSubkey(std::string_view name);
  const RegistryKeyNode* FindSubkey(std::string_view name) const;
  // The subkey of that name, made when missing; `made` tells which.
  RegistryKeyNode& AddSubkey(const std::string& name, bool& made);
  // Removes the subkey with everything below it; false when missing.
  bool RemoveSubkey(std::string_view name);

  // The key at `path` below this one (this one for an empty path), or null.
  RegistryKeyNode* Find(const std::vector<std::string>& path);
  const RegistryKeyNode* Find(const std::vector<std::string>& path) const;

  // Subkeys ordered by folded name.
  using Subkeys = std::map<std::string, std::unique_ptr<RegistryKeyNode>>;
  const Subkeys& subkeys() const noexcept { return subkeys_; }

  const std::vector<RegistryValue>& values() const noexcept { return values_; }
  // The value of that name, or null.
  const RegistryValue* FindValue(std::string_view name) const;
  // Sets a value, keeping the place of one set before; whether anything changed.
  bool SetValue(RegistryValue value);
  // Adds a value the caller knows to be new, after the others.
  void AppendValue(RegistryValue value) { values_.push_back(std::move(value)); }
  // Removes a value; false when missing.
  bool RemoveValue(std::string_view name);

 private:
  std::size_t ValueIndex(std::string_view name) const;

  std::string name_;
  std::vector<RegistryValue> values_;
  Subkeys subkeys_;
};

// Whether two trees hold the same keys, names and values in the same order.
bool SameRegistryTree(const RegistryKeyNode& a, const RegistryKeyNode& b);

}  // namespace Port::detail
