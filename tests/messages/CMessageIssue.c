/* Issues each kind of message through the C entry points, as a tool written
 * in C does. Compiled as C: the header must work from a C translation unit. */
#include "vexmar/messages/CMessage.h"

#define C_MODULE "CTool"
#define C_REVISION "$Revision: 1.2 $"

void c_issue_status(void) { Port_CLocStatusFn(Port_CArgFn(C_MODULE, "tool.c", 10, C_REVISION), "status %d", 1); }
void c_issue_info(void) { Port_CLocInfoFn(Port_CArgFn(C_MODULE, "tool.c", 11, C_REVISION), "info %s", "i"); }
void c_issue_warning(void) { Port_CLocWarningFn(Port_CArgFn(C_MODULE, "tool.c", 12, C_REVISION), "warning"); }
void c_issue_error(void) { Port_CLocErrorFn(Port_CArgFn(C_MODULE, "tool.c", 13, C_REVISION), "error %c", 'e'); }
void c_issue_internal(void) { Port_CLocInternalFn(Port_CArgFn(C_MODULE, "tool.c", 14, C_REVISION), "internal"); }
void c_issue_debug(void) { Port_CLocDebugFn(Port_CArgFn(C_MODULE, "tool.c", 15, C_REVISION), "debug %d%%", 9); }
void c_issue_fatal(int code) { Port_CLocFatalFn(Port_CArgFn(C_MODULE, "tool.c", 16, C_REVISION), code, "fatal %d", code); }
void c_issue_user_fatal(int code) { Port_CLocUserFatalFn(Port_CArgFn(C_MODULE, "tool.c", 17, C_REVISION), code, "user %d", code); }
void c_issue_debug_stub(void) { Port_CLocDbgStubFn(PORT_CLOC(C_MODULE, C_REVISION)); }
void c_issue_without_record(void) { Port_CLocErrorFn((Port_CLocation*)0, "no place"); }
