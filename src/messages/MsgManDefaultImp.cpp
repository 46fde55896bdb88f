#include "messages/MsgManDefaultImp.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <typeinfo>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/AsciiRuns.h"
#include "messages/MsgLineWriter.h"
#include "messages/MsgNarrowFormat.h"
#include "platform/ConsoleWrite.h"
#include "platform/Environment.h"
#include "platform/MessageBox.h"
#include "vexmar/env/Env.h"
#include "vexmar/foundation/CString.h"
#include "vexmar/foundation/Exception.h"
#include "vexmar/messages/MsgDispatcher.h"
#include "vexmar/messages/MsgManDefault.h"

namespace {

using MsgType = Port_MsgMan::MsgType;
using Guard = Port_ThrGuard<Port_ThrMutex>;

// The module under which the trailer is translated; it is not the module shown in the header.
constexpr const char* kModule = "Portability";
constexpr const char* kCaption = "Vexmar";
// Looked up once, in the constructor, and only for being set; a later change does not affect an
// existing manager.
constexpr const char* kNoHeaderSwitch = "VMR_NO_MESSAGE_HEADER";
constexpr const char* kWidthSwitch = "VMR_MAXLINEWIDTH";
// Looked up again for each message, so it can be switched while the process runs.
constexpr const char* kSourceSwitch = "VMR_PORTABILITY_MSGMAN_MACRO_SRC";
// Also the lower bound for a width taken from the environment. setMaxLineWidth applies no such
// bound.
constexpr int kDefaultWidth = 80;

// Appended to fatal messages, translated through the catalogue of the library.
// It is a format: it holds no conversions.
constexpr const char* kFatalTrailer =  // message text
    "  This process will now terminate. For help with this error, contact Vexmar technical "
    "support.\n";
// Internal and user-fatal messages get this one; a catalogue may give it words.
constexpr const char* kEmptyTrailer = "";

// The types that get an on/off entry. Fatal and user-fatal are left out because isMsgOn answers
// for them before it consults the map.
constexpr MsgType kSwitchableTypes[] = {Port_MsgMan::MsgError,    Port_MsgMan::MsgWarning,
                                        Port_MsgMan::MsgStatus,   Port_MsgMan::MsgDebug,
                                        Port_MsgMan::MsgInternal, Port_MsgMan::MsgInfo,
                                        Port_MsgMan::MsgException};

// Relies on MsgError being the lowest and MsgException the highest enumerator; a type added
// outside that range would be dropped by msgMessage.
bool isMessageType(MsgType type) {
  return type >= Port_MsgMan::MsgError && type <= Port_MsgMan::MsgException;
}

// Internal, fatal and user-fatal messages: cleaned into one paragraph and
// written with every line ended.
bool endsEveryLine(MsgType type) {
  return type == Port_MsgMan::MsgInternal || Port::detail::IsFatalType(type);
}

// White space other than the newline.
bool isBlank(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\v' || c == L'\f' || c == L'\r';
}

// Neither printable nor white space: the C0 controls other than the white
// space ones, DEL and the C1 controls. Decided by code point rather than by the
// C library's locale, which would count every non-ASCII letter as unprintable
// in the "C" locale.
bool isUnprintable(wchar_t c) {
  // Tab to carriage return, 0x09 to 0x0D, count as white space: 0x07 is unprintable, 0x0A is not,
  // 0x1F is.
  if (c < 0x20) return c < L'\t' || c > L'\r';
  return c >= 0x7F && c <= 0x9F;
}

bool hasUnprintable(const wchar_t* text) {
  // Without an early exit, so that the test runs over many characters at once.
  const std::size_t n = std::wcslen(text);
  std::size_t i = 0;
  bool any = false;
#if defined(__SSE2__)
  // isUnprintable on four characters a step: below '\t', between '\r' and
  // ' ', or in [0x7F, 0x9F].
  const __m128i tab = _mm_set1_epi32(L'\t');
  const __m128i cr = _mm_set1_epi32(L'\r');
  const __m128i space = _mm_set1_epi32(L' ');
  const __m128i del = _mm_set1_epi32(0x7E);
  const __m128i c1End = _mm_set1_epi32(0xA0);
  __m128i found = _mm_setzero_si128();
  for (; i + 4 <= n; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const __m128i low = _mm_cmplt_epi32(v, tab);
    const __m128i c0 = _mm_and_si128(_mm_cmpgt_epi32(v, cr), _mm_cmplt_epi32(v, space));
    const __m128i c1 = _mm_and_si128(_mm_cmpgt_epi32(v, del), _mm_cmplt_epi32(v, c1End));
    found = _mm_or_si128(found, _mm_or_si128(low, _mm_or_si128(c0, c1)));
  }
  any = _mm_movemask_epi8(found) != 0;
#endif
  for (; i < n; ++i) any |= isUnprintable(text[i]);
  return any;
}

bool endsWithNewline(const wchar_t* text) {
  const std::size_t length = std::wcslen(text);
  // The length test keeps an empty text from being read before its start.
  return length > 0 && text[length - 1] == L'\n';
}

// Stops at a newline or at the terminator, so the result can be dereferenced even for an all-blank
// text.
const wchar_t* skipBlanks(const wchar_t* p) {
  while (isBlank(*p)) ++p;
  return p;
}

// Narrow text widened into `out`: ASCII directly, anything else through the
// locale's conversion, undecodable bytes as their surrogate escapes.
void appendWide(std::wstring& out, const char* text) {
  const std::size_t length = std::strlen(text);
  if (Port::detail::AsciiRunLength(text, text + length) == length) {
    const std::size_t at = out.size();
    out.resize(at + length);
    Port::detail::WidenAscii(out.data() + at, text, length);
    return;
  }
  std::unique_ptr<wchar_t[]> wide(Port::strtowcsEscaped(text));
  if (wide) out += wide.get();
}

void appendInt(std::wstring& out, int value) {
  // Filled from the back. A 32-bit int needs at most 11 characters, as in -2147483648.
  wchar_t digits[16];
  wchar_t* end = digits + 16;
  wchar_t* p = end;
  // Through unsigned arithmetic so that INT_MIN has a magnitude.
  unsigned int magnitude =
      value < 0 ? 0u - static_cast<unsigned int>(value) : static_cast<unsigned int>(value);
  // The body runs at least once, so that 0 yields a digit. For -42 it stores 2, then 4, and the
  // sign goes in front last.
  do {
    *--p = static_cast<wchar_t>(L'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--p = L'-';
  out.append(p, end);
}

void appendOrUnknown(std::wstring& out, const char* text) {
  appendWide(out, text != nullptr ? text : "Unknown");
}

// The file as the header shows it: the whole name when the source switch is
// set, whatever the layout, otherwise its last component (after the last '\\', else after the last '/')
// of the decoded name.
void appendFile(std::wstring& out, const char* file, bool sourceForm) {
  if (file == nullptr) {
    out += L"Unknown";
    return;
  }
  if (sourceForm) {
    appendWide(out, file);
    return;
  }
  // Decoded in a copy, because strdec works in place and the caller's name is const.
  std::string name = file;
  Port::strdec(name.data());
  // A slash is looked for only when there is no backslash: "src/x/y.cpp" gives "y.cpp",
  // "a/b\c.cpp" gives "c.cpp", and a name with neither is kept whole.
  std::size_t cut = name.rfind('\\');
  if (cut == std::string::npos) cut = name.rfind('/');
  appendWide(out, name.c_str() + (cut == std::string::npos ? 0 : cut + 1));
}

// The revision as the header shows it: the number of a "$Revision: 1.51 $"
// keyword, any other text whole, "0.0" for none.
void appendRevision(std::wstring& out, const char* revision) {
  if (revision == nullptr) {
    out += L"0.0";
    return;
  }
  static constexpr char kKeyword[] = "$Revision:";
  const std::size_t length = std::strlen(revision);
  // Without the terminator, so 10 characters.
  const std::size_t keyword = sizeof kKeyword - 1;
  if (length > keyword && std::strncmp(revision, kKeyword, keyword) == 0 &&
      revision[length - 1] == '$') {
    // In "$Revision: 1.51 $", 17 characters long, the range starts as positions 10 to 15, and
    // trimming the blanks leaves "1.51".
    const char* begin = revision + keyword;
    const char* end = revision + length - 1;
    while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t')) --end;
    // An empty number, as in "$Revision: $", or one holding another '$' is not taken for a
    // keyword; the text is then shown whole.
    if (begin < end && std::memchr(begin, '$', static_cast<std::size_t>(end - begin)) == nullptr) {
      appendWide(out, std::string(begin, end).c_str());
      return;
    }
  }
  appendWide(out, revision);
}

void appendHeader(std::wstring& out, MsgType type) {
  // A type for which the dispatcher gives no header adds nothing, and the separators follow
  // directly.
  if (const wchar_t* header = Port_MsgDispatcher::getMsgHeader(type)) out += header;
}

// The trailer of the type, translated for the library's module: the fatal
// sentence for fatal messages (untranslated should the dispatcher give none),
// the empty trailer for internal and user-fatal ones, nothing otherwise.
void appendTrailer(std::wstring& out, MsgType type) {
  const char* trailer = nullptr;
  if (type == Port_MsgMan::MsgFatal)
    trailer = kFatalTrailer;
  else if (type == Port_MsgMan::MsgInternal || type == Port_MsgMan::MsgUserFatal)
    trailer = kEmptyTrailer;
  if (trailer == nullptr) return;
  // The translation is a new buffer owned here, hence the smart pointer.
  std::unique_ptr<wchar_t[]> translated(Port_MsgDispatcher::translateMsg(kModule, trailer));
  if (translated)
    out += translated.get();
  else
    appendWide(out, trailer);
}

// Borrows its strings from the arguments of msgMessage, so it must not outlive that call. The text
// must not be null, while module, file and revision may be.
struct Message {
  MsgType type;
  const wchar_t* text;
  int num;
  const char* module;
  const char* file;
  int line;
  const char* revision;
};

// The one header line of a message of a type 0 to 8, appended to `out`.
void headerLine(std::wstring& out, const Message& m, bool noHeader, bool source) {
  switch (m.type) {
    case Port_MsgMan::MsgStatus:
      out += m.text;
      return;
    case Port_MsgMan::MsgDebug:
      appendHeader(out, m.type);
      out += L" - ";
      out += m.text;
      return;
    default:
      break;
  }
  appendHeader(out, m.type);
  const bool sourceForm =
      source && (m.type == Port_MsgMan::MsgError || m.type == Port_MsgMan::MsgWarning ||
                 m.type == Port_MsgMan::MsgFatal);
  const bool placeForm = m.type == Port_MsgMan::MsgInternal || m.type == Port_MsgMan::MsgFatal ||
                         m.type == Port_MsgMan::MsgException;
  if (sourceForm) {
    out += L':';
    appendOrUnknown(out, m.module);
    out += L':';
    appendInt(out, m.num);
    out += L" - \"";
    appendFile(out, m.file, true);
    out += L"\" Line ";
    appendInt(out, m.line);
    out += L": ";
  } else if (noHeader) {
    out += L" - ";
  } else {
    out += L':';
    appendOrUnknown(out, m.module);
    if (placeForm) {
      out += L':';
      appendFile(out, m.file, source);
      out += L':';
      appendInt(out, m.line);
      out += L':';
      appendRevision(out, m.revision);
    }
    if (m.num != 0) {
      out += L':';
      appendInt(out, m.num);
    }
    out += L" - ";
  }
  out += m.text;
  appendTrailer(out, m.type);
}

// The decimal value as atoi reads it, kept within the range of int.
int readInt(const char* text) {
  // strtoll stops at the first character that is not a digit and saturates on overflow, so
  // "120abc" gives 120, a text without digits gives 0, and a huge value still meets the limits
  // below.
  const long long value = std::strtoll(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

int initialWidth() {
  const char* value = Port::platform::getEnvironmentVariable(kWidthSwitch);
  if (value == nullptr) return kDefaultWidth;
  const int width = readInt(value);
  // The environment can only widen the lines: "120" gives 120, while "40" or a text without digits
  // gives 80.
  return width > kDefaultWidth ? width : kDefaultWidth;
}

// The text as msgFormat breaks it: unchanged (most texts, without a copy),
// or cleaned into `copy` as the type and the clean flag ask.
const wchar_t* cleanedText(MsgType type, unsigned char clean, const wchar_t* text, std::wstring& copy) {
  const bool ownLines = endsEveryLine(type);
  enum { kAsItIs, kFold, kBlankControls, kDropNewline } change = kAsItIs;
  if (clean != 0) {
    if (ownLines)
      change = kFold;
    else if (std::strcmp(Port_Env::GetLang(), "usenglish") == 0 && hasUnprintable(text))
      change = kBlankControls;
  } else if (ownLines && endsWithNewline(text)) {
    change = kDropNewline;
  }
  if (change == kAsItIs) return text;
  copy = text;
  switch (change) {
    case kFold:
      Port::wcsclean(copy.data());
      copy.resize(std::wcslen(copy.c_str()));
      break;
    case kBlankControls:
      for (wchar_t& c : copy)
        if (isUnprintable(c)) c = L' ';
      break;
    default:
      copy.pop_back();
      break;
  }
  return copy.c_str();
}

int lineIndent(MsgType type) { return type == Port_MsgMan::MsgStatus ? 0 : 3; }

// A per-thread buffer that keeps its room between messages; a nested use
// (a manager that issues while it writes) takes a buffer of its own.
template <class Text>
class ScratchText {
 public:
  ScratchText() : slot_(slot()) {
    if (slot_.inUse) {
      text_ = &own_;
    } else {
      slot_.inUse = true;
      text_ = &slot_.text;
      text_->clear();
    }
  }
  ~ScratchText() {
    if (text_ != &slot_.text) return;
    if (text_->capacity() > kKeep) Text().swap(*text_);
    slot_.inUse = false;
  }
  ScratchText(const ScratchText&) = delete;
  ScratchText& operator=(const ScratchText&) = delete;
  Text& operator*() { return *text_; }
  Text* operator->() { return text_; }

 private:
  static constexpr std::size_t kKeep = 16384;
  struct Slot {
    Text text;
    bool inUse = false;
  };
  static Slot& slot() {
    // In the static TLS block: no look-up through __tls_get_addr at each
    // message (the library is loaded with the program, or early enough).
    __attribute__((tls_model("initial-exec"))) thread_local Slot s;
    return s;
  }
  Slot& slot_;
  Text own_;
  Text* text_;
};

// Frees the lines of msgFormat also when output throws.
class LineArray {
 public:
  // A null array is given count 0, so that the destructor and output() never see a count without
  // lines.
  LineArray(wchar_t** lines, int count) : lines_(lines), count_(lines != nullptr ? count : 0) {}
  ~LineArray() { Port::wcsdel(lines_, count_); }
  // A copy would free the same lines twice.
  LineArray(const LineArray&) = delete;
  LineArray& operator=(const LineArray&) = delete;
  const wchar_t** get() const { return const_cast<const wchar_t**>(lines_); }
  int count() const { return count_; }

 private:
  wchar_t** lines_;
  int count_;
};

// The types the narrow road writes: no trailer, no place, no folding.
bool narrowType(MsgType type) {
  return type == Port_MsgMan::MsgError || type == Port_MsgMan::MsgWarning ||
         type == Port_MsgMan::MsgInfo || type == Port_MsgMan::MsgStatus ||
         type == Port_MsgMan::MsgDebug;
}

// Copies the ASCII text `text` (wide or narrow) narrowed into [to, end) and
// returns the end of the copy; null at any other character or when it does
// not fit. A header word or a module name: one plain pass beats the set-up
// of the wide-step helpers for such short texts.
template <class C>
char* copyShortAscii(char* to, char* end, const C* text) {
  unsigned int any = 0;
  for (; *text != 0; ++text) {
    if (to == end) return nullptr;
    any |= static_cast<unsigned int>(*text);
    *to++ = static_cast<char>(*text);
  }
  return (any & ~0x7Fu) == 0 ? to : nullptr;
}

// headerLine's part before the text of a plain message, narrow; false when
// the header word or the module is not ASCII.
bool narrowHeader(std::string& out, MsgType type, const char* module, int num, bool noHeader) {
  if (type == Port_MsgMan::MsgStatus) return true;
  char local[128];  // room for the usual header; a longer one goes the general road
  char* const end = local + sizeof local - 16;
  char* to = local;
  if (const wchar_t* header = Port_MsgDispatcher::getMsgHeader(type))
    if ((to = copyShortAscii(to, end, header)) == nullptr) return false;
  if (type != Port_MsgMan::MsgDebug && !noHeader) {
    *to++ = ':';
    if ((to = copyShortAscii(to, end, module != nullptr ? module : "Unknown")) == nullptr) return false;
    if (num != 0) to += std::snprintf(to, 16, ":%d", num);
  }
  *to++ = ' ';
  *to++ = '-';
  *to++ = ' ';
  out.append(local, static_cast<std::size_t>(to - local));
  return true;
}

// Whether every character is printable ASCII or a line feed.
bool printableOrFeed(const char* text, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // Signed compares: the bytes from 0x80 up are negative, so below ' '.
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i tilde = _mm_set1_epi8('~');
  const __m128i feed = _mm_set1_epi8('\n');
  __m128i bad = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const __m128i outside = _mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpgt_epi8(v, tilde));
    bad = _mm_or_si128(bad, _mm_andnot_si128(_mm_cmpeq_epi8(v, feed), outside));
  }
  if (i != n && n >= 16) {  // the last bytes, in one step overlapping the ones seen
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + n - 16));
    const __m128i outside = _mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpgt_epi8(v, tilde));
    bad = _mm_or_si128(bad, _mm_andnot_si128(_mm_cmpeq_epi8(v, feed), outside));
    i = n;
  }
  if (_mm_movemask_epi8(bad) != 0) return false;
#endif
  for (; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c != '\n' && (c < 0x20 || c >= 0x7F)) return false;
  }
  return true;
}

