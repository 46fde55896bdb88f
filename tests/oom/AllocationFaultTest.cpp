// Out-of-memory injection: each main operation of strings, arrays, the
// message path, the command line and streams is run once for every
// allocation it makes, with that allocation failing. Each run must either
// complete or take the library's out-of-memory path (the report, exit 19):
// never a crash, a hang or a leak (the sanitizer tree runs these).
//
// The failing allocation is either a vmr_malloc family call (the hook inside
// the library) or an operator new, which this program replaces: a failing
// new does what the standard one does when the heap is exhausted, and calls
// the new-handler the library installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <string>

#include "foundation/AllocationFaults.h"
#include "vexmar/Portability.h"
#include "vexmar/cmdline/CmdArgs.h"
#include "vexmar/cmdline/CmdOpcodes.h"

#if defined(PORT_FAULT_INJECTION)

namespace faults = Port::detail::AllocationFaults;

namespace {

void* allocate(std::size_t size) {
  if (faults::ShouldFail()) {
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();  // the library's handler reports and ends the process
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

// A failing nothrow new gives null, as the standard one does when the
// new-handler is gone; with the library's handler it never returns.
void* allocateNothrow(std::size_t size) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateNothrow(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateNothrow(size); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Exit codes of a run: the armed failure never came, the operation coped
// with it, or the library's out-of-memory exit.
constexpr int kNotReached = 42;
constexpr int kCompleted = 0;
constexpr int kOutOfMemory = 19;

void strings() {
  Port::StringBase<char> s("The quick brown fox");
  s += " jumps over the lazy dog";
  Port::StringBase<char> copy = s;
  copy.Replace("o", "0");
  copy.Insert(3, "<inserted text>");
  Port::StringBase<wchar_t> wide(L"wide text");
  wide += L" grows";
  if (copy.GetLength() == 0 || wide.GetLength() == 0) std::abort();
}

void arrays() {
  long long* data = nullptr;
  UT_PORT_DARRAY array(reinterpret_cast<void**>(&data), sizeof(long long), 8, 1);
  for (long long i = 0; i < 100; ++i) {
    auto* slot = static_cast<long long*>(array.getaddr(i));
    if (slot == nullptr) return;  // no memory: the array stays as it was
    *slot = i;
  }
  array.a_shift(10, 5);
  array.a_resetnum(20);
}

void messages() {
  for (int i = 0; i < 3; ++i)
    Port_MsgManData::createObject("Portability", "AllocationFaultTest", __LINE__, "$Revision: 1 $")
        .issueStatus("status %d of %s\n", i, "the injection walk");
  Port_MsgManData::createObject("Portability", "AllocationFaultTest", __LINE__, "$Revision: 1 $")
      .issueWarning("a warning with a long text that the default manager breaks at the line width, "
                    "%s and %d\n", "once more", 42);
}

void commandLine() {
  UT_CMDOPCODES ops("tool (run [-n <count>] {<file>}) | (list <what>)");
  const char* words[] = {"run", "-n", "3", "a.txt", "b.txt"};
  UT_CMDARGS args(5, words, &ops);
  if (!args.iserror()) {
    char* line = args.getcmdline();
    delete[] line;
  }
}

void streams() {
  const std::string name =
      (std::filesystem::temp_directory_path() / ("vmr_oom_stream_" + std::to_string(std::rand()))).string();
  {
    Port::Stream out(name.c_str(), Port::Stream::Write);
    for (int i = 0; i < 20; ++i) out.writeline("a line of the stream under test");
    out << 42 << " " << 3.5;
    out.flush();
  }
  {
    Port::Stream in(name.c_str(), Port::Stream::Read);
    std::string line;
    while (in.readline(line) > 0) {
    }
  }
  std::remove(name.c_str());
}

struct Operation {
  const char* name;
  void (*run)();
};

void PrintTo(const Operation& op, std::ostream* os) { *os << op.name; }

constexpr Operation kOperations[] = {
    {"strings", &strings},         {"arrays", &arrays},   {"messages", &messages},
    {"command line", &commandLine}, {"streams", &streams},
};

// Runs `op` in a child with its n-th allocation failing; returns the exit code.
int runFailing(const Operation& op, long n) {
  int code = -1;
  const auto recorded = [&code](int status) {
    for (int c : {kNotReached, kCompleted, kOutOfMemory})
      if (::testing::ExitedWithCode(c)(status)) code = c;
    return code != -1;
  };
  EXPECT_EXIT(
      {
        faults::FailAfter(n);
        op.run();
        std::exit(faults::Pending() ? kNotReached : kCompleted);
      },
      recorded, "")
      << op.name << ", allocation " << n;
  return code;
}

class AllocationFaultTest : public ::testing::TestWithParam<Operation> {};

TEST_P(AllocationFaultTest, EveryFailingAllocationCompletesOrTakesTheOutOfMemoryPath) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const Operation& op = GetParam();
  op.run();  // warm-up: what is built once per process is built before the walk
  int outOfMemory = 0;
  long n = 1;
  for (; n <= 5000; ++n) {
    const int code = runFailing(op, n);
    if (code == kNotReached || code == -1) break;
    if (code == kOutOfMemory) ++outOfMemory;
  }
  EXPECT_LT(n, 5000) << op.name << ": the walk did not end";
  EXPECT_GT(n, 1) << op.name << ": the operation allocates nothing";
  EXPECT_GT(outOfMemory, 0) << op.name;
}

INSTANTIATE_TEST_SUITE_P(Operations, AllocationFaultTest, ::testing::ValuesIn(kOperations),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

}  // namespace

#else

TEST(AllocationFaultTest, NeedsALibraryBuiltWithFaultInjection) {
  GTEST_SKIP() << "configure with -DPORT_FAULT_INJECTION=ON (make sanitize does)";
}

#endif
