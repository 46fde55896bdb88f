// Every writer of the library under every I/O fault the platform layer can
// inject, as one table: for each writer, a clean run counts the writes,
// syncs, closes and renames it makes and gives the content it leaves; then
// each of those calls in turn is made to fail (or to move only part of its
// bytes). Each run either completes, leaving what the clean run left, or
// reports the failure with the injected error and leaves the old content of
// its target byte for byte (no new target, no file beside it). The real
// limits follow: a file-size limit in a child process and a full device.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "files/FileImp.h"
#include "files/FileTree.h"
#include "messages/RecordingDispatcher.h"
#include "platform/IoFault.h"
#include "system/RegistryFixture.h"
#include "vexmar/coding/Compress.h"
#include "vexmar/files/File.h"
#include "vexmar/files/FileDesc.h"
#include "vexmar/files/UtFileEncode.h"
#include "vexmar/files/ZipFile.h"
#include "vexmar/streams/Stream.h"

namespace {

using Port::File;
using Port::Stream;
using Port::platform::IoCall;
using Port::platform::IoFault;

constexpr std::array<IoCall, 4> kCalls = {IoCall::Write, IoCall::Sync, IoCall::Close, IoCall::Rename};

const char* NameOf(IoCall call) {
  switch (call) {
    case IoCall::Write: return "write";
    case IoCall::Sync: return "sync";
    case IoCall::Close: return "close";
    case IoCall::Rename: return "rename";
  }
  return "?";
}

// --- The faults ---------------------------------------------------------------

// What the chosen call does.
enum class Effect {
  Short,           // moves half its bytes; every later call goes through
  ShortThenFails,  // moves half its bytes; every later write fails (a disk that fills)
  FailsFromThen,   // fails, and so does every later call of its kind (a full disk)
  FailsOnce,       // fails; later calls go through
};

struct Fault {
  const char* what;
  IoCall call;
  Effect effect;
  int error;  // 0 for a short count alone
};

const Fault kFaults[] = {
    {"a short write", IoCall::Write, Effect::Short, 0},
    {"a short write, then no space", IoCall::Write, Effect::ShortThenFails, ENOSPC},
    {"no space", IoCall::Write, Effect::FailsFromThen, ENOSPC},
    {"EIO on write", IoCall::Write, Effect::FailsOnce, EIO},
    {"a failed fsync", IoCall::Sync, Effect::FailsOnce, EIO},
    {"a failed close", IoCall::Close, Effect::FailsOnce, EDQUOT},
    {"a failed rename", IoCall::Rename, Effect::FailsOnce, EXDEV},
};

// Stands in front of every kind of call for its scope: counts each kind,
// and when a fault is given, applies it to the `nth` call of its kind.
// The hooks may be asked on any thread.
class ScopedFaultPlan {
 public:
  ScopedFaultPlan() : ScopedFaultPlan(nullptr, 0) {}
  ScopedFaultPlan(const Fault* fault, int nth) : fault_(fault), nth_(nth) {
    for (IoCall call : kCalls) Port::platform::setIoFaultHook(call, &Answer, this);
  }
  ~ScopedFaultPlan() {
    for (IoCall call : kCalls) Port::platform::setIoFaultHook(call, nullptr, nullptr);
  }
  ScopedFaultPlan(const ScopedFaultPlan&) = delete;
  ScopedFaultPlan& operator=(const ScopedFaultPlan&) = delete;

  int count(IoCall call) const { return counts_[static_cast<int>(call)]; }

 private:
  static IoFault Answer(IoCall call, std::size_t requested, void* context) {
    auto* self = static_cast<ScopedFaultPlan*>(context);
    const int n = ++self->counts_[static_cast<int>(call)];
    const Fault* f = self->fault_;
    if (f == nullptr || call != f->call || n < self->nth_) return Port::platform::kNoFault;
    if (n == self->nth_) {
      if (f->effect == Effect::Short || f->effect == Effect::ShortThenFails) {
        return IoFault{static_cast<long long>(requested / 2 > 0 ? requested / 2 : 1), 0};
      }
      return IoFault{0, f->error};
    }
    if (f->effect == Effect::Short || f->effect == Effect::FailsOnce) return Port::platform::kNoFault;
    return IoFault{0, f->error};
  }

