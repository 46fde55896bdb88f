/*
 * Has libuuid write a random UUID straight into the caller's bytes.
 */
#include "platform/Uuid.h"

#include <uuid/uuid.h>

namespace Port::platform {

void NewUuid(unsigned char (&bytes)[16]) noexcept { uuid_generate_random(bytes); }

}  // namespace Port::platform
