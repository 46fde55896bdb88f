/*
 * Compiles a command format string into two opcode programs, one for plain arguments (argops) and
 * one for switches (swops). A scanner with one token of lookahead feeds a parser that emits cells
 * as it reads; open brackets are kept on the stack brackets_ instead of in recursive calls, and
 * the count of open switch statements decides which program receives the next cell. Errors set
 * errorText_ and throw Failure, which compile() turns into false. Only after the last group are
 * both programs ended with a zero cell and the start of each group recorded.
 */
#include "cmdline/FormatCompiler.h"

#include <climits>
#include <cstring>
#include <new>

#include "vexmar/foundation/CString.h"

namespace Port::detail {
namespace {

// '+' and '&' are no stops, so "c++" and "a&b" are single words, while '-' ends a word.
bool isWordStop(char c) {
  return c == '\0' || c == ' ' || std::strchr("{}()<>[],:-|", c) != nullptr;
}

bool isSkipped(char c) {
  // Without the cast, bytes above 127 would be negative where char is signed and would be skipped
  // as blanks.
  const unsigned char u = static_cast<unsigned char>(c);
  return u <= 32 || u == 127;
}

bool isSwitchToken(int code) { return code == kTokSwitch || code == kTokHiddenSwitch; }
bool isKeywordToken(int code) { return code == kTokWord || code == kTokNumber; }

// ASCII case-insensitive equality, independent of the locale.
bool equalsIgnoringCase(const std::string& a, const char* b) {
  const std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Range bounds live in 32-bit messages and tables: larger ten-digit values
// are clamped to the 32-bit range once the bounds have been compared.
long long clampToInt(long long v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return v;
}

}  // namespace

// The format is referenced, not copied, so it must outlive the compiler. A null format acts as an
// empty one, which compile() rejects for lack of a command name.
FormatCompiler::FormatCompiler(const char* fmt, UT_OPCODEINFO& info)
    : fmt_(fmt != nullptr ? fmt : ""), length_(std::strlen(fmt_)), info_(info) {}

// lastIndex_ is the last character scanned or the one an error points at; outside the string a
// blank is given.
char FormatCompiler::errorChar() const { return lastIndex_ < length_ ? fmt_[lastIndex_] : ' '; }

bool FormatCompiler::compile() {
  // Only Failure is caught here; std::bad_alloc from the emitters passes to the caller. After a
  // false result `info_` can hold a partly written program.
  try {
    parseGroups();
    finish();
    return true;
  } catch (const Failure&) {
    return false;
  }
}

// Tokenizer ------------------------------------------------------------------

std::size_t FormatCompiler::wordEnd(std::size_t from) const {
  // Returns `from` itself when a stop character stands there, which readSwitchName() takes as a
  // missing name.
  std::size_t end = from;
  while (end < length_ && !isWordStop(fmt_[end])) ++end;
  return end;
}

// The digits must fill the whole word: "12" is a number, "12ab" and an eleven-digit run are not.
// Ten digits at most keep the value well inside a long long. `*end` is written only on success.
bool FormatCompiler::numberAt(std::size_t from, std::size_t* end) const {
  std::size_t i = from;
  while (i < length_ && fmt_[i] >= '0' && fmt_[i] <= '9') ++i;
  const std::size_t digits = i - from;
  if (digits < 1 || digits > 10 || wordEnd(from) != i) return false;
  *end = i;
  return true;
}

FormatCompiler::Token FormatCompiler::scan() {
  while (pos_ < length_ && isSkipped(fmt_[pos_])) ++pos_;
  Token t;
  // lastIndex_ stays as it was, so an error found at the end of the string still points at the
  // last character scanned.
  if (pos_ >= length_) return t;
  const char c = fmt_[pos_];
  // The two tables run in parallel, so a new character needs its code at the same position. `c`
  // cannot be NUL here, as length_ comes from strlen(); strchr() would otherwise match the
  // terminator and index past the codes.
  static const char kSingles[] = "()<>[]|:{},&";
  static const int kSingleCodes[] = {kTokOpenGroup,  kTokCloseGroup,  kTokOpenVar,    kTokCloseVar,
                                     kTokOpenOption, kTokCloseOption, kTokBar,        kTokColon,
                                     kTokOpenRepeat, kTokCloseRepeat, kTokComma,      kTokAmpersand};
  if (const char* hit = std::strchr(kSingles, c); hit != nullptr) {
    t.code = kSingleCodes[hit - kSingles];
    t.text.assign(1, c);
    lastIndex_ = pos_++;
    return t;
  }
  std::size_t end = 0;
  // A sign followed by a pure number is a number token, so "-5" is the keyword or bound -5, while
  // "-5x" starts a switch.
  if (c == '-' || c == '+') {
    if (numberAt(pos_ + 1, &end)) {
      t.code = kTokNumber;
      t.text.assign(fmt_ + pos_, end - pos_);
      t.number = std::strtoll(t.text.c_str(), nullptr, 10);
      lastIndex_ = end - 1;
      pos_ = end;
      return t;
    }
    // A doubled sign marks a hidden switch and the second sign is the one kept: "--trace" is later
    // stored as "-trace". The token covers the signs only; readSwitchName() fetches the name from
    // nameStart.
    const bool doubled = pos_ + 1 < length_ && (fmt_[pos_ + 1] == '-' || fmt_[pos_ + 1] == '+');
    t.code = doubled ? kTokHiddenSwitch : kTokSwitch;
    t.sign = fmt_[pos_ + (doubled ? 1 : 0)];
    pos_ += doubled ? 2 : 1;
    lastIndex_ = pos_ - 1;
    t.nameStart = pos_;
    return t;
  }
  end = wordEnd(pos_);
  if (end - pos_ > static_cast<std::size_t>(kMaxFormatWord)) {
    // Points the error at the first character beyond the allowed length.
    lastIndex_ = pos_ + kMaxFormatWord;
    fail("A word in the format string is longer than 121 characters.");
  }
  std::size_t numberEnd = 0;
  t.code = numberAt(pos_, &numberEnd) ? kTokNumber : kTokWord;
  t.text.assign(fmt_ + pos_, end - pos_);
  if (t.code == kTokNumber) t.number = std::strtoll(t.text.c_str(), nullptr, 10);
  lastIndex_ = end - 1;
  pos_ = end;
  return t;
}

FormatCompiler::Token FormatCompiler::next() {
  Token t;
  if (hasPushed_) {
    hasPushed_ = false;
    t = pushed_;
  } else {
    t = scan();
  }
  // Only consumed tokens move this history, not peeked ones, so that parseGroup() can see what
  // stood directly before an '&'.
  previous_ = current_;
  current_ = t.code;
  return t;
}

FormatCompiler::Token FormatCompiler::peek() {
  // At most one token is held back. Scanning it already moves pos_ and lastIndex_, so an error
  // raised after a peek points at the peeked token.
  if (!hasPushed_) {
    pushed_ = scan();
    hasPushed_ = true;
  }
  return pushed_;
}

// The word that stands directly after the sign of switch token `sw`,
// carrying the sign in front.
std::string FormatCompiler::readSwitchName(const Token& sw) {
  // Call this right after next() returned `sw`, before another peek(): going back to nameStart
  // does not discard a token that is already held.
  pos_ = sw.nameStart;
  const std::size_t end = wordEnd(pos_);
  if (end == pos_) fail("A switch name is expected.");
  if (end - pos_ > static_cast<std::size_t>(kMaxFormatWord)) {
    lastIndex_ = pos_ + kMaxFormatWord;
    fail("A word in the format string is longer than 121 characters.");
  }
  std::string name(1, sw.sign);
  name.append(fmt_ + pos_, end - pos_);
  lastIndex_ = end - 1;
  pos_ = end;
  return name;
}

// Parser ---------------------------------------------------------------------

void FormatCompiler::parseGroups() {
  const Token name = next();
  if (name.code != kTokWord) fail("The first word in the format string must be the cmd name.");
  // The name is copied before the old one is released; cmdname is owned and freed with array
  // delete.
  char* copy = Port::strdup(name.text.c_str());
  delete[] info_.cmdname;
  info_.cmdname = copy;

  // Without a '(' the rest of the string is one implicit group, even when nothing follows the
  // command name.
  if (peek().code != kTokOpenGroup) {
    parseGroup(false);
    return;
  }
  for (;;) {
    const Token t = next();
    switch (t.code) {
      case kTokOpenGroup: parseGroup(true); break;
      case kTokEnd: return;
      case kTokBar: {
        // The bar between groups is optional, so "(a)|(b)" and "(a)(b)" compile alike. One bar
        // after the last group is accepted, two in a row are not.
        const int after = peek().code;
        if (after != kTokOpenGroup && after != kTokEnd) fail("Unexpected '|' found.");
        break;
      }
      case kTokCloseGroup: fail("Unexpected ')' found.");
      default: fail("Unexpected token found outside of a group '()'.");
    }
  }
}

void FormatCompiler::parseGroup(bool isExplicit) {
  ++info_.numgrps;
  // Both programs get the group markers even when the group has no switches or no arguments, so
  // that the k-th OP_GROUP means the same group in each.
  emit(info_.argops, OP_GROUP);
  emit(info_.swops, OP_GROUP);
  for (bool groupStart = true;; groupStart = false) {
    const Token t = next();
    switch (t.code) {
      case kTokEnd:
        if (!brackets_.empty()) failOpenBracket();
        if (isExplicit) fail("Closing ')' expected.");
        emit(info_.swops, OP_ENDGROUP);
        emit(info_.argops, OP_ENDGROUP);
        return;
      case kTokCloseGroup:
        if (!isExplicit) fail("Unexpected ')' found.");
        if (!brackets_.empty()) failOpenBracket();
        emit(info_.swops, OP_ENDGROUP);
        emit(info_.argops, OP_ENDGROUP);
        return;
      case kTokOpenGroup: fail("Cannot nest groups '()'.");
      case kTokOpenVar: parseVariable(); break;
      case kTokCloseVar: fail("Unexpected endvar '>' found.");
      case kTokColon: fail("Unexpected ':' found.");
      case kTokComma: fail("Unexpected ',' found.");
      case kTokBar: fail("Unexpected '|' found.");
      case kTokSwitch:
      case kTokHiddenSwitch: fail("Unexpected switch found.  Switches need to be enclosed by []s.");
      case kTokOpenOption:
        // The token after '[' decides: "[-v]" is a switch statement, whereas "[file]" and "[-5]"
        // are options, since -5 scans as a number.
        if (isSwitchToken(peek().code)) {
          parseSwitchStatement(false);
        } else {
          if (brackets_.size() >= static_cast<std::size_t>(kMaxBracketDepth))
            fail("Brackets are nested too deeply.");
          emit(program(), OP_OPTION);
          brackets_.push_back({Frame::Option, false});
        }
        break;
      case kTokOpenRepeat:
        if (isSwitchToken(peek().code)) {
          // Repeating switches and plain repeats are counted apart: neither may contain its own
          // kind, but a plain repeat may stand inside a repeating switch.
          if (repeatingSwitch_ > 0) fail("Cannot nest repeating switches.");
          parseSwitchStatement(true);
        } else {
          if (repeatDepth_ > 0) fail("Cannot nest repeat {} clauses.");
          if (brackets_.size() >= static_cast<std::size_t>(kMaxBracketDepth))
            fail("Brackets are nested too deeply.");
          emit(program(), OP_REPEAT);
          brackets_.push_back({Frame::Repeat, false});
          ++repeatDepth_;
        }
        break;
      case kTokCloseOption: closeOption(); break;
      case kTokCloseRepeat: closeRepeat(); break;
      case kTokAmpersand: {
        // previous_ must be read before the next() below, which would overwrite it with the '&'
        // itself.
        bool afterBracket = previous_ == kTokOpenGroup || previous_ == kTokOpenOption ||
                            previous_ == kTokOpenRepeat;
        const Token hidden = next();
        // An implicit group opens as if by '(': a hidden variable may start it
        // ('&' before a keyword there still hides the keyword).
        if (groupStart && !isExplicit && hidden.code == kTokOpenVar) afterBracket = true;
        if (afterBracket) {
          if (hidden.code != kTokOpenVar) fail("& can only hide literal or variable");
          // The mark stands in front of the whole variable here; for a hidden keyword
          // parseKeywords() puts it inside the list, in front of that one literal.
          emit(program(), OP_SECRETARG);
          parseVariable();
        } else {
          if (!isKeywordToken(hidden.code)) fail("Unexpected '&' found.");
          parseKeywords(hidden, true);
        }
        break;
      }
      case kTokWord:
      case kTokNumber: parseKeywords(t, false); break;
      default: fail("Unexpected token found.");
    }
  }
}

void FormatCompiler::failOpenBracket() {
  // The innermost open bracket decides the message. brackets_ must not be empty.
  switch (brackets_.back().kind) {
    case Frame::Option:
    case Frame::Switch: fail("Closing ']' expected.");
    case Frame::Repeat: fail("Closing '}' expected.");
    case Frame::RepeatingSwitch: fail("Expecting a '}' to terminate switch.");
  }
  fail("Closing ']' expected.");
}

void FormatCompiler::closeOption() {
  if (brackets_.empty()) fail("Unexpected ']' found.");
  const OpenBracket top = brackets_.back();
  switch (top.kind) {
    case Frame::Option: emit(program(), OP_ENDOPTION); break;
    case Frame::Switch:
      // The cells close in reverse order of parseSwitchStatement(): the switch first, then the
      // option around it if one was opened. When the outermost switch closes, switchDepth_ is zero
      // again and later cells go back to argops.
      emit(info_.swops, OP_ENDSWITCH);
      if (top.wrapped) emit(info_.swops, OP_ENDOPTION);
      --switchDepth_;
      break;
    case Frame::Repeat: fail("Closing '}' expected.");
    case Frame::RepeatingSwitch: fail("Expecting a '}' to terminate switch.");
  }
  brackets_.pop_back();
}

void FormatCompiler::closeRepeat() {
  if (brackets_.empty()) fail("Unexpected '}' found.");
  const OpenBracket top = brackets_.back();
  switch (top.kind) {
    case Frame::Repeat:
      emit(program(), OP_ENDREPEAT);
      --repeatDepth_;
      break;
    case Frame::RepeatingSwitch:
      // A repeating switch ends with two OP_ENDSWITCH cells, a plain one with a single cell.
      emit(info_.swops, OP_ENDSWITCH);
      emit(info_.swops, OP_ENDSWITCH);
      if (top.wrapped) emit(info_.swops, OP_ENDOPTION);
      --switchDepth_;
      --repeatingSwitch_;
      break;
    case Frame::Switch: fail("Unexpected '}' found.");
    case Frame::Option:
      // With no repeat open and outside every switch statement the '}' is stray.
      if (repeatDepth_ == 0 && switchDepth_ == 0) fail("Unexpected '}' found.");
      fail("Closing ']' expected.");
  }
  brackets_.pop_back();
}

// Expects the '<' to be consumed already. The cells are OP_VAR and the name literal, followed by
// at most one tail; each tail parser also consumes the closing '>'. "<n:1,10>" gives OP_VAR,
// OP_LITERAL, the name, OP_RANGE, OP_NUMBER, 1, OP_NUMBER, 10.
void FormatCompiler::parseVariable() {
  PORT_DARRAY_UT_CMDOPS& prog = program();
  const Token name = next();
  if (name.code != kTokWord) fail("Literal expected inside of <>s.");
  emit(prog, OP_VAR);
  emitLiteral(prog, name.text);
  switch (next().code) {
    case kTokCloseVar: return;
    case kTokColon: parseRange(); return;
    case kTokOpenOption: parseExtensionList(); return;
    case kTokOpenVar: parseDefaultExtension(); return;
    default: fail("Unknown token found inside of <>s.");
  }
}

void FormatCompiler::parseRange() {
  const Token low = next();
  if (low.code != kTokNumber) fail("Number expected after ':'.");
  if (next().code != kTokComma) fail("A range indicator ',' is expected.");
  const Token high = next();
  if (high.code != kTokNumber) fail("Number expected after ':'.");
  // The bounds are compared at full width, before clamping, and must differ: "<n:5,5>" is
  // rejected.
  if (!(low.number < high.number)) fail("The min range must be less than the max range.");
  if (next().code != kTokCloseVar) fail("An endvar '>' is expected.");
  PORT_DARRAY_UT_CMDOPS& prog = program();
  emit(prog, OP_RANGE);
  emitNumber(prog, clampToInt(low.number));
  emitNumber(prog, clampToInt(high.number));
}

// '&' before the first extension is accepted and has no meaning of its own;
// it needs a second extension after the first.
void FormatCompiler::parseExtensionList() {
  Token t = next();
  bool hidden = false;
  if (t.code == kTokAmpersand) {
    hidden = true;
    t = next();
    // A bar directly after the '&' is skipped, so "[&|txt|log]" reads like "[&txt|log]".
    if (t.code == kTokBar) t = next();
    // The list ends right after the '&': there is nothing to hide.
    if (t.code == kTokCloseOption || t.code == kTokEnd) fail("Can't hide single literal argument.");
  }
  std::string list;
  int count = 0;
  for (;;) {
    if (!isKeywordToken(t.code)) fail("Illegal token found inside of <>s.");
    // All extensions are joined into one literal, so "<f[txt|log]>" emits OP_SUFFIX with the text
    // "txt|log".
    if (count++ > 0) list += '|';
    list += t.text;
    t = next();
    if (t.code != kTokBar) break;
    t = next();
  }
  if (hidden && count < 2) fail("Can't hide single literal argument.");
  if (t.code != kTokCloseOption) fail("Expecting a closing ']'.");
  if (next().code != kTokCloseVar) fail("Expecting a closing '>'.");
  PORT_DARRAY_UT_CMDOPS& prog = program();
  emit(prog, OP_SUFFIX);
  emitLiteral(prog, list);
}

void FormatCompiler::parseDefaultExtension() {
  const Token ext = next();
  if (!isKeywordToken(ext.code)) fail("Illegal token found inside of <>s.");
  // Two closing brackets are needed, as in "<f<txt>>": one for the extension and one for the
  // variable.
  if (next().code != kTokCloseVar || next().code != kTokCloseVar) fail("Expecting a closing '>'.");
  PORT_DARRAY_UT_CMDOPS& prog = program();
  emit(prog, OP_VARSUFFIX);
  // The literal keeps a leading '<', so "<f<txt>>" stores "<txt".
  emitLiteral(prog, "<" + ext.text);
}

// Reads alternatives up to the first token that is no bar, which stays held for parseGroup().
// "a|&b|c" gives OP_KEY, literal a, OP_SECRETARG, literal b, literal c, OP_ENDKEY.
void FormatCompiler::parseKeywords(const Token& first, bool firstHidden) {
  PORT_DARRAY_UT_CMDOPS& prog = program();
  emit(prog, OP_KEY);
  auto add = [&](const Token& k, bool hidden) {
    checkName(k.text);
    if (hidden) emit(prog, OP_SECRETARG);
    emitLiteral(prog, k.text);
    // A hidden keyword needs a bar after it, so "a|&b" fails while "a|&b|c" is accepted.
    if (hidden && peek().code != kTokBar) fail("Unexpected '&' found.");
  };
  add(first, firstHidden);
  while (peek().code == kTokBar) {
    next();
    const Token k = next();
    if (isKeywordToken(k.code)) {
      add(k, false);
    } else if (k.code == kTokAmpersand) {
      const Token h = next();
      if (!isKeywordToken(h.code)) fail("Unexpected '&' found.");
      add(h, true);
    } else if (k.code == kTokEnd) {
      // The end token was consumed by next() above; it is put back so that parseGroup() still sees
      // it and can close the group.
      pushed_ = k;  // the list closes at the end of the string
      hasPushed_ = true;
      break;
    } else {
      fail("Unexpected '|' found.");
    }
  }
  emit(prog, OP_ENDKEY);
}

void FormatCompiler::parseSwitchStatement(bool repeating) {
  if (brackets_.size() >= static_cast<std::size_t>(kMaxBracketDepth))
    fail("Brackets are nested too deeply.");
  // A plain switch inside any open bracket gets its own OP_OPTION around it; one directly in the
  // group does not. The flag is kept in the bracket frame, so that closing emits the matching
  // OP_ENDOPTION.
  const bool wrapped = !repeating && !brackets_.empty();
  PORT_DARRAY_UT_CMDOPS& sw = info_.swops;
  Token token = next();
  if (wrapped) emit(sw, OP_OPTION);
  emit(sw, token.code == kTokHiddenSwitch ? OP_SECRETSW : OP_SWITCH);
  if (repeating) emit(sw, OP_REPEAT);
  emit(sw, OP_KEY);
  for (bool first = true;; first = false) {
    const std::string name = readSwitchName(token);
    checkName(name);
    if (first) checkReservedSwitch(name);
    emitLiteral(sw, name);
    if (peek().code != kTokBar) break;
    next();
    if (!isSwitchToken(peek().code))
      fail(first ? "Unexpected '|' found in switch statement."
                 : "Illegal term found.  Switch expected.");
    token = next();
  }
  emit(sw, OP_ENDKEY);
  brackets_.push_back({repeating ? Frame::RepeatingSwitch : Frame::Switch, wrapped});
  // From here program() returns swops, so whatever follows the names up to the closing bracket is
  // compiled as the arguments of this switch.
  ++switchDepth_;
  if (repeating) ++repeatingSwitch_;
}

void FormatCompiler::checkName(const std::string& name) {
  // Up to two leading signs are skipped before the search. A '+' further on is allowed, an '&' is
  // not: "c++" passes, "a&b" fails.
  std::size_t i = 0;
  while (i < 2 && i < name.size() && (name[i] == '-' || name[i] == '+')) ++i;
  for (; i < name.size(); ++i)
    if (name[i] == '&' || name[i] == '-') failNamedChar(name[i], name);
}

void FormatCompiler::checkReservedSwitch(const std::string& name) {
  // The help names are compared without regard to case, "-f" exactly: "-H" is refused, "-F" is
  // not. Since a doubled sign is already reduced, "--help" arrives as "-help" and is refused too.
  if (equalsIgnoringCase(name, "-help") || equalsIgnoringCase(name, "-h") ||
      equalsIgnoringCase(name, "-?")) {
    errorText_ = "The '" + name + "' switch is reserved for help.";
    throw Failure{};
  }
  if (name == "-f") {
    errorText_ = "The '" + name + "' switch is reserved for command files.";
    throw Failure{};
  }
}

// Emission -------------------------------------------------------------------

PORT_DARRAY_UT_CMDOPS& FormatCompiler::program() {
  return switchDepth_ > 0 ? info_.swops : info_.argops;
}

void FormatCompiler::emit(PORT_DARRAY_UT_CMDOPS& prog, UT_CMDOPS cell) {
  if (prog.a_num() >= kMaxProgramCells) fail("The format string is too long.");
  // Asking for the element one past the end is what extends the array; a null address is treated
  // as memory running out.
  void* slot = prog.getaddr(prog.a_num());
  if (slot == nullptr) throw std::bad_alloc();
  *static_cast<UT_CMDOPS*>(slot) = cell;
}

// A literal takes two cells: the marker, then the address of an owned copy stored as an integer.
// Code that walks a program must step over both.
void FormatCompiler::emitLiteral(PORT_DARRAY_UT_CMDOPS& prog, const std::string& text) {
  // Both cells fit before the copy is made, so no copy is ever left unowned.
  if (prog.a_num() + 2 > kMaxProgramCells) fail("The format string is too long.");
  emit(prog, OP_LITERAL);
  char* copy = Port::strdup(text.c_str());
  void* slot = prog.getaddr(prog.a_num());
  // The copy is in no cell yet, so it has to be freed here before the throw.
  if (slot == nullptr) {
    delete[] copy;
    throw std::bad_alloc();
  }
  *static_cast<UT_CMDOPS*>(slot) = reinterpret_cast<UT_CMDOPS>(copy);
}

void FormatCompiler::emitNumber(PORT_DARRAY_UT_CMDOPS& prog, long long value) {
  emit(prog, OP_NUMBER);
  emit(prog, static_cast<UT_CMDOPS>(value));
}

void FormatCompiler::finish() {
  // The closing zero cells count against the size limit as well, so a program that is just full
  // still fails here.
  emit(info_.argops, 0);
  emit(info_.swops, 0);
  storeGroupOffsets();
}

void FormatCompiler::storeGroupOffsets() {
  const int groups = info_.numgrps;
  info_.arggrpoff = new short[groups > 0 ? groups : 1]();
  info_.swgrpoff = new short[groups > 0 ? groups : 1]();
  // Records the cell index of each OP_GROUP. For "cmd (a)(b)" the argument program has OP_GROUP at
  // 0, then OP_KEY, OP_LITERAL, the address, OP_ENDKEY and OP_ENDGROUP, so the offsets are 0 and
  // 6; the switch program, which holds only markers, gives 0 and 2.
  auto scanProgram = [groups](const PORT_DARRAY_UT_CMDOPS& prog, short* offsets) {
    int k = 0;
    for (long long i = 0; i < prog.a_num();) {
      const UT_CMDOPS op = prog.data[i];
      if (op == OP_GROUP && k < groups) offsets[k++] = static_cast<short>(i);
      // Operand cells are stepped over because an address or a number could equal OP_GROUP and be
      // taken for a group start.
      i += (op == OP_LITERAL || op == OP_NUMBER) ? 2 : 1;
    }
  };
  scanProgram(info_.argops, info_.arggrpoff);
  scanProgram(info_.swops, info_.swgrpoff);
}

// Does not return, so the case labels above that end in a call to it need no break.
void FormatCompiler::fail(const char* text) {
  errorText_ = text;
  throw Failure{};
}

void FormatCompiler::failNamedChar(char c, const std::string& word) {
  errorText_ = std::string("The character '") + c + "' in keyword '" + word + "' is not allowed.";
  throw Failure{};
}

}  // namespace Port::detail
