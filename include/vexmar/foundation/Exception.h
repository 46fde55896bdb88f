// Exception.h
//
// The library's exceptions, thrown by value for programming errors: each
// carries where it was raised (module, source file, revision, line) and an
// optional translated text, and reports itself as a message of the exception
// type. Beside them, the error printer that works without the message
// subsystem and the two assertion reporters.
//
//   try { throw Port::NullPointerException("Portability", "Port_File", "1.4", __LINE__); }
//   catch (const Port::Exception& e) { e.report(); }
//   Port::PrintError("No temporary directory.\n");
#pragma once

#include "vexmar/foundation/Export.h"

namespace Port {

// Exception
//
// Polymorphic base of the library's exceptions. The module, file and revision
// pointers are kept as given (pass string literals); the text is owned. Each
// construction (copies excluded) adds one to a process-wide count. Failure to
// lock the count's mutex throws Port_ThrException from the constructors,
// getCount() and clearCount(). An object is used by one thread at a time; the
// count may be read from any thread.
class PORT_API Exception {
 public:
  // No text.
  Exception(const char* ssName, const char* fileName, const char* fileRev, int lineNo);
  // The text is Port_MsgDispatcher::translateMsg(ssName, msg): null when no
  // dispatcher is connected. `msg` is a catalogue format and takes no arguments.
  Exception(const char* ssName, const char* fileName, const char* fileRev, int lineNo,
            const char* msg);
  // Copies the place and the source's getLocalized() text; not counted.
  Exception(const Exception& other);
  Exception& operator=(const Exception& other);
  virtual ~Exception();

  // The translated text, owned by the exception; null when there is none.
  virtual const wchar_t* getLocalized() const;

  // Issues the exception: with a text, Port_MsgDispatcher::printMsg with type
  // MsgException, the text and the place; without one, an internal message
  // saying that the condition carries no other information.
  virtual void report() const;

  // Replaces the text with the translation of `fmt` and the arguments for the
  // module (null when no dispatcher is connected).
  Exception& setDescription(const char* fmt, ...);
  // Replaces the text with a copy of `text` (null clears it).
  Exception& setLocalized(const wchar_t* text);

  const char* getSsName() const { return ssName_; }
  const char* getFileName() const { return fileName_; }
  const char* getFileRev() const { return fileRev_; }
  int getLineNo() const { return lineNo_; }

  // Exceptions constructed since load or the last clearCount().
  static unsigned int getCount();
  static void clearCount();

 private:
  const char* ssName_;
  const char* fileName_;
  const char* fileRev_;
  int lineNo_;
  wchar_t* localized_;
};

// BadCastException
//
// A failed conversion; without a message its text is the translation of
// "Bad cast\n".
class PORT_API BadCastException : public Exception {
 public:
  BadCastException(const char* ssName, const char* fileName, const char* fileRev, int lineNo);
  BadCastException(const char* ssName, const char* fileName, const char* fileRev, int lineNo,
                   const char* msg);
  BadCastException(const BadCastException& other) = default;
};

// NullPointerException
//
// A null pointer where one is required; default text "NULL pointer\n".
class PORT_API NullPointerException : public Exception {
 public:
  NullPointerException(const char* ssName, const char* fileName, const char* fileRev,
                       int lineNo);
  NullPointerException(const char* ssName, const char* fileName, const char* fileRev, int lineNo,
                       const char* msg);
  NullPointerException(const NullPointerException& other) = default;
};

// FAMException
//
// A failure of the file alteration monitor; default text
// "File Alteration Monitor Exception\n".
class PORT_API FAMException : public Exception {
 public:
  FAMException(const char* ssName, const char* fileName, const char* fileRev, int lineNo);
  FAMException(const char* ssName, const char* fileName, const char* fileRev, int lineNo,
               const char* msg);
  FAMException(const FAMException& other) = default;
};

// UseMsgBox()
//
// Whether error texts go to a message box: no when VMR_NOMSGBOX or
// RELMAN_BUILD is set, else yes when a graphical module ("MFC80", "MFC80D" or
// "libGui_Rn") is loaded in the process. Decided at the first call, the same
// answer ever after. Any thread.
PORT_API bool UseMsgBox();

// PrintError()
//
// Shows one error text without the message subsystem: in a message box with
// the caption "Vexmar" when UseMsgBox() says so, else written unchanged to
// standard error and flushed. A null text shows nothing. Any thread.
PORT_API void PrintError(const char* text);

// MessageBoxPresenter
//
// How a graphical tool shows a message box: the caption and the body text,
// both valid only during the call. Without a presenter the text goes to
// standard error with the caption in front.
using MessageBoxPresenter = void (*)(const char* caption, const char* text);

// SetMessageBoxPresenter()
//
// Registers the presenter of error message boxes (null removes it) and
// returns the previous one. Any thread; a presenter must accept calls from
// any thread.
PORT_API MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter);

// AssertFailed()
//
// Writes "Assertion failed: file <file>, line <line>:" and the expression on
// standard error, then `msg` on a line of its own when it is not empty. Ends
// the process with status 1 when RELMAN_BUILD is set; otherwise returns.
PORT_API void AssertFailed(const char* file, int line, const char* expr, const char* msg);

}  // namespace Port

// ut_assert_failed()
//
// The UT_ layer's assertion reporter: the same text as Port::AssertFailed;
// returns at once when UT_ASSERT_NO_EXIT is set, else ends the process with
// status 1 when RELMAN_BUILD is set, else returns.
PORT_API void ut_assert_failed(const char* file, int line, const char* expr, const char* msg);