// Whether the broken lines of a plain message, written with their line
// ends, are the text itself: printable ASCII and line feeds only (so that
// cleaning changes nothing), no line longer than `width` (0: any width) and
// none made of blanks alone (output() ends such a line once more).
bool writesAsItIs(const std::string& text, std::size_t width) {
  if (!printableOrFeed(text.data(), text.size())) return false;
  const char* line = text.data();
  const char* const end = line + text.size();
  for (;;) {
    const char* feed =
        static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
    const char* stop = feed != nullptr ? feed : end;
    const std::size_t length = static_cast<std::size_t>(stop - line);
    if (width != 0 && length > width) return false;
    if (length != 0 && std::find_if(line, stop, [](char c) { return c != ' '; }) == stop) return false;
    if (feed == nullptr) return true;
    line = feed + 1;
  }
}

}  // namespace

namespace Port::detail {

// ASCII directly, anything else through the locale's conversion (a surrogate
// escape as its original byte).
void AppendNarrow(std::string& out, const wchar_t* text) {
  if (text == nullptr) return;
  const std::size_t length = std::wcslen(text);
  const std::size_t start = out.size();
  out.resize(start + length);
  char* to = out.data() + start;
  wchar_t any = 0;
  for (std::size_t i = 0; i < length; ++i) {
    any |= text[i];
    to[i] = static_cast<char>(text[i]);
  }
  if ((any & ~static_cast<wchar_t>(0x7F)) == 0) return;
  out.resize(start);
  std::unique_ptr<char[]> narrow(Port::wcstombs(text));
  if (narrow) out += narrow.get();
}

// Tells whether output() must add a newline after a line, given that lines may already carry their
// own. Thus "ab", "cd" and also "ab", "\n", "cd" are both written as ab, newline, cd.
bool MsgLineTakesNewline(Port_MsgMan::MsgType type, const wchar_t* const* lines, int count,
                         int index) {
  if (endsEveryLine(type)) return true;
  // The last line of an ordinary message gets no newline from here; neither does an index out of
  // range.
  if (lines == nullptr || index < 0 || index + 1 >= count) return false;
  const wchar_t* line = lines[index] != nullptr ? lines[index] : L"";
  const wchar_t* next = lines[index + 1] != nullptr ? lines[index + 1] : L"";
  if (std::wcscmp(line, L"\n") == 0) return false;
  // The next line brings the break itself, so another one would leave an empty line between them.
  if (next[0] == L'\n' || std::wcscmp(skipBlanks(next), L"\n") == 0) return false;
  // Text with a newline in it already breaks. A line that is only blanks up to its newline is let
  // through and does take another.
  if (std::wcschr(line, L'\n') != nullptr && *skipBlanks(line) != L'\n') return false;
  return true;
}

}  // namespace Port::detail

