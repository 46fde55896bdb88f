// Pattern text to program words, then program words to matcher nodes.
#include <cstring>

#include "system/RegexpProgram.h"

namespace Port::detail {
namespace {

constexpr int kUnknownEscape = -1;
// Words available before the end word.
constexpr std::size_t kBodyWords = kProgramWords - 1;

bool IsOctal(unsigned char c) { return c >= '0' && c <= '7'; }

int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

unsigned char AsciiLower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Translates in one pass from left to right. Each element appends its words and leaves its start
// in lastStart_ and its kind in last_, which a following quantifier needs. "ab*" becomes 'a',
// kWordStar, 'b', kWordEnd. The cursors are not reset, so an object serves one Run.
class PatternCompiler {
 public:
  PatternCompiler(const char* pattern, std::size_t length, std::uint16_t* words)
      : pat_(reinterpret_cast<const unsigned char*>(pattern)), len_(length), words_(words) {}

  Port_Regexp::Status Run() {
    if (pat_ == nullptr || len_ == 0) return Port_Regexp::StatusIncomplete;
    // A leading quantifier counts as incomplete, while a misplaced later one, as in "^*", is
    // invalid.
    if (IsQuantifier(pat_[0])) return Port_Regexp::StatusIncomplete;
    while (pos_ < len_) {
      const Port_Regexp::Status s = Element();
      if (s != Port_Regexp::StatusOk) return s;
    }
    // HasRoom keeps used_ at 255 or less, so the end word always fits.
    words_[used_] = kWordEnd;
    return Port_Regexp::StatusOk;
  }

 private:
  enum class Last { kNone, kSimple, kAnchor, kQuantified };

  static bool IsQuantifier(unsigned char c) { return c == '*' || c == '+' || c == '?'; }

  bool HasRoom(std::size_t words) const { return used_ + words <= kBodyWords; }

  Port_Regexp::Status Element() {
    const unsigned char c = pat_[pos_];
    if (IsQuantifier(c)) return Quantifier(c);
    if (c == '[') {
      // A class takes 17 words, so 15 unquantified classes fill the 255 body words exactly.
      if (!HasRoom(1 + kClassSetWords)) return Port_Regexp::StatusInvalid;
      return Class();
    }
    if (!HasRoom(1)) return Port_Regexp::StatusInvalid;
    if (c == '.') return Emit(kWordAny, 1, Last::kSimple);
    // Elsewhere the anchor characters are literals: "a^" and "$a" match them as written.
    if (c == '^' && used_ == 0) return Emit(kWordStartAnchor, 1, Last::kAnchor);
    if (c == '$' && pos_ + 1 == len_) return Emit(kWordEndAnchor, 1, Last::kAnchor);
    if (c != '\\') return Emit(c, 1, Last::kSimple);
    const int value = Escape();
    if (value == kUnknownEscape) return Port_Regexp::StatusInvalid;
    // Consumes 0 because Escape has already moved pos_.
    return Emit(static_cast<std::uint16_t>(value), 0, Last::kSimple);
  }

  Port_Regexp::Status Emit(std::uint16_t word, std::size_t consumed, Last kind) {
    lastStart_ = used_;
    words_[used_++] = word;
    pos_ += consumed;
    last_ = kind;
    return Port_Regexp::StatusOk;
  }

  // The quantifier word goes in front of the element it repeats.
  Port_Regexp::Status Quantifier(unsigned char c) {
    // Rejects a quantifier after an anchor or another quantifier, such as "a**".
    if (last_ != Last::kSimple) return Port_Regexp::StatusInvalid;
    if (!HasRoom(1)) return Port_Regexp::StatusInvalid;
    // The regions overlap, hence memmove; for "[a-c]+" it shifts 17 words up by one.
    std::memmove(words_ + lastStart_ + 1, words_ + lastStart_,
                 (used_ - lastStart_) * sizeof(std::uint16_t));
    words_[lastStart_] = c == '*' ? kWordStar : c == '+' ? kWordPlus : kWordQuestion;
    ++used_;
    ++pos_;
    last_ = Last::kQuantified;
    return Port_Regexp::StatusOk;
  }

