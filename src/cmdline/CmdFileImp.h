// CmdFileImp.h
//
// UT_CMDFILEIMP, the word list behind UT_CMDFILE, and the pure line splitter
// of command files that the tests and fuzzers reach directly.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "vexmar/cmdline/CmdFile.h"
#include "vexmar/memory/DynamicArray.h"

namespace Port::detail {

// The block address of the cell array; a base of UT_CMDFILEIMP so that it
// exists before the array that keeps it up to date.
struct CmdFileCells {
  void* cellBlock = nullptr;
};

// Splits one command-file line into `words`: runs of blanks and tabs
// separate; a word that begins with '#' ends the line; a double quote opens a
// quoted part up to the matching quote, in which blanks and tabs are kept and
// two quotes stand for one; text right before an opening or after a closing
// quote joins the word. False when a quote has no closing quote on the line
// (the words, the unfinished one included, are still given).
bool SplitCommandLine(const char* line, std::size_t length, std::vector<std::string>& words);

struct CmdFileAccess {
  // Whether any load of the expansion failed (loadstat() keeps only the
  // last one).
  static bool anyLoadFailed(const UT_CMDFILE& file);
};

}  // namespace Port::detail

// UT_CMDFILEIMP
//
// A UT_PORT_DARRAY of 8-byte cells, each a pointer to an owned word, always
// ended by one null cell; and the load status.
class UT_CMDFILEIMP : private Port::detail::CmdFileCells, public UT_PORT_DARRAY {
 public:
  static constexpr long long kRoom = 10;

  UT_CMDFILEIMP();
  ~UT_CMDFILEIMP() override;
  UT_CMDFILEIMP(const UT_CMDFILEIMP&) = delete;
  UT_CMDFILEIMP& operator=(const UT_CMDFILEIMP&) = delete;

  // The cells; the last one is null.
  char** cells() const { return static_cast<char**>(cellBlock); }
  // The number of words.
  long long words() const { return a_num() - 1; }

  // Appends owned words before the terminating null cell, growing the array
  // once. False when memory runs out (the words are then freed).
  bool append(std::vector<char*>& owned);
  // Frees every word; only the terminating null cell stays.
  void clearWords();

  unsigned char loadStatus = 1;
  bool anyLoadFailed = false;
};
