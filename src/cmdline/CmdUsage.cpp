// The usage line of a compiled format: for each group its switch part, then
// its argument part, rendered cell by cell.
#include <string>
#include <vector>

#include "cmdline/OpcodeProgram.h"
#include "vexmar/cmdline/CmdOpcodes.h"
#include "vexmar/foundation/CString.h"

namespace {

using Port::detail::ProgramView;

// Renders one part, switches or arguments, of one group by appending to a string that all
// renderers of a usage line share. The two parts of a group depend on each other: with several
// groups the switch part writes the opening parenthesis and the argument part the closing one, so
// both must run, switches first.
class UsageRenderer {
 public:
  UsageRenderer(std::string& out, const ProgramView& view, bool switchPart, int groups,
                bool lastGroup)
      : out_(out), view_(view), switchPart_(switchPart), groups_(groups), lastGroup_(lastGroup) {}

  // Starts at the group's OP_GROUP cell and stops at its OP_ENDGROUP. For "{-i <f>}" the cells
  // SWITCH REPEAT KEY -i ENDKEY VAR f ENDSWITCH ENDSWITCH come out as "{-i <f>}", followed by the
  // blank from endGroup().
  void render(long long i) {
    while (i >= 0 && i < view_.size) {
      const UT_CMDOPS op = view_.at(i);
      switch (op) {
        case 0: return;
        case OP_ENDGROUP: endGroup(); return;
        case OP_GROUP:
          if (switchPart_ && groups_ > 1) out_ += " (";
          ++i;
          break;
        case OP_SWITCH:
          // OP_REPEAT directly after OP_SWITCH belongs to the statement and is taken here, or its
          // own case would write a second brace.
          if (view_.at(i + 1) == OP_REPEAT) {
            out_ += '{';
            repeating_.push_back(true);
            i += 2;
          } else {
            // Inside an option the bracket is already written: "[-b]" nested in another bracket
            // compiles to OPTION SWITCH ... ENDSWITCH ENDOPTION and must show one pair, not two.
            if (depth_ == 0) out_ += '[';
            repeating_.push_back(false);
            ++i;
          }
          break;
        case OP_SECRETSW: i = skip(i); break;
        case OP_OPTION:
          // An option that opens with a hidden element is left out whole, so no empty "[]"
          // appears.
          if (view_.at(i + 1) == OP_SECRETSW || view_.at(i + 1) == OP_SECRETARG) {
            i = skip(i);
          } else {
            out_ += '[';
            ++depth_;
            ++i;
          }
          break;
        case OP_ENDOPTION:
          out_ += ']';
          if (depth_ > 0) --depth_;
          blankBefore(++i);
          break;
        case OP_ENDSWITCH: {
          // The end cell does not tell which kind of statement it closes, so the kind is taken
          // from the stack filled at OP_SWITCH.
          const bool repeating = !repeating_.empty() && repeating_.back();
          if (!repeating_.empty()) repeating_.pop_back();
          if (depth_ == 0) out_ += repeating ? '}' : ']';
          ++i;
          if (repeating && view_.at(i) == OP_ENDSWITCH) ++i;  // a repeating statement's second end
          blankBefore(i);
          break;
        }
        case OP_KEY:
          keyMode_ = true;
          keyWritten_ = false;
          ++i;
          break;
        case OP_ENDKEY:
          keyMode_ = false;
          blankBefore(++i);
          break;
        case OP_LITERAL:
          // Bars go between the visible keywords of a list only.
          if (keyMode_ && keyWritten_) out_ += '|';
          keyWritten_ = true;
          out_ += view_.text(i);
          i = view_.next(i);
          break;
        // keyWritten_ stays as it was, so "a|&b|c" shows as "a|c" and "&b|c" as "c".
        case OP_SECRETARG: i = skipHidden(i + 1); break;
        case OP_VAR: i = variable(i); break;
        case OP_REPEAT:
          if (view_.at(i + 1) == OP_SECRETARG) {
            i = skip(i);
          } else {
            out_ += '{';
            ++i;
          }
          break;
        case OP_ENDREPEAT:
          out_ += '}';
          blankBefore(++i);
          break;
        default: i = view_.next(i); break;
      }
    }
  }

