// Portability.h
//
// The umbrella header of libPortability: includes every public header.
// Tools may include it whole or only the headers they use.
#pragma once

#include "vexmar/components/Interface.h"
#include "vexmar/env/PathList.h"
#include "vexmar/foundation/AutoArray.h"
#include "vexmar/foundation/CString.h"
#include "vexmar/foundation/Exception.h"
#include "vexmar/foundation/LibraryInfo.h"
#include "vexmar/foundation/Range.h"
#include "vexmar/foundation/SafeCounter.h"
#include "vexmar/foundation/StringBase.h"
#include "vexmar/foundation/StringExp.h"
#include "vexmar/foundation/Thread.h"
#include "vexmar/foundation/UtStr.h"
#include "vexmar/foundation/UtStrText.h"
#include "vexmar/foundation/VmrAlloc.h"
#include "vexmar/memory/DynamicArray.h"
#include "vexmar/memory/TypedArrays.h"
#include "vexmar/messages/CMessage.h"
#include "vexmar/messages/Message.h"
#include "vexmar/messages/MsgData.h"
#include "vexmar/messages/MsgDispatcher.h"
#include "vexmar/messages/MsgMan.h"
#include "vexmar/messages/MsgManData.h"
#include "vexmar/system/Random.h"
#include "vexmar/system/Regexp.h"
#include "vexmar/system/XUID.h"
