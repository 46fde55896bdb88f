// Env.h
//
// Port_Env, the environment services: reading and changing environment
// variables, the platform identity, the user's language, and the full path of
// an executable, data file, help map or document inside the installation,
// where a file of an earlier installation root overrides the same file of a
// later one (with an override notice).
//
//   const char* data = Port_Env::GetDataFileName("colors.txt", 1);
//   if (data == nullptr) { /* in no installation root */ }
//   const char* language = Port_Env::GetLang();   // "usenglish" or "japanese"
#pragma once

#include "vexmar/foundation/Export.h"

#include "vexmar/foundation/StringBase.h"

// Port_Env
//
// A class of static services; never instantiated. Every member may be called
// from any thread. Environment reads and writes of the library are
// serialised by one lock, so PutEnv and UnsetEnv may run beside readers on
// other threads.
//
// The four searches (GetExecFileName, GetDataFileName, GetHelpFileName,
// GetDocFileName) walk the installation roots of Port::VexmarPath in order,
// which ends the process (exit 11 or 13) when the installation is unusable.
// Their result belongs to the calling thread and stays valid until the same
// search runs again on that thread; the caller never frees it.
class PORT_API Port_Env {
 public:
  Port_Env() = delete;

  // IsTestMode()
  //
  // The value of "VMR_TEST", or null when it is unset; read at the first
  // call of the process. The text lives to the end of the process and must
  // not be changed.
  static char* IsTestMode();

  // GetMachineType(), IsNt(), IsSol(), IsLinux(), GetPlatformPath()
  //
  // The platform: its machine type as a bit set (256 Windows NT family,
  // 4 Solaris, 8 Linux; 8 here), whether the type holds each of those bits,
  // and the platform directory of bin/ and lib/ ("lin64" here).
  static int GetMachineType();
  static unsigned char IsNt();
  static unsigned char IsSol();
  static unsigned char IsLinux();
  static const char* GetPlatformPath();

  // GetEnv()
  //
  // The value of the variable `name`, or null when it is unset or `name` is
  // null. The name is first decoded with Port::strdec: on a copy for the
  // const form, in place for the other. The value is the environment's text
  // of the moment; copy it before the variable may change.
  static const char* GetEnv(const char* name);
  static const char* GetEnv(char* name);

  // PutEnv()
  //
  // Sets a variable from "name=value" (an empty value removes it) through
  // Port::putenv: 0 on success, -1 with errno set otherwise. The text is
  // copied.
  static int PutEnv(const char* text);

  // UnsetEnv()
  //
  // Removes the variable `name`: the result of Port::putenv of "name=".
  static int UnsetEnv(const char* name);

  // GetLang()
  //
  // The user's message language, "usenglish" or "japanese", decided at the
  // first call of the process. With "LANGUAGE" unset or empty, "japanese"
  // when the user's locale is Japanese, else "usenglish". Otherwise the first
  // element of the ':'-separated value that holds "usenglish" or "en"
  // (usenglish), "japanese" or "jp" (japanese), keys tried in that order;
  // when no element holds one, a warning through Port::PrintError and
  // "usenglish".
  static const char* GetLang();

  // GetFileName()
  //
  // The first existing file made of an installation root, the path
  // separator '\\' and `name`; the empty text when none exists or `name` is
  // null. No override notice.
  static Port::StringBase<char> GetFileName(const char* name);

  // GetExecFileName(), GetDataFileName(), GetHelpFileName(), GetDocFileName()
  //
  // The searched file <root>/bin/<platform>/<tool>, <root>/data/<name>,
  // <root>/doc/<language>/help/<name>/<name>.map and
  // <root>/doc/<language>/ozqhelp/<name><extension> (".pdf" for the short
  // form). The first root where the file exists gives the result; when a
  // later root holds it too, IssueOverrideMessage tells so. When no root
  // holds it, the candidate of the last root with `mustExist` clear, null
  // with it set. A help map missing in "japanese" is searched again under
  // "usenglish". A null name gives null.
  static const char* GetExecFileName(const char* tool, unsigned char mustExist);
  static const char* GetDataFileName(const char* name, unsigned char mustExist);
  static const char* GetHelpFileName(const char* name, unsigned char mustExist);
  static const char* GetDocFileName(const char* name, const char* extension, unsigned char mustExist);
  static const char* GetDocFileName(const char* name, unsigned char mustExist);

  // IssueOverrideMessage()
  //
  // The status message "[<prefix> -- ]Overriding Vexmar file <file> with
  // local file <local>". "VEXMAR_VERBOSE_OVERRIDES", read at the first call,
  // decides which calls print: unset, "NO" or "ONE" the first call of the
  // process only, "NONE" none, "YES" or "ALL" every one (any case); another
  // value prints a status notice and then behaves as unset.
  static void IssueOverrideMessage(const char* file, const char* local, const char* prefix);

  // GetOverrideMode()
  //
  // The mode IssueOverrideMessage follows: "first", "none" or "all". Reads
  // "VEXMAR_VERBOSE_OVERRIDES" on the first call of either member, with the
  // same notice for a value not recognised.
  static const char* GetOverrideMode();

  // GetVexmarProductPathName()
  //
  // The per-user product directory <user root>/Vexmar/<product>/<major.minor>
  // into `path`, with `product` "OZQ" when null and the version the
  // installation's "version" when null (cut after the first digit that
  // follows its first '.'). The user root is "APPDATA", else
  // "XDG_CONFIG_HOME", else "$HOME/.config". False, with `path` empty and
  // the reason in `error`, when no user root is set or the version is not
  // one or two digits, a dot and one digit.
  static bool GetVexmarProductPathName(Port::StringBase<char>& path, Port::StringBase<char>& error,
                                       const char* product, const char* version);
  static bool GetVexmarProductPathName(Port::StringBase<char>& path, Port::StringBase<char>& error);
};
