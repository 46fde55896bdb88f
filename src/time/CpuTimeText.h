// CpuTimeText.h
//
// The text of a processor time, shared by UT_CPUTIME's text forms.
#pragma once

#include "vexmar/time/CpuTime.h"

namespace Port::detail {

// "<minutes>:<ss>.<hh>" of the normalised `value` into `buf`
// (UT_CPUTIME::kTextSize characters); returns `buf`, null for null.
char* CpuTimeText(const UT_CPUTIME::TimeVal& value, char* buf);

}  // namespace Port::detail
