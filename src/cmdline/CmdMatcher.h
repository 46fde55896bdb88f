// CmdMatcher.h
//
// One matching run of UT_CMDCHK: the per-word classification of one group
// attempt, the switch phase and the argument phase over the opcode programs,
// the error text of the attempt, and the building of the parsed tables.
#pragma once

#include <string>
#include <vector>

#include "cmdline/OpcodeProgram.h"
#include "vexmar/cmdline/CmdOpcodes.h"

class UT_ARGINFO;

namespace Port::detail {

// Word kinds of one attempt.
enum WordKind : int {
  kWordFree = 0,
  kWordSwitch = 8,
  kWordArg = 20,
  kWordNumArg = 21,
  kWordSwArg = 22,
  kWordNumSwArg = 23,
  kWordBundle = 25,
};

// True for an optional '-' or '+' followed by one to ten digits and nothing else.
bool isNumberWord(const char* word);
// Begins with '-' or '+' and is no number.
bool isSwitchLikeWord(const char* word);

// CmdMatcher
//
// Runs group attempts over `info` for `words`. tryGroup() leaves the
// classification of the attempt for build() on success, and its error text
// (owned, possibly null) on failure. Restores every used-name mark it sets.
// One thread; the opcodes are not matched by anyone else meanwhile.
class CmdMatcher {
 public:
  CmdMatcher(UT_OPCODEINFO& info, std::vector<const char*> words);
  ~CmdMatcher();
  CmdMatcher(const CmdMatcher&) = delete;
  CmdMatcher& operator=(const CmdMatcher&) = delete;

  bool tryGroup(int group);
  short matched() const { return matched_; }
  // The error text of the last attempt; the receiver frees it with array delete.
  wchar_t* takeError();
  // Fills the tables of `out` from the last (successful) attempt; false when
  // the switch table would exceed 16-bit counts.
  bool build(UT_ARGINFO& out) const;

  // Sets the error of the attempt from a catalogue format and its arguments.
  void setError(const char* fmt, ...);

 private:
  enum class Flow { Ok, Fail, NoMatch, EndSwitchArgs };
  struct Context {
    bool inSwitch;
    const char* switchWord;
  };
  struct Statement {
    long long at = -1;
    bool repeating = false;
    long long keyAt = -1;
    long long keyEnd = -1;
    long long argsAt = -1;
    long long end = -1;  // the last OP_ENDSWITCH
    bool hasArgs() const;
  };

  bool switchPhase(int group);
  bool argumentPhase(int group);
  bool topStatements(int group, std::vector<Statement>& out);
  bool readStatement(long long at, Statement& out) const;
  bool matchTopSwitch(const std::vector<Statement>& stmts, int word);
  bool matchBundle(const std::vector<Statement>& stmts, int word);
  long long findName(const Statement& s, const char* name) const;
  bool anyNameUsed(const Statement& s) const;
  void clearMarks();

  Flow runList(const ProgramView& p, long long& pc, int& cursor, const Context& ctx, int depth);
  Flow runElement(const ProgramView& p, long long& pc, int& cursor, const Context& ctx, int depth,
                  bool* switchMatched);
  Flow matchVariable(const ProgramView& p, long long& pc, int& cursor, const Context& ctx);
  Flow matchKeywords(const ProgramView& p, long long& pc, int& cursor, const Context& ctx);
  Flow tryOption(const ProgramView& p, long long& pc, int& cursor, const Context& ctx, int depth,
                 bool* switchMatched, bool* skipped);
  Flow tryNestedStatement(long long at, int& cursor, int depth);
  Flow runSwitchArguments(const Statement& s, int word, int& cursor, int depth);
  Flow runRepeat(const ProgramView& p, long long& pc, int& cursor, const Context& ctx, int depth);
  bool checkExtension(int word, const char* ext, const Context& ctx, bool switchNamed);
  bool switchNamedAt(const ProgramView& p, long long pc) const;

  int nextFree(int from) const;
  void resetAttempt();

  UT_OPCODEINFO& info_;
  ProgramView args_;
  ProgramView sws_;
  std::vector<const char*> words_;
  std::vector<int> kind_;
  std::vector<const char*> varName_;
  std::vector<std::string> text_;
  std::vector<long long> value_;
  std::vector<char> argDash_;  // per cell: the nearest list before ends with a '-' word
  std::vector<char> swDash_;
  short matched_ = 0;
  wchar_t* error_ = nullptr;
};

}  // namespace Port::detail