Port_MsgManDefaultImp::Port_MsgManDefaultImp(Port_MsgManDefault* owner, const char* name)
    : owner_(owner),
      name_(Port::strdup(name)),
      clean_(1),
      abortFlag_(0),
      maxLineWidth_(initialWidth()),
      counters_{},
      enabled_(1),
      noHeader_(Port::platform::isEnvironmentVariableSet(kNoHeaderSwitch)) {
  for (MsgType type : kSwitchableTypes)
    switchOfType_[type] = &typeSwitches_.try_emplace(type, true).first->second;
}

Port_MsgManDefaultImp::~Port_MsgManDefaultImp() { delete[] name_; }

// Settings.

void Port_MsgManDefaultImp::setClean(unsigned char clean) {
  clean_.store(clean, std::memory_order_release);
}

unsigned char Port_MsgManDefaultImp::getClean() const { return clean_.load(std::memory_order_acquire); }

void Port_MsgManDefaultImp::setAbortFlag(unsigned char flag) {
  // Set at every message, mostly to the value it has: a store only for a
  // change keeps the line unwritten while threads issue.
  if (abortFlag_.load(std::memory_order_acquire) != flag)
    abortFlag_.store(flag, std::memory_order_release);
}

unsigned char Port_MsgManDefaultImp::getAbortFlag() const {
  return abortFlag_.load(std::memory_order_acquire);
}

