// UT_CMDARGS: the general constructors, which do a tool's whole start-up of
// its command line, and the help file they print.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cmdline/CmdFileImp.h"
#include "cmdline/CmdHelpFile.h"
#include "vexmar/cmdline/CmdArgs.h"
#include "vexmar/cmdline/CmdChk.h"
#include "vexmar/cmdline/CmdFile.h"
#include "vexmar/cmdline/CmdOpcodes.h"
#include "vexmar/env/Env.h"
#include "vexmar/env/PathList.h"
#include "vexmar/env/Version.h"
#include "vexmar/foundation/StringBase.h"
#include "vexmar/messages/MsgManData.h"

namespace {

constexpr const char* kModule = "Portability";
constexpr const char* kSource = "basutcmdargimp";
constexpr const char* kRevision = "$Revision: 1.1 $";

Port_MsgManData& Message(int line) { return Port_MsgManData::createObject(kModule, kSource, line, kRevision); }

std::string Lower(const char* text) {
  std::string out = text != nullptr ? text : "";
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The installation roots for the help search: required ones end the process
// when unusable; otherwise null when they are unusable.
const Port::PathList* Roots(bool required, Port::PathList& tried) {
  if (required) return &Port::VexmarPath::GetInstance();
  Port::StringBase<char> problem;
  tried = Port::VexmarPath::TryGetInstance(problem);
  return problem.GetLength() == 0 ? &tried : nullptr;
}

}  // namespace

UT_CMDARGS::UT_CMDARGS(int count, const char** vector, const char* format, HelpFn help, unsigned short flags)
    : info_(new UT_ARGINFO) {
  start(nullptr, nullptr, count, vector, format, nullptr, help, nullptr, false, flags);
}

UT_CMDARGS::UT_CMDARGS(const char* bannerName, const char* bannerRelease, int count, const char** vector,
                       const char* format, HelpFn help, unsigned short flags)
    : info_(new UT_ARGINFO) {
  start(bannerName, bannerRelease, count, vector, format, nullptr, help, nullptr, false, flags);
}

UT_CMDARGS::UT_CMDARGS(int count, const char** vector, const char* format,
                       std::unique_ptr<Port::CmdargErrHandler> handler, HelpFn help, unsigned short flags)
    : info_(new UT_ARGINFO) {
  start(nullptr, nullptr, count, vector, format, std::move(handler), help, nullptr, false, flags);
}

UT_CMDARGS::UT_CMDARGS(int count, const char** vector, const char* bannerName, const char* bannerRelease,
                       const char* format, TopicHelpFn help, unsigned short flags)
    : info_(new UT_ARGINFO) {
  start(bannerName, bannerRelease, count, vector, format, nullptr, nullptr, help, true, flags);
}

void UT_CMDARGS::start(const char* bannerName, const char* bannerRelease, int count, const char** vector,
                       const char* format, std::unique_ptr<Port::CmdargErrHandler> handler, HelpFn help,
                       TopicHelpFn topicHelp, bool topicVariant, unsigned short flags) {
  if (vector == nullptr || count < 0) count = 0;
  // 1, 2: the command line as given, then without the program name.
  setcmdline(count, vector);
  std::vector<const char*> words(vector, vector + count);
  if (!(flags & kNoProgramName) && !words.empty()) words.erase(words.begin());

  // 3: command files.
  std::unique_ptr<UT_CMDFILE> files;
  bool commandFileFailed = false;
  if (!(flags & kNoCommandFiles) && !words.empty()) {
    files = std::make_unique<UT_CMDFILE>(static_cast<int>(words.size()), words.data());
    commandFileFailed = Port::detail::CmdFileAccess::anyLoadFailed(*files);
    words.assign(files->getargv(), files->getargv() + files->getargc());
  }

  // 4: the installation, required or only tested.
  info_->clear();
  Port::PathList tried;
  const Port::PathList* roots = Roots(!(flags & kNoInstallation), tried);

  // 5, 6: compile and match; the banner only with a usable installation.
  UT_CMDOPCODES ops(format);
  const bool banner = bannerName != nullptr && bannerRelease != nullptr && roots != nullptr;
  std::unique_ptr<UT_CMDCHK> checker = banner ? std::make_unique<UT_CMDCHK>(bannerName, bannerRelease)
                                       : handler ? std::make_unique<UT_CMDCHK>(std::move(handler))
                                                 : std::make_unique<UT_CMDCHK>();
  checker->chkargs(static_cast<int>(words.size()), words.data(), ops, *info_, 0);

  // 7: any command file that failed makes the line wrong (not only the last).
  if (files && !info_->error && commandFileFailed) info_->error = 1;

  // 8: help.
  if (info_->gaveUsage)
    printHelp(roots, format, static_cast<int>(words.size()), words.size() >= 2 ? words[1] : nullptr, help,
              topicHelp, topicVariant);

  // 9: the release banner after a valid line.
  if (banner && !info_->gaveUsage && !findsw("-intstyle")) Port::Version::init(bannerName, bannerRelease);
}

void UT_CMDARGS::printHelp(const Port::PathList* roots, const char* format, int wordsLeft, const char* second,
                           HelpFn help, TopicHelpFn topicHelp, bool topicVariant) {
  const char* language = Port_Env::GetLang();
  const std::string name = Port::detail::HelpFileName(format);
  if (topicVariant && wordsLeft >= 2) {
    const std::string topic = second != nullptr ? second : "";
    if (topicHelp != nullptr) topicHelp(topic.c_str());
    return;
  }
  if (roots != nullptr && !topicVariant && wordsLeft >= 2) {
    const std::string arch = Lower(second);
    const std::string found = Port::detail::FindArchitectureHelp(*roots, arch, language, name);
    if (!found.empty() && Port::detail::PrintHelpFile(found)) return;
    if (!info_->error)
      Message(__LINE__).issueStatus(
          "There is no %s architecture specific help available for %s.  The architecture independent help "
          "is instead provided below.\n",
          arch.c_str(), Port::detail::HelpCommandName(format).c_str());
  }
  if (roots != nullptr) {
    const std::string found = Port::detail::FindGeneralHelp(*roots, language, name);
    if (!found.empty() && Port::detail::PrintHelpFile(found)) return;
  }
  if (help != nullptr) help();
}

unsigned char UT_CMDARGS::printhelpfile(const char* name) {
  if (name == nullptr || !Port::detail::StaysInsideRoot(name)) return 0;
  Port::PathList tried;
  const Port::PathList* roots = Roots(false, tried);
  if (roots == nullptr) return 0;
  const std::string found = Port::detail::FindGeneralHelp(*roots, Port_Env::GetLang(), name);
  return !found.empty() && Port::detail::PrintHelpFile(found) ? 1 : 0;
}