 private:
  // The cell after the construct opening at `i`; the end of the program
  // when it is not closed.
  long long skip(long long i) const {
    const long long close = view_.close(i);
    return close < 0 ? view_.size : close + 1;
  }

  // The cell after the hidden keyword or variable at `i`.
  long long skipHidden(long long i) const {
    if (view_.isLiteral(i)) return view_.next(i);
    if (view_.at(i) != OP_VAR) return i;
    // Gives the cell after the name, where an optional range or extension entry may follow and
    // must be hidden too.
    long long j = view_.next(view_.next(i));  // OP_VAR and its name
    switch (view_.at(j)) {
      // Three entries: OP_RANGE itself and two OP_NUMBER pairs, five cells in all.
      case OP_RANGE: return view_.next(view_.next(view_.next(j)));
      case OP_SUFFIX:
      case OP_VARSUFFIX: return view_.next(view_.next(j));
      default: return j;
    }
  }

  // Writes the variable at `i` and returns the cell after it, including its range or extensions.
  // The name's literal is at i + 1.
  long long variable(long long i) {
    out_ += '<';
    out_ += view_.text(i + 1);
    long long j = view_.next(i + 1);
    switch (view_.at(j)) {
      case OP_SUFFIX:
        out_ += '[';
        out_ += view_.text(j + 1);
        out_ += ']';
        j = view_.next(j + 1);
        break;
      case OP_VARSUFFIX: {
        const char* ext = view_.text(j + 1);
        out_ += '<';
        // The compiler stores a default extension with a leading '<', so "<.txt" is written
        // without it and the brackets are added here, giving "<f<.txt>>".
        out_ += *ext == '<' ? ext + 1 : ext;
        out_ += '>';
        j = view_.next(j + 1);
        break;
      }
      case OP_RANGE:
        out_ += ':';
        // The cells from j are RANGE NUMBER low NUMBER high, so the bounds are at j + 2 and j + 4.
        // The compiler has clamped both to int, so the casts lose nothing.
        out_ += std::to_string(static_cast<int>(view_.at(j + 2)));
        out_ += ',';
        out_ += std::to_string(static_cast<int>(view_.at(j + 4)));
        j += 5;
        break;
      default: break;
    }
    out_ += '>';
    blankBefore(j);
    return j;
  }

  // A blank after an element unless the next cell closes something.
  void blankBefore(long long next) {
    const UT_CMDOPS op = view_.at(next);
    if (op != OP_ENDREPEAT && op != OP_ENDSWITCH && op != OP_ENDGROUP && op != OP_ENDOPTION)
      out_ += ' ';
  }

  // The switch part ends with one blank to set off the arguments, unless one is there already.
  // With two groups "(a)(b)" the line becomes "Usage: cmd  ( a) | ( b) "; the bar is left out
  // after the last group.
  void endGroup() {
    if (switchPart_) {
      if (out_.empty() || out_.back() != ' ') out_ += ' ';
      return;
    }
    if (groups_ > 1) out_ += ") ";
    if (!lastGroup_) out_ += '|';
  }

  std::string& out_;
  // Held by reference, so the view must outlive the renderer.
  const ProgramView& view_;
  bool switchPart_;
  int groups_;
  bool lastGroup_;
  // Options written and not yet closed; above zero, switch statements leave out their square
  // brackets.
  int depth_ = 0;
  bool keyMode_ = false;
  bool keyWritten_ = false;
  // One entry for each open switch statement, true when it repeats; the innermost is last.
  std::vector<bool> repeating_;
};

}  // namespace

// Returns a new string that the caller owns. After a failed compile numgrps is 0, so just the
// command name is shown.
char* UT_CMDOPCODES::usage() const {
  std::string out = "Usage: ";
  out += info_->cmdname != nullptr ? info_->cmdname : "cmd";
  out += ' ';
  const ProgramView sw(info_->swops), arg(info_->argops);
  for (int g = 0; g < info_->numgrps; ++g) {
    const bool last = g + 1 == info_->numgrps;
    UsageRenderer(out, sw, true, info_->numgrps, last).render(info_->swgrpoff[g]);
    UsageRenderer(out, arg, false, info_->numgrps, last).render(info_->arggrpoff[g]);
  }
  return Port::strdup(out.c_str());
}