  // Reads the escape at pos_ (a backslash) and moves past it. Gives the
  // character, or kUnknownEscape.
  int Escape() {
    if (pos_ + 1 >= len_) {
      ++pos_;
      return kUnknownEscape;
    }
    const unsigned char d = pat_[pos_ + 1];
    pos_ += 2;
    // strchr also finds the terminator, so a NUL byte after the backslash has to be excluded.
    if (std::strchr("$*+.?[\\]^", d) != nullptr && d != '\0') return d;
    if (IsOctal(d)) {
      int value = d - '0';
      // Takes at most three digits: "\101" gives 65, and "\777" gives 511, cut to 255.
      for (int digits = 1; digits < 3 && pos_ < len_ && IsOctal(pat_[pos_]); ++digits)
        value = value * 8 + (pat_[pos_++] - '0');
      return value & 0xFF;
    }
    // Letters work in either case, but Hex gets the original, so "\X" without digits yields 'X'.
    switch (AsciiLower(d)) {
      case 'b': return 8;
      case 'e': return 27;
      case 'f': return 12;
      case 'n': return 10;
      case 'r': return 13;
      case 's': return 32;
      case 't': return 9;
      case 'x': return Hex(d);
      default: return kUnknownEscape;
    }
  }

  // One or two hexadecimal digits after "\x"; none leaves the letter itself.
  int Hex(unsigned char letter) {
    int value = -1;
    for (int digits = 0; digits < 2 && pos_ < len_; ++digits) {
      const int h = HexValue(pat_[pos_]);
      if (h < 0) break;
      value = (value < 0 ? 0 : value * 16) + h;
      ++pos_;
    }
    return value < 0 ? letter : value;
  }

  // One member character of a class; an unknown escape stands for 255.
  unsigned char Member() {
    // Callers make sure that pos_ is below len_.
    if (pat_[pos_] != '\\') return pat_[pos_++];
    const int value = Escape();
    return value == kUnknownEscape ? 0xFF : static_cast<unsigned char>(value);
  }

  Port_Regexp::Status Class() {
    // One bit per byte value: 'a' is 97, so it sits in word 6, bit 1.
    std::uint16_t set[kClassSetWords] = {};
    ++pos_;  // '['
    bool negate = false;
    if (pos_ < len_ && pat_[pos_] == '^') {
      negate = true;
      ++pos_;
    }
    for (bool first = true;; first = false) {
      if (pos_ >= len_) return Port_Regexp::StatusIncomplete;
      // A ']' in first place is a member, also after '^': "[]a]" accepts ']' and 'a'.
      if (pat_[pos_] == ']' && !first) {
        ++pos_;
        break;
      }
      const unsigned char a = Member();
      unsigned char b = a;
      // A '-' just before ']' is left to be read as a member, as in "[a-]".
      if (pos_ + 1 < len_ && pat_[pos_] == '-' && pat_[pos_ + 1] != ']') {
        ++pos_;
        b = Member();
      }
      // Ends may come in either order, so "[c-a]" equals "[a-c]". The wider counter lets the loop
      // finish when hi is 255.
      const unsigned lo = a < b ? a : b;
      const unsigned hi = a < b ? b : a;
      for (unsigned ch = lo; ch <= hi; ++ch)
        set[ch / 16] = static_cast<std::uint16_t>(set[ch / 16] | (1u << (ch % 16)));
    }
    lastStart_ = used_;
    words_[used_++] = kWordClass;
    // Inverting all 256 bits makes "[^a]" accept a newline, which '.' does not.
    for (std::uint16_t w : set) words_[used_++] = negate ? static_cast<std::uint16_t>(~w) : w;
    last_ = Last::kSimple;
    return Port_Regexp::StatusOk;
  }

  const unsigned char* pat_;
  std::size_t len_;
  std::uint16_t* words_;
  std::size_t pos_ = 0;
  std::size_t used_ = 0;
  std::size_t lastStart_ = 0;
  Last last_ = Last::kNone;
};

// Fills `node` from the element word at words[i] and returns the index of
// the word after it.
std::size_t DecodeElement(const std::uint16_t* words, std::size_t i, RegexpNode& node) {
  const std::uint16_t w = words[i++];
  if (w == kWordStartAnchor) {
    node.kind = RegexpNode::kStartAnchor;
    return i;
  }
  if (w == kWordEndAnchor) {
    node.kind = RegexpNode::kEndAnchor;
    return i;
  }
  node.kind = RegexpNode::kChar;
  if (w < 256) {
    node.isLiteral = true;
    node.literal = static_cast<unsigned char>(w);
    node.takes.Add(node.literal);
  } else if (w == kWordAny) {
    for (unsigned c = 0; c < 256; ++c)
      if (c != '\n') node.takes.Add(static_cast<unsigned char>(c));
  } else {  // kWordClass
    for (unsigned c = 0; c < 256; ++c)
      if ((words[i + c / 16] >> (c % 16)) & 1u) node.takes.Add(static_cast<unsigned char>(c));
    // Set words must be skipped here, since one holding only bit 15 equals kWordEnd and would stop
    // DecodeNodes early.
    i += kClassSetWords;
  }
  return i;
}

// From the last node back: what each suffix of the program can begin with.
void ComputeLeads(std::vector<RegexpNode>& nodes) {
  // Starts at the node before kStop, whose default empty lead and true leadOptional are the base
  // case.
  for (std::size_t j = nodes.size() - 1; j-- > 0;) {
    RegexpNode& node = nodes[j];
    const RegexpNode& next = nodes[j + 1];
    if (node.kind != RegexpNode::kChar) {  // anchors take no character
      node.lead = next.lead;
      node.leadOptional = next.leadOptional;
    } else if (node.quantifier == kWordStar || node.quantifier == kWordQuestion) {
      node.lead = node.takes;
      // The element may be absent, so the rest's first characters count too: "a*b" can begin with
      // 'a' or 'b'.
      node.lead.AddAll(next.lead);
      node.leadOptional = next.leadOptional;
    } else {
      node.lead = node.takes;
      node.leadOptional = false;
    }
    // True for the star in "a*b". False in "a*ab", where the rest begins with 'a' and the matcher
    // must give characters back.
    node.restOnlyAfterRun = node.quantifier != 0 && !next.leadOptional &&
                            !node.takes.Meets(next.lead);
  }
}

// How seldom ordinary text holds c: higher is rarer.
int Rarity(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || c == ' ') return 0;
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '\n' || c == '\t') return 1;
  if (std::strchr(".,-_/'\"", c) != nullptr && c != '\0') return 1;
  if (c > ' ' && c < 0x7F) return 2;
  return 3;
}