  const Fault* fault_;
  int nth_;
  std::array<std::atomic<int>, 4> counts_{};
};

// --- The writers --------------------------------------------------------------

// What a writer reports: whether it completed and, when it has one, the
// error number it gives for a failure (-1 when its interface has none).
struct Outcome {
  bool ok;
  int error;
};

// How much of a target a failure may leave changed.
enum class Keeps {
  Whole,   // the old content byte for byte, or no file when there was none
  Prefix,  // the old content, then a prefix of what the clean run appended
};

// The bytes a writer writes: random letters, so that a part out of place
// shows and the compression records stay large.
std::string NewBytes(std::size_t n) {
  std::mt19937 random(23);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>('a' + random() % 26);
  return s;
}

const std::string kOld = std::string(5000, 'o') + "end\n";
const std::string kNew = NewBytes(100000);

// One writer of the table. `prepare` makes the old state in `dir` (called
// before every run), `target` names the file the writer changes and `run`
// writes it.
struct Writer {
  const char* name;
  Keeps keeps;
  std::function<void(const std::string& dir)> prepare;
  std::function<std::string(const std::string& dir)> target;
  std::function<Outcome(const std::string& dir)> run;
};

void Put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The file tests' byte helpers, for the writers' folders.
struct Bytes : FileTree {
  using FileTree::Contents;
  using FileTree::Exists;
};

std::string Read(const std::string& path) { return Bytes::Contents(path); }
bool Exists(const std::string& path) { return Bytes::Exists(path); }

std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

Outcome FileOutcome(bool ok) { return {ok, ok ? 0 : File::geterror()}; }

// The old target and the source of the copy family.
void OldTargetAndSource(const std::string& dir) {
  Put(dir + "/to", kOld);
  Put(dir + "/from", kNew);
}

std::string To(const std::string& dir) { return dir + "/to"; }

// A stream appending to the old target, used as the interface shows it:
// written, then closed, and the close tells whether it all went.
Outcome StreamAppend(const std::string& path) {
  File::clearerror();
  Stream* s = File::open(path.c_str(), Stream::Append, false);
  if (s == nullptr) return {false, File::geterror()};
  s->write(reinterpret_cast<const unsigned char*>(kNew.data()), kNew.size());
  return FileOutcome(File::close(s));
}

// A stream appending to the old target, put on storage before it is
// closed; the first failure is the one reported.
Outcome StreamAppendToStorage(const std::string& path) {
  File::clearerror();
  Stream* s = File::open(path.c_str(), Stream::Append, false);
  if (s == nullptr) return {false, File::geterror()};
  s->write(reinterpret_cast<const unsigned char*>(kNew.data()), kNew.size());
  const bool stored = s->flush(true);
  const int error = errno;
  const bool closed = File::close(s);
  if (!stored) return {false, error};
  return FileOutcome(closed);
}

// The archive ExtractFileAs reads, made by the fixture for each test.
std::string gArchive;

std::vector<Writer> FileWriters() {
  return {
      {"stream write and close", Keeps::Prefix, [](const std::string& d) { Put(To(d), kOld); }, To,
       [](const std::string& d) { return StreamAppend(To(d)); }},
      {"stream flush to storage", Keeps::Prefix, [](const std::string& d) { Put(To(d), kOld); }, To,
       [](const std::string& d) { return StreamAppendToStorage(To(d)); }},
      {"copy", Keeps::Whole, OldTargetAndSource, To,
       [](const std::string& d) { return FileOutcome(File::copy((d + "/from").c_str(), To(d).c_str())); }},
      {"copy_p", Keeps::Whole, OldTargetAndSource, To,
       [](const std::string& d) { return FileOutcome(File::copy_p((d + "/from").c_str(), To(d).c_str())); }},
      {"copy_p_v", Keeps::Whole, OldTargetAndSource, To,
       [](const std::string& d) { return FileOutcome(File::copy_p_v((d + "/from").c_str(), To(d).c_str())); }},
      {"append", Keeps::Whole, OldTargetAndSource, To,
       [](const std::string& d) { return FileOutcome(File::append((d + "/from").c_str(), To(d).c_str())); }},
      {"append to a new file", Keeps::Whole,
       [](const std::string& d) {
         std::filesystem::remove(To(d));
         Put(d + "/from", kNew);
       },
       To,
       [](const std::string& d) { return FileOutcome(File::append((d + "/from").c_str(), To(d).c_str())); }},
      {"appendline", Keeps::Whole, [](const std::string& d) { Put(To(d), kOld); }, To,
       [](const std::string& d) { return FileOutcome(File::appendline(kNew.c_str(), To(d).c_str())); }},
      {"touchfile of a new file", Keeps::Whole, [](const std::string& d) { std::filesystem::remove(To(d)); }, To,
       [](const std::string& d) { return FileOutcome(File::touchfile(To(d).c_str())); }},
      {"encoded dump", Keeps::Whole, [](const std::string& d) { Put(To(d), kOld); }, To,
       [](const std::string& d) {
         UT_FILEENCODE data;
         for (std::size_t at = 0; at < kNew.size(); at += 1000) data.writeline(kNew.substr(at, 999).c_str());
         File::clearerror();
         return FileOutcome(data.dump(To(d).c_str(), 1) != 0);
       }},
      {"plain dump", Keeps::Whole, [](const std::string& d) { Put(To(d), kOld); }, To,
       [](const std::string& d) {
         UT_FILEENCODE data;
         data.writeline(kNew.c_str());
         File::clearerror();
         return FileOutcome(data.dump(To(d).c_str(), 0) != 0);
       }},
      {"compression records", Keeps::Prefix, [](const std::string& d) { Put(To(d), kOld); }, To,
       [](const std::string& d) {
         const int fd = ::open(To(d).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
         if (fd < 0) return Outcome{false, errno};
         testing_msg::CallLog log;
         testing_msg::RecordingDispatcher dispatcher(log);
         testing_msg::ScopedConnection connection(&dispatcher);
         Port_Compress packer;
         errno = 0;
         const std::size_t written =
             packer.Write(Port::FileDesc(fd), reinterpret_cast<const unsigned char*>(kNew.data()), kNew.size());
         const Outcome outcome{written > 0, written > 0 ? 0 : -1};
         ::close(fd);
         return outcome;
       }},
      {"zip member extracted", Keeps::Whole, [](const std::string& d) { Put(To(d), kOld); }, To,
       [](const std::string& d) {
         Port::ZipFile zip(gArchive.c_str());
         if (!zip.Open() || !zip.OpenFile("member.txt")) return Outcome{false, -2};
         File::clearerror();
         return FileOutcome(zip.ExtractFileAs(To(d).c_str()));
       }},
  };
}

// --- The walk ---------------------------------------------------------------

struct Snapshot {
  bool exists;
  std::string content;
  std::vector<std::string> names;
};

Snapshot Take(const std::string& dir, const std::string& target) {
  return {Exists(target), Read(target), Listing(dir)};
}

// What is wrong with a run that gave `got`, from the old state `before`
// (and, when known, the state `done` a clean run leaves); empty when the
// run completed or reported its failure with `error` and kept the old
// content.
std::string Judge(const Writer& w, const Snapshot& before, const Snapshot* done, const Snapshot& after,
                  const Outcome& got, int error) {
  if (got.ok) {
    if (done == nullptr) return "reported success";
    if (after.content != done->content) {
      return "reported success but left " + std::to_string(after.content.size()) + " bytes, not " +
             std::to_string(done->content.size());
    }
    return after.names == done->names ? "" : "reported success but the folder differs";
  }
  std::string wrong;
  if (got.error != -1 && got.error != error) {
    wrong += "error " + std::to_string(got.error) + " reported, not " + std::to_string(error) + "; ";
  }
  if (after.names != before.names) wrong += "files made or left beside the target; ";
  if (after.exists != before.exists) wrong += "the target made or lost; ";
  const bool oldKept = after.content.compare(0, before.content.size(), before.content) == 0;
  if (w.keeps == Keeps::Whole && after.content != before.content) {
    wrong += "the old content changed (" + std::to_string(after.content.size()) + " bytes, not " +
             std::to_string(before.content.size()) + "); ";
  } else if (!oldKept) {
    wrong += "the old content changed; ";
  } else if (done != nullptr) {
    const std::string added = after.content.substr(before.content.size());
    if (added.size() > done->content.size() - before.content.size() ||
        done->content.compare(before.content.size(), added.size(), added) != 0) {
      wrong += "what was added is not a part of what the clean run wrote; ";
    }
  }
  return wrong;
}

// Runs `w` in `dir` once clean and then under each fault at each call of
// the fault's kind that the clean run made.
void WalkFaults(const Writer& w, const std::string& dir, std::array<int, 4>* reached = nullptr) {
  const std::string target = w.target(dir);
  w.prepare(dir);
  const Snapshot before = Take(dir, target);
  Outcome clean;
  std::array<int, 4> counts{};
  {
    ScopedFaultPlan counting;
    clean = w.run(dir);
    for (IoCall call : kCalls) counts[static_cast<int>(call)] = counting.count(call);
  }
  ASSERT_TRUE(clean.ok) << w.name << ": the clean run, error " << clean.error;
  if (reached != nullptr) {
    for (std::size_t i = 0; i < counts.size(); ++i) (*reached)[i] += counts[i];
  }
  const Snapshot done = Take(dir, target);
  ASSERT_GT(counts[static_cast<int>(IoCall::Write)] + counts[static_cast<int>(IoCall::Close)], 0)
      << w.name << ": the hooks see nothing of it";

  for (const Fault& f : kFaults) {
    const int calls = counts[static_cast<int>(f.call)];
    for (int nth = 1; nth <= calls; ++nth) {
      w.prepare(dir);
      Outcome got;
      {
        ScopedFaultPlan plan(&f, nth);
        got = w.run(dir);
      }
      const std::string what = std::string(w.name) + ", " + f.what + " at " + NameOf(f.call) + " " +
                               std::to_string(nth) + " of " + std::to_string(calls);
      if (f.effect == Effect::Short) {
        EXPECT_TRUE(got.ok) << what << ": a short count alone is no failure, error " << got.error;
      }
      EXPECT_EQ(Judge(w, before, &done, Take(dir, target), got, f.error), "") << what;
    }
  }
}

// Limits the size of every file this process writes to 32 KiB; a write
// past it fails with EFBIG instead of ending the process.
void LimitFileSize() {
  ::signal(SIGXFSZ, SIG_IGN);
  const struct rlimit limit = {32 * 1024, 32 * 1024};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(100);
}

// In a child: under the limit, `w` run in `dir` must fail with EFBIG and
// keep the old state `before`.
[[noreturn]] void RunOneUnderFileSizeLimit(const Writer& w, const Snapshot& before, const std::string& dir) {
  LimitFileSize();
  const Outcome got = w.run(dir);
  const std::string why = Judge(w, before, nullptr, Take(dir, w.target(dir)), got, EFBIG);
  if (!why.empty()) std::fprintf(stderr, "%s: %s\n", w.name, why.c_str());
  std::_Exit(why.empty() ? 0 : 1);
}

// In a child: writes may not reach past 32 KiB (SIGXFSZ ignored), which
// every writer's data crosses. Each must report EFBIG, keep the old content
// and add at most a part of what its clean run in `cleanBase` wrote; the
// violations go to stderr and the exit code is their number.
[[noreturn]] void RunUnderFileSizeLimit(const std::vector<Writer>& writers, const std::string& base,
                                        const std::string& cleanBase) {
  std::vector<Snapshot> before, done;
  for (const Writer& w : writers) {
    const std::string clean = cleanBase + "/" + w.name;
    std::filesystem::create_directories(clean);
    w.prepare(clean);
    if (!w.run(clean).ok) std::_Exit(101);
    done.push_back(Take(clean, w.target(clean)));
    const std::string dir = base + "/" + w.name;
    std::filesystem::create_directories(dir);
    w.prepare(dir);
    before.push_back(Take(dir, w.target(dir)));
  }
  LimitFileSize();
  int wrong = 0;
  for (std::size_t i = 0; i < writers.size(); ++i) {
    const Writer& w = writers[i];
    const std::string dir = base + "/" + w.name;
    const Outcome got = w.run(dir);
    const std::string why = got.ok ? std::string("completed past the limit")
                                   : Judge(w, before[i], &done[i], Take(dir, w.target(dir)), got, EFBIG);
    if (!why.empty()) {
      std::fprintf(stderr, "%s: %s\n", w.name, why.c_str());
      ++wrong;
    }
  }
  std::_Exit(wrong);
}

// A zip archive of one deflated member holding the new bytes.
std::string MakeArchive(const std::string& dir) {
  const std::string src = dir + "/member.txt";
  Put(src, kNew);
  const std::string archive = dir + "/archive.zip";
  const std::string command = "cd '" + dir + "' && zip -q -9 archive.zip member.txt >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << "is the zip program installed? scripts/setup";
  std::filesystem::remove(src);
  return archive;
}

class WriterFaultTest : public FileTree {
 protected:
  void SetUp() override {
    FileTree::SetUp();
    std::filesystem::create_directory(Path("zip"));
    gArchive = MakeArchive(Path("zip"));
  }
};

TEST_F(WriterFaultTest, EveryFileWriterCompletesOrReportsAndKeepsTheOldContent) {
  std::array<int, 4> reached{};
  for (const Writer& w : FileWriters()) {
    const std::string dir = Path(w.name);
    std::filesystem::create_directory(dir);
    WalkFaults(w, dir, &reached);
  }
  for (IoCall call : kCalls) EXPECT_GT(reached[static_cast<int>(call)], 0) << NameOf(call) << " faults reach no writer";
}

// The writers that have data to write (touchfile has none).
std::vector<Writer> DataWriters() {
  std::vector<Writer> writers = FileWriters();
  std::erase_if(writers, [](const Writer& w) { return std::strncmp(w.name, "touchfile", 9) == 0; });
  return writers;
}

using WriterFaultDeathTest = WriterFaultTest;

TEST_F(WriterFaultDeathTest, AFileSizeLimitFailsEveryWriterWithEFBIGAndKeepsTheOldContent) {
  EXPECT_EXIT(RunUnderFileSizeLimit(DataWriters(), Path("limited"), Path("clean")), ::testing::ExitedWithCode(0), "");
}

// In a child: a temporary file, named and registered, whose writing
// failed (at the file-size limit, and on no space) is reported and then
// removed when the process ends normally.
[[noreturn]] void FailTemporaryFilesAndEnd(const std::string& folder) {
  Port::detail::FileState* state = Port::detail::CurrentFileState();
  char* dir = new char[folder.size() + 1];
  std::memcpy(dir, folder.c_str(), folder.size() + 1);
  delete[] state->temporaryDirectory;
  state->temporaryDirectory = dir;
  LimitFileSize();
  const Fault noSpace = {"no space", IoCall::Write, Effect::FailsFromThen, ENOSPC};
  const std::string bytes = kNew;
  for (const int expected : {EFBIG, ENOSPC}) {
    const std::string name = File::tmpnam(nullptr);
    if (!File::addtmpnam(name.c_str())) std::_Exit(10);
    // Small enough for the limit when no space is injected.
    const std::string part = expected == EFBIG ? bytes : bytes.substr(0, 1000);
    Outcome got;
    {
      std::unique_ptr<ScopedFaultPlan> plan;
      if (expected == ENOSPC) plan = std::make_unique<ScopedFaultPlan>(&noSpace, 1);
      Stream* s = File::open(name.c_str(), Stream::Write, true);
      if (s == nullptr) std::_Exit(11);
      s->write(reinterpret_cast<const unsigned char*>(part.data()), part.size());
      got = FileOutcome(File::close(s));
    }
    if (got.ok) std::_Exit(12);
    if (got.error != expected) std::_Exit(13);
    if (!Exists(name)) std::_Exit(14);
  }
  std::exit(0);
}

TEST_F(WriterFaultDeathTest, TemporaryFilesThatFailedAreRemovedAtTheEnd) {
  std::filesystem::create_directory(Path("tmp"));
  EXPECT_EXIT(FailTemporaryFilesAndEnd(Path("tmp")), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Listing(Path("tmp")), std::vector<std::string>{});
}

// A target that is a device is written in place by the streams, the copy
// family, dump and the records; an extraction replaces its target by name,
// so it has no place here.
TEST_F(WriterFaultTest, AFullDeviceFailsEveryWriterWithENOSPC) {
  ASSERT_TRUE(Exists("/dev/full"));
  std::vector<Writer> writers = DataWriters();
  std::erase_if(writers, [](const Writer& w) { return std::strncmp(w.name, "zip", 3) == 0; });
  for (const Writer& w : writers) {
    const std::string dir = Path(w.name);
    std::filesystem::create_directory(dir);
    w.prepare(dir);
    std::filesystem::remove(w.target(dir));
    std::filesystem::create_symlink("/dev/full", w.target(dir));
    const Outcome got = w.run(dir);
    EXPECT_FALSE(got.ok) << w.name;
    if (got.error != -1) {
      EXPECT_EQ(got.error, ENOSPC) << w.name;
    }
    EXPECT_TRUE(std::filesystem::is_symlink(w.target(dir))) << w.name << ": the device's name was replaced";
  }
  struct stat st {};
  ASSERT_EQ(::stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode)) << "/dev/full is still the device";
}

// --- The registry ------------------------------------------------------------

class RegistryWriterFaultTest : public test_system::RegistryFixture {
 protected:
  // Setting a value of the current user's root, over a store that holds
  // the old one.
  Writer SetValue() const {
    return {"registry set value", Keeps::Whole,
            [](const std::string&) {
              ASSERT_TRUE(Port_Registry::CreateKey(CU(), "faults", ""));
              ASSERT_TRUE(Port_Registry::SetDataValue(CU(), "faults", "v", "old"));
            },
            [this](const std::string&) { return storeFile(); },
            [](const std::string&) {
              return Outcome{Port_Registry::SetDataValue(CU(), "faults", "v", kNew.c_str()), -1};
            }};
  }
};

TEST_F(RegistryWriterFaultTest, SettingAValueCompletesOrFailsAndKeepsTheOldStore) {
  WalkFaults(SetValue(), folder());
  EXPECT_EQ(Query(CU(), "faults", "v"), "old") << "the last run was prepared, not written";
}

using RegistryWriterFaultDeathTest = RegistryWriterFaultTest;

TEST_F(RegistryWriterFaultDeathTest, AFileSizeLimitFailsASetAndKeepsTheOldStore) {
  const Writer w = SetValue();
  w.prepare(folder());
  const Snapshot before = Take(folder(), storeFile());
  EXPECT_EXIT(RunOneUnderFileSizeLimit(w, before, folder()), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Query(CU(), "faults", "v"), "old");
}

}  // namespace
