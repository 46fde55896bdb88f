// Tool.h: what every sub-command of vmrutil shares.
//
// Each sub-command lives in a file of its own (<Name>Command.cpp) and exports
// one run function, declared here and listed once in main.cpp's table with
// its group of the format string.
#pragma once

#include "vexmar/cmdline/CmdArgs.h"
#include "vexmar/messages/MsgManData.h"

namespace vmrutil {

constexpr const char* kModule = "vmrutil";

// A one-shot message record of module "vmrutil" for the given source line.
Port_MsgManData& say(int line);

// The text of the i-th visible argument after the sub-command keyword.
const char* argText(const UT_CMDARGS& args, short i);

using RunFn = int (*)(const UT_CMDARGS& args);

int runInfo(const UT_CMDARGS& args);
int runMsgs(const UT_CMDARGS& args);
int runSay(const UT_CMDARGS& args);
int runReg(const UT_CMDARGS& args);
int runHost(const UT_CMDARGS& args);
int runUuid(const UT_CMDARGS& args);

}  // namespace vmrutil
