// vmrutil times: the clock, the processor time of this run, its elapsed
// time and whether run statistics are reported.
#include <string>

#include "Tool.h"
#include "vexmar/time/CpuTime.h"
#include "vexmar/time/RunStats.h"
#include "vexmar/time/Time.h"

namespace vmrutil {
namespace {

constexpr const char* kLocalFormat = "%Y-%m-%d %H:%M:%S %Z";
constexpr const char* kUniversalFormat = "%Y-%m-%d %H:%M:%S UTC";

std::string Formatted(const UT_TIME::Tm* fields, const char* format) {
  Port::StringBase<char> text;
  if (fields != nullptr) UT_TIME::StrFTime(&text, format, fields);
  return text.GetBuffer();
}

void SayCpuTime(int line, const char* format, const UT_CPUTIME::TimeVal& value) {
  say(line).issueStatus(format, value.tv_sec, value.tv_usec / 10000);
}

}  // namespace

int runTimes(const UT_CMDARGS&) {
  const long long now = UT_TIME::Time(nullptr);
  Port::StringBase<char> clock;
  UT_TIME::CTime(&now, &clock);
  say(__LINE__).issueStatus("Current time          %s", clock.GetBuffer());
  UT_TIME::Tm fields{};
  say(__LINE__).issueStatus("Local time            %s\n", Formatted(UT_TIME::LocalTime_r(&now, &fields), kLocalFormat).c_str());
  say(__LINE__).issueStatus("Universal time        %s\n", Formatted(UT_TIME::GMTime_r(&now, &fields), kUniversalFormat).c_str());

  const UT_CPUTIME used;
  SayCpuTime(__LINE__, "User CPU time         %lld.%02lld s\n", *used.getusertime());
  SayCpuTime(__LINE__, "System CPU time       %lld.%02lld s\n", *used.getsystime());
  say(__LINE__).issueStatus("Total CPU time        %s\n", used.asciitime());

  UT_TIMER& run = runTimer();
  const double elapsed = run.get_delta_real();
  const std::string units = run.asciitime(elapsed, UT_TIMER::kUnits);
  say(__LINE__).issueStatus("Elapsed time          %.3f s: %s(%s)\n", elapsed, units.c_str(),
                            run.asciitime(elapsed, UT_TIMER::kClock));
  say(__LINE__).issueStatus("Run statistics        %s\n", Port::RunStats::IsReporting() ? "on" : "off");
  return 0;
}

}  // namespace vmrutil
