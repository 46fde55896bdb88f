/*
 * Checks a command line against compiled opcodes, fills in the switch and argument tables, and
 * issues banner, usage or error text unless the checker is quiet. A call first turns away opcodes
 * that failed to compile, then handles help, and only then matches: the groups are tried in turn
 * with one CmdMatcher until one fits. When none fits, the message of the group that took the most
 * words is reported. The settings live in a record owned by the UT_CMDCHK object, and the second
 * chkargs wraps the first around a newly allocated result.
 */
#include "vexmar/cmdline/CmdChk.h"

#include <climits>
#include <string>
#include <vector>

#include "cmdline/CmdMatcher.h"
#include "cmdline/OpcodeProgram.h"
#include "vexmar/cmdline/CmdArgs.h"
#include "vexmar/env/Version.h"
#include "vexmar/foundation/CString.h"
#include "vexmar/messages/MsgManData.h"

namespace Port::detail {

struct CmdChkRecord {
  std::string bannerName;
  std::string bannerRelease;
  unsigned char quiet = 0;
  std::unique_ptr<Port::CmdargErrHandler> handler;
};

}  // namespace Port::detail

namespace {

using Port::detail::CmdMatcher;
using Port::detail::ProgramView;

constexpr const char* kModule = "Portability";
constexpr const char* kSource = "basutcmdchk";
constexpr const char* kRevision = "$Revision: 1.1 $";

// Only the command line word is lowered before the comparison, so the table entries must stay in
// lower case. The whole word has to match: "-HELP" is accepted, "-helpme" is not.
bool isHelpWord(const char* word) {
  static const char* const kHelp[] = {"-help", "-h", "-?"};
  for (const char* h : kHelp) {
    const char* a = word;
    const char* b = h;
    for (;; ++a, ++b) {
      char x = *a;
      if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
      if (x != *b) break;
      if (x == '\0') return true;
    }
  }
  return false;
}

// Whether the argument program of `group` holds an OP_VAR or OP_KEY outside
// every option and repeat.
bool groupNeedsWord(const UT_OPCODEINFO& info, int group) {
  const ProgramView p(info.argops);
  // Counts the open options and repeats; a word is required only at depth 0. A group whose single
  // variable sits in an option meets it at depth 1 and yields false, so an empty command line goes
  // on to matching.
  int depth = 0;
  for (long long i = p.next(info.arggrpoff[group]); i < p.size; i = p.next(i)) {
    const UT_CMDOPS op = p.at(i);
    if (op == 0 || op == OP_ENDGROUP) return false;
    if (op == OP_OPTION || op == OP_REPEAT) ++depth;
    if (op == OP_ENDOPTION || op == OP_ENDREPEAT) --depth;
    if (depth == 0 && (op == OP_VAR || op == OP_KEY)) return true;
  }
  return false;
}

bool everyGroupNeedsWord(const UT_OPCODEINFO& info) {
  for (int g = 0; g < info.numgrps; ++g)
    if (!groupNeedsWord(info, g)) return false;
  return true;
}

void issueUsage(UT_CMDOPCODES& ops) {
  char* line = ops.usage();
  // The array from usage() is freed here with delete[]. Its text is passed as an argument and not
  // as the format, so a percent sign in it is not read as a conversion.
  Port_MsgManData::createObject(kModule, kSource, __LINE__, kRevision).issueStatus("%s\n", line);
  delete[] line;
}

}  // namespace

UT_CMDCHK::UT_CMDCHK() : rec_(new Port::detail::CmdChkRecord) {}

UT_CMDCHK::UT_CMDCHK(unsigned char quiet) : rec_(new Port::detail::CmdChkRecord) {
  rec_->quiet = quiet;
}

UT_CMDCHK::UT_CMDCHK(const char* bannerName, const char* bannerRelease)
    : rec_(new Port::detail::CmdChkRecord) {
  // A null text is stored as empty, which turns the banner off, because issueBanner wants both
  // texts.
  rec_->bannerName = bannerName != nullptr ? bannerName : "";
  rec_->bannerRelease = bannerRelease != nullptr ? bannerRelease : "";
}