void Port_MsgManDefaultImp::setMaxLineWidth(int width) {
  maxLineWidth_.store(width, std::memory_order_release);
}

int Port_MsgManDefaultImp::getMaxLineWidth() const {
  return maxLineWidth_.load(std::memory_order_acquire);
}

void Port_MsgManDefaultImp::enable() {
  // Waits for a message that is being written, so that disable() does not cut into one half way.
  Guard guard(outputLock_);
  enabled_.store(1, std::memory_order_release);
}

void Port_MsgManDefaultImp::disable() {
  Guard guard(outputLock_);
  enabled_.store(0, std::memory_order_release);
}

unsigned char Port_MsgManDefaultImp::isEnabled() const {
  // Read without the output lock, so it can also be asked from within output() or msgFormat(),
  // which run under it.
  return enabled_.load(std::memory_order_acquire);
}

// Writing.

void Port_MsgManDefaultImp::output(MsgType type, const wchar_t** lines, int count) {
  if (!owner_->isMsgOn(type)) return;
  FILE* stream =
      (type == Port_MsgMan::MsgStatus || type == Port_MsgMan::MsgDebug) ? stdout : stderr;
  if (lines != nullptr && count > 0) {
    // One write for the whole message, so that an unbuffered stream gets it in
    // one piece.
    ScratchText<std::string> text;
    for (int i = 0; i < count; ++i) {
      Port::detail::AppendNarrow(*text, lines[i]);
      if (Port::detail::MsgLineTakesNewline(type, lines, count, i)) text->push_back('\n');
    }
    if (!text->empty()) std::fwrite(text->data(), 1, text->size(), stream);
  }
  std::fflush(stream);
}

