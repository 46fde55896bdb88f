// CmdOpcodes.h
//
// The compiled form of a tool's command-line format string: UT_CMDOPCODES
// compiles a string such as "tool [-o <out[.res]>] <in[.dsn]>" once into two
// opcode programs, one for the switches and one for the positional arguments,
// with the cell index where each alternative form (group) starts. The matcher
// (CmdChk.h) runs them against an argument vector; usage() prints the usage
// line from them. Port::CmdargErrHandler receives grammar and command-line
// errors when a tool wants them instead of the messages.
//
//   UT_CMDOPCODES ops("tool ([-v] <in>) | (info)");
//   char* line = ops.usage();   // "Usage: tool  ([-v] <in>) | ( info) "
//   delete[] line;
#pragma once

#include "vexmar/foundation/Export.h"

#include <memory>

#include "vexmar/memory/TypedArrays.h"

// The cell values of the opcode programs. Every opcode but OP_LITERAL and
// OP_NUMBER stands alone; those two are followed by one operand cell (a text
// pointer, a number). A program ends with a cell holding 0.
enum UT_CMDOPCODE : int {
  OP_GROUP = 1,
  OP_ENDGROUP = 2,
  OP_VAR = 3,
  OP_OPTION = 5,
  OP_ENDOPTION = 6,
  OP_OR = 7,  // never emitted; the matcher ignores it
  OP_SWITCH = 8,
  OP_SECRETSW = 9,
  OP_ENDSWITCH = 10,
  OP_KEY = 11,
  OP_ENDKEY = 12,
  OP_BIND = 13,  // never emitted; the matcher ignores it
  OP_SUFFIX = 14,
  OP_REPEAT = 15,
  OP_ENDREPEAT = 16,
  OP_RANGE = 17,
  OP_LITERAL = 18,
  OP_NUMBER = 19,
  OP_VARSUFFIX = 26,
  OP_SECRETARG = 27,
};

namespace Port {

// CmdargErrHandler
//
// Supplied by a tool that wants the errors of its command line itself rather
// than as messages. OnFormatError receives the bare text of a grammar error
// of a format string; OnCommandLineError the translated text of a
// command-line error (which may be null when no text could be built). Always
// handed over in a std::unique_ptr and owned by the receiving object. It is
// called on the thread that compiles or matches.
class PORT_API CmdargErrHandler {
 public:
  virtual void OnFormatError(const char* text) = 0;
  virtual void OnCommandLineError(const wchar_t* text) = 0;
  virtual ~CmdargErrHandler() = default;
};

namespace detail {

// The value the matcher writes over the OP_LITERAL cell of a switch name it
// has used during one run; it never occurs in a program at rest.
constexpr int kUsedNameCell = 24;

// Limits of the compiler. A format word holds at most kMaxFormatWord
// characters; a longer word is a grammar error. Each program holds at most
// kMaxProgramCells cells, so that the 16-bit group offsets hold every index;
// brackets nest at most kMaxBracketDepth deep, which bounds the matcher's
// recursion. Exceeding either is a grammar error too.
constexpr int kMaxFormatWord = 121;
constexpr int kMaxProgramCells = 32767;
constexpr int kMaxBracketDepth = 64;

}  // namespace detail
}  // namespace Port

// UT_OPCODEINFO
//
// The implementation record of UT_CMDOPCODES: both programs, the number of
// groups, the cell index of each group's OP_GROUP in each program, the error
// flag and the command name. It owns the literal texts its OP_LITERAL cells
// point at (new arrays), both offset arrays and the command name, and frees
// them when destroyed. Not copyable. The matcher flips name cells between 18
// and 24 during one run, so one record is matched by one thread at a time.
class PORT_API UT_OPCODEINFO {
 public:
  UT_OPCODEINFO();
  ~UT_OPCODEINFO();
  UT_OPCODEINFO(const UT_OPCODEINFO&) = delete;
  UT_OPCODEINFO& operator=(const UT_OPCODEINFO&) = delete;

  // Frees every literal and both offset arrays and empties both programs;
  // the command name stays.
  void clear();

  PORT_DARRAY_UT_CMDOPS argops;  // positional-argument program
  PORT_DARRAY_UT_CMDOPS swops;   // switch program
  int numgrps;                   // 0 after a failed compilation
  short* arggrpoff;              // numgrps entries, or null
  short* swgrpoff;               // numgrps entries, or null
  unsigned char error;
  char* cmdname;                 // "cmd" when the format starts with no word
};

// UT_CMDOPCODES
//
// Compiles a format string in its constructor; afterwards the object does not
// change (apart from the matcher's marks during a run). A grammar error is
// fatal unless a handler is given: the message "<text>  Error at
// fmtstr[<i>]="<c>".  fmtstr = "<format>"" with exit value 19. With a
// handler, the handler receives the text, the object is left in the error
// state (iserror() true, no groups, empty programs) and the process goes on.
// Not copyable. Distinct objects may be used by distinct threads; one object
// is matched by one thread at a time.
class PORT_API UT_CMDOPCODES {
 public:
  // Compiles `fmt` (null is the empty format); a grammar error ends the
  // process.
  explicit UT_CMDOPCODES(const char* fmt);
  // Compiles `fmt`; a grammar error goes to `handler`, which is destroyed
  // when the constructor returns. A null handler behaves as the first form.
  UT_CMDOPCODES(const char* fmt, std::unique_ptr<Port::CmdargErrHandler> handler);
  ~UT_CMDOPCODES();
  UT_CMDOPCODES(const UT_CMDOPCODES&) = delete;
  UT_CMDOPCODES& operator=(const UT_CMDOPCODES&) = delete;

  // True when compilation failed.
  unsigned char iserror() const;

  // The usage line ("Usage: <cmd> ..."), a new string the caller frees with
  // array delete.
  char* usage() const;

  // Prints both programs and the group offsets as status messages.
  void dumpops() const;

  // The implementation record, for the matcher.
  UT_OPCODEINFO& getinfo();
  const UT_OPCODEINFO& getinfo() const;

 private:
  void compile(const char* fmt, Port::CmdargErrHandler* handler);

  UT_OPCODEINFO* info_;
};
