// RunStats.h
//
// Run statistics: a tool reports the start and the end of each run to the
// run-statistics component "libSvcC_QualityData", a sibling component
// library found through the component factory. Without that library, or with
// "VEXMAR_RUNSTATS_OFF" set (to anything), nothing is reported.
//
//   int main(int argc, char** argv) {
//     Port::RunStats::Start();
//     int status = Run(argc, argv);
//     status == 0 ? Port::RunStats::Record() : Port::RunStats::RecordWithError(SvcI::IRunStatisticsErrorCode(status));
//   }
#pragma once

#include "vexmar/foundation/Export.h"

#include "vexmar/components/Interface.h"

namespace Port {
class XUID;
}  // namespace Port

namespace SvcI {

// IRunStatisticsErrorCode
//
// Why a run ended badly. The named values are the ones the library's tools
// use; a tool may pass its exit status as the code.
enum IRunStatisticsErrorCode : int {
  RunStatsError = 1,       // the run failed
  RunStatsUsageError = 2,  // the command line was not understood
};

// IRunStatisticsWriter
//
// The writer interface of the run-statistics component: one call at the
// start of a run and one at its end, each with the program name (the
// running program's file name without directory and last extension). The
// calls may come from any thread.
class PORT_API IRunStatisticsWriter : public KexI::IInterface {
 public:
  virtual void Start(const char* program) = 0;
  virtual void Record(const char* program) = 0;
  virtual void RecordWithError(const char* program, IRunStatisticsErrorCode code) = 0;

  // The interface's identifier, {d76beb0e-b9cc-4a5f-860e-8738ab63698b}.
  static const Port::XUID& Id();
  // The class identifier of the writer component in "libSvcC_QualityData",
  // {0463a876-765f-4f18-98f8-44f74487643d}.
  static const Port::XUID& ClassId();
};

}  // namespace SvcI

namespace Port::RunStats {

// Start(), Record(), RecordWithError()
//
// Report the start, a successful end, or an end with `code` of the running
// program to the run-statistics component. The first call decides, once per
// process, whether reports are on ("VEXMAR_RUNSTATS_OFF" unset) and loads
// the component library; when it cannot be found or loaded, reports are off
// for the rest of the process. Never fails, never ends the process. Any
// thread.
PORT_API void Start();
PORT_API void Record();
PORT_API void RecordWithError(SvcI::IRunStatisticsErrorCode code);

// IsReporting()
//
// Whether reports go to the component: true once a report reached it and
// reports have not been switched off; false before the first report.
PORT_API bool IsReporting();

}  // namespace Port::RunStats