void Port_MsgManDefaultImp::msgWrite(MsgType type, const wchar_t* text) {
  const bool fatal = Port::detail::IsFatalType(type);
  if (typeid(*owner_) == typeid(Port_MsgManDefault) && !(fatal && Port::UseMsgBox())) {
    writeDirect(type, text);
    return;
  }
  Guard guard(outputLock_);
  if (!fatal && enabled_.load(std::memory_order_acquire) == 0) return;
  if (fatal && Port::UseMsgBox()) {
    std::string narrow;
    Port::detail::AppendNarrow(narrow, text);
    Port::platform::ShowErrorBox(kCaption, narrow.c_str());
    return;
  }
  int count = 0;
  wchar_t** broken =
      owner_->msgFormat(type, owner_->getClean(), owner_->getMaxLineWidth(), text, &count);
  const LineArray lines(broken, count);
  owner_->output(type, lines.get(), lines.count());
}

// msgFormat and output in one pass, for a manager that replaces neither:
// the same bytes, without building the lines. The text is cleaned, broken
// and narrowed by the calling thread; the output mutex is held only for the
// one write, so the lines of two messages still never interleave.
void Port_MsgManDefaultImp::writeDirect(MsgType type, const wchar_t* text) {
  const bool fatal = Port::detail::IsFatalType(type);
  if (!fatal && enabled_.load(std::memory_order_acquire) == 0) return;
  if (!owner_->isMsgOn(type)) return;
  FILE* stream =
      (type == Port_MsgMan::MsgStatus || type == Port_MsgMan::MsgDebug) ? stdout : stderr;
  std::wstring copy;
  const wchar_t* cleaned = cleanedText(type, owner_->getClean(), text, copy);
  ScratchText<std::string> narrow;
  Port::detail::AppendBrokenLines(*narrow, type, cleaned, owner_->getMaxLineWidth(), lineIndent(type));
  {
    Guard guard(outputLock_);
    if (!fatal && enabled_.load(std::memory_order_acquire) == 0) return;
    if (!narrow->empty()) std::fwrite(narrow->data(), 1, narrow->size(), stream);
  }
  std::fflush(stream);
}