// The single character an element takes (or, with `taken` false, does not
// take), or -1.
int SingleCharacter(const RegexpNode& node, bool taken = true) {
  int found = -1;
  for (int c = 0; c < 256; ++c) {
    if (node.takes.Has(static_cast<unsigned char>(c)) != taken) continue;
    if (found >= 0) return -1;
    found = c;
  }
  return found;
}

// Chooses what the search looks for first: the rarest element of the
// literal prefix, and a rarer character that every match holds after it.
void ChooseProbes(RegexpProgram& prog) {
  const std::vector<RegexpNode>& nodes = prog.nodes;
  int best = -1;
  int bestRarity = -1;
  for (std::size_t i = 0; i < prog.literalPrefix; ++i) {
    if (Rarity(nodes[i].literal) > bestRarity) {
      bestRarity = Rarity(nodes[i].literal);
      prog.prefixProbe = i;
    }
  }
  for (std::size_t i = prog.literalPrefix; nodes[i].kind != RegexpNode::kStop; ++i) {
    const RegexpNode& node = nodes[i];
    if (node.kind != RegexpNode::kChar) continue;
    prog.spans.AddAll(node.takes);
    if (node.quantifier == kWordStar || node.quantifier == kWordQuestion) continue;
    // A character as common as a lower-case letter would stop the search
    // too often to pay for itself.
    const int c = SingleCharacter(node);
    const int rarity = c >= 0 ? Rarity(static_cast<unsigned char>(c)) : -1;
    if (rarity > 0 && rarity > bestRarity) {
      bestRarity = rarity;
      best = c;
    }
  }
  for (std::size_t i = 0; i < prog.literalPrefix; ++i) prog.spans.AddAll(nodes[i].takes);
  prog.required = best;
}

void DecodeNodes(RegexpProgram& prog) {
  std::size_t repeats = 0;
  for (std::size_t i = 0; prog.words[i] != kWordEnd;) {
    RegexpNode node;
    const std::uint16_t w = prog.words[i];
    if (w == kWordStar || w == kWordPlus || w == kWordQuestion) {
      node.quantifier = w;
      node.memoSlot = static_cast<std::uint16_t>(repeats++);
      ++i;
    }
    i = DecodeElement(prog.words, i, node);
    if (node.kind == RegexpNode::kChar) node.excluded = SingleCharacter(node, false);
    prog.nodes.push_back(node);
  }
  prog.nodes.push_back(RegexpNode{});  // kStop
  ComputeLeads(prog.nodes);
  prog.repeatCount = repeats;
  std::size_t prefix = 0;
  while (prog.nodes[prefix].isLiteral && prog.nodes[prefix].quantifier == 0) ++prefix;
  prog.literalPrefix = prefix;
  ChooseProbes(prog);
}

}  // namespace

void CompileRegexp(RegexpProgram& prog, const char* pattern, std::size_t length) {
  std::memset(prog.words, 0, sizeof prog.words);
  prog.nodes.clear();
  prog.repeatCount = 0;
  prog.literalPrefix = 0;
  prog.prefixProbe = 0;
  prog.required = -1;
  prog.spans = ByteSet{};
  prog.status = PatternCompiler(pattern, length, prog.words).Run();
  if (prog.status == Port_Regexp::StatusOk) DecodeNodes(prog);
}

}  // namespace Port::detail
