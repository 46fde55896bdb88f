// The helper modes of this test program: when it is started with
// "--process-helper <mode> ...", it does what the mode says and ends before
// the tests run. The tests start it as their child.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "ProcessTestSupport.h"
#include "platform/Process.h"
#include "vexmar/process/Halt.h"
#include "vexmar/process/PortProcess.h"
#include "vexmar/process/Spawn.h"

namespace {

using namespace std::chrono_literals;

// The arguments come from /proc/self/cmdline because this runs while kHelperRan is initialized,
// before main receives its argv. The system ends every argument there with a zero byte, so reading
// up to '\0' gives one string per argument and keeps empty ones: "prog\0\0x\0" gives "prog", ""
// and "x".
std::vector<std::string> OwnArguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> args;
  std::string arg;
  while (std::getline(in, arg, '\0')) args.push_back(arg);
  return args;
}

// The flush matters because stdout is fully buffered when it is a pipe. A parent that waits for
// this text while the helper sleeps or polls would otherwise not see it.
void Say(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// Writes n bytes in blocks of at most 65536, with PatternByte(i) at offset i, so a reader can work
// out every expected byte. For 200000 that is three full blocks and one of 3392 bytes; zero writes
// nothing.
void WriteBytes(std::size_t n) {
  std::string block;
  std::size_t done = 0;
  while (done < n) {
    block.clear();
    for (std::size_t i = 0; i < 65536 && done + i < n; ++i) block += process_test::PatternByte(done + i);
    std::fwrite(block.data(), 1, block.size(), stdout);
    done += block.size();
  }
  std::fflush(stdout);
}

// Starts the next level of a tree of helpers, then waits to be killed.
[[noreturn]] void Tree(int depth) {
  // The id is printed and flushed before the next level starts, so a tree of depth 3 gives three
  // lines, and a parent that has read three knows that all levels run.
  Say(std::to_string(Port::platform::OwnProcessId()) + "\n");
  if (depth > 1) {
    process_test::HelperArgs next({"tree", std::to_string(depth - 1)});
    UT_SPAWN spawn;
    spawn.spawn(next.argc(), next.argv(), 0);
  }
  // Bounds the life of a level that nobody kills.
  std::this_thread::sleep_for(20s);
  std::exit(0);
}

// -1 means that no handler has run yet; AwaitHandler waits for a value of zero or more.
std::atomic<int> gSeenAction{-1};
// GetAction has to be read inside the handler: once CheckHalt is over it gives another value, as
// the "action" and "after" lines of HaltSelf show.
void RecordAction() { gSeenAction = Port_Halt::GetAction(); }
void ExitOnHalt() { Port_Halt::SetHaltValue(Port_Halt::HaltExit); }

// Waits until the handler has run; false after five seconds.
bool AwaitHandler() {
  for (int i = 0; i < 5000 && gSeenAction.load() < 0; ++i) {
    Port_Halt::CheckHalt();
    std::this_thread::sleep_for(1ms);
  }
  return gSeenAction.load() >= 0;
}

// Sends a code to itself and tells what delivery and CheckHalt show.
void HaltSelf() {
  const unsigned long self = static_cast<unsigned long>(Port::platform::OwnProcessId());
  // This code is sent before a handler is set, so that the first CheckHalt takes it without
  // calling anything. The second code, sent after SetHandler, takes the other path.
  Port_Halt::SendSignal(self, Port_Halt::HaltStop);
  Say("pending " + std::to_string(Port_Halt::IsSignalDelivered(self)) + "\n");
  Say("value " + std::to_string(Port_Halt::CheckHalt()) + "\n");  // no handler: consumed
  Say("delivered " + std::to_string(Port_Halt::IsSignalDelivered(self)) + "\n");
  Port_Halt::SetHandler(&RecordAction);
  Port_Halt::SendSignal(self, Port_Halt::HaltAbort);
  Port_Halt::CheckHalt();
  Say("action " + std::to_string(gSeenAction.load()) + "\n");
  Say("after " + std::to_string(Port_Halt::GetAction()) + "\n");
  Port_Halt::SetHaltValue(Port_Halt::HaltStop);
  Say("halted " + std::to_string(Port_Halt::CheckForHaltCmd()) + "\n");
}

class Gather : public Port_Process {
 public:
  Gather() : Port_Process(0) {}
  std::string text;

 protected:
  void DispatchOutput(const char* out, unsigned char, void*) override { text += out; }
};

// Needs at least three arguments, which kHelperRan checks. The result becomes the exit code of the
// process.
int RunHelper(const std::vector<std::string>& a) {
  const std::string& mode = a[2];
  // A missing argument becomes an empty string instead of a read past the end; the number
  // conversions throw on it.
  auto arg = [&a](std::size_t i) { return i < a.size() ? a[i] : std::string(); };
  if (mode == "write") WriteBytes(std::stoull(arg(3)));
  else if (mode == "exit") return std::stoi(arg(3));
  else if (mode == "signal") {
    // Death by a signal does not flush stdio, so buffered text has to go out first.
    std::fflush(stdout);
    // A handler or an ignored signal taken over from elsewhere would change how the process ends,
    // so the default action is restored. The 100 below is reached when the raised signal does not
    // end the process.
    std::signal(std::stoi(arg(3)), SIG_DFL);
    std::raise(std::stoi(arg(3)));
    return 100;
  } else if (mode == "echo") {
    std::string line;
    std::getline(std::cin, line);
    Say("got:" + line + "\n");
  } else if (mode == "close-stdin") {
    // Closing comes before the message, so a parent that has read "closed" writes to a pipe this
    // process no longer reads. The sleep keeps the child alive meanwhile.
    std::fclose(stdin);
    Say("closed\n");
    std::this_thread::sleep_for(20s);
  } else if (mode == "sleep") {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(arg(3))));
  } else if (mode == "both") {
    std::fputs("to-stdout\n", stdout);
    // Flushing between the two streams fixes their order when both lead to the same pipe.
    std::fflush(stdout);
    std::fputs("to-stderr\n", stderr);
    std::fflush(stderr);
  } else if (mode == "crlf") {
    Say("a\r\nb\rc");
  } else if (mode == "tree") {
    Tree(std::stoi(arg(3)));
  } else if (mode == "port-process") {
    Gather run;
    run.Run((process_test::SelfPath() + " --process-helper crlf").c_str());
    // A raw carriage return would be removed by the Process that reads this helper, so it is
    // spelled out as "<CR>" to survive the second pipe.
    for (char c : run.text) Say(c == '\r' ? "<CR>" : std::string(1, c));
  } else if (mode == "halt-own") {
    Say("slot " + std::to_string(Port_Halt::OwnSlot()) + "\n");
  } else if (mode == "halt-self") {
    HaltSelf();
  } else if (mode == "halt-wait") {
    // The handler is set before "ready" is printed, because the parent sends its code as soon as
    // it has read that line.
    Port_Halt::SetHandler(&RecordAction);
    Say("ready " + std::to_string(Port::platform::OwnProcessId()) + "\n");
    if (!AwaitHandler()) return 2;
    Say("action " + std::to_string(gSeenAction.load()) + "\n");
  } else if (mode == "halt-exit") {
    Port_Halt::SetHandler(&ExitOnHalt);
    Port_Halt::SendSignal(static_cast<unsigned long>(Port::platform::OwnProcessId()), Port_Halt::HaltExit);
    Port_Halt::CheckHalt();  // ends the process with status 0
    return 3;
  } else if (mode == "halt-sigint") {
    Port_Halt::SetHandler(&RecordAction);
    // Start has to come before the raise: with its default action SIGINT would end the process.
    Port_Halt::Start();
    std::raise(SIGINT);
    if (!AwaitHandler()) return 2;
    Say("action " + std::to_string(gSeenAction.load()) + "\n");
    Port_Halt::Stop();
  } else if (mode == "halt-send") {
    const unsigned long target = std::stoul(arg(3));
    Port_Halt::SendSignal(target, static_cast<Port_Halt::HaltCode>(std::stoi(arg(4))));
    // Gives the target about five seconds to take the code, then reports the delivery state
    // whatever it is.
    for (int i = 0; i < 5000 && Port_Halt::IsSignalDelivered(target) == 0; ++i) std::this_thread::sleep_for(1ms);
    Say("delivered " + std::to_string(Port_Halt::IsSignalDelivered(target)) + "\n");
  } else {
    std::fprintf(stderr, "unknown helper mode %s\n", mode.c_str());
    return 99;
  }
  return 0;
}

// Runs before the tests when the program was started as a helper.
const bool kHelperRan = [] {
  const std::vector<std::string> args = OwnArguments();
  if (args.size() < 3 || args[1] != process_test::kHelperSwitch) return false;
  // std::exit does not return, so neither main nor a test runs in a helper. It runs the exit
  // handlers and flushes stdio.
  std::exit(RunHelper(args));
}();

}  // namespace
