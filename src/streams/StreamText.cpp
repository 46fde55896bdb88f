// Port::Stream: line, string, token and key reading, and text output.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "streams/StreamImp.h"
#include "streams/StreamIo.h"
#include "vexmar/foundation/CString.h"
#include "vexmar/foundation/StringBase.h"
#include "vexmar/streams/Stream.h"

namespace Port {

namespace {

using Traits = std::char_traits<char>;

// Character-wise reading straight from the buffer of an input stream. An end
// met on the way is recorded in the stream when the reader goes.
class CharReader {
 public:
  explicit CharReader(std::istream* in) : in_(in) {
    if (in_ && in_->rdstate() == std::ios_base::goodbit) sb_ = in_->rdbuf();
    if (sb_) {
      if (std::ostream* tied = in_->tie()) tied->flush();
    }
  }
  ~CharReader() {
    if (ended_) in_->setstate(std::ios_base::eofbit);
  }
  CharReader(const CharReader&) = delete;
  CharReader& operator=(const CharReader&) = delete;

  bool usable() const { return sb_ != nullptr; }

  // The next character as 0-255 without taking it, or -1 at the end.
  int peek() {
    const Traits::int_type c = sb_->sgetc();
    if (Traits::eq_int_type(c, Traits::eof())) {
      ended_ = true;
      return -1;
    }
    return static_cast<unsigned char>(Traits::to_char_type(c));
  }
  // Takes the character that peek() returned.
  void take() { sb_->sbumpc(); }
  // The next character taken, or -1 at the end.
  int get() {
    const int c = peek();
    if (c >= 0) take();
    return c;
  }

