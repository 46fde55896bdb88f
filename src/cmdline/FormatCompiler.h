// FormatCompiler.h
//
// The compiler behind UT_CMDOPCODES: a tokenizer over the format string and
// an iterative parser (an explicit stack of open brackets, no recursion) that
// emits the two opcode programs into a UT_OPCODEINFO.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "vexmar/cmdline/CmdOpcodes.h"

namespace Port::detail {

// Token codes; they share their values with the opcodes they become.
enum FormatToken : int {
  kTokEnd = 0,
  kTokOpenGroup = 1,
  kTokCloseGroup = 2,
  kTokOpenVar = 3,
  kTokCloseVar = 4,
  kTokOpenOption = 5,
  kTokCloseOption = 6,
  kTokBar = 7,
  kTokSwitch = 8,
  kTokHiddenSwitch = 9,
  kTokColon = 13,
  kTokOpenRepeat = 15,
  kTokCloseRepeat = 16,
  kTokComma = 17,
  kTokWord = 18,
  kTokNumber = 19,
  kTokAmpersand = 27,
};

// FormatCompiler
//
// One compilation. compile() fills `info` and returns true, or stops at the
// first grammar error and returns false with errorText() and errorIndex()
// (the index of the last character the tokenizer consumed) set; the caller
// then reports and empties the record. One thread; not reusable.
class FormatCompiler {
 public:
  FormatCompiler(const char* fmt, UT_OPCODEINFO& info);
  bool compile();

  const std::string& errorText() const { return errorText_; }
  std::size_t errorIndex() const { return lastIndex_; }
  // The character at errorIndex(), a blank for the terminator of an empty format.
  char errorChar() const;

 private:
  struct Token {
    int code = kTokEnd;
    std::string text;
    long long number = 0;
    char sign = 0;              // the sign before a switch name
    std::size_t nameStart = 0;  // where a switch name begins
  };
  enum class Frame { Option, Repeat, Switch, RepeatingSwitch };
  struct OpenBracket {
    Frame kind;
    bool wrapped;  // a switch statement wrapped in OP_OPTION ... OP_ENDOPTION
  };
  struct Failure {};

  // Tokenizer.
  Token next();
  Token peek();
  Token scan();
  std::size_t wordEnd(std::size_t from) const;
  bool numberAt(std::size_t from, std::size_t* end) const;
  std::string readSwitchName(const Token& sw);

  // Parser.
  void parseGroups();
  void parseGroup(bool isExplicit);
  void parseVariable();
  void parseRange();
  void parseExtensionList();
  void parseDefaultExtension();
  void parseKeywords(const Token& first, bool firstHidden);
  void parseSwitchStatement(bool repeating);
  void closeOption();
  void closeRepeat();
  void failOpenBracket();
  void checkName(const std::string& name);
  void checkReservedSwitch(const std::string& name);

  // Emission.
  PORT_DARRAY_UT_CMDOPS& program();
  void emit(PORT_DARRAY_UT_CMDOPS& prog, UT_CMDOPS cell);
  void emitLiteral(PORT_DARRAY_UT_CMDOPS& prog, const std::string& text);
  void emitNumber(PORT_DARRAY_UT_CMDOPS& prog, long long value);
  void finish();
  void storeGroupOffsets();

  [[noreturn]] void fail(const char* text);
  [[noreturn]] void failNamedChar(char c, const std::string& word);

  const char* fmt_;
  std::size_t length_;
  std::size_t pos_ = 0;
  std::size_t lastIndex_ = 0;
  UT_OPCODEINFO& info_;

  Token pushed_;
  bool hasPushed_ = false;
  int previous_ = kTokEnd;  // code of the token returned before the current one
  int current_ = kTokEnd;

  std::vector<OpenBracket> brackets_;
  int switchDepth_ = 0;     // open switch statements
  int repeatDepth_ = 0;     // open argument repeats
  int repeatingSwitch_ = 0; // open repeating switches
  std::string errorText_;
};

}  // namespace Port::detail
