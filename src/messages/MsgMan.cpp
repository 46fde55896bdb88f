#include "vexmar/messages/MsgMan.h"

// The base manager keeps no per-type switches.
void Port_MsgMan::turnOffMsg(MsgType) {}

void Port_MsgMan::turnOnMsg(MsgType) {}

bool Port_MsgMan::isMsgOn(MsgType) const { return false; }
