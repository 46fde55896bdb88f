/*
 * Keeps a command as text, as arguments or both, and makes the missing form on first use. A
 * command given as text is split by the first call that needs its arguments or validity, and a
 * failed split makes it invalid for good. A command given as a vector is ready at once and joined
 * only when text() is asked for. Reading calls can therefore change the object, so threads sharing
 * one need a lock of their own.
 */
#include "process/CmdLine.h"

#include <cstring>

#include "vexmar/foundation/CString.h"

namespace Port {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

char* CopyOf(const std::string& s) {
  auto* copy = new char[s.size() + 1];
  std::memcpy(copy, s.c_str(), s.size() + 1);
  return copy;
}

// The operators that stay unquoted in a vector run through the shell.
constexpr const char* kShellOperators[] = {"|", "<", ">", ">>", "2>", "2>>", "2>&1", "1>&2", ">&2", "&>"};

bool IsShellOperator(const char* arg) {
  // Only a whole argument matches: ">" is an operator, while ">out" gets quoted like other text.
  for (const char* op : kShellOperators)
    if (std::strcmp(arg, op) == 0) return true;
  return false;
}

std::string ShellQuote(const char* arg) {
  std::string quoted = "'";
  for (const char* p = arg; *p != '\0'; ++p) {
    // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added
    // and a new one opened: it's becomes 'it'\''s'.
    if (*p == '\'')
      quoted += "'\\''";
    else
      quoted += *p;
  }
  quoted += '\'';
  return quoted;
}

}  // namespace

bool SplitCommandText(const char* text, std::vector<std::string>& args) {
  args.clear();
  if (text == nullptr) return true;
  const char* p = text;
  for (;;) {
    while (*p != '\0' && IsBlank(*p)) ++p;
    if (*p == '\0') return true;
    std::string arg;
    while (*p != '\0' && !IsBlank(*p)) {
      // p[-1] is read only past the start of the text.
      if (*p == '"' && (p == text || p[-1] != '\\')) {
        arg += *p++;
        for (;;) {
          // Arguments finished before the open quote remain in `args`.
          if (*p == '\0') return false;
          if (*p == '\\' && p[1] == '"') {
            arg += "\\\"";
            p += 2;
            continue;
          }
          arg += *p;
          // Only the quoted part ends here, not the argument: x"a b"y stays one argument, quotes
          // included.
          if (*p++ == '"') break;
        }
        continue;
      }
      arg += *p++;
    }
    args.push_back(std::move(arg));
  }
}

std::string JoinArguments(int argc, const char* const* argv) {
  std::string line;
  for (int i = 0; i < argc && argv != nullptr; ++i) {
    // Empty arguments vanish, so {"a", "", "b"} gives "a b " and splitting that again yields two.
    if (argv[i] == nullptr || argv[i][0] == '\0') continue;
    line += argv[i];
    line += ' ';
  }
  return line;
}

bool NeedsShell(const char* text) {
  if (text == nullptr) return false;
  char quote = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    const char c = *p;
    // These four count inside quotes as well: "a*b" in quotes needs the shell, "a>b" in quotes
    // does not.
    if (c == '*' || c == '?' || c == '|' || c == '%') return true;
    if (quote != 0) {
      // The other kind of quote has no meaning inside a quoted part.
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') quote = c;
    else if (c == '<' || c == '>') return true;
  }
  return false;
}

std::string UnquoteArgument(const std::string& arg) {
  std::string out;
  for (std::size_t i = 0; i < arg.size(); ++i) {
    // A backslash before anything else is kept, so "C:\dir" loses only its quotes.
    if (arg[i] == '\\' && i + 1 < arg.size() && arg[i + 1] == '"') {
      out += '"';
      ++i;
    } else if (arg[i] != '"') {
      out += arg[i];
    }
  }
  return out;
}

