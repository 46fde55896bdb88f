// Memory.h
//
// UT_MEMORY, the process's memory use as the operating system sees it: the
// used virtual address space, as a number, as the translated text tools show,
// or issued as a status message.
//
//   unsigned long long bytes = UT_MEMORY::getMemoryUsage();
//   UT_MEMORY::reportMemoryUsage();       // "Total memory usage is ... kilobytes"
//   delete[] UT_MEMORY::getMemoryUsageString();
#pragma once

#include "vexmar/foundation/Export.h"

// UT_MEMORY
//
// Static operations only. Any thread may call them.
class PORT_API UT_MEMORY {
 public:
  UT_MEMORY() = delete;

  // getMemoryUsage()
  //
  // The process's used virtual address space in bytes (total virtual less
  // available virtual); 0 when the system cannot tell. Allocates nothing.
  static unsigned long long getMemoryUsage();

  // getMemoryUsageString()
  //
  // A new wide string, freed by the caller with array delete: the translation
  // (module "Portability") of "Total memory usage is %lI kilobytes\n" with the
  // usage in kilobytes. Without a connected dispatcher, or when it gives no
  // text, the English text itself.
  static wchar_t* getMemoryUsageString();

  // reportMemoryUsage()
  //
  // Issues that text as a status message.
  static void reportMemoryUsage();
};