wchar_t** Port_MsgManDefaultImp::msgFormat(MsgType type, unsigned char clean, int width,
                                           const wchar_t* text, int* count) {
  int unused = 0;
  int* lines = count != nullptr ? count : &unused;
  *lines = 0;
  if (text == nullptr) return nullptr;
  std::wstring copy;
  return Port::wcsbreak(cleanedText(type, clean, text, copy), width, lines, lineIndent(type));
}

void Port_MsgManDefaultImp::flush() {
  std::fflush(stdout);
  std::fflush(stderr);
}

// Messages.

void Port_MsgManDefaultImp::msgMessage(MsgType type, const wchar_t* text, int num,
                                       const char* module, const char* file, int line,
                                       const char* revision) {
  if (text == nullptr || !owner_->isMsgOn(type) || !isMessageType(type)) return;
  const bool source = Port::platform::isEnvironmentVariableSet(kSourceSwitch);
  ScratchText<std::wstring> header;
  headerLine(*header, Message{type, text, num, module, file, line, revision}, noHeader_, source);
  countMessage(type);
  owner_->msgWrite(type, header->c_str());
  owner_->flush();
}

void Port_MsgManDefaultImp::printMsg(MsgType type, const wchar_t* text, int num, const char* module,
                                     const char* file, int line, const char* revision) {
  owner_->msgMessage(type, text, num, module, file, line, revision);
}

