/*
 * Builds exceptions that carry a source position and an owned wide text, and sends them to the
 * message subsystem on request. The message constructor and setDescription have the dispatcher
 * translate their text, while setLocalized takes wide text as it is; report then prints whatever
 * is held. A process-wide count behind a mutex rises with each fresh construction, derived classes
 * included.
 */
#include "vexmar/foundation/Exception.h"

#include <cstdarg>
#include <utility>

#include "vexmar/foundation/CString.h"
#include "vexmar/foundation/Thread.h"
#include "vexmar/messages/MsgDispatcher.h"
#include "vexmar/messages/MsgManData.h"

namespace {

constexpr const char* kModule = "Portability";
constexpr const char* kSource = "Port_Exception";
constexpr const char* kRevision = "$Revision: 1.1 $";

// The count of constructed exceptions and its mutex. Created on first use and
// kept to the end of the process, so that exceptions raised during static
// initialisation or destruction of other units still find them.
struct ExceptionCount {
  Port_ThrMutex mutex;
  unsigned int value = 0;
};

ExceptionCount& exceptionCount() {
  // Initialisation of a function-local static is thread-safe, so threads raising their first
  // exceptions together share one mutex.
  static ExceptionCount* count = new ExceptionCount();
  return *count;
}

void countOne() {
  ExceptionCount& count = exceptionCount();
  Port::ThrGuard<Port_ThrMutex> guard(&count.mutex);
  ++count.value;
}

}  // namespace

namespace Port {

Exception::Exception(const char* ssName, const char* fileName, const char* fileRev, int lineNo)
    : ssName_(ssName), fileName_(fileName), fileRev_(fileRev), lineNo_(lineNo),
      localized_(nullptr) {
  countOne();
}

// Delegating means the exception is counted once. The delegated constructor has completed before
// translation starts, so if translateMsg throws, the destructor still runs and finds localized_
// null.
Exception::Exception(const char* ssName, const char* fileName, const char* fileRev, int lineNo,
                     const char* msg)
    : Exception(ssName, fileName, fileRev, lineNo) {
  localized_ = Port_MsgDispatcher::translateMsg(ssName_, msg);
}

// Duplicates the text so that each object frees its own, and skips countOne: one exception
// constructed and then copied twice adds 1 to the count, not 3.
Exception::Exception(const Exception& other)
    : ssName_(other.ssName_), fileName_(other.fileName_), fileRev_(other.fileRev_),
      lineNo_(other.lineNo_), localized_(Port::wcsdup(other.getLocalized())) {}

Exception& Exception::operator=(const Exception& other) {
  if (this == &other) return *this;
  // Duplicated before the old text is deleted, so a throw here leaves the target unchanged.
  wchar_t* text = Port::wcsdup(other.getLocalized());
  delete[] localized_;
  localized_ = text;
  ssName_ = other.ssName_;
  fileName_ = other.fileName_;
  fileRev_ = other.fileRev_;
  lineNo_ = other.lineNo_;
  return *this;
}

Exception::~Exception() { delete[] localized_; }

const wchar_t* Exception::getLocalized() const { return localized_; }

void Exception::report() const {
  // Only a null text counts as no description; an empty one is still printed with its position.
  if (const wchar_t* text = getLocalized()) {
    Port_MsgDispatcher::printMsg(Port_MsgMan::MsgException, text, ssName_, fileName_, lineNo_,
                                 fileRev_);
    return;
  }
  Port_MsgManData::createObject(kModule, kSource, __LINE__, kRevision)
      .issueInternal("An exceptional condition has been detected that contains no other information.");
}

Exception& Exception::setDescription(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  wchar_t* text = nullptr;
  try {
    text = Port_MsgDispatcher::translateMsgVa(ssName_, fmt, args);
  } catch (...) {
    // va_end has to run on the throwing path too; localized_ still holds its old text here.
    va_end(args);
    throw;
  }
  va_end(args);
  // The old text is freed only after formatting, so an argument may point into it.
  delete[] std::exchange(localized_, text);
  return *this;
}

Exception& Exception::setLocalized(const wchar_t* text) {
  // Copying first lets a caller pass this object's own getLocalized() result.
  wchar_t* copy = Port::wcsdup(text);
  delete[] std::exchange(localized_, copy);
  return *this;
}

unsigned int Exception::getCount() {
  ExceptionCount& count = exceptionCount();
  Port::ThrGuard<Port_ThrMutex> guard(&count.mutex);
  return count.value;
}

void Exception::clearCount() {
  ExceptionCount& count = exceptionCount();
  Port::ThrGuard<Port_ThrMutex> guard(&count.mutex);
  count.value = 0;
}

// Without a message argument, the default text takes the same translation path as a caller's own.
BadCastException::BadCastException(const char* ssName, const char* fileName,
                                   const char* fileRev, int lineNo)
    : Exception(ssName, fileName, fileRev, lineNo, "Bad cast\n") {}

BadCastException::BadCastException(const char* ssName, const char* fileName,
                                   const char* fileRev, int lineNo, const char* msg)
    : Exception(ssName, fileName, fileRev, lineNo, msg) {}

NullPointerException::NullPointerException(const char* ssName, const char* fileName,
                                           const char* fileRev, int lineNo)
    : Exception(ssName, fileName, fileRev, lineNo, "NULL pointer\n") {}

NullPointerException::NullPointerException(const char* ssName, const char* fileName,
                                           const char* fileRev, int lineNo, const char* msg)
    : Exception(ssName, fileName, fileRev, lineNo, msg) {}

FAMException::FAMException(const char* ssName, const char* fileName, const char* fileRev,
                           int lineNo)
    : Exception(ssName, fileName, fileRev, lineNo, "File Alteration Monitor Exception\n") {}

FAMException::FAMException(const char* ssName, const char* fileName, const char* fileRev,
                           int lineNo, const char* msg)
    : Exception(ssName, fileName, fileRev, lineNo, msg) {}

}  // namespace Port
