#include "system/RegistryFormat.h"

#include <climits>
#include <cstdio>
#include <unordered_set>
#include <vector>

namespace Port::detail {

namespace {

constexpr std::string_view kVersionLine = "vexmar-registry 1";
constexpr std::string_view kEndLine = "end";

// ---- writing ----

void PutQuoted(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          out += "\\x";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void PutValues(std::string& out, const RegistryKeyNode& key) {
  for (const RegistryValue& value : key.values()) {
    if (value.type == RegistryValue::Type::Text) {
      out += "text ";
      PutQuoted(out, value.name);
      out += ' ';
      PutQuoted(out, value.text);
    } else {
      out += "number ";
      PutQuoted(out, value.name);
      out += ' ';
      out += std::to_string(value.number);
    }
    out += '\n';
  }
}

void PutSubkeys(std::string& out, const RegistryKeyNode& key, std::vector<const std::string*>& path) {
  for (const auto& [folded, subkey] : key.subkeys()) {
    path.push_back(&subkey->name());
    out += "key";
    for (const std::string* component : path) {
      out += ' ';
      PutQuoted(out, *component);
    }
    out += '\n';
    PutValues(out, *subkey);
    PutSubkeys(out, *subkey, path);
    path.pop_back();
  }
}

// ---- reading ----

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads one line's fields, from a cursor that never passes the line's end.
class LineReader {
 public:
  explicit LineReader(std::string_view line) : line_(line) {}

  bool AtEnd() const { return pos_ == line_.size(); }

  // The word up to the next space or the end of the line.
  std::string_view Word() {
    const std::size_t start = pos_;
    while (pos_ < line_.size() && line_[pos_] != ' ') ++pos_;
    return line_.substr(start, pos_ - start);
  }

  // One space between fields.
  bool Space() {
    if (pos_ >= line_.size() || line_[pos_] != ' ') return false;
    ++pos_;
    return true;
  }

  // A quoted field into `out`; false with `error` set when malformed.
  bool Quoted(std::string& out, const char*& error) {
    out.clear();
    if (pos_ >= line_.size() || line_[pos_] != '"') return Fail(error, "a quoted text was expected");
    ++pos_;
    while (pos_ < line_.size()) {
      // The plain run up to the next quote, escape or control byte, at once.
      const std::size_t start = pos_;
      while (pos_ < line_.size() && IsPlain(line_[pos_])) ++pos_;
      out.append(line_.data() + start, pos_ - start);
      if (pos_ == line_.size()) break;
      const char c = line_[pos_++];
      if (c == '"') return true;
      if (c != '\\') return Fail(error, "a control character is not escaped");
      if (!Escape(out, error)) return false;
    }
    return Fail(error, "a quoted text is not closed");
  }

  // A decimal 32-bit number: "0", or an optional '-' and digits without
  // leading zeros.
  bool Number(int& out, const char*& error) {
    const std::string_view word = Word();
    std::size_t i = 0;
    const bool negative = !word.empty() && word[0] == '-';
    if (negative) i = 1;
    if (i == word.size()) return Fail(error, "a number was expected");
    if (word[i] == '0' && (word.size() > i + 1 || negative)) return Fail(error, "a number is not in its plain form");
    long long value = 0;
    for (; i < word.size(); ++i) {
      if (word[i] < '0' || word[i] > '9') return Fail(error, "a number was expected");
      value = value * 10 + (word[i] - '0');
      if (value > static_cast<long long>(INT_MAX) + 1) return Fail(error, "a number is out of range");
    }
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) return Fail(error, "a number is out of range");
    out = static_cast<int>(value);
    return true;
  }

 private:
  static bool IsPlain(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return c != '"' && c != '\\' && byte >= 0x20 && byte != 0x7F;
  }

  static bool Fail(const char*& error, const char* why) {
    error = why;
    return false;
  }

  bool Escape(std::string& out, const char*& error) {
    if (pos_ >= line_.size()) return Fail(error, "a quoted text is not closed");
    const char c = line_[pos_++];
    switch (c) {
      case '\\': out += '\\'; return true;
      case '"': out += '"'; return true;
      case 'n': out += '\n'; return true;
      case 'r': out += '\r'; return true;
      case 't': out += '\t'; return true;
      case 'x': {
        if (line_.size() - pos_ < 2) return Fail(error, "an escape \\x needs two hexadecimal digits");
        const int high = HexDigit(line_[pos_]);
        const int low = HexDigit(line_[pos_ + 1]);
        if (high < 0 || low < 0) return Fail(error, "an escape \\x needs two hexadecimal digits");
        if (high == 0 && low == 0) return Fail(error, "a text holds a NUL character");
        out += static_cast<char>(high * 16 + low);
        pos_ += 2;
        return true;
      }
      default: return Fail(error, "an unknown escape");
    }
  }

  std::string_view line_;
  std::size_t pos_ = 0;
};

class StoreParser {
 public:
  explicit StoreParser(RegistryKeyNode& root) : root_(root), current_(&root) {}

