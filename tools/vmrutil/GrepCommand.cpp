// vmrutil grep [-i] [-n] [-c] <pattern> {<file>}: the library's regular
// expressions over files read through Port::Stream (standard input without
// files). Matching lines go to standard output, after "name:" when several
// files are searched and after the line number with -n; -c prints the
// number of matching lines instead. -i folds the case of the pattern and of
// each line as the library's case-blind comparisons do (the C library's
// tolower). Exit 0 when a line matched, 1 when none did, 2 after an error;
// a file that cannot be read is reported and the search goes on.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "ProgressDisplay.h"
#include "Tool.h"
#include "vexmar/Portability.h"
#include "vexmar/streams/Stream.h"
#include "vexmar/system/Regexp.h"

namespace vmrutil {
namespace {

// Bytes read at a time: a piece that stays in the processor's cache while
// the kernel copies it in and the search reads it.
constexpr std::size_t kChunk = std::size_t{128} << 10;
constexpr std::size_t kOutputFlush = std::size_t{1} << 16;

// The progress of a search over files: one display over the files' total
// size (shown for more than 4 MiB), advanced with the bytes searched. A halt
// request or Ctrl-C stops the search between two pieces.
class SearchProgress {
 public:
  explicit SearchProgress(unsigned long long totalBytes) : display_("Searching", totalBytes) {}

  void startFile(long long /*size*/) { inFile_ = 0; }
  // False when the search is to stop.
  bool advance(unsigned long long searchedBytes) {
    inFile_ = searchedBytes;
    if (display_.advance(before_ + inFile_) != 0) interrupted_ = true;
    return !interrupted_;
  }
  void finishFile() { before_ += inFile_; }
  void finish() { display_.finish(); }
  bool interrupted() const { return interrupted_; }

