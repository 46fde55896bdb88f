/*
 * Holds the result of parsing a command line: switches with their own arguments, plain arguments,
 * and the original line as one text. The UT_CMDARGS constructor joins the words into that text,
 * then hands them with the opcodes and its UT_ARGINFO to UT_CMDCHK::chkargs. The queries read the
 * tables of that UT_ARGINFO from two cursors onward, one for arguments and one for switches. The
 * shift calls advance a cursor and the reset calls take it back to 0, so passed entries are
 * hidden, not deleted.
 */
#include "vexmar/cmdline/CmdArgs.h"

#include <climits>
#include <cstring>
#include <string>

#include "cmdline/CmdArgsImp.h"
#include "vexmar/cmdline/CmdChk.h"
#include "vexmar/cmdline/CmdOpcodes.h"
#include "vexmar/foundation/CString.h"
#include "vexmar/messages/MsgManData.h"

namespace {

constexpr const char* kModule = "Portability";
constexpr const char* kSource = "basutcmdargimp";
constexpr const char* kRevision = "$Revision: 1.1 $";

// The caller passes __LINE__, so the message carries the place of the call and not of this helper.
Port_MsgManData& message(int line) {
  return Port_MsgManData::createObject(kModule, kSource, line, kRevision);
}

// Checks the range before the cast, which would otherwise change the value silently: 32767 passes,
// 32768 is reported.
short narrowArgNum(int value) {
  if (value < SHRT_MIN || value > SHRT_MAX)
    message(__LINE__).issueFatal(19, "getargnum: value out of bounds\n");
  return static_cast<short>(value);
}

// Exact, case-sensitive comparison. A null name matches nothing, not even another null, so unnamed
// entries are never found by name.
bool sameName(const char* a, const char* b) {
  return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

bool hasWhiteSpace(const char* text) {
  for (; *text != '\0'; ++text)
    if (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' ||
        *text == '\f')
      return true;
  return false;
}

// An argument text for getcmdline: quotes doubled, enclosed in quotes when
// it holds a blank.
void appendQuoted(std::string& out, const char* text) {
  std::string body;
  for (const char* p = text; *p != '\0'; ++p) {
    body += *p;
    if (*p == '"') body += '"';
  }
  if (std::strchr(text, ' ') != nullptr) {
    out += '"';
    out += body;
    out += '"';
  } else {
    out += body;
  }
}

}  // namespace

// UT_CMDARGINFO -----------------------------------------------------------------

UT_CMDARGINFO::UT_CMDARGINFO() : rec_(new Port::detail::CmdArgRecord) {}
UT_CMDARGINFO::~UT_CMDARGINFO() { delete rec_; }

const char* UT_CMDARGINFO::getargtxt() const { return rec_->text; }
const char* UT_CMDARGINFO::getargname() const { return rec_->name; }
int UT_CMDARGINFO::getargnum32() const { return rec_->num; }
short UT_CMDARGINFO::getargnum() const { return narrowArgNum(rec_->num); }
unsigned char UT_CMDARGINFO::isnum() const { return rec_->isnum; }
short UT_CMDARGINFO::getargvindex() const { return rec_->argvindex; }

// Copies the text before freeing the old one, so `text` may point into the current text. Null is
// stored as an empty text, and the number flag is cleared.
void UT_CMDARGINFO::setargtxt(const char* text) {
  char* copy = Port::strdup(text != nullptr ? text : "");
  delete[] rec_->text;
  rec_->text = copy;
  rec_->isnum = 0;
}

// UT_CMDSWINFO ------------------------------------------------------------------

UT_CMDSWINFO::UT_CMDSWINFO() : rec_(new Port::detail::CmdSwRecord) {}
UT_CMDSWINFO::~UT_CMDSWINFO() { delete rec_; }

const char* UT_CMDSWINFO::getswname() const { return rec_->name; }
unsigned char UT_CMDSWINFO::hasargs() const { return rec_->numargs > 0 ? 1 : 0; }
short UT_CMDSWINFO::getargvindex() const { return rec_->argvindex; }
short UT_CMDSWINFO::getnumargs() const { return rec_->numargs; }

// An index out of range gives null here, whereas UT_CMDARGS::getarg issues a fatal message. The
// pointer refers into the record's own table.
const UT_CMDARGINFO* UT_CMDSWINFO::getarg(short i) const {
  return (i >= 0 && i < rec_->numargs) ? &rec_->args[i] : nullptr;
}

const char* UT_CMDSWINFO::getargtxt(short i) const {
  const UT_CMDARGINFO* a = getarg(i);
  return a != nullptr ? a->getargtxt() : nullptr;
}

// A missing argument gives 0, the same as an argument of value 0; getarg tells the two apart.
short UT_CMDSWINFO::getargnum(short i) const {
  const UT_CMDARGINFO* a = getarg(i);
  return a != nullptr ? a->getargnum() : 0;
}

int UT_CMDSWINFO::getargnum32(short i) const {
  const UT_CMDARGINFO* a = getarg(i);
  return a != nullptr ? a->getargnum32() : 0;
}

const UT_CMDARGINFO* UT_CMDSWINFO::getarg(const char* name, short n) const {
  if (name == nullptr || n < 0) return nullptr;
  // The && lets n count down only on a matching name. For names x, y, x and n = 1, index 0 lowers
  // n to 0 and index 2 is returned.
  for (short i = 0; i < rec_->numargs; ++i)
    if (sameName(rec_->args[i].getargname(), name) && n-- == 0) return &rec_->args[i];
  return nullptr;
}

// UT_ARGINFO --------------------------------------------------------------------

UT_ARGINFO::UT_ARGINFO()
    : swtab(nullptr), argtab(nullptr), numsw(0), numargs(0), error(0), gaveUsage(0),
      argCursor(0), swCursor(0), cmdline(nullptr) {}

UT_ARGINFO::~UT_ARGINFO() {
  clear();
  delete[] cmdline;
}

// Leaves `cmdline` alone, so the original line outlasts the tables; the destructor frees it.
// Nulling the pointers makes a repeated call harmless, and the cursors return to 0 together with
// the counts.
void UT_ARGINFO::clear() {
  delete[] swtab;
  delete[] argtab;
  swtab = nullptr;
  argtab = nullptr;
  numsw = numargs = 0;
  error = gaveUsage = 0;
  argCursor = swCursor = 0;
}

// UT_CMDARGS --------------------------------------------------------------------

UT_CMDARGS::UT_CMDARGS() : info_(new UT_ARGINFO) {}

UT_CMDARGS::UT_CMDARGS(int count, const char** vector, UT_CMDOPCODES* ops)
    : info_(new UT_ARGINFO) {
  // Runs before the opcodes are checked, so getorigcmdline has its text even when they are null or
  // in error.
  setcmdline(count, vector);
  if (ops == nullptr || ops->iserror()) {
    info_->error = 1;
    return;
  }
  UT_CMDCHK checker;
  checker.chkargs(count, vector, *ops, *info_, 0);
}

UT_CMDARGS::~UT_CMDARGS() { delete info_; }

// Joins the words with single blanks and puts quotes around those with white space: the words a
// and b c give a "b c". Quotes inside a word are kept as they are, and a null word counts as
// empty.
void UT_CMDARGS::setcmdline(int count, const char** vector) {
  std::string line;
  for (int i = 0; vector != nullptr && i < count; ++i) {
    const char* word = vector[i] != nullptr ? vector[i] : "";
    if (i > 0) line += ' ';
    if (hasWhiteSpace(word)) {
      line += '"';
      line += word;
      line += '"';
    } else {
      line += word;
    }
  }
  char* copy = Port::strdup(line.c_str());
  delete[] info_->cmdline;
  info_->cmdline = copy;
}

UT_ARGINFO& UT_CMDARGS::getinfo() { return *info_; }

// Counts what remains from the cursor on: 5 arguments after two shifts give 3.
short UT_CMDARGS::getnumargs() const { return static_cast<short>(info_->numargs - info_->argCursor); }
short UT_CMDARGS::getnumsw() const { return static_cast<short>(info_->numsw - info_->swCursor); }

const UT_CMDARGINFO* UT_CMDARGS::getarg(short i) const {
  if (i < 0 || i >= getnumargs()) message(__LINE__).issueFatal(19, "getarg: Arg index out of bounds.\n");
  return &info_->argtab[info_->argCursor + i];
}

const UT_CMDARGINFO* UT_CMDARGS::getarg(const char* name, short n) const {
  if (name == nullptr || n < 0) return nullptr;
  // Starts at the cursor, so `n` counts only matches that have not been shifted past.
  for (short i = info_->argCursor; i < info_->numargs; ++i)
    if (sameName(info_->argtab[i].getargname(), name) && n-- == 0) return &info_->argtab[i];
  return nullptr;
}

const UT_CMDSWINFO* UT_CMDARGS::getsw(short i) const {
  if (i < 0 || i >= getnumsw()) message(__LINE__).issueFatal(19, "getsw: Switch index out of bounds.\n");
  return &info_->swtab[info_->swCursor + i];
}

const UT_CMDSWINFO* UT_CMDARGS::getsw(const char* name, short n) const {
  if (name == nullptr || n < 0) return nullptr;
  for (short i = info_->swCursor; i < info_->numsw; ++i)
    if (sameName(info_->swtab[i].getswname(), name) && n-- == 0) return &info_->swtab[i];
  return nullptr;
}

unsigned char UT_CMDARGS::findsw(const char* name) const { return getsw(name, 0) != nullptr ? 1 : 0; }

unsigned char UT_CMDARGS::iserror() const { return info_->error; }
unsigned char UT_CMDARGS::gaveusage() const { return info_->gaveUsage; }

// Stops at the count, which keeps getnumargs from going below 0.
void UT_CMDARGS::shift() {
  if (info_->argCursor < info_->numargs) ++info_->argCursor;
}
void UT_CMDARGS::shiftsw() {
  if (info_->swCursor < info_->numsw) ++info_->swCursor;
}
void UT_CMDARGS::reset() { info_->argCursor = 0; }
void UT_CMDARGS::resetsw() { info_->swCursor = 0; }

// The buffer stays owned by this object and is freed by the next setcmdline, unlike the new copy
// that getcmdline returns.
char* UT_CMDARGS::getorigcmdline() const { return info_->cmdline; }

// Rebuilds a line from the entries at and after both cursors, switches first, whatever their
// original order. A switch -o with argument a b and a plain argument c give -o "a b" c and a final
// blank. The caller owns the result, an array from Port::strdup to be released with delete[].
char* UT_CMDARGS::getcmdline() const {
  std::string out;
  for (short i = info_->swCursor; i < info_->numsw; ++i) {
    const UT_CMDSWINFO& sw = info_->swtab[i];
    out += sw.getswname() != nullptr ? sw.getswname() : "";
    out += ' ';
    for (short j = 0; j < sw.getnumargs(); ++j) {
      const char* text = sw.getargtxt(j);
      // Empty switch arguments are left out entirely, while an empty plain argument below still
      // adds its blank.
      if (text == nullptr || *text == '\0') continue;
      appendQuoted(out, text);
      out += ' ';
    }
  }
  for (short i = info_->argCursor; i < info_->numargs; ++i) {
    const char* text = info_->argtab[i].getargtxt();
    appendQuoted(out, text != nullptr ? text : "");
    out += ' ';
  }
  return Port::strdup(out.c_str());
}

// Lists only the entries not yet shifted past, numbered from 0 at the cursor, so the printed
// indexes are those getsw and getarg accept at this moment.
void UT_CMDARGS::dump() const {
  message(__LINE__).issueStatus("Dump of UT_CMDARGSIMP object:\n");
  message(__LINE__).issueStatus("Number of switches = %d \n", static_cast<int>(getnumsw()));
  message(__LINE__).issueStatus("Number of args     = %d \n", static_cast<int>(getnumargs()));
  for (short i = 0; i < getnumsw(); ++i) {
    const UT_CMDSWINFO& sw = info_->swtab[info_->swCursor + i];
    message(__LINE__).issueStatus("sw[%d]: name=%s \n", static_cast<int>(i), sw.getswname());
    for (short j = 0; j < sw.getnumargs(); ++j) {
      message(__LINE__).issueStatus("swarg[%d]: \n", static_cast<int>(j));
      message(__LINE__).issueStatus("swarg=%s \n", sw.getargtxt(j));
    }
    message(__LINE__).issueStatus("\n");
  }
  for (short i = 0; i < getnumargs(); ++i) {
    message(__LINE__).issueStatus("arg[%d]: \n", static_cast<int>(i));
    message(__LINE__).issueStatus("val=%s \n", info_->argtab[info_->argCursor + i].getargtxt());
    message(__LINE__).issueStatus("\n");
  }
}