  // One record line; false with `error` set.
  bool Line(std::string_view line, const char*& error) {
    LineReader reader(line);
    const std::string_view tag = reader.Word();
    bool ok = false;
    if (tag == "text" || tag == "number") ok = Value(reader, tag == "number", error);
    else if (tag == "key") ok = Key(reader, error);
    else error = "an unknown record";
    if (ok && !reader.AtEnd()) {
      error = "text follows the record";
      ok = false;
    }
    return ok;
  }

 private:
  bool Value(LineReader& reader, bool isNumber, const char*& error) {
    RegistryValue value;
    if (!reader.Space() || !reader.Quoted(value.name, error)) return Missing(error, "a value name");
    if (!reader.Space()) return Missing(error, "the value's data");
    if (isNumber) {
      value.type = RegistryValue::Type::Number;
      if (!reader.Number(value.number, error)) return false;
    } else if (!reader.Quoted(value.text, error)) {
      return false;
    }
    if (!seenValues_.insert(FoldRegistryName(value.name)).second) {
      error = "a value name appears twice in one key";
      return false;
    }
    current_->AppendValue(std::move(value));
    return true;
  }

  bool Key(LineReader& reader, const char*& error) {
    std::vector<std::string> path;
    RegistryKeyNode* parent = &root_;
    std::string component;
    while (!reader.AtEnd()) {
      if (!reader.Space() || !reader.Quoted(component, error)) return Missing(error, "a key name");
      if (component.empty()) {
        error = "a key name is empty";
        return false;
      }
      path.push_back(component);
      if (path.size() > kRegistryMaxDepth) {
        error = "keys nest too deep";
        return false;
      }
    }
    if (path.empty()) {
      error = "a key record names no key";
      return false;
    }
    const std::string last = path.back();
    path.pop_back();
    parent = root_.Find(path);
    if (parent == nullptr) {
      error = "a key comes before its parent";
      return false;
    }
    bool made = false;
    current_ = &parent->AddSubkey(last, made);
    if (!made) {
      error = "a key appears twice";
      return false;
    }
    seenValues_.clear();
    return true;
  }

  static bool Missing(const char*& error, const char* what) {
    // A reader failure has said why already; a missing space has not.
    if (error == nullptr) error = what;
    return false;
  }

  RegistryKeyNode& root_;
  RegistryKeyNode* current_;
  std::unordered_set<std::string> seenValues_;  // folded value names of the current key
};

bool Refuse(std::string& error, std::size_t lineNumber, const char* why) {
  error = "line " + std::to_string(lineNumber) + ": " + why;
  return false;
}

}  // namespace

bool ParseRegistryStore(std::string_view text, RegistryKeyNode& root, std::string& error) {
  StoreParser parser(root);
  std::size_t lineNumber = 0;
  bool ended = false;
  std::size_t start = 0;
  while (start < text.size()) {
    ++lineNumber;
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) return Refuse(error, lineNumber, "the file is cut short");
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (ended) return Refuse(error, lineNumber, "text follows the end line");
    if (lineNumber == 1) {
      if (line != kVersionLine) return Refuse(error, 1, "not a registry store of version 1");
      continue;
    }
    if (line == kEndLine) {
      ended = true;
      continue;
    }
    const char* why = nullptr;
    if (!parser.Line(line, why)) return Refuse(error, lineNumber, why);
  }
  if (lineNumber == 0) return Refuse(error, 1, "the file is empty");
  if (!ended) return Refuse(error, lineNumber, "the file is cut short");
  return true;
}

std::string WriteRegistryStore(const RegistryKeyNode& root) {
  std::string out(kVersionLine);
  out += '\n';
  PutValues(out, root);
  std::vector<const std::string*> path;
  PutSubkeys(out, root, path);
  out += kEndLine;
  out += '\n';
  return out;
}

}  // namespace Port::detail