 private:
  std::istream* in_;
  std::streambuf* sb_ = nullptr;
  bool ended_ = false;
};

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool EndsToken(int c) { return c == '\0' || c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// The terminator set of readkey and peekkey: the NUL character when none is given.
struct Terminators {
  explicit Terminators(const char* t)
      : chars(t && t[0] ? t : ""), count(t && t[0] ? std::strlen(t) : 1) {}
  bool has(unsigned char c) const { return std::memchr(chars, c, count) != nullptr; }
  const char* chars;
  std::size_t count;
};

// A line from std::getline with one final carriage return removed and the
// text cut at its first NUL.
int TrimLine(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const std::size_t nul = line.find('\0');
  if (nul != std::string::npos) line.resize(nul);
  return static_cast<int>(line.size());
}

int ReadWholeLine(std::istream* in, std::string& line) {
  line.clear();
  if (in == nullptr || in->rdstate() != std::ios_base::goodbit || in->rdbuf() == nullptr) return 0;
  try {
    std::getline(*in, line);
  } catch (...) {
    in->setstate(std::ios_base::badbit);
    line.clear();
    return 0;
  }
  return TrimLine(line);
}

template <class Emit>
int ReadStringTo(std::istream* in, Emit emit) {
  CharReader r(in);
  if (!r.usable()) return 0;
  int n = 0;
  for (int c = r.get(); c > 0; c = r.get()) {
    emit(static_cast<char>(c));
    ++n;
  }
  return n;
}

// Skips white space, then hands each token character to `emit` while
// `more` allows; consumes the terminator (and a line feed after a carriage
// return).
template <class Emit, class More>
int ReadTokenTo(std::istream* in, Emit emit, More more) {
  CharReader r(in);
  if (!r.usable()) return 0;
  int c = r.peek();
  while (c >= 0 && IsBlank(c)) {
    r.take();
    c = r.peek();
  }
  int n = 0;
  while (c >= 0 && more(n)) {
    r.take();
    if (EndsToken(c)) {
      if (c == '\r' && r.peek() == '\n') r.take();
      break;
    }
    emit(static_cast<char>(c));
    ++n;
    c = r.peek();
  }
  return n;
}

}  // namespace

// --- Lines --------------------------------------------------------------------

int Stream::readline(char* buffer, int size) {
  errno = 0;
  if (buffer == nullptr || size < 1) return 0;
  buffer[0] = '\0';
  std::istream* in = imp_->in();
  if (in == nullptr || in->rdstate() != std::ios_base::goodbit || in->rdbuf() == nullptr) return 0;
  // getline stores up to size - 1 characters and takes a line feed that
  // follows them, even after a full buffer.
  in->getline(buffer, size);
  const int got = static_cast<int>(in->gcount());
  const std::ios_base::iostate state = in->rdstate();
  if (state & std::ios_base::badbit) return 0;
  if (state & std::ios_base::eofbit) return got;  // a last line without line feed, or nothing
  if (state & std::ios_base::failbit) {
    // The buffer filled before a line feed: the rest of the line follows.
    in->clear(state & ~std::ios_base::failbit);
    return got;
  }
  // The line feed was taken and counts. A carriage return before it is
  // dropped and stands in the count for the line end instead.
  const int stored = got - 1;
  if (stored > 0 && buffer[stored - 1] == '\r') {
    buffer[stored - 1] = '\0';
    return stored;
  }
  return got;
}

int Stream::readline(std::string& line) {
  errno = 0;
  return ReadWholeLine(imp_->in(), line);
}

int Stream::readline(std::string* line) {
  if (line) return readline(*line);
  clearerror();
  return 0;
}

int Stream::readline(StringBase<char>& line) {
  std::string text;
  const int n = readline(text);
  line.Assign(text.data(), static_cast<unsigned int>(text.size()));
  return n;
}

int Stream::readline(StringBase<char>* line) {
  if (line) return readline(*line);
  clearerror();
  return 0;
}

std::size_t Stream::writeline(const char* text) {
  errno = 0;
  std::ostream* out = imp_->out();
  if (out == nullptr) return 0;
  std::size_t put = text ? detail::WriteBytes(out, text, std::strlen(text)) : 0;
  if (imp_->lineEnd) put += detail::WriteBytes(out, "\r", 1);
  put += detail::WriteBytes(out, "\n", 1);
  return put;
}

std::size_t Stream::writewideline(const wchar_t* text) {
  char* narrow = Port::wcstombs(text);
  const std::size_t put = writeline(narrow);
  delete[] narrow;
  return put;
}

// --- Strings and tokens -----------------------------------------------------

int Stream::readstring(char* buffer, int size) {
  errno = 0;
  if (buffer == nullptr || size < 1) return 0;
  CharReader r(imp_->in());
  int n = 0;
  if (r.usable()) {
    while (n < size - 1) {
      const int c = r.get();
      if (c <= 0) break;  // the end, or the NUL that ends the string
      buffer[n++] = static_cast<char>(c);
    }
  }
  buffer[n] = '\0';
  return n;
}

int Stream::readstring(std::string& text) {
  errno = 0;
  text.clear();
  return ReadStringTo(imp_->in(), [&text](char c) { text += c; });
}

int Stream::readstring(StringBase<char>& text) {
  std::string s;
  const int n = readstring(s);
  text.Assign(s.data(), static_cast<unsigned int>(s.size()));
  return n;
}

std::size_t Stream::writestring(const char* text) {
  errno = 0;
  return detail::WriteBytes(imp_->out(), text ? text : "", (text ? std::strlen(text) : 0) + 1);
}

int Stream::readtoken(char* buffer, int size) {
  errno = 0;
  if (buffer == nullptr || size < 1) return 0;
  int n = 0;
  ReadTokenTo(
      imp_->in(), [&](char c) { buffer[n++] = c; }, [size](int got) { return got < size - 1; });
  buffer[n] = '\0';
  return n;
}

int Stream::readtoken(std::string& token) {
  errno = 0;
  token.clear();
  return ReadTokenTo(
      imp_->in(), [&token](char c) { token += c; }, [](int) { return true; });
}

int Stream::readtoken(StringBase<char>& token) {
  std::string s;
  const int n = readtoken(s);
  token.Assign(s.data(), static_cast<unsigned int>(s.size()));
  return n;
}

std::size_t Stream::writetoken(const char* text) {
  errno = 0;
  std::ostream* out = imp_->out();
  const std::size_t put = text ? detail::WriteBytes(out, text, std::strlen(text)) : 0;
  return put + detail::WriteBytes(out, " ", 1);
}

// --- Keys and look-ahead --------------------------------------------------------

std::size_t Stream::readkey(unsigned char* buffer, std::size_t size, const char* terminators) {
  errno = 0;
  if (buffer == nullptr || size == 0) return 0;
  buffer[0] = '\0';
  if (size < 2) return 0;
  const Terminators ends(terminators);
  CharReader r(imp_->in());
  if (!r.usable()) return 0;
  std::size_t n = 0;
  while (n < size - 1) {
    const int c = r.get();
    if (c < 0) break;
    buffer[n++] = static_cast<unsigned char>(c);
    if (ends.has(static_cast<unsigned char>(c))) break;
  }
  buffer[n] = '\0';
  return n;
}

std::size_t Stream::peekkey(unsigned char* buffer, std::size_t size, const char* terminators) {
  const std::size_t got = peek(buffer, size);
  const Terminators ends(terminators);
  for (std::size_t i = 0; i < got; ++i) {
    if (ends.has(buffer[i])) return i + 1;
  }
  return size + 1;
}

std::size_t Stream::peekstring(unsigned char* buffer, std::size_t size, const char* pattern) {
  const std::size_t got = peek(buffer, size);
  if (got == 0) return size + 1;
  const std::size_t m = pattern ? std::strlen(pattern) : 0;
  if (m == 0) return 0;
  for (std::size_t i = 0; i + m <= got; ++i) {
    if (std::memcmp(buffer + i, pattern, m) == 0) return i + m;
  }
  return size + 1;
}

// --- Text output ------------------------------------------------------------------

namespace {
template <class T>
void Format(stream_imp* imp, T v) {
  errno = 0;
  std::ostream* out = imp->out();
  if (out == nullptr || !out->good()) return;
  try {
    *out << v;
  } catch (...) {
    out->setstate(std::ios_base::badbit);
  }
}
}  // namespace

Stream& Stream::operator<<(int v) { return Format(imp_, v), *this; }
Stream& Stream::operator<<(unsigned int v) { return Format(imp_, v), *this; }
Stream& Stream::operator<<(short v) { return Format(imp_, v), *this; }
Stream& Stream::operator<<(unsigned short v) { return Format(imp_, v), *this; }
Stream& Stream::operator<<(long v) { return Format(imp_, v), *this; }
Stream& Stream::operator<<(unsigned long v) { return Format(imp_, v), *this; }
Stream& Stream::operator<<(long long v) { return Format(imp_, v), *this; }
Stream& Stream::operator<<(unsigned long long v) { return Format(imp_, v), *this; }
Stream& Stream::operator<<(char v) { return Format(imp_, v), *this; }
Stream& Stream::operator<<(unsigned char v) { return Format(imp_, v), *this; }
Stream& Stream::operator<<(float v) { return Format(imp_, v), *this; }
Stream& Stream::operator<<(double v) { return Format(imp_, v), *this; }

Stream& Stream::operator<<(const void* p) {
  char text[2 * sizeof(void*) + 1];
  std::snprintf(text, sizeof text, "%lx",
                static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(p)));
  return *this << static_cast<const char*>(text);
}

Stream& Stream::operator<<(const char* text) {
  errno = 0;
  std::ostream* out = imp_->out();
  if (out == nullptr || text == nullptr) return *this;
  const bool plainWrite = (imp_->access & ~(Write | Append)) == 0;
  if (!imp_->lineEnd || !plainWrite) {
    detail::WriteBytes(out, text, std::strlen(text));
    return *this;
  }
  for (const char* p = text; *p;) {
    const char* lf = std::strchr(p, '\n');
    if (lf == nullptr) {
      detail::WriteBytes(out, p, std::strlen(p));
      break;
    }
    detail::WriteBytes(out, p, static_cast<std::size_t>(lf - p));
    detail::WriteBytes(out, "\r\n", 2);
    p = lf + 1;
  }
  return *this;
}

}  // namespace Port