UT_CMDCHK::UT_CMDCHK(std::unique_ptr<Port::CmdargErrHandler> handler)
    : rec_(new Port::detail::CmdChkRecord) {
  rec_->handler = std::move(handler);
}

UT_CMDCHK::~UT_CMDCHK() { delete rec_; }

const char* UT_CMDCHK::bannerName() const { return rec_->bannerName.c_str(); }
const char* UT_CMDCHK::bannerRelease() const { return rec_->bannerRelease.c_str(); }
unsigned char UT_CMDCHK::isquiet() const { return rec_->quiet; }

unsigned char UT_CMDCHK::chkargs(int count, const char** vector, UT_CMDOPCODES& ops,
                                 UT_ARGINFO& info, unsigned char noUsage) {
  info.clear();
  UT_OPCODEINFO& opinfo = ops.getinfo();
  if (opinfo.error || opinfo.numgrps <= 0) {
    // The format error has been reported when the opcodes were compiled.
    info.error = 1;
    return 0;
  }

  std::vector<const char*> words;
  if (vector != nullptr && count > 0) {
    words.reserve(static_cast<std::size_t>(count));
    // A null entry becomes an empty word, so positions still agree with the caller's vector and
    // the matcher gets no null pointer.
    for (int i = 0; i < count; ++i) words.push_back(vector[i] != nullptr ? vector[i] : "");
  }

  // The release banner, when both of its texts are configured.
  const auto issueBanner = [this] {
    if (!rec_->bannerName.empty() && !rec_->bannerRelease.empty())
      Port::Version::init(rec_->bannerName.c_str(), rec_->bannerRelease.c_str());
  };

  // Help: banner and usage only, no matching.
  if ((!words.empty() && isHelpWord(words[0])) || (words.empty() && everyGroupNeedsWord(opinfo))) {
    if (!rec_->quiet) {
      issueBanner();
      issueUsage(ops);
    }
    info.gaveUsage = 1;
    return 1;
  }

  // Word positions are stored as short in the result, so a longer command line is refused before
  // matching. The matcher then gets no words and serves only to format the message.
  const bool tooMany = words.size() > static_cast<std::size_t>(SHRT_MAX);
  CmdMatcher matcher(opinfo, tooMany ? std::vector<const char*>() : words);
  wchar_t* best = nullptr;
  bool valid = false;
  if (tooMany) {
    matcher.setError("The command line holds more than %d words.\n", static_cast<int>(SHRT_MAX));
    best = matcher.takeError();
  } else {
    // Starting at -1 lets a group that took no word still supply a message. On a tie the earlier
    // group wins: with 2, 3 and 3 words matched, the second group's message is reported.
    int bestMatched = -1;
    for (int g = 0; g < opinfo.numgrps && !valid; ++g) {
      if (matcher.tryGroup(g)) {
        valid = matcher.build(info);
        if (!valid) matcher.setError("The command line holds more than %d switches.\n", static_cast<int>(SHRT_MAX));
      }
      if (!valid && matcher.matched() > bestMatched) {
        bestMatched = matcher.matched();
        delete[] best;
        best = matcher.takeError();
      }
    }
  }

  if (!valid && !rec_->quiet) {
    issueBanner();
    if (rec_->handler) {
      rec_->handler->OnCommandLineError(best);
    } else if (best != nullptr) {
      Port_MsgManData::createObject(kModule, kSource, __LINE__, kRevision)
          .issueError("Command line error: %z\n", best);
    } else {
      Port_MsgManData::createObject(kModule, kSource, __LINE__, kRevision)
          .issueError("Command line error: UNKNOWN error.\n");
    }
    if (!noUsage) issueUsage(ops);
    info.gaveUsage = 1;
  }
  delete[] best;
  info.error = valid ? 0 : 1;
  return valid ? 1 : 0;
}

UT_CMDARGS* UT_CMDCHK::chkargs(int count, const char** vector, UT_CMDOPCODES& ops,
                               unsigned char noUsage) {
  // The caller owns the returned object, also when checking fails. The inner call's return value
  // is dropped; failure shows in the error field of info_.
  UT_CMDARGS* args = new UT_CMDARGS();
  args->setcmdline(count, vector);
  chkargs(count, vector, ops, *args->info_, noUsage);
  return args;
}
