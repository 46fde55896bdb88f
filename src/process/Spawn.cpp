/*
 * Starts a program from a command line or an argument vector, and either waits for its exit code
 * or leaves it running. UT_SPAWN forwards to UT_SPAWNIMP, whose command-line spawn splits and
 * unquotes the text and then calls the vector form, which chooses between runToEnd and
 * startDetached. Each attempt leaves its name, error number or internal-error flag in the object,
 * and errmsg turns them into text in a buffer belonging to the calling thread.
 */
#include "vexmar/process/Spawn.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/Environment.h"
#include "platform/Process.h"
#include "process/CmdLine.h"
#include "process/SpawnImp.h"
#include "vexmar/files/File.h"
#include "vexmar/foundation/CString.h"
#include "vexmar/foundation/Thread.h"
#include "vexmar/messages/MsgManData.h"

namespace {

constexpr const char* kModule = "Portability";
constexpr const char* kSource = "basutspawnimp";
constexpr const char* kRevision = "$Revision: 1.1 $";
constexpr std::size_t kErrorBufferSize = 256;

Port_MsgManData& Message(int line) { return Port_MsgManData::createObject(kModule, kSource, line, kRevision); }

struct ErrorBuffer {
  char text[kErrorBufferSize];
};

// One error buffer per thread, made with the first spawn object.
Port_ThrThreadData<ErrorBuffer*>& ErrorBuffers() {
  static Port_ThrThreadData<ErrorBuffer*> buffers;
  return buffers;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Runs the program to its end: 0 and its exit code, or the error number.
int SpawnAndWait(const char* program, const char* const* argv, bool searchPath, int& exitCode) {
  // The program replaces argv[0], so a retry with a full path also shows that path to the child as
  // its name. The list must hold at least one entry and end with a null pointer.
  std::vector<const char*> args{program};
  for (const char* const* a = argv + 1; *a != nullptr; ++a) args.push_back(*a);
  args.push_back(nullptr);
  Port::platform::SpawnRequest request;
  request.argv = args.data();
  request.searchPath = searchPath;
  int pid = -1;
  if (int e = Port::platform::SpawnChild(request, pid)) return e;
  // Here the child did start, but its exit code could not be collected; errno is read before
  // anything else can change it.
  if (!Port::platform::ReapChild(pid, exitCode, true)) return errno;
  return 0;
}

}  // namespace

namespace Port::detail {

// Splits at blanks outside double quotes and keeps the quotes in the pieces: a "b c"d gives two
// arguments, a and "b c"d. A blank text succeeds with no arguments, which the caller must check,
// and an unclosed quote gives false.
bool SplitSpawnCommand(const char* text, std::vector<std::string>& args) {
  args.clear();
  const char* p = text;
  for (;;) {
    while (*p != '\0' && IsBlank(*p)) ++p;
    if (*p == '\0') return true;
    std::string arg;
    while (*p != '\0' && !IsBlank(*p)) {
      if (*p == '"') {
        // The next quote closes the section whatever stands before it; a backslash does not escape
        // it.
        const char* close = std::strchr(p + 1, '"');
        if (close == nullptr) return false;
        // Both quotes are copied, hence the + 1: for "b c" the closing quote is 4 characters on,
        // and 5 are appended.
        arg.append(p, static_cast<std::size_t>(close - p + 1));
        p = close + 1;
        continue;
      }
      arg += *p++;
    }
    args.push_back(std::move(arg));
  }
}

}  // namespace Port::detail

UT_SPAWNIMP::UT_SPAWNIMP() { ErrorBuffers(); }

UT_SPAWNIMP::UT_SPAWNIMP(const UT_SPAWNIMP& other)
    : childSig(other.childSig),
      childRetcode(other.childRetcode),
      spawnErrno(other.spawnErrno),
      name(other.name != nullptr ? Port::strdup(other.name) : nullptr),
      internalError(other.internalError) {}

UT_SPAWNIMP& UT_SPAWNIMP::operator=(const UT_SPAWNIMP& other) {
  if (this == &other) return *this;
  // The new name is made before the old one is freed, so an exception during the copy leaves this
  // object unchanged.
  char* copy = other.name != nullptr ? Port::strdup(other.name) : nullptr;
  delete[] name;
  name = copy;
  childSig = other.childSig;
  childRetcode = other.childRetcode;
  spawnErrno = other.spawnErrno;
  internalError = other.internalError;
  return *this;
}

UT_SPAWNIMP::~UT_SPAWNIMP() { delete[] name; }

int UT_SPAWNIMP::spawn(const char* command, bool wait) {
  internalError = false;
  if (command == nullptr) {
    // The three refusals in this method happen before the vector form is reached, so the name and
    // error number of an earlier spawn stay; errmsg looks at the internal flag first.
    Message(__LINE__).issueInternal("NULL command line.\n");
    internalError = true;
    return UT_SPAWN::Error;
  }
  std::vector<std::string> args;
  if (!Port::detail::SplitSpawnCommand(command, args)) {
    Message(__LINE__).issueInternal("Never found the closing quote in command line.\n");
    internalError = true;
    return UT_SPAWN::Error;
  }
  if (args.empty()) {
    Message(__LINE__).issueInternal("Empty command line.\n");
    internalError = true;
    return UT_SPAWN::Error;
  }
  // The program receives its arguments as a run-time library would pass
  // them: the quotes that kept white space together are not part of them.
  std::vector<std::string> unquoted;
  for (const std::string& a : args) unquoted.push_back(Port::UnquoteArgument(a));
  std::vector<const char*> argv;
  // The pointers are taken in a second loop, once unquoted has stopped growing; taken earlier,
  // they could dangle when the vector moves its strings. The vector must also outlive the call
  // below.
  for (const std::string& a : unquoted) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  return spawn(static_cast<int>(unquoted.size()), argv.data(), wait);
}

int UT_SPAWNIMP::spawn(int argc, const char* const* argv, bool wait) {
  if (argc <= 0 || argv == nullptr || argv[0] == nullptr) return UT_SPAWN::Error;
  internalError = false;
  spawnErrno = 0;
  delete[] name;
  name = Port::strdup(argv[0]);
  return wait ? runToEnd(argc, argv) : startDetached(argc, argv);
}

int UT_SPAWNIMP::startDetached(int argc, const char* const* argv) {
  // The length limit applies to detached starts; runToEnd has no such check.
  if (Port::JoinArguments(argc, argv).size() > Port::detail::kMaxSpawnLine) {
    Message(__LINE__).issueInternal("spawn - command line too long.\n");
    internalError = true;
    return UT_SPAWN::Error;
  }
  // Copying argc entries and adding the null here means the caller's array need not end with one.
  std::vector<const char*> args(argv, argv + argc);
  args.push_back(nullptr);
  Port::platform::SpawnRequest request;
  request.argv = args.data();
  // A name with a slash is used as a path, so "./tool" is not searched for while "tool" is.
  request.searchPath = std::strchr(argv[0], '/') == nullptr;
  int pid = -1;
  if (int e = Port::platform::SpawnChild(request, pid)) {
    spawnErrno = e;
    return UT_SPAWN::Error;
  }
  // Nobody waits for this child, so it is reaped in the background to leave no zombie. Its exit
  // code is not stored in the object.
  Port::platform::ReapInBackground(pid);
  return UT_SPAWN::Success;
}

int UT_SPAWNIMP::runToEnd(int argc, const char* const* argv) {
  std::vector<const char*> args(argv, argv + argc);
  args.push_back(nullptr);
  const bool search = std::strchr(argv[0], '/') == nullptr;
  int code = 0;
  int e = SpawnAndWait(argv[0], args.data(), search, code);
  if (e == EACCES && search) {
    // A directory of "PATH" with a program of that name that may not be run
    // stops the system's search: try every directory once more, in order.
    const char* path = Port::platform::getEnvironmentVariable("PATH");
    if (path == nullptr) path = Port::platform::getEnvironmentVariable("Path");
    std::string dirs = path != nullptr ? path : "";
    const char separator = Port::platform::SearchPathSeparator();
    std::size_t from = 0;
    // For "/a:/b", of length 5, the pieces start at 0 and 3, and from then becomes 6, which ends
    // the loop. An empty list gives one empty piece, which is skipped.
    while (from <= dirs.size()) {
      std::size_t to = dirs.find(separator, from);
      if (to == std::string::npos) to = dirs.size();
      std::string candidate = dirs.substr(from, to - from);
      from = to + 1;
      if (candidate.empty()) continue;
      // The slash is added only where it is missing: "/usr/bin" and "/usr/bin/" both lead to
      // "/usr/bin/tool".
      if (candidate.back() != '/') candidate += '/';
      candidate += argv[0];
      if (!Port::File::isfile(candidate.c_str())) continue;
      e = SpawnAndWait(candidate.c_str(), args.data(), false, code);
      // Success or a different error ends the search; a further EACCES moves on to the next
      // directory. If no candidate is found, e still holds the first EACCES and is reported below.
      if (e != EACCES) break;
    }
  }
  if (e != 0) {
    spawnErrno = e;
    return UT_SPAWN::Error;
  }
  // Set only after a completed run, so a failed start leaves the exit code of the previous one in
  // place.
  childRetcode = code;
  return UT_SPAWN::Success;
}

// The returned text lies in the calling thread's buffer and is overwritten by the next errmsg call
// on that thread, even for another object. It is empty when nothing went wrong, and longer
// messages are cut to 255 characters.
const char* UT_SPAWNIMP::errmsg() {
  char* text = ErrorBuffers().get()->text;
  text[0] = '\0';
  if (internalError) {
    std::snprintf(text, kErrorBufferSize, "%s", "Internal spawn error.");
  } else if (spawnErrno != 0) {
    std::snprintf(text, kErrorBufferSize, "%s:  %s", name != nullptr ? name : "",
                  Port::platform::ErrorText(spawnErrno).c_str());
  }
  return text;
}

UT_SPAWN::UT_SPAWN() : imp_(new UT_SPAWNIMP()) {}

// Copies get their own implementation object, so later spawns through one do not change what the
// other reports.
UT_SPAWN::UT_SPAWN(const UT_SPAWN& other) : imp_(new UT_SPAWNIMP(*other.imp_)) {}

UT_SPAWN& UT_SPAWN::operator=(const UT_SPAWN& other) {
  if (this != &other) *imp_ = *other.imp_;
  return *this;
}

UT_SPAWN::~UT_SPAWN() { delete imp_; }

UT_SPAWN::Status UT_SPAWN::spawn(char const* command, unsigned char wait) {
  // Any non-zero wait value means waiting, and the plain int result is turned back into a Status.
  return static_cast<Status>(imp_->spawn(command, wait != 0));
}

UT_SPAWN::Status UT_SPAWN::spawn(int argc, char const* const* argv, unsigned char wait) {
  return static_cast<Status>(imp_->spawn(argc, argv, wait != 0));
}

UT_SPAWN::Status UT_SPAWN::spawn_and_wait(char const* command) { return spawn(command, 1); }

UT_SPAWN::Status UT_SPAWN::spawn_and_wait(int argc, char const* const* argv) { return spawn(argc, argv, 1); }

// The string belongs to the object: the pointer ends its life with the next spawn that sets a
// name, an assignment, or the destructor.
char const* UT_SPAWN::get_name() const { return imp_->name; }

int UT_SPAWN::get_child_retcode() const { return imp_->childRetcode; }

int UT_SPAWN::get_child_sig() const { return imp_->childSig; }

int UT_SPAWN::get_spawn_errno() const { return imp_->spawnErrno; }

char const* UT_SPAWN::errmsg() { return imp_->errmsg(); }
