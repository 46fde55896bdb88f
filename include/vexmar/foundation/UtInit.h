// UtInit.h
//
// Two entry points kept so that old tools still link: ut_init, which does
// nothing (the library starts itself when it is loaded), and the global
// ut_new_handler, which the library never reads.
//
//   int main(int argc, char** argv) {
//     ut_init(argc, argv);   // harmless; not needed
//   }
#pragma once

#include "vexmar/foundation/Export.h"

// ut_init()
//
// Does nothing. Any thread.
PORT_API void ut_init(int argc, char const* const* argv);

// ut_new_handler
//
// A handler slot of old tools: starts null; the library never reads or calls
// it. Tools that set it from several threads need their own exclusion.
extern PORT_API int (*ut_new_handler)(unsigned long long);
