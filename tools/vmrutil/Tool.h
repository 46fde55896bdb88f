// Tool.h: what every sub-command of vmrutil shares.
//
// Each sub-command lives in a file of its own (<Name>Command.cpp) and exports
// one run function, declared here and listed once in main.cpp's table with
// its group of the format string.
#pragma once

#include "vexmar/cmdline/CmdArgs.h"
#include "vexmar/messages/MsgManData.h"
#include "vexmar/time/Time.h"

namespace vmrutil {

constexpr const char* kModule = "vmrutil";

// The build text of the tool in its release banner.
constexpr const char* kToolBuild = "U.01";

// A one-shot message record of module "vmrutil" for the given source line.
Port_MsgManData& say(int line);

// The text of the i-th visible argument after the sub-command keyword.
const char* argText(const UT_CMDARGS& args, short i);

// The timer started when the program began: the elapsed time of this run.
UT_TIMER& runTimer();

using RunFn = int (*)(const UT_CMDARGS& args);

int runGrep(const UT_CMDARGS& args);
int runHalt(const UT_CMDARGS& args);
int runHost(const UT_CMDARGS& args);
int runInfo(const UT_CMDARGS& args);
int runMsgs(const UT_CMDARGS& args);
int runPack(const UT_CMDARGS& args);
int runReg(const UT_CMDARGS& args);
int runRun(const UT_CMDARGS& args);
int runSay(const UT_CMDARGS& args);
int runTimes(const UT_CMDARGS& args);
int runUnpack(const UT_CMDARGS& args);
int runUuid(const UT_CMDARGS& args);
int runWatch(const UT_CMDARGS& args);
int runZip(const UT_CMDARGS& args);

}  // namespace vmrutil
