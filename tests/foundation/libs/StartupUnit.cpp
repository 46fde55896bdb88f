// StartupUnit.cpp
//
// A loadable module with one unit that includes the message header, so that
// loading and unloading it adds and removes one message Init object.
#include "vexmar/messages/MsgDispatcher.h"

extern "C" __attribute__((visibility("default"))) int StartupUnitCounter() {
  return Port_MsgManInit::counter;
}
