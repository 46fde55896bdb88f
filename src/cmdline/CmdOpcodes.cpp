/*
 * Owns a compiled command format: the constructors run FormatCompiler over the format string into
 * a UT_OPCODEINFO, and the destructor releases it. Literal texts sit in the two cell programs as
 * raw owned pointers, so a reset has to walk the cells and free them before it empties the arrays.
 * With an error handler, a failed compile leaves an emptied info with its error flag set and
 * passes on the text; without one it is issued as a fatal message. The dump walks the same
 * programs cell by cell.
 */
#include "vexmar/cmdline/CmdOpcodes.h"

#include "cmdline/FormatCompiler.h"
#include "cmdline/OpcodeProgram.h"
#include "vexmar/foundation/CString.h"
#include "vexmar/messages/MsgManData.h"

namespace {

constexpr const char* kModule = "Portability";
constexpr const char* kSource = "basutcmdopcodes";
constexpr const char* kRevision = "$Revision: 1.1 $";

// Frees the literal copies the program's OP_LITERAL cells (or used-name
// cells) point at.
void freeLiterals(PORT_DARRAY_UT_CMDOPS& prog) {
  const Port::detail::ProgramView view(prog);
  // Steps by whole entries, so the pointer cell after a literal is not itself taken for an opcode.
  for (long long i = 0; i < view.size; i = view.next(i)) {
    if (view.isLiteral(i) && i + 1 < view.size) {
      delete[] reinterpret_cast<char*>(prog.data[i + 1]);
      // Zeroed so that a second walk deletes a null pointer instead of freeing the text twice.
      prog.data[i + 1] = 0;
    }
  }
}

const char* opName(UT_CMDOPS op) {
  switch (op) {
    case OP_GROUP: return "OP_GROUP";
    case OP_ENDGROUP: return "OP_ENDGROUP";
    case OP_VAR: return "OP_VAR";
    case OP_OPTION: return "OP_OPTION";
    case OP_ENDOPTION: return "OP_ENDOPTION";
    case OP_OR: return "OP_OR";
    case OP_SWITCH: return "OP_SWITCH";
    case OP_SECRETSW: return "OP_SECRETSW";
    case OP_ENDSWITCH: return "OP_ENDSWITCH";
    case OP_KEY: return "OP_KEY";
    case OP_ENDKEY: return "OP_ENDKEY";
    case OP_BIND: return "OP_BIND";
    case OP_SUFFIX: return "OP_SUFFIX";
    case OP_REPEAT: return "OP_REPEAT";
    case OP_ENDREPEAT: return "OP_ENDREPEAT";
    case OP_RANGE: return "OP_RANGE";
    case OP_LITERAL: return "OP_LITERAL";
    case OP_NUMBER: return "OP_NUMBER";
    case OP_VARSUFFIX: return "OP_VARSUFFIX";
    case OP_SECRETARG: return "OP_SECRETARG";
    default: return nullptr;
  }
}

void status(const char* fmt) {
  Port_MsgManData::createObject(kModule, kSource, __LINE__, kRevision).issueStatus(fmt);
}

void dumpProgram(const PORT_DARRAY_UT_CMDOPS& prog) {
  const Port::detail::ProgramView view(prog);
  // The compiler ends each program with a 0 cell, which stops the dump even if the array holds
  // more cells.
  for (long long i = 0; i < view.size && view.at(i) != 0; i = view.next(i)) {
    const UT_CMDOPS op = view.at(i);
    const char* name = opName(op);
    if (name == nullptr) {
      Port_MsgManData::createObject(kModule, kSource, __LINE__, kRevision)
          .issueStatus("Unexpected op %ld\n", static_cast<long>(op));
      continue;
    }
    Port_MsgManData::createObject(kModule, kSource, __LINE__, kRevision).issueStatus("%s\n", name);
    if (op == OP_LITERAL)
      Port_MsgManData::createObject(kModule, kSource, __LINE__, kRevision)
          .issueStatus("%s\n", view.text(i));
    if (op == OP_NUMBER)
      Port_MsgManData::createObject(kModule, kSource, __LINE__, kRevision)
          .issueStatus("%d\n", static_cast<int>(view.at(i + 1)));
  }
}

}  // namespace

UT_OPCODEINFO::UT_OPCODEINFO()
    : argops(10), swops(10), numgrps(0), arggrpoff(nullptr), swgrpoff(nullptr), error(0),
      cmdname(nullptr) {}

UT_OPCODEINFO::~UT_OPCODEINFO() {
  clear();
  delete[] cmdname;
}

// Literals go first, since their pointers can be reached only through the cells that a_resetnum(0)
// drops. cmdname and error are kept: the usage line still needs the name after a failed compile.
// With numgrps at 0, loops over the groups do not touch the null offset arrays.
void UT_OPCODEINFO::clear() {
  freeLiterals(argops);
  freeLiterals(swops);
  argops.a_resetnum(0);
  swops.a_resetnum(0);
  delete[] arggrpoff;
  delete[] swgrpoff;
  arggrpoff = nullptr;
  swgrpoff = nullptr;
  numgrps = 0;
}

UT_CMDOPCODES::UT_CMDOPCODES(const char* fmt) : info_(new UT_OPCODEINFO) { compile(fmt, nullptr); }

UT_CMDOPCODES::UT_CMDOPCODES(const char* fmt, std::unique_ptr<Port::CmdargErrHandler> handler)
    : info_(new UT_OPCODEINFO) {
  // The handler lives until the constructor returns, which is long enough because compile() does
  // not keep the pointer.
  compile(fmt, handler.get());
}

UT_CMDOPCODES::~UT_CMDOPCODES() { delete info_; }

void UT_CMDOPCODES::compile(const char* fmt, Port::CmdargErrHandler* handler) {
  // A stand-by name until the compiler has read the first word, so cmdname is set even when the
  // format fails before that.
  info_->cmdname = Port::strdup("cmd");
  Port::detail::FormatCompiler compiler(fmt, *info_);
  if (compiler.compile()) return;
  if (handler == nullptr) {
    Port_MsgManData::createObject(kModule, kSource, __LINE__, kRevision)
        .issueFatal(19, "%s  Error at fmtstr[%d]=\"%c\".  fmtstr = \"%s\"\n",
                    compiler.errorText().c_str(), static_cast<int>(compiler.errorIndex()),
                    compiler.errorChar(), fmt != nullptr ? fmt : "");
  }
  // A failed compile leaves programs without terminator or offsets, perhaps with numgrps already
  // counted up. The error text belongs to the compiler, so it survives this call.
  info_->clear();
  info_->error = 1;
  handler->OnFormatError(compiler.errorText().c_str());
}

unsigned char UT_CMDOPCODES::iserror() const { return info_->error; }

UT_OPCODEINFO& UT_CMDOPCODES::getinfo() { return *info_; }
const UT_OPCODEINFO& UT_CMDOPCODES::getinfo() const { return *info_; }

void UT_CMDOPCODES::dumpops() const {
  status("Switch OPs are:\n");
  dumpProgram(info_->swops);
  status("Arg OPs are:\n");
  dumpProgram(info_->argops);
  Port_MsgManData::createObject(kModule, kSource, __LINE__, kRevision)
      .issueStatus("Number of grps = %d\n", info_->numgrps);
  status("Grp arg and sw offsets are:\n");
  for (int k = 0; k < info_->numgrps; ++k)
    Port_MsgManData::createObject(kModule, kSource, __LINE__, kRevision)
        .issueStatus("arggrpoff[%d]=%d     swgrpoff[%d]=%d\n", k, info_->arggrpoff[k], k,
                     info_->swgrpoff[k]);
}
