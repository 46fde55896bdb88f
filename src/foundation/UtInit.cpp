/*
 * Defines a handler pointer, initially null, and an initialiser that does nothing.
 */
#include "vexmar/foundation/UtInit.h"

int (*ut_new_handler)(unsigned long long) = nullptr;

void ut_init(int, char const* const*) {}