void Port_MsgManDefaultImp::printMsg(MsgType type, const wchar_t* text, const char* module,
                                     const char* file, int line, const char* revision) {
  owner_->msgMessage(type, text, 0, module, file, line, revision);
}

void Port_MsgManDefaultImp::issue(MsgType type, const char* module, const char* file, int line,
                                  const char* revision, const char* fmt, va_list args) {
  const Port_Message* message = Port_MsgDispatcher::lookupMsg(module, fmt);
  const int num = message != nullptr ? message->getMsgNum() : 0;
  if (issueNarrow(type, module, num, fmt, message, args)) return;
  std::unique_ptr<wchar_t[]> text(Port_MsgDispatcher::parseMsgVa(fmt, message, args));
  setAbortFlag(Port::detail::IsFatalType(type) ? 1 : 0);
  owner_->msgMessage(type, text.get(), num, module, file, line, revision);
}

// msgMessage of a plain message, built narrow from the format: the same
// header line, count, write and flush, when this is exactly a default
// manager (none of the operations that msgMessage calls back is replaced)
// and the connected component formats the text as ASCII. The source form,
// trailers and the cleaning of internal and fatal messages stay with the
// general road.
bool Port_MsgManDefaultImp::issueNarrow(MsgType type, const char* module, int num, const char* fmt,
                                        const Port_Message* message, va_list args) {
  if (!narrowType(type) || typeid(*owner_) != typeid(Port_MsgManDefault)) return false;
  Port::detail::MsgNarrowFormat* format = Port::detail::ConnectedMsgNarrowFormat();
  if (format == nullptr) return false;
  if (!isMsgOn(type)) {
    setAbortFlag(0);
    return true;  // neither written nor counted
  }
  const bool source = Port::platform::isEnvironmentVariableSet(kSourceSwitch);
  if (source && (type == Port_MsgMan::MsgError || type == Port_MsgMan::MsgWarning))
    return false;  // the source form
  ScratchText<std::string> line;
  if (!narrowHeader(*line, type, module, num, noHeader_) ||
      !format->formatAscii(*line, fmt, message, args))
    return false;
  setAbortFlag(0);
  countMessage(type);
  writeNarrow(type, *line);
  return true;
}

void Port_MsgManDefaultImp::writeNarrow(MsgType type, const std::string& line) {
  if (enabled_.load(std::memory_order_acquire) == 0) {
    flush();
    return;
  }
  const int width = getMaxLineWidth();
  if (writesAsItIs(line, width > 0 ? static_cast<std::size_t>(width) : 0)) {
    writeLocked(type, line);
    return;
  }
  // Lines to break or characters to clean: the general writer over the
  // same text, widened (it is ASCII).
  ScratchText<std::wstring> wide;
  wide->resize(line.size());
  Port::detail::WidenAscii(wide->data(), line.data(), line.size());
  std::wstring copy;
  const wchar_t* cleaned = cleanedText(type, getClean(), wide->c_str(), copy);
  std::string broken;
  Port::detail::AppendBrokenLines(broken, type, cleaned, width, lineIndent(type));
  writeLocked(type, broken);
}

// The one write of a finished message and the flushes that follow it
// (writeDirect's of its stream, then flush()), all under the output lock,
// so that the issuing threads meet at that lock only, never at a stream's.
void Port_MsgManDefaultImp::writeLocked(MsgType type, const std::string& bytes) {
  FILE* stream =
      (type == Port_MsgMan::MsgStatus || type == Port_MsgMan::MsgDebug) ? stdout : stderr;
  FILE* other = stream == stdout ? stderr : stdout;
  Guard guard(outputLock_);
  // What the stream holds goes first; then the text in one system call,
  // past the stream's buffer, so that the stream is flushed after it too.
  std::fflush(stream);
  if (enabled_.load(std::memory_order_acquire) != 0 && !bytes.empty() &&
      !Port::platform::writeToStreamDescriptor(stream, bytes.data(), bytes.size())) {
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
  }
  std::fflush(other);
}

void Port_MsgManDefaultImp::issueByNum(MsgType type, const char* module, const char* file, int line,
                                       const char* revision, int num, va_list args) {
  const Port_Message* message = Port_MsgDispatcher::lookupMsgByNum(module, num);
  std::unique_ptr<wchar_t[]> text(Port_MsgDispatcher::parseMsgByNumVa(num, message, args));
  setAbortFlag(Port::detail::IsFatalType(type) ? 1 : 0);
  // The caller's number is passed on even when the catalogue has no entry for it, so the header
  // can still show it.
  owner_->msgMessage(type, text.get(), num, module, file, line, revision);
}

