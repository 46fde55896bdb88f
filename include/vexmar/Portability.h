// Portability.h
//
// The umbrella header of libPortability: includes every public header.
// Tools may include it whole or only the headers they use.
#pragma once

#include "vexmar/foundation/AutoArray.h"
#include "vexmar/foundation/CString.h"
#include "vexmar/foundation/LibraryInfo.h"
#include "vexmar/foundation/Range.h"
#include "vexmar/foundation/SafeCounter.h"
#include "vexmar/foundation/Thread.h"
