// OpcodeProgram.h
//
// A bounds-checked view of one compiled command-line program and the walks
// that the usage line, the dump and the matcher share: stepping over operand
// cells and finding the cell that closes an option, a repeat, a keyword list
// or a switch statement.
#pragma once

#include "vexmar/cmdline/CmdOpcodes.h"

namespace Port::detail {

// ProgramView
//
// Reads outside the program give the end cell 0, so a walk never leaves the
// array whatever the cells hold.
struct ProgramView {
  const UT_CMDOPS* cells = nullptr;
  long long size = 0;

  explicit ProgramView(const PORT_DARRAY_UT_CMDOPS& prog) : cells(prog.data), size(prog.a_num()) {}

  UT_CMDOPS at(long long i) const { return (i >= 0 && i < size) ? cells[i] : 0; }
  bool isLiteral(long long i) const { return at(i) == OP_LITERAL || at(i) == kUsedNameCell; }
  const char* text(long long i) const {
    return isLiteral(i) ? reinterpret_cast<const char*>(at(i + 1)) : "";
  }
  // The index of the opcode after the one at `i`.
  long long next(long long i) const {
    return i + ((isLiteral(i) || at(i) == OP_NUMBER) ? 2 : 1);
  }
  bool isStatement(long long i) const { return at(i) == OP_SWITCH || at(i) == OP_SECRETSW; }
  // A switch statement that repeats: OP_REPEAT right after its switch opcode.
  bool isRepeatingStatement(long long i) const { return isStatement(i) && at(i + 1) == OP_REPEAT; }

  // The cell that closes the construct opening at `i`: OP_ENDOPTION for
  // OP_OPTION, OP_ENDREPEAT for OP_REPEAT, OP_ENDKEY for OP_KEY, and the last
  // OP_ENDSWITCH of a switch statement (a repeating one has two). -1 when the
  // program holds no closing cell.
  long long close(long long i) const {
    const UT_CMDOPS open = at(i);
    int depth = 0;
    UT_CMDOPS previous = 0;
    for (long long j = i; j < size; previous = at(j), j = next(j)) {
      const UT_CMDOPS op = at(j);
      if (op == 0) return -1;
      switch (open) {
        case OP_OPTION:
          if (op == OP_OPTION) ++depth;
          if (op == OP_ENDOPTION && --depth == 0) return j;
          break;
        case OP_REPEAT:
          if (op == OP_REPEAT && previous != OP_SWITCH && previous != OP_SECRETSW) ++depth;
          if (op == OP_ENDREPEAT && --depth == 0) return j;
          break;
        case OP_KEY:
          if (op == OP_ENDKEY) return j;
          break;
        case OP_SWITCH:
        case OP_SECRETSW:
          if (isStatement(j)) depth += isRepeatingStatement(j) ? 2 : 1;
          if (op == OP_ENDSWITCH && --depth == 0) return j;
          break;
        default: return -1;
      }
    }
    return -1;
  }
};

}  // namespace Port::detail
