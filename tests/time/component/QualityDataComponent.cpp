// QualityDataComponent.cpp
//
// Test stand-in for the run-statistics component "libSvcC_QualityData":
// its entry point and every writer call append one line to the file that
// "VMR_TEST_RUNSTATS_LOG" names ("load", "start <program>",
// "record <program>", "error <code> <program>"), so that a test can read
// what reached it, from a child process as well.
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "components/libs/TestComponents.h"
#include "vexmar/time/RunStats.h"

namespace {

std::mutex gLogLock;

void Log(const char* what, const char* program, int code = 0) {
  const char* path = std::getenv("VMR_TEST_RUNSTATS_LOG");
  if (path == nullptr) return;
  const std::lock_guard<std::mutex> hold(gLogLock);
  if (std::FILE* log = std::fopen(path, "a")) {
    if (code != 0)
      std::fprintf(log, "%s %d %s\n", what, code, program);
    else if (program != nullptr)
      std::fprintf(log, "%s %s\n", what, program);
    else
      std::fprintf(log, "%s\n", what);
    std::fclose(log);
  }
}

class Writer : public SvcI::IRunStatisticsWriter, public kextest::Counted {
 public:
  KexI::IInterface* GetInterface(const Port::XUID& id) override {
    if (id == SvcI::IRunStatisticsWriter::Id() || id == KexI::IInterfaceId())
      return static_cast<SvcI::IRunStatisticsWriter*>(this);
    return CountingInterface(id);
  }
  void Start(const char* program) override { Log("start", program); }
  void Record(const char* program) override { Log("record", program); }
  void RecordWithError(const char* program, SvcI::IRunStatisticsErrorCode code) override {
    Log("error", program, static_cast<int>(code));
  }
};

class WriterFactory : public KexI::IFactory, public kextest::Counted {
 public:
  KexI::IInterface* GetInterface(const Port::XUID& id) override {
    if (id == KexI::IInterfaceId()) return static_cast<KexI::IFactory*>(this);
    return CountingInterface(id);
  }
  KexI::IInterface* CreateInstance(const Port::XUID& id) override {
    if (id != SvcI::IRunStatisticsWriter::ClassId()) return nullptr;
    return static_cast<SvcI::IRunStatisticsWriter*>(new Writer);
  }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void InstFactoryEntry() {
  Log("load", nullptr);
  KexP::Factory::RegisterFactory(SvcI::IRunStatisticsWriter::ClassId(), new WriterFactory);
}
