/* CMessage.h
 *
 * The message entry points for tools written in C. Port_CArgFn records where a
 * message comes from and returns a small record; one issuing function takes
 * that record, issues the message through the dispatcher and frees the
 * record. Written as one expression, so a macro can supply the place.
 *
 *   Port_CLocErrorFn(Port_CArgFn("Tool", __FILE__, __LINE__, "$Revision: 1.2 $"),
 *                    "Cannot open '%s'.\n", name);
 *   Port_CLocStatusFn(PORT_CLOC("Tool", "1.2"), "%d files.\n", count);
 */
#ifndef VEXMAR_MESSAGES_CMESSAGE_H
#define VEXMAR_MESSAGES_CMESSAGE_H

#include "vexmar/foundation/Export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The opaque location record: module, file, line and revision. It keeps the
 * pointers, not copies, so the texts must outlive the issuing call. */
typedef struct Port_CLocation Port_CLocation;

/* Port_CArgFn
 *
 * A new location record, consumed by the one issuing call it is passed to.
 * Null when no memory is left (the issuing functions accept null and issue
 * the message without a place). Any thread. */
PORT_API Port_CLocation* Port_CArgFn(const char* module, const char* file, int line,
                            const char* revision);

/* Port_CLoc<Type>Fn
 *
 * Issue a message of the type through the dispatcher with the record's place,
 * the format (the caller's own; outside text belongs in the arguments) and
 * the arguments, then free the record. Any thread. */
PORT_API void Port_CLocStatusFn(Port_CLocation* loc, const char* fmt, ...);
PORT_API void Port_CLocInfoFn(Port_CLocation* loc, const char* fmt, ...);
PORT_API void Port_CLocWarningFn(Port_CLocation* loc, const char* fmt, ...);
PORT_API void Port_CLocErrorFn(Port_CLocation* loc, const char* fmt, ...);
PORT_API void Port_CLocInternalFn(Port_CLocation* loc, const char* fmt, ...);
PORT_API void Port_CLocDebugFn(Port_CLocation* loc, const char* fmt, ...);

/* Port_CLocFatalFn
 *
 * Issues a fatal message, frees the record, stores `exitCode` as the exit
 * value and ends the process through the dispatcher's abort. */
PORT_API void Port_CLocFatalFn(Port_CLocation* loc, int exitCode, const char* fmt, ...);

/* Port_CLocUserFatalFn
 *
 * The same for an error caused by the user's input; the message is shown as an
 * error message. Ends the process with `exitCode`. */
PORT_API void Port_CLocUserFatalFn(Port_CLocation* loc, int exitCode, const char* fmt, ...);

/* Port_CLocDbgStubFn
 *
 * Frees the record and issues nothing: debug messages left out of a build. */
PORT_API void Port_CLocDbgStubFn(Port_CLocation* loc);

/* The record for the place of the call, in the module given. */
#define PORT_CLOC(module, revision) Port_CArgFn((module), __FILE__, __LINE__, (revision))

#ifdef __cplusplus
}
#endif

#endif /* VEXMAR_MESSAGES_CMESSAGE_H */