std::string ShellCommandFor(int argc, const char* const* argv) {
  std::string line;
  for (int i = 0; i < argc; ++i) {
    if (argv[i] == nullptr || argv[i][0] == '\0') continue;
    if (!line.empty()) line += ' ';
    // {"sort", "my file", ">", "out"} gives 'sort' 'my file' > 'out'.
    line += IsShellOperator(argv[i]) ? std::string(argv[i]) : ShellQuote(argv[i]);
  }
  return line;
}

CmdLine::CmdLine(const char* text) {
  if (text == nullptr || text[0] == '\0') return;
  text_ = Port::strdup(text);
  valid_ = true;
}

CmdLine::CmdLine(int argc, const char* const* argv) : fromVector_(true) {
  if (argc <= 0 || argv == nullptr) return;
  std::vector<std::string> args;
  // A null entry becomes an empty argument, so the count and positions hold.
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] != nullptr ? argv[i] : "");
  setArguments(args);
  valid_ = true;
  // Marks the arguments as final. Otherwise split() would parse the missing text, find nothing and
  // make the command invalid.
  split_ = true;
}

CmdLine::CmdLine(const char* const* argv) : fromVector_(true) {
  if (argv == nullptr || argv[0] == nullptr) return;
  std::vector<std::string> args;
  for (const char* const* a = argv; *a != nullptr; ++a) args.emplace_back(*a);
  setArguments(args);
  valid_ = true;
  split_ = true;
}

CmdLine::CmdLine(const CmdLine& other) { assign(other); }

CmdLine& CmdLine::operator=(const CmdLine& other) {
  // Assigning to itself would free the very text and arguments to be copied.
  if (this != &other) {
    clear();
    assign(other);
  }
  return *this;
}

CmdLine::~CmdLine() { clear(); }

void CmdLine::assign(const CmdLine& other) {
  // Expects an object that owns nothing: old pointers are overwritten, not freed.
  text_ = other.text_ != nullptr ? Port::strdup(other.text_) : nullptr;
  valid_ = other.valid_;
  fromVector_ = other.fromVector_;
  split_ = other.split_;
  if (other.argv_ != nullptr) {
    std::vector<std::string> args(other.argv_, other.argv_ + other.argc_);
    // Also rebuilds program_ from the first argument.
    setArguments(args);
  }
}

void CmdLine::clear() {
  // Both sources of text_, Port::strdup() and CopyOf(), must give memory that delete[] can free.
  // The flags stay as they are, since assign() sets them next.
  delete[] text_;
  text_ = nullptr;
  for (int i = 0; i < argc_ && argv_ != nullptr; ++i) delete[] argv_[i];
  delete[] argv_;
  argv_ = nullptr;
  argc_ = 0;
  delete[] program_;
  program_ = nullptr;
}

void CmdLine::setArguments(const std::vector<std::string>& args) {
  argc_ = static_cast<int>(args.size());
  argv_ = new char*[args.size() + 1];
  for (std::size_t i = 0; i < args.size(); ++i) argv_[i] = CopyOf(args[i]);
  argv_[args.size()] = nullptr;
  program_ = CopyOf(args.empty() ? std::string() : args[0]);
}

bool CmdLine::split() {
  if (split_) return valid_;
  // Set before parsing, so a failed split is not tried again.
  split_ = true;
  std::vector<std::string> args;
  if (!SplitCommandText(text_, args) || args.empty()) {
    valid_ = false;
    return false;
  }
  setArguments(args);
  return true;
}

bool CmdLine::isValid() { return valid_ && split(); }

const char* CmdLine::text() {
  // Joined once and kept; the pointer holds until the object is assigned to or destroyed.
  if (text_ == nullptr && valid_ && argv_ != nullptr) text_ = CopyOf(JoinArguments(argc_, argv_));
  return text_;
}

int CmdLine::argc() { return isValid() ? argc_ : 0; }

char** CmdLine::argv() { return isValid() ? argv_ : nullptr; }

const char* CmdLine::program() { return isValid() ? program_ : nullptr; }

}  // namespace Port
