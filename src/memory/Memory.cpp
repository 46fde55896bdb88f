/*
 * Reads the process's virtual byte count, turns it into a wide sentence in kilobytes, translated
 * by the message dispatcher when that yields a text and built-in English otherwise, and returns
 * that sentence or issues it as a status message.
 */
#include "vexmar/memory/Memory.h"

#include <cwchar>
#include <memory>

#include "memory/MemoryImp.h"
#include "platform/MemoryStatus.h"
#include "vexmar/messages/MsgDispatcher.h"
#include "vexmar/messages/MsgManData.h"

namespace {

constexpr const char* kModule = "Portability";
constexpr const char* kSource = "basutmemory";
constexpr const char* kRevision = "$Revision: 1.1 $";

constexpr const char kUsageFormat[] = "Total memory usage is %lI kilobytes\n";

wchar_t* EnglishText(unsigned long long kilobytes) {
  // Enough room: 22 fixed characters, up to 20 digits, 11 more and the terminator make 54.
  constexpr std::size_t kRoom = 64;
  auto* text = new wchar_t[kRoom];
  std::swprintf(text, kRoom, L"Total memory usage is %llu kilobytes\n", kilobytes);
  return text;
}

}  // namespace

namespace Port::detail {

wchar_t* MemoryUsageText(unsigned long long bytes) {
  const unsigned long long kilobytes = bytes / 1024;
  // Asking first matters: translateMsg without a component would print the dispatcher's failure
  // banner.
  if (Port_MsgDispatcherIsAlive()) {
    if (wchar_t* text = Port_MsgDispatcher::translateMsg(kModule, kUsageFormat, kilobytes)) {
      return text;
    }
  }
  return EnglishText(kilobytes);
}

}  // namespace Port::detail

unsigned long long UT_MEMORY::getMemoryUsage() { return Port::platform::ProcessVirtualBytes(); }

wchar_t* UT_MEMORY::getMemoryUsageString() { return Port::detail::MemoryUsageText(getMemoryUsage()); }

void UT_MEMORY::reportMemoryUsage() {
  const std::unique_ptr<wchar_t[]> text(getMemoryUsageString());
  Port_MsgManData::createObject(kModule, kSource, __LINE__, kRevision).issueStatus("%z", text.get());
}
