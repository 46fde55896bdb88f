// CmdArgs.h
//
// The parsed command line: UT_CMDARGS holds the switches and positional
// arguments in command-line order, each with its text, variable name,
// number and position in the word vector, and the error and gave-usage
// flags; UT_CMDSWINFO is one switch with its arguments, UT_CMDARGINFO one
// argument. The tables are filled by the matcher (CmdChk.h).
//
//   UT_CMDOPCODES ops("tool [-o <out>] <in>");
//   UT_CMDARGS args(argc - 1, const_cast<const char**>(argv + 1), &ops);
//   if (!args.iserror() && args.findsw("-o")) use(args.getsw("-o", 0)->getargtxt(0));
#pragma once

#include <memory>

#include "vexmar/cmdline/CmdOpcodes.h"
#include "vexmar/foundation/Export.h"

class UT_CMDOPCODES;
class UT_CMDCHK;

namespace Port {
class PathList;
}  // namespace Port

namespace Port::detail {
struct CmdArgRecord;
struct CmdSwRecord;
struct CmdArgsAccess;
}  // namespace Port::detail

// UT_CMDARGINFO
//
// One argument: its text (after default extensions were added), the name of
// the variable that took it (null for a keyword), its number and numeric flag
// (set for ranged positional arguments and for switch arguments that are
// numbers; numbers beyond 32 bits are clamped to the 32-bit range), and its
// index in the word vector. Not copyable; read from any thread while no
// thread changes it.
class PORT_API UT_CMDARGINFO {
 public:
  UT_CMDARGINFO();
  ~UT_CMDARGINFO();
  UT_CMDARGINFO(const UT_CMDARGINFO&) = delete;
  UT_CMDARGINFO& operator=(const UT_CMDARGINFO&) = delete;

  const char* getargtxt() const;
  // The variable name, or null for a keyword.
  const char* getargname() const;
  int getargnum32() const;
  // The number as 16 bits; a value outside -32768..32767 is a fatal message
  // "getargnum: value out of bounds" with exit value 19.
  short getargnum() const;
  unsigned char isnum() const;
  short getargvindex() const;

  // Replaces the text with a copy of `text` (the caller keeps its string; a
  // null text becomes the empty text) and clears the numeric flag.
  void setargtxt(const char* text);

 private:
  friend struct Port::detail::CmdArgsAccess;
  Port::detail::CmdArgRecord* rec_;
};

// UT_CMDSWINFO
//
// One switch: its name with its sign, its index in the word vector and its
// arguments. Out-of-range argument indexes give null or 0. Not copyable; read
// from any thread while no thread changes it.
class PORT_API UT_CMDSWINFO {
 public:
  UT_CMDSWINFO();
  ~UT_CMDSWINFO();
  UT_CMDSWINFO(const UT_CMDSWINFO&) = delete;
  UT_CMDSWINFO& operator=(const UT_CMDSWINFO&) = delete;

  const char* getswname() const;
  unsigned char hasargs() const;
  short getargvindex() const;
  short getnumargs() const;
  const char* getargtxt(short i) const;
  // The i-th argument's number as 16 bits (0 when out of range); a value
  // outside -32768..32767 is fatal as in UT_CMDARGINFO::getargnum.
  short getargnum(short i) const;
  int getargnum32(short i) const;
  const UT_CMDARGINFO* getarg(short i) const;
  // The n-th (from 0) argument whose variable name equals `name`, or null.
  const UT_CMDARGINFO* getarg(const char* name, short n) const;

 private:
  friend struct Port::detail::CmdArgsAccess;
  Port::detail::CmdSwRecord* rec_;
};

// UT_ARGINFO
//
// The record behind UT_CMDARGS: both tables, their counts, the error and
// gave-usage flags, the two cursors and the full command line. The matcher
// fills it; it owns everything it points at. Not copyable; one thread at a
// time.
class PORT_API UT_ARGINFO {
 public:
  UT_ARGINFO();
  ~UT_ARGINFO();
  UT_ARGINFO(const UT_ARGINFO&) = delete;
  UT_ARGINFO& operator=(const UT_ARGINFO&) = delete;

  // Frees both tables and resets counts, flags and cursors; the full command
  // line stays.
  void clear();

  unsigned char iserror() const { return error; }
  unsigned char gaveusage() const { return gaveUsage; }

  UT_CMDSWINFO* swtab;    // numsw entries, or null
  UT_CMDARGINFO* argtab;  // numargs entries, or null
  short numsw;
  short numargs;
  unsigned char error;
  unsigned char gaveUsage;
  short argCursor;
  short swCursor;
  char* cmdline;  // every word given to the constructor, joined by blanks
};