 private:
  ProgressDisplay display_;
  unsigned long long before_ = 0;  // bytes of the files searched before this one
  unsigned long long inFile_ = 0;
  bool interrupted_ = false;
};

// Searches standard input: its size is not known, so nothing is shown, and
// Ctrl-C keeps its usual effect.
class NoProgress {
 public:
  void startFile(long long) {}
  bool advance(unsigned long long) { return true; }
  void finishFile() {}
};

struct Options {
  bool foldCase = false;
  bool lineNumbers = false;
  bool countOnly = false;
  bool showNames = false;
};

// What the search loop learns from the pattern's text.
struct PatternFacts {
  // No match can reach past the line it starts in, and no anchor needs the
  // line's own ends: then one search over many lines finds the first
  // matching line. No '.', no negated class, no anchor, no escape that could
  // stand for a line feed.
  bool wholeText = true;
  // A character that every match holds (a literal element that is neither
  // optional nor repeated from zero), or -1: a line without it cannot match.
  int required = -1;
  // The pattern begins with a literal character: the regular-expression
  // search then finds its candidates as quickly by itself.
  bool literalStart = false;
};

// The end of the class that opens at pattern[i] ('['): one past its ']'.
std::size_t classEnd(const std::string& pattern, std::size_t i, bool& negated) {
  ++i;
  negated = i < pattern.size() && pattern[i] == '^';
  if (negated) ++i;
  if (i < pattern.size() && pattern[i] == ']') ++i;  // a ']' first is a member
  while (i < pattern.size() && pattern[i] != ']') i += pattern[i] == '\\' ? 2 : 1;
  return i + 1;
}

// Prefers characters that ordinary text holds seldom.
int rarity(unsigned char c) {
  if (c >= 'a' && c <= 'z') return 0;
  if (c == ' ') return 0;
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return 1;
  return 2;
}

PatternFacts analyse(const std::string& pattern) {
  PatternFacts facts;
  for (std::size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    int literal = -1;  // the element's character when it is one plain character
    std::size_t next = i + 1;
    if (c == '\n') facts.wholeText = false;
    if (c == '\\') {
      if (i + 1 >= pattern.size()) return PatternFacts{false, -1, false};
      // Only escapes of the dialect's special characters are plain.
      if (std::strchr("$*+.?[]\\^", pattern[i + 1]) != nullptr)
        literal = static_cast<unsigned char>(pattern[i + 1]);
      else
        facts.wholeText = false;
      next = i + 2;
    } else if (c == '[') {
      bool negated = false;
      next = classEnd(pattern, i, negated);
      if (negated) facts.wholeText = false;
    } else if (c == '.' || ((c == '^' || c == '$') && (i == 0 || i + 1 == pattern.size()))) {
      facts.wholeText = false;
    } else {
      literal = static_cast<unsigned char>(c);
    }
    const char quantifier = next < pattern.size() ? pattern[next] : '\0';
    const bool quantified = quantifier == '*' || quantifier == '+' || quantifier == '?';
    if (i == 0) facts.literalStart = literal >= 0 && !quantified;
    if (literal >= 0 && quantifier != '*' && quantifier != '?' &&
        (facts.required < 0 || rarity(static_cast<unsigned char>(literal)) > rarity(static_cast<unsigned char>(facts.required))))
      facts.required = literal;
    i = next + (quantified ? 1 : 0);
  }
  return facts;
}

const char* statusName(Port_Regexp::Status status) {
  switch (status) {
    case Port_Regexp::StatusIncomplete: return "incomplete";
    case Port_Regexp::StatusNoBuffer: return "no buffer";
    case Port_Regexp::StatusInvalid: return "invalid";
    default: return "ok";
  }
}

void foldInto(std::string& out, const char* text, std::size_t n) {
  static const auto table = [] {
    std::string t(256, '\0');
    for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = static_cast<char>(std::tolower(c));
    return t;
  }();
  out.resize(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = table[static_cast<unsigned char>(text[i])];
}

// Standard output through a stream, written in large pieces.
class Output {
 public:
  Output() : stream_(1, Port::Stream::Write) {}
  ~Output() { flush(); }
  void add(const char* text, std::size_t n) {
    buffer_.append(text, n);
    if (buffer_.size() >= kOutputFlush) flush();
  }
  void add(const std::string& text) { add(text.data(), text.size()); }
  void flush() {
    if (buffer_.empty()) return;
    stream_.write(reinterpret_cast<const unsigned char*>(buffer_.data()), buffer_.size());
    buffer_.clear();
    stream_.flush();
  }

 private:
  Port::Stream stream_;
  std::string buffer_;
};

// Searches the lines of one input, chunk by chunk.
class FileSearch {
 public:
  FileSearch(const Port_Regexp& re, const PatternFacts& facts, const Options& options, Output& out,
             const char* name)
      : re_(re),
        wholeText_(facts.wholeText),
        required_(facts.wholeText && !facts.literalStart ? facts.required : -1),
        options_(options),
        out_(out),
        name_(name) {}

  // False when the input could not be read to its end (or the progress
  // stopped the search).
  template <class Progress>
  bool run(Port::Stream& in, Progress& progress) {
    // buffer_[0, have) holds the start of a line whose end is still to come,
    // then the bytes read after it.
    std::size_t have = 0;
    unsigned long long searched = 0;
    for (;;) {
      if (buffer_.size() < have + kChunk) buffer_.resize(have + kChunk);
      const std::size_t got = in.read(reinterpret_cast<unsigned char*>(buffer_.data() + have), kChunk);
      if (got == 0) break;
      std::size_t lastBreak = have + got;
      while (lastBreak > have && buffer_[lastBreak - 1] != '\n') --lastBreak;
      have += got;
      if (lastBreak > 0 && buffer_[lastBreak - 1] == '\n') {
        searchLines(buffer_.data(), lastBreak);
        std::memmove(buffer_.data(), buffer_.data() + lastBreak, have - lastBreak);
        have -= lastBreak;
      }
      searched += got;
      if (!progress.advance(searched)) return false;
    }
    if ((in.getstate() & std::ios_base::badbit) != 0) return false;
    if (have > 0) {
      if (buffer_.size() < have + 1) buffer_.resize(have + 1);
      buffer_[have++] = '\n';  // a last line without its line feed
      searchLines(buffer_.data(), have);
    }
    return true;
  }

  unsigned long long matched() const { return matched_; }

 private:
  // Searches text[0, n), whole lines each ended by a line feed.
  void searchLines(const char* text, std::size_t n) {
    const char* subject = text;
    if (options_.foldCase) {
      foldInto(folded_, text, n);
      subject = folded_.data();
    }
    std::size_t lineStart = 0;
    std::size_t counted = 0;  // lines before `lineStart` already numbered
    while (lineStart < n) {
      std::size_t hitLine = lineStart;
      if (required_ >= 0) {
        // Only a line that holds the required character can match.
        const void* hit = std::memchr(subject + lineStart, required_, n - lineStart);
        if (hit == nullptr) break;
        hitLine = static_cast<std::size_t>(static_cast<const char*>(hit) - subject);
        while (hitLine > lineStart && subject[hitLine - 1] != '\n') --hitLine;
      } else if (wholeText_) {
        // No match can cross a line feed: the leftmost match of the rest of
        // the text lies in the first line that holds one.
        const Port_Range r = re_.GetRangeOfMatch(subject + lineStart, static_cast<unsigned int>(n - lineStart), 0u);
        if (r.IsClear()) break;
        hitLine = lineStart + r.GetStartIndex();
        while (hitLine > lineStart && subject[hitLine - 1] != '\n') --hitLine;
      }
      const char* end = static_cast<const char*>(std::memchr(subject + hitLine, '\n', n - hitLine));
      const std::size_t lineEnd = static_cast<std::size_t>(end - subject);
      const bool found = wholeText_ && required_ < 0
                             ? true
                             : !re_.GetRangeOfMatch(subject + hitLine, static_cast<unsigned int>(lineEnd - hitLine), 0u)
                                    .IsClear();
      if (found) {
        ++matched_;
        if (options_.lineNumbers) {
          lineNumber_ += countBreaks(subject + counted, hitLine - counted);
          counted = hitLine;
        }
        if (!options_.countOnly) print(text + hitLine, lineEnd - hitLine);
      }
      lineStart = lineEnd + 1;
    }
    if (options_.lineNumbers) lineNumber_ += countBreaks(subject + counted, n - counted);
  }

  static unsigned long long countBreaks(const char* text, std::size_t n) {
    unsigned long long breaks = 0;
    for (const char* p = text; (p = static_cast<const char*>(std::memchr(p, '\n', n - (p - text)))) != nullptr; ++p)
      ++breaks;
    return breaks;
  }

  void print(const char* line, std::size_t n) {
    if (options_.showNames) {
      out_.add(name_, std::strlen(name_));
      out_.add(":", 1);
    }
    if (options_.lineNumbers) out_.add(std::to_string(lineNumber_ + 1) + ":");
    out_.add(line, n);
    out_.add("\n", 1);
  }

  const Port_Regexp& re_;
  const bool wholeText_;
  const int required_;
  const Options& options_;
  Output& out_;
  const char* name_;
  std::vector<char> buffer_;
  std::string folded_;
  unsigned long long matched_ = 0;
  unsigned long long lineNumber_ = 0;  // line feeds before the current chunk's counted part
};

bool interrupted(const SearchProgress& progress) { return progress.interrupted(); }
bool interrupted(const NoProgress&) { return false; }

}  // namespace

int runGrep(const UT_CMDARGS& args) {
  Options options;
  options.foldCase = args.findsw("-i") != 0;
  options.lineNumbers = args.findsw("-n") != 0;
  options.countOnly = args.findsw("-c") != 0;

  std::string pattern = argText(args, 0);
  if (options.foldCase) foldInto(pattern, pattern.data(), pattern.size());
  const Port_Regexp re(pattern.c_str());
  if (re.GetStatus() != Port_Regexp::StatusOk) {
    say(__LINE__).issueError("The pattern '%s' cannot be compiled: its status is %s.\n", argText(args, 0),
                             statusName(re.GetStatus()));
    return 2;
  }
  const PatternFacts facts = analyse(pattern);

  std::vector<const char*> files;
  for (short i = 1; i + 1 < args.getnumargs(); ++i) files.push_back(argText(args, i));
  options.showNames = files.size() > 1;

  unsigned long long total = 0;
  for (const char* name : files) {
    const long long size = Port::File::getsize_noopen(name);
    if (size > 0) total += static_cast<unsigned long long>(size);
  }

  Output out;
  bool anyMatch = false;
  bool anyError = false;
  auto searchOne = [&](Port::Stream& in, const char* name, auto& progress) {
    FileSearch search(re, facts, options, out, name);
    const bool whole = search.run(in, progress);
    progress.finishFile();
    if (options.countOnly) {
      if (options.showNames) out.add(std::string(name) + ":");
      out.add(std::to_string(search.matched()) + "\n");
    }
    if (!whole && !interrupted(progress)) {
      out.flush();
      say(__LINE__).issueError("Cannot read %s.\n", name);
      anyError = true;
    }
    anyMatch = anyMatch || search.matched() > 0;
  };

  if (files.empty()) {
    NoProgress none;
    Port::Stream in(0, Port::Stream::Read);
    searchOne(in, "(standard input)", none);
  }
  SearchProgress progress(total);
  for (const char* name : files) {
    Port::Stream::clearerror();
    Port::Stream in(name, Port::Stream::Read);
    if (Port::Stream::geterror() != 0) {
      out.flush();
      say(__LINE__).issueError("Cannot open %s for reading.\n", name);
      anyError = true;
      continue;
    }
    progress.startFile(in.getsize());
    searchOne(in, name, progress);
    if (progress.interrupted()) break;
  }
  progress.finish();
  if (progress.interrupted()) {
    out.flush();
    say(__LINE__).issueError("The search was interrupted.\n");
    return 2;
  }
  out.flush();
  if (anyError) return 2;
  return anyMatch ? 0 : 1;
}

}  // namespace vmrutil
