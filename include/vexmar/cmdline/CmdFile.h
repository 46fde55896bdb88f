// CmdFile.h
//
// UT_CMDFILE, command files: the words of a file named with "-f" take the
// place of the pair "-f" and file name in a tool's argument vector. The
// object can also read a command file into its word list, or write the list
// out. A command file holds words separated by blanks and tabs, double-quoted
// words that may hold blanks ("" inside stands for one quote), and comments
// from a word that begins with '#' to the end of the line.
//
//   UT_CMDFILE expanded(argc - 1, argv + 1);          // "-f opts.txt" replaced
//   if (!expanded.loadstat()) { /* the last command file failed */ }
//   run(expanded.getargc(), expanded.getargv());
#pragma once

#include "vexmar/foundation/Export.h"

class UT_CMDFILEIMP;

namespace Port::detail {
struct CmdFileAccess;
}  // namespace Port::detail

// UT_CMDFILE
//
// A null-terminated list of owned words. Failures are error messages of the
// module "Portability" (a file that cannot be opened, a file that is not
// text in an English locale, an unmatched double quote); none ends the
// process. Not copyable; one thread at a time.
class PORT_API UT_CMDFILE {
 public:
  // An empty list: only the terminating null.
  UT_CMDFILE();

  // Expands `argv`: each "-f" (exactly) takes the next word as a command
  // file and puts the file's words in its place (the name is not kept); a
  // last "-f" is dropped; the words of a command file are not expanded
  // again. loadstat() gives the result of the last load.
  UT_CMDFILE(int argc, const char* const* argv);

  ~UT_CMDFILE();
  UT_CMDFILE(const UT_CMDFILE&) = delete;
  UT_CMDFILE& operator=(const UT_CMDFILE&) = delete;

  // The number of words, the terminating null not counted.
  int getargc() const;

  // The words, ended by a null pointer; the object owns them.
  char** getargv() const;

  // Reads the command file `file`: the list is emptied first unless
  // `append`, and the new words go at its end. False (after an error
  // message) when the file cannot be opened, when it holds bytes from 128 up
  // and the user's locale is English, or after a line with an unmatched
  // double quote, whose words are still taken.
  unsigned char load(const char* file, unsigned char append);

  // Writes the words, one a line and without quoting, from the first word
  // or, with `fromSecond`, from the second. False (after an error message)
  // when the file cannot be opened or not every line could be written.
  unsigned char unload(const char* file, unsigned char fromSecond);

  // The result of the last load of the expansion; true before any.
  unsigned char loadstat() const;

 private:
  friend struct Port::detail::CmdFileAccess;
  UT_CMDFILEIMP* imp_;
};
