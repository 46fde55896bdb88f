// RunStats.cpp: reports of a tool run to the run-statistics component.
#include "vexmar/time/RunStats.h"

#include <atomic>
#include <mutex>
#include <string>

#include "components/LibrarySearch.h"
#include "vexmar/components/Factory.h"
#include "vexmar/components/RefCountPtr.h"
#include "vexmar/env/Env.h"
#include "vexmar/files/File.h"
#include "vexmar/files/FileName.h"
#include "vexmar/system/XUID.h"

namespace {

constexpr const char* kLibrary = "libSvcC_QualityData";
constexpr const char* kOffVariable = "VEXMAR_RUNSTATS_OFF";

enum State : int { kUnknown, kOn, kOff };

std::atomic<int> gState{kUnknown};
std::atomic<bool> gReached{false};

using Writer = SvcI::IRunStatisticsWriter;

// Decides once whether reports are on; every thread that asks before the
// decision is made reaches the same one.
bool ReportsWanted() {
  int state = gState.load(std::memory_order_acquire);
  if (state == kUnknown) {
    const int decided = Port_Env::GetEnv(kOffVariable) != nullptr ? kOff : kOn;
    gState.compare_exchange_strong(state, decided, std::memory_order_acq_rel);
    state = gState.load(std::memory_order_acquire);
  }
  return state == kOn;
}

void SwitchOff() { gState.store(kOff, std::memory_order_release); }

// The component library is searched through the installation roots that are
// set, then beside this library; a report never ends the process. It is
// loaded once, by the first report, while the others wait: threads that
// asked the factory together would each run the library's entry point.
bool LoadComponent() {
  static std::once_flag once;
  static bool loaded = false;
  std::call_once(once, [] {
    const std::string beside = KexP::detail::PortabilityLibraryDirectory();
    loaded = KexP::Factory::LoadLibraryFactory(Port::StringBase<char>(kLibrary),
                                               Port::StringBase<char>(beside.c_str()),
                                               KexP::Factory::InstallRoots::WhenSet);
  });
  return loaded;
}

// The running program's file tail without its last extension: "vmrutil"
// for ".../bin/vmrutil", "tool.x" for "tool.x.exe".
std::string ProgramName() {
  std::string tail = Port::File::get_exe_filename().GetTail().GetBuffer();
  const std::size_t dot = tail.rfind('.');
  if (dot != std::string::npos && dot > 0) tail.erase(dot);
  return tail;
}

template <class Call>
void Report(Call call) {
  if (!ReportsWanted()) return;
  const std::string program = ProgramName();
  if (!LoadComponent()) {
    SwitchOff();
    return;
  }
  const CommonI::RefCountPtr<KexI::IInterface> instance = KexP::Factory::CreateInstanceRef(Writer::ClassId());
  if (!instance) return;
  auto* writer = static_cast<Writer*>(instance->GetInterface(Writer::Id()));
  if (writer == nullptr) return;
  call(*writer, program.c_str());
  gReached.store(true, std::memory_order_release);
}

}  // namespace

const Port::XUID& SvcI::IRunStatisticsWriter::Id() {
  static const Port::XUID* const id = new Port::XUID(0xd76beb0eb9cc4a5fULL, 0x860e8738ab63698bULL);
  return *id;
}

const Port::XUID& SvcI::IRunStatisticsWriter::ClassId() {
  static const Port::XUID* const id = new Port::XUID(0x0463a876765f4f18ULL, 0x98f844f74487643dULL);
  return *id;
}

namespace Port::RunStats {

void Start() {
  Report([](Writer& writer, const char* program) { writer.Start(program); });
}

void Record() {
  Report([](Writer& writer, const char* program) { writer.Record(program); });
}

void RecordWithError(SvcI::IRunStatisticsErrorCode code) {
  Report([code](Writer& writer, const char* program) { writer.RecordWithError(program, code); });
}

bool IsReporting() {
  return gReached.load(std::memory_order_acquire) && gState.load(std::memory_order_acquire) == kOn;
}

}  // namespace Port::RunStats