// UT_CMDARGS
//
// A parsed command line. The constructor taking opcodes matches the vector
// as it is (the caller has dropped the program name); errors are reported
// as messages with the usage line and leave iserror() true. Indexes count
// positions in the word vector; the visible entries start at the cursors
// that shift() and shiftsw() move. Not copyable; one thread at a time.
class PORT_API UT_CMDARGS {
 public:
  // Matches `count` words of `vector` against `ops`. The object is in error
  // when `ops` is null or in error, or when the words do not fit.
  UT_CMDARGS(int count, const char** vector, UT_CMDOPCODES* ops);

  // The general constructors do a tool's whole command-line start-up:
  // record the command line, drop the program name (unless kNoProgramName),
  // expand "-f" command files (unless kNoCommandFiles), obtain the
  // installation roots (which ends the process with 11 or 13 when they are
  // unusable, unless kNoInstallation), compile `format` (a format error is
  // fatal), match, and, when help was asked for or the line is wrong, print
  // the usage line and the tool's help file "<first word of format>.usg"
  // from the installation (or call `help` when there is none). With both
  // banner texts, the release banner follows a valid line unless
  // "-intstyle" was given. The object is in error when the line does not fit
  // the format, when any command file failed, or when the line holds more
  // than 32767 words. With kNoInstallation and an unusable installation no
  // help file is searched and no banner printed.
  using HelpFn = void (*)();
  using TopicHelpFn = void (*)(const char* topic);
  static constexpr unsigned short kNoProgramName = 1;
  static constexpr unsigned short kNoCommandFiles = 2;
  static constexpr unsigned short kNoInstallation = 4;

  UT_CMDARGS(int count, const char** vector, const char* format, HelpFn help, unsigned short flags);
  UT_CMDARGS(const char* bannerName, const char* bannerRelease, int count, const char** vector,
             const char* format, HelpFn help, unsigned short flags);
  // The handler receives the command-line error in place of the error
  // message; it is destroyed before the constructor returns.
  UT_CMDARGS(int count, const char** vector, const char* format,
             std::unique_ptr<Port::CmdargErrHandler> handler, HelpFn help, unsigned short flags);
  // The topic variant: with a help word and a second word left, no file is
  // searched and `help` receives the second word (a copy valid during the
  // call); otherwise the general help file is printed, and nothing is called
  // when there is none.
  UT_CMDARGS(int count, const char** vector, const char* bannerName, const char* bannerRelease,
             const char* format, TopicHelpFn help, unsigned short flags);

  // printhelpfile()
  //
  // Searches the installation roots for the help file `name` as the general
  // help is searched (<root>/base/msgs/<language>/<name>, then
  // <root>/data/<name>) and prints it as help files are printed. False when
  // none is found or `name` is null or holds a separator or is "." or "..".
  // Without usable installation roots it finds nothing (never exits).
  static unsigned char printhelpfile(const char* name);
  virtual ~UT_CMDARGS();
  UT_CMDARGS(const UT_CMDARGS&) = delete;
  UT_CMDARGS& operator=(const UT_CMDARGS&) = delete;

  // Visible counts.
  short getnumargs() const;
  short getnumsw() const;

  // The i-th visible argument; an index outside the visible ones is a fatal
  // message "getarg: Arg index out of bounds." with exit value 19.
  const UT_CMDARGINFO* getarg(short i) const;
  // The n-th (from 0) visible argument whose variable name equals `name`;
  // null when there is none or `name` is null.
  const UT_CMDARGINFO* getarg(const char* name, short n) const;
  // The i-th visible switch; fatal "getsw: Switch index out of bounds." with
  // exit value 19 when out of range.
  const UT_CMDSWINFO* getsw(short i) const;
  // The n-th visible switch with exactly this name (sign included), or null.
  const UT_CMDSWINFO* getsw(const char* name, short n) const;
  unsigned char findsw(const char* name) const;

  unsigned char iserror() const;
  unsigned char gaveusage() const;

  // Move a cursor one entry on (not past the last entry), or back to 0.
  void shift();
  void shiftsw();
  void reset();
  void resetsw();

  // The full command line; the object keeps it.
  char* getorigcmdline() const;
  // The visible switches and arguments as one line, a new string the caller
  // frees with array delete. Quotes in texts are doubled; texts holding a
  // blank are enclosed in double quotes.
  char* getcmdline() const;

  // Prints the visible tables as status messages.
  void dump() const;

 protected:
  // An empty object, filled by UT_CMDCHK::chkargs.
  UT_CMDARGS();
  UT_ARGINFO& getinfo();

 private:
  friend class UT_CMDCHK;
  void setcmdline(int count, const char** vector);
  // Steps of the general constructors.
  void start(const char* bannerName, const char* bannerRelease, int count, const char** vector,
             const char* format, std::unique_ptr<Port::CmdargErrHandler> handler, HelpFn help,
             TopicHelpFn topicHelp, bool topicVariant, unsigned short flags);
  void printHelp(const Port::PathList* roots, const char* format, int wordsLeft, const char* second,
                 HelpFn help, TopicHelpFn topicHelp, bool topicVariant);

  UT_ARGINFO* info_;
};
