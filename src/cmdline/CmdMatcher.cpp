/*
 * Matches the words of a command line against one group of compiled switch and argument opcodes
 * and turns the outcome into result tables. tryGroup runs the switch phase first, which claims
 * switches and their arguments, then the argument phase, which runs the argument program over the
 * words still free. Both phases share runList and its helpers and record progress per word in
 * kind_, text_, varName_ and value_, while matched_ counts the words taken. Used switch names are
 * marked in the caller's switch program itself and restored afterwards. build reads the per-word
 * state, so it must follow a successful tryGroup.
 */
#include "cmdline/CmdMatcher.h"

#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "cmdline/CmdArgsImp.h"
#include "vexmar/cmdline/CmdArgs.h"
#include "vexmar/foundation/CString.h"
#include "vexmar/messages/MsgDispatcher.h"

namespace Port::detail {
namespace {

constexpr const char* kModule = "Portability";

// The matcher's recursion follows the nesting of the program, which the
// compiler bounds; a deeper program is not one the compiler made.
constexpr int kMaxRunDepth = 4 * kMaxBracketDepth + 16;

// Callers pass only words that isNumberWord accepted, at most 10 digits, so strtoll cannot
// overflow here.
long long wordValue(const char* word) { return std::strtoll(word, nullptr, 10); }

// Ten digits can exceed an int: with 32 bits, 9999999999 is stored as 2147483647.
int clampToInt(long long v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// Per opcode cell of `p`: whether the last name or keyword list before it
// ends with a word that begins with '-'.
std::vector<char> listDashes(const ProgramView& p) {
  std::vector<char> out(static_cast<std::size_t>(p.size), 0);
  char state = 0;
  const char* lastLiteral = nullptr;
  for (long long i = 0; i < p.size; i = p.next(i)) {
    // The state is stored before the cell is examined, so an OP_ENDKEY still carries the value of
    // the list before it and the cells after it see the new one. A variable after a list ending in
    // "-o" gets 1; one after a later list ending in "off" gets 0. Operand cells are stepped over
    // and stay 0.
    out[static_cast<std::size_t>(i)] = state;
    if (p.isLiteral(i)) lastLiteral = p.text(i);
    if (p.at(i) == OP_ENDKEY) state = (lastLiteral != nullptr && lastLiteral[0] == '-') ? 1 : 0;
  }
  return out;
}

}  // namespace

// An optional sign and 1 to 10 digits, with nothing after them. "-5" and "+12" pass; "-", "12a"
// and an 11-digit word do not.
bool isNumberWord(const char* word) {
  const char* p = word;
  if (*p == '-' || *p == '+') ++p;
  int digits = 0;
  for (; *p >= '0' && *p <= '9'; ++p) ++digits;
  return *p == '\0' && digits >= 1 && digits <= 10;
}

// The number test keeps negative values usable as arguments: "-5" is not switch-like, while "-x",
// "+x" and a lone "-" are.
bool isSwitchLikeWord(const char* word) {
  return (word[0] == '-' || word[0] == '+') && !isNumberWord(word);
}

// argsAt is the cell after the name list and end is the closing OP_ENDSWITCH, so they are equal
// for a switch without arguments: with the list closing at 14 and the switch at 15, argsAt is 15
// and so is end.
bool CmdMatcher::Statement::hasArgs() const { return argsAt >= 0 && argsAt < end; }

CmdMatcher::CmdMatcher(UT_OPCODEINFO& info, std::vector<const char*> words)
    : info_(info), args_(info.argops), sws_(info.swops), words_(std::move(words)) {
  // The tables depend only on the programs, so they are computed once and serve all groups.
  argDash_ = listDashes(args_);
  swDash_ = listDashes(sws_);
}

CmdMatcher::~CmdMatcher() {
  clearMarks();
  delete[] error_;
}

// Ownership passes to the caller, who frees the text with delete[]. The result is null when no
// message is held.
wchar_t* CmdMatcher::takeError() {
  wchar_t* e = error_;
  error_ = nullptr;
  return e;
}

void CmdMatcher::setError(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  wchar_t* text = Port_MsgDispatcher::translateMsgVa(kModule, fmt, args);
  va_end(args);
  // Only the newest message is kept. The old one is freed after the new one has been formatted.
  delete[] error_;
  error_ = text;
}

// Drops all per-word results and any message of the previous group. The marks in the switch
// program are not touched here; switchPhase clears them.
void CmdMatcher::resetAttempt() {
  const std::size_t n = words_.size();
  kind_.assign(n, kWordFree);
  varName_.assign(n, nullptr);
  text_.assign(n, std::string());
  value_.assign(n, 0);
  matched_ = 0;
  delete[] error_;
  error_ = nullptr;
}

// Words already claimed are stepped over, so positional arguments may stand on either side of a
// switch. In "a -x b c", where -x took b, the argument phase sees a and then c.
int CmdMatcher::nextFree(int from) const {
  for (int w = from < 0 ? 0 : from; w < static_cast<int>(words_.size()); ++w)
    if (kind_[static_cast<std::size_t>(w)] == kWordFree) return w;
  return -1;
}

void CmdMatcher::clearMarks() {
  // Restores every used-name cell; the walk steps over operands, so no text
  // pointer or number is ever touched.
  for (long long i = 0; i < sws_.size; i = sws_.next(i))
    if (sws_.at(i) == kUsedNameCell) info_.swops.data[i] = OP_LITERAL;
}

bool CmdMatcher::tryGroup(int group) {
  resetAttempt();
  // The order matters: until the switches have claimed their arguments, the argument phase could
  // not tell those words from positional ones. After a failure matched_ and the message stay, so
  // the caller can compare groups.
  const bool ok = switchPhase(group) && argumentPhase(group);
  if (ok) {
    delete[] error_;
    error_ = nullptr;
  }
  return ok;
}

// Switch phase -----------------------------------------------------------------

bool CmdMatcher::readStatement(long long at, Statement& out) const {
  if (!sws_.isStatement(at)) return false;
  out.at = at;
  out.repeating = sws_.isRepeatingStatement(at);
  // A repeating statement has one more opcode before its name list: at cell 10 the list opens at
  // 12 instead of 11.
  out.keyAt = at + (out.repeating ? 2 : 1);
  if (sws_.at(out.keyAt) != OP_KEY) return false;
  out.keyEnd = sws_.close(out.keyAt);
  out.end = sws_.close(at);
  if (out.keyEnd < 0 || out.end < 0 || out.end < out.keyEnd) return false;
  if (out.repeating) --out.end;  // the arguments end at the first of the two ends
  out.argsAt = out.keyEnd + 1;
  return sws_.at(out.end) == OP_ENDSWITCH;
}

bool CmdMatcher::topStatements(int group, std::vector<Statement>& out) {
  long long i = info_.swgrpoff[group];
  if (sws_.at(i) != OP_GROUP) {
    setError("Internal error - undefined switch opcode %d found.\n", static_cast<int>(sws_.at(i)));
    return false;
  }
  for (i = sws_.next(i);;) {
    const UT_CMDOPS op = sws_.at(i);
    if (op == OP_ENDGROUP) return true;
    Statement s;
    // Stays -1 unless a statement was read, either directly or from the cell after an OP_OPTION.
    // For an option the scan resumes behind the option's own close, not the statement's.
    long long after = -1;
    if (sws_.isStatement(i) && readStatement(i, s)) {
      after = sws_.close(i) + 1;
    } else if (op == OP_OPTION && readStatement(i + 1, s)) {
      const long long close = sws_.close(i);
      if (close > 0) after = close + 1;
    }
    if (after < 0) {
      setError("Internal error - undefined switch opcode %d found.\n", static_cast<int>(op));
      return false;
    }
    out.push_back(s);
    i = after;
  }
}

// Exact, case-sensitive comparison. The result is the cell of the name, which the callers
// overwrite with the used mark, or -1.
long long CmdMatcher::findName(const Statement& s, const char* name) const {
  for (long long c = s.keyAt + 1; c < s.keyEnd; c = sws_.next(c))
    if (sws_.isLiteral(c) && std::strcmp(sws_.text(c), name) == 0) return c;
  return -1;
}

// Looks at the whole name list, so the names of one statement exclude each other: once "-a" of a
// list "-a", "-b" is marked, "-b" is refused too unless the statement repeats.
bool CmdMatcher::anyNameUsed(const Statement& s) const {
  for (long long c = s.keyAt + 1; c < s.keyEnd; c = sws_.next(c))
    if (sws_.at(c) == kUsedNameCell) return true;
  return false;
}

bool CmdMatcher::switchPhase(int group) {
  // Marks must not carry over from one group to the next, and the program must be whole again
  // afterwards, so they are cleared on both sides of the matching, on failure as well.
  clearMarks();
  std::vector<Statement> stmts;
  bool ok = topStatements(group, stmts);
  for (int w = 0; ok && w < static_cast<int>(words_.size()); ++w) {
    // Words taken as arguments or nested switches of an earlier switch are no longer free and are
    // passed over. Numbers such as "-5" are left for the argument phase.
    if (kind_[static_cast<std::size_t>(w)] != kWordFree || !isSwitchLikeWord(words_[w])) continue;
    ok = matchTopSwitch(stmts, w);
  }
  clearMarks();
  return ok;
}

bool CmdMatcher::matchTopSwitch(const std::vector<Statement>& stmts, int word) {
  const char* w = words_[static_cast<std::size_t>(word)];
  for (const Statement& s : stmts) {
    const long long cell = findName(s, w);
    if (cell < 0) continue;
    if (!s.repeating && anyNameUsed(s)) {
      setError("Switch \"%s\" is excluded or already used.\n", w);
      return false;
    }
    info_.swops.data[cell] = kUsedNameCell;
    kind_[static_cast<std::size_t>(word)] = kWordSwitch;
    ++matched_;
    // Arguments are looked for only behind the switch word. The cursor is local, since the loop in
    // switchPhase finds the next switch through kind_.
    int cursor = word + 1;
    return runSwitchArguments(s, word, cursor, 0) != Flow::Fail;
  }
  // A bundle needs a sign and at least two letters. An exact name has been looked for first, so a
  // switch named "-ab" wins over "-a" with "-b".
  if (std::strlen(w) >= 3 && matchBundle(stmts, word)) return true;
  setError("Switch \"%s\" is not allowed.\n", w);
  return false;
}

bool CmdMatcher::matchBundle(const std::vector<Statement>& stmts, int word) {
  const char* w = words_[static_cast<std::size_t>(word)];
  // Each letter is looked up with the sign of the word: "-abc" needs "-a", "-b" and "-c". Marks
  // set before a later letter fails may stay, because the failure ends the switch phase, which
  // clears them.
  for (const char* letter = w + 1; *letter != '\0'; ++letter) {
    const char name[3] = {w[0], *letter, '\0'};
    bool found = false;
    for (const Statement& s : stmts) {
      const long long cell = findName(s, name);
      // A switch that takes arguments cannot be part of a bundle; the search goes on with the
      // other statements.
      if (cell < 0 || s.hasArgs()) continue;
      if (!s.repeating && anyNameUsed(s)) return false;
      info_.swops.data[cell] = kUsedNameCell;
      found = true;
      break;
    }
    if (!found) return false;
  }
  // The bundle is one word, so matched_ grows by one however many letters it holds. build expands
  // it into separate switches.
  kind_[static_cast<std::size_t>(word)] = kWordBundle;
  ++matched_;
  return true;
}

CmdMatcher::Flow CmdMatcher::runSwitchArguments(const Statement& s, int word, int& cursor,
                                                int depth) {
  if (!s.hasArgs()) return Flow::Ok;
  const Context ctx{true, words_[static_cast<std::size_t>(word)]};
  long long pc = s.argsAt;
  const Flow f = runList(sws_, pc, cursor, ctx, depth + 1);
  // EndSwitchArgs means that a repeat stopped at another switch, which is a normal end of this
  // switch's arguments. It becomes Ok here so that it does not also end the list of an enclosing
  // switch.
  return f == Flow::Fail ? Flow::Fail : Flow::Ok;
}

// A switch statement inside a switch's arguments: it matches only when the
// current word is one of its names.
CmdMatcher::Flow CmdMatcher::tryNestedStatement(long long at, int& cursor, int depth) {
  Statement s;
  if (!readStatement(at, s)) {
    setError("Internal error - undefined switch opcode %d found.\n", static_cast<int>(sws_.at(at)));
    return Flow::Fail;
  }
  const int cur = nextFree(cursor);
  // NoMatch leaves the word free and sets no message; the word may belong to another nested switch
  // or to a later top-level one.
  if (cur < 0 || !isSwitchLikeWord(words_[static_cast<std::size_t>(cur)])) return Flow::NoMatch;
  const char* w = words_[static_cast<std::size_t>(cur)];
  const long long cell = findName(s, w);
  if (cell < 0) return Flow::NoMatch;
  if (!s.repeating && anyNameUsed(s)) {
    setError("Switch \"%s\" is excluded or already used.\n", w);
    return Flow::Fail;
  }
  info_.swops.data[cell] = kUsedNameCell;
  kind_[static_cast<std::size_t>(cur)] = kWordSwitch;
  ++matched_;
  cursor = cur + 1;
  return runSwitchArguments(s, cur, cursor, depth);
}

// Argument phase ---------------------------------------------------------------

bool CmdMatcher::argumentPhase(int group) {
  long long pc = info_.arggrpoff[group];
  int cursor = 0;
  const Context ctx{false, nullptr};
  // The program starts at the group's first cell, and runList steps over the OP_GROUP there. It
  // leaves pc on the cell that stopped it, which has to be the end of the group.
  if (runList(args_, pc, cursor, ctx, 0) == Flow::Fail) return false;
  if (args_.at(pc) != OP_ENDGROUP) {
    setError("Internal error - undefined opcode %d found.\n", static_cast<int>(args_.at(pc)));
    return false;
  }
  // The program has run to its end, so a word still free has no place in it. The message counts
  // from 1: if "a b" meets a single variable, it names argument[2] "b".
  const int left = nextFree(0);
  if (left >= 0) {
    setError("Unexpected argument[%d] \"%s\" found.\n", left + 1, words_[static_cast<std::size_t>(left)]);
    return false;
  }
  return true;
}

CmdMatcher::Flow CmdMatcher::runList(const ProgramView& p, long long& pc, int& cursor,
                                     const Context& ctx, int depth) {
  if (depth > kMaxRunDepth) {
    setError("Internal error - undefined opcode %d found.\n", static_cast<int>(p.at(pc)));
    return Flow::Fail;
  }
  std::vector<long long> skippedOptions;
  // A nested optional switch given after an option skipped before it: the
  // skipped options are tried again, so that the nested switches of one
  // switch may come in any order. Each retry that matches takes a word, so
  // this ends.
  auto retrySkipped = [&]() -> Flow {
    for (bool progress = !skippedOptions.empty(); progress;) {
      progress = false;
      for (std::size_t k = 0; k < skippedOptions.size(); ++k) {
        // tryOption moves the position it is given, so it works on a copy and the stored one stays
        // valid for another try. With optional "-a" then "-b" inside "-o", the words "-o -b -a"
        // first skip "-a", match "-b", and then take "-a" on the retry.
        long long again = skippedOptions[k];
        bool matched = false, skipped = false;
        const Flow g = tryOption(p, again, cursor, ctx, depth, &matched, &skipped);
        if (g != Flow::Ok) return g;
        if (!skipped) {
          skippedOptions.erase(skippedOptions.begin() + static_cast<long>(k));
          progress = true;
          // The erase shifts the remaining entries, so the scan starts over from the first skipped
          // option.
          break;
        }
      }
    }
    return Flow::Ok;
  };
  for (;;) {
    const UT_CMDOPS op = p.at(pc);
    // An end cell belongs to the caller, so pc is left on it. OP_ENDSWITCH ends a list only inside
    // a switch; elsewhere it falls through to the error in runElement.
    if (op == 0 || op == OP_ENDGROUP || op == OP_ENDOPTION || op == OP_ENDREPEAT ||
        (op == OP_ENDSWITCH && ctx.inSwitch))
      return Flow::Ok;
    bool switchMatched = false;
    Flow f;
    if (op == OP_OPTION) {
      const long long at = pc;
      bool skipped = false;
      f = tryOption(p, pc, cursor, ctx, depth, &switchMatched, &skipped);
      if (f == Flow::Ok && skipped) skippedOptions.push_back(at);
    } else {
      f = runElement(p, pc, cursor, ctx, depth, &switchMatched);
    }
    if (f == Flow::Ok && switchMatched) f = retrySkipped();
    if (f != Flow::Ok) return f;
  }
}

CmdMatcher::Flow CmdMatcher::runElement(const ProgramView& p, long long& pc, int& cursor,
                                        const Context& ctx, int depth, bool* switchMatched) {
  const UT_CMDOPS op = p.at(pc);
  switch (op) {
    case OP_GROUP:
    case OP_OR:
    case OP_BIND:
    case OP_ENDKEY:
    case OP_RANGE:
    // These cells take no word by themselves and are stepped over.
    case OP_SECRETARG: pc = p.next(pc); return Flow::Ok;
    case OP_VAR: return matchVariable(p, pc, cursor, ctx);
    case OP_KEY: return matchKeywords(p, pc, cursor, ctx);
    case OP_REPEAT: return runRepeat(p, pc, cursor, ctx, depth);
    case OP_SWITCH:
    case OP_SECRETSW:
      if (ctx.inSwitch) {
        const long long close = p.close(pc);
        if (close < 0) break;
        const Flow f = tryNestedStatement(pc, cursor, depth);
        if (f == Flow::Fail) return f;
        *switchMatched = f == Flow::Ok;
        // A nested statement that did not match is passed over as well; only Fail stops the list.
        pc = close + 1;
        return Flow::Ok;
      }
      break;
    default: break;
  }
  setError("Internal error - undefined opcode %d found.\n", static_cast<int>(op));
  return Flow::Fail;
}

CmdMatcher::Flow CmdMatcher::tryOption(const ProgramView& p, long long& pc, int& cursor,
                                       const Context& ctx, int depth, bool* switchMatched,
                                       bool* skipped) {
  const long long close = p.close(pc);
  if (close < 0) {
    setError("Internal error - undefined opcode %d found.\n", static_cast<int>(p.at(pc)));
    return Flow::Fail;
  }
  const int savedCursor = cursor;
  // Comparing this count later tells whether the option took any word, which decides between
  // skipping it and failing.
  const short savedMatched = matched_;
  Flow f;
  if (ctx.inSwitch && p.isStatement(pc + 1)) {
    f = tryNestedStatement(pc + 1, cursor, depth);
    if (f == Flow::Ok) *switchMatched = true;
  } else {
    long long inner = pc + 1;
    f = runList(p, inner, cursor, ctx, depth + 1);
  }
  // An option that took nothing is skipped, and its message is dropped with it. Once it has taken
  // a word its failure stands: for an option holding <a> and <b>, the single word "x" goes to <a>,
  // and the missing <b> is reported.
  if ((f == Flow::Fail || f == Flow::NoMatch) && matched_ == savedMatched) {
    delete[] error_;
    error_ = nullptr;
    cursor = savedCursor;
    *skipped = true;
    f = Flow::Ok;
  }
  pc = close + 1;
  return f;
}

CmdMatcher::Flow CmdMatcher::runRepeat(const ProgramView& p, long long& pc, int& cursor,
                                       const Context& ctx, int depth) {
  const long long close = p.close(pc);
  if (close < 0) {
    setError("Internal error - undefined opcode %d found.\n", static_cast<int>(p.at(pc)));
    return Flow::Fail;
  }
  const long long start = pc + 1;
  // Moved past the repeat at once, so each return below leaves pc in the right place. The passes
  // use their own position.
  pc = close + 1;
  int cur = nextFree(cursor);
  // A repeat may match zero times: with no free word left, or a switch next, its body is not run
  // at all.
  if (cur < 0 || isSwitchLikeWord(words_[static_cast<std::size_t>(cur)])) return Flow::Ok;
  for (;;) {
    const short before = matched_;
    long long inner = start;
    const Flow f = runList(p, inner, cursor, ctx, depth + 1);
    // A pass cannot stop halfway. With a body of <a> and <b> and three words, the second pass
    // gives the third word to <a> and fails on <b>.
    if (f != Flow::Ok) return f;
    cur = nextFree(cursor);
    if (cur < 0) return Flow::Ok;
    // The next switch ends the argument list of the current one. The result travels up through the
    // enclosing lists to runSwitchArguments, and elements behind the repeat are not run.
    if (ctx.inSwitch && isSwitchLikeWord(words_[static_cast<std::size_t>(cur)]))
      return Flow::EndSwitchArgs;
    // A pass that took no word would take none the next time either: the
    // repeat ends here, and a word it left over is reported as unexpected.
    if (matched_ == before) return Flow::Ok;
  }
}

bool CmdMatcher::switchNamedAt(const ProgramView& p, long long pc) const {
  // The table is chosen by the address of p, so p must be args_ or sws_ itself; a copy of the
  // switch view would select the wrong table.
  const std::vector<char>& dashes = (&p == &sws_) ? swDash_ : argDash_;
  return pc >= 0 && pc < static_cast<long long>(dashes.size()) && dashes[static_cast<std::size_t>(pc)] != 0;
}

CmdMatcher::Flow CmdMatcher::matchVariable(const ProgramView& p, long long& pc, int& cursor,
                                           const Context& ctx) {
  const long long varAt = pc;
  const char* name = p.text(pc + 1);
  long long j = p.next(pc + 1);
  bool ranged = false;
  long long low = 0, high = 0;
  const char* ext = nullptr;
  switch (p.at(j)) {
    case OP_RANGE:
      ranged = true;
      low = p.at(j + 2);
      high = p.at(j + 4);
      // A range occupies five cells, with the bounds in the third and fifth: from j = 20, low is
      // at 22, high at 24, and the program goes on at 25.
      j += 5;
      break;
    case OP_SUFFIX:
    case OP_VARSUFFIX:
      ext = p.text(j + 1);
      j = p.next(j + 1);
      break;
    default: break;
  }
  pc = j;
  const bool named = ctx.inSwitch && switchNamedAt(p, varAt);
  const int cur = nextFree(cursor);
  if (cur < 0 || isSwitchLikeWord(words_[static_cast<std::size_t>(cur)])) {
    if (named)
      setError("Argument <%s> must be specified for the switch \"%s\".\n", name, ctx.switchWord);
    else
      setError("Argument <%s> must be specified.\n", name);
    return Flow::Fail;
  }
  const std::size_t w = static_cast<std::size_t>(cur);
  const char* word = words_[w];
  const int position = cur + 1;
  // Set before the checks because checkExtension appends to it. If a check fails, the word keeps
  // kWordFree and the next match overwrites the text.
  text_[w] = word;
  if (ranged) {
    if (!isNumberWord(word)) {
      if (named)
        setError("Expecting an integer value for argument[%d] <%s> of the switch \"%s\".  \"%s\" is invalid.\n",
                 position, name, ctx.switchWord, word);
      else
        setError("Expecting an integer value for argument[%d] <%s> .  \"%s\" is invalid.\n", position,
                 name, word);
      return Flow::Fail;
    }
    const long long v = wordValue(word);
    // Both bounds are allowed: for 1 to 10, the word "10" is accepted and "11" is refused.
    if (v < low || v > high) {
      if (named)
        setError("Argument[%d] <%s> is not in range for the switch \"%s\". It must be between %d and %d.\n",
                 position, name, ctx.switchWord, static_cast<int>(low), static_cast<int>(high));
      else
        setError("Argument[%d] <%s> is not in range.  It must be between %d and %d.\n", position, name,
                 static_cast<int>(low), static_cast<int>(high));
      return Flow::Fail;
    }
    value_[w] = v;
    kind_[w] = ctx.inSwitch ? kWordNumSwArg : kWordNumArg;
  } else {
    // The typed word in words_ is left alone; an added extension goes to text_, which build copies
    // into the result.
    if (ext != nullptr && !checkExtension(cur, ext, ctx, named)) return Flow::Fail;
    kind_[w] = ctx.inSwitch ? kWordSwArg : kWordArg;
  }
  varName_[w] = name;
  ++matched_;
  cursor = cur + 1;
  return Flow::Ok;
}

bool CmdMatcher::checkExtension(int word, const char* ext, const Context& ctx, bool switchNamed) {
  std::string& text = text_[static_cast<std::size_t>(word)];
  const char* x = words_[static_cast<std::size_t>(word)];
  if (ext[0] == '<') {
    // In the '<' form, the character after '<' anywhere in the word means nothing is added. With
    // "<.txt", "a.b" stays as it is and "a" becomes "a.txt". This form does not reject a word.
    if (ext[1] != '\0' && std::strchr(x, ext[1]) != nullptr) return true;
    const char* bar = std::strchr(ext + 1, '|');
    text.append(ext + 1, bar != nullptr ? static_cast<std::size_t>(bar - ext - 1) : std::strlen(ext + 1));
    return true;
  }
  const std::size_t len = std::strlen(x);
  bool hasExtension = false;
  // The scan runs backwards and stops at a path separator, so the dot in "dir.d/file" does not
  // count as an extension.
  for (std::size_t i = len; i-- > 0;) {
    if (x[i] == '/' || x[i] == '\\') break;
    if (x[i] == '.') {
      hasExtension = true;
      break;
    }
  }
  const char* first = ext;
  const char* firstEnd = std::strchr(ext, '|');
  if (!hasExtension) {
    // A word without an extension gets the first one listed: with ".ab|.cd", "file" becomes
    // "file.ab".
    text.append(first, firstEnd != nullptr ? static_cast<std::size_t>(firstEnd - first) : std::strlen(first));
    return true;
  }
  for (const char* e = ext; *e != '\0';) {
    const char* end = std::strchr(e, '|');
    const std::size_t n = end != nullptr ? static_cast<std::size_t>(end - e) : std::strlen(e);
    // The listed extension is compared with the end of the word. The length test keeps x + len - n
    // from pointing before the start of the word.
    if (n <= len) {
      std::string tail(x + len - n, n), listed(e, n);
      if (Port::stricmp(tail.c_str(), listed.c_str()) == 0) return true;
    }
    if (end == nullptr) break;
    e = end + 1;
  }
  if (switchNamed)
    setError("Argument \"%s\" has an invalid extension for the switch \"%s\". The valid extension is \"%s\".  If your file name has more than one \".\" in it you must explicitly enter the full file name with its extension.\n",
             x, ctx.switchWord, ext);
  else
    setError("Argument \"%s\" has an invalid extension.  The valid extension is \"%s\".  If your file name has more than one \".\" in it you must explicitly enter the full file name with its extension.\n",
             x, ext);
  return false;
}

CmdMatcher::Flow CmdMatcher::matchKeywords(const ProgramView& p, long long& pc, int& cursor,
                                           const Context& ctx) {
  const long long close = p.close(pc);
  if (close < 0) {
    setError("Internal error - undefined opcode %d found.\n", static_cast<int>(p.at(pc)));
    return Flow::Fail;
  }
  std::string joined;
  std::vector<const char*> keywords;
  for (long long c = pc + 1; c < close; c = p.next(c)) {
    if (!p.isLiteral(c)) continue;
    if (!keywords.empty()) joined += '|';
    joined += p.text(c);
    keywords.push_back(p.text(c));
  }
  // The message that names the switch is used only when this list is the last element of the
  // switch.
  const bool lastOfSwitch = ctx.inSwitch && p.at(close + 1) == OP_ENDSWITCH;
  pc = close + 1;
  // Unlike matchVariable, a switch-like word is not turned away here, so a keyword of a switch may
  // itself begin with '-'.
  const int cur = nextFree(cursor);
  if (cur < 0) {
    setError("Missing a keyword argument.  You must specify: \"%s\".\n", joined.c_str());
    return Flow::Fail;
  }
  const std::size_t w = static_cast<std::size_t>(cur);
  const char* word = words_[w];
  for (const char* k : keywords) {
    if (std::strcmp(k, word) != 0) continue;
    kind_[w] = ctx.inSwitch ? kWordSwArg : kWordArg;
    text_[w] = word;
    // A null name is how the result tells a keyword from a variable.
    varName_[w] = nullptr;
    ++matched_;
    cursor = cur + 1;
    return Flow::Ok;
  }
  if (lastOfSwitch)
    setError("Switch \"%s\" has invalid value. Argument[%d] \"%s\" needs to match one of these keywords: \"%s\".\n",
             ctx.switchWord, cur + 1, word, joined.c_str());
  else
    setError("Argument[%d] \"%s\" needs to match one of these keywords: \"%s\".\n", cur + 1, word,
             joined.c_str());
  return Flow::Fail;
}

// Result -----------------------------------------------------------------------

namespace {

void fillArg(UT_CMDARGINFO& entry, const std::string& text, const char* name, short index,
             bool numeric, long long value) {
  CmdArgRecord& r = CmdArgsAccess::record(entry);
  // The record frees its strings in its destructor, so it gets copies and not the matcher's text
  // or the name inside the program.
  r.text = Port::strdup(text.c_str());
  r.name = Port::strdup(name);
  r.argvindex = index;
  r.isnum = numeric ? 1 : 0;
  r.num = numeric ? clampToInt(value) : 0;
}

}  // namespace

bool CmdMatcher::build(UT_ARGINFO& out) const {
  const std::size_t n = words_.size();
  // Counts before allocating, and returns false before out is changed if a count does not fit a
  // short. Bundles can push the switch count past the number of words: "-abc" is one word but
  // counts as 4 - 1 = 3 switches.
  long long switches = 0, positionals = 0;
  for (std::size_t w = 0; w < n; ++w) {
    if (kind_[w] == kWordSwitch) ++switches;
    if (kind_[w] == kWordBundle) switches += static_cast<long long>(std::strlen(words_[w])) - 1;
    if (kind_[w] == kWordArg || kind_[w] == kWordNumArg) ++positionals;
  }
  if (switches > SHRT_MAX || positionals > SHRT_MAX) return false;
  out.numsw = static_cast<short>(switches);
  out.numargs = static_cast<short>(positionals);
  out.swtab = switches > 0 ? new UT_CMDSWINFO[static_cast<std::size_t>(switches)] : nullptr;
  out.argtab = positionals > 0 ? new UT_CMDARGINFO[static_cast<std::size_t>(positionals)] : nullptr;
  std::size_t s = 0, a = 0;
  for (std::size_t w = 0; w < n; ++w) {
    const short index = static_cast<short>(w);
    switch (kind_[w]) {
      case kWordSwitch: {
        CmdSwRecord& r = CmdArgsAccess::record(out.swtab[s++]);
        r.name = Port::strdup(words_[w]);
        r.argvindex = index;
        // A switch owns the unbroken run of argument words behind it. A nested switch ends the run
        // and gets its own entry: "-o a b -p c" gives "-o" two arguments and "-p" one.
        std::size_t last = w + 1;
        while (last < n && (kind_[last] == kWordSwArg || kind_[last] == kWordNumSwArg)) ++last;
        r.numargs = static_cast<short>(last - w - 1);
        if (r.numargs > 0) {
          r.args = new UT_CMDARGINFO[static_cast<std::size_t>(r.numargs)];
          for (std::size_t k = w + 1; k < last; ++k) {
            // For switch arguments the text itself decides, so "12" is numeric even without a
            // range. A positional argument is numeric only if its variable has a range.
            const bool numeric = isNumberWord(text_[k].c_str());
            fillArg(r.args[k - w - 1], text_[k], varName_[k], static_cast<short>(k), numeric,
                    numeric ? wordValue(text_[k].c_str()) : 0);
          }
        }
        break;
      }
      case kWordBundle:
        // Each letter becomes a switch without arguments, all with the index of the same word:
        // "-ab" at index 3 gives "-a" and "-b", both with argvindex 3.
        for (const char* letter = words_[w] + 1; *letter != '\0'; ++letter) {
          CmdSwRecord& r = CmdArgsAccess::record(out.swtab[s++]);
          const char name[3] = {words_[w][0], *letter, '\0'};
          r.name = Port::strdup(name);
          r.argvindex = index;
        }
        break;
      case kWordArg:
      case kWordNumArg:
        fillArg(out.argtab[a++], text_[w], varName_[w], index, kind_[w] == kWordNumArg, value_[w]);
        break;
      // Switch arguments end up here; they were already stored with their switch.
      default: break;
    }
  }
  return true;
}

}  // namespace Port::detail
