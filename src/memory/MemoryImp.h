// MemoryImp.h
//
// The text of UT_MEMORY for a given usage, shared by the class and its tests.
#pragma once

namespace Port::detail {

// MemoryUsageText()
//
// The usage text for `bytes` in use, as UT_MEMORY::getMemoryUsageString()
// builds it; a new wide string freed with array delete. Any thread.
wchar_t* MemoryUsageText(unsigned long long bytes);

}  // namespace Port::detail