#define PORT_MSGMAN_ISSUE(name, type)                                                     \
  void Port_MsgManDefaultImp::name(const char* module, const char* file, int line,        \
                                   const char* revision, const char* fmt, va_list args) { \
    issue(Port_MsgMan::type, module, file, line, revision, fmt, args);                    \
  }                                                                                       \
  void Port_MsgManDefaultImp::name##ByNum(const char* module, const char* file, int line, \
                                          const char* revision, int num, va_list args) {  \
    issueByNum(Port_MsgMan::type, module, file, line, revision, num, args);               \
  }
// Ties each pair of operations to its message type; a wrong type here would change header, stream
// and counter together.
PORT_MSGMAN_ISSUE(msgStatus, MsgStatus)
PORT_MSGMAN_ISSUE(msgError, MsgError)
PORT_MSGMAN_ISSUE(msgInfo, MsgInfo)
PORT_MSGMAN_ISSUE(msgWarning, MsgWarning)
PORT_MSGMAN_ISSUE(msgInternal, MsgInternal)
PORT_MSGMAN_ISSUE(msgFatal, MsgFatal)
PORT_MSGMAN_ISSUE(msgUserFatal, MsgUserFatal)
PORT_MSGMAN_ISSUE(msgDebug, MsgDebug)
#undef PORT_MSGMAN_ISSUE

// Counters.

int Port_MsgManDefaultImp::count(Counter which) const {
  return counters_[which].load(std::memory_order_acquire);
}

void Port_MsgManDefaultImp::reset(Counter which) { counters_[which].store(0, std::memory_order_release); }

void Port_MsgManDefaultImp::increment(Counter which) {
  counters_[which].fetch_add(1, std::memory_order_acq_rel);
}

// Called only from msgMessage, after the type has passed its checks.
void Port_MsgManDefaultImp::countMessage(MsgType type) {
  switch (type) {
    case Port_MsgMan::MsgStatus:
      incrementStatCount();
      break;
    case Port_MsgMan::MsgError:
      incrementErrCount();
      break;
    case Port_MsgMan::MsgWarning:
      incrementWarnCount();
      break;
    case Port_MsgMan::MsgInfo:
      incrementInfoCount();
      break;
    case Port_MsgMan::MsgInternal:
      incrementIntCount();
      break;
    case Port_MsgMan::MsgFatal:
      incrementFatalCount();
      break;
    case Port_MsgMan::MsgUserFatal:
      incrementUserFatalCount();
      break;
    case Port_MsgMan::MsgDebug:
      incrementDbgCount();
      break;
    default:
      break;  // exception reports are not counted
  }
}

// Gives each counter a reader, a reset and an increment over the shared helpers, so the locking is
// written only once.
#define PORT_MSGMAN_COUNTER(suffix, which)                                       \
  int Port_MsgManDefaultImp::get##suffix##Count() const { return count(which); } \
  void Port_MsgManDefaultImp::reset##suffix##Count() { reset(which); }           \
  void Port_MsgManDefaultImp::increment##suffix##Count() { increment(which); }
PORT_MSGMAN_COUNTER(Stat, kStat)
PORT_MSGMAN_COUNTER(Err, kErr)
PORT_MSGMAN_COUNTER(Warn, kWarn)
PORT_MSGMAN_COUNTER(Info, kInfo)
PORT_MSGMAN_COUNTER(Int, kInt)
PORT_MSGMAN_COUNTER(Fatal, kFatal)
PORT_MSGMAN_COUNTER(UserFatal, kUserFatal)
PORT_MSGMAN_COUNTER(Dbg, kDbg)
#undef PORT_MSGMAN_COUNTER

// Type switches.

void Port_MsgManDefaultImp::turnOffMsg(MsgType type) {
  auto entry = typeSwitches_.find(type);
  // Types without an entry are ignored, which includes the fatal ones. Only the atomic value
  // changes, not the map, so this may run alongside isMsgOn.
  if (entry != typeSwitches_.end()) entry->second.store(false, std::memory_order_release);
}

void Port_MsgManDefaultImp::turnOnMsg(MsgType type) {
  auto entry = typeSwitches_.find(type);
  if (entry != typeSwitches_.end()) entry->second.store(true, std::memory_order_release);
}

bool Port_MsgManDefaultImp::isMsgOn(MsgType type) const {
  if (Port::detail::IsFatalType(type)) return true;
  if (!isMessageType(type)) return false;
  const std::atomic<bool>* entry = switchOfType_[type];
  return entry != nullptr && entry->load(std::memory_order_acquire);
}
