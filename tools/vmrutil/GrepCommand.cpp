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

#include "Tool.h"
#include "vexmar/Portability.h"
#include "vexmar/streams/Stream.h"
#include "vexmar/system/Regexp.h"

namespace vmrutil {
namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;  // bytes read at a time
constexpr std::size_t kOutputFlush = std::size_t{1} << 16;

// Where a progress display plugs in: the search reports each file it starts
// with its size when known (-1 otherwise), the bytes it has searched so far,
// and the end of the file. Nothing is shown until a display is attached here.
class SearchProgress {
 public:
  void startFile(const char* /*name*/, long long /*size*/) {}
  void advance(unsigned long long /*searchedBytes*/) {}
  void finishFile() {}
};

struct Options {
  bool foldCase = false;
  bool lineNumbers = false;
  bool countOnly = false;
  bool showNames = false;
};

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
  FileSearch(const Port_Regexp& re, bool wholeText, const Options& options, Output& out, const char* name)
      : re_(re), wholeText_(wholeText), options_(options), out_(out), name_(name) {}

  // False when the input could not be read to its end.
  bool run(Port::Stream& in, SearchProgress& progress) {
    std::string pending;  // the start of a line whose end is still to come
    std::vector<unsigned char> chunk(kChunk);
    unsigned long long searched = 0;
    for (;;) {
      const std::size_t got = in.read(chunk.data(), chunk.size());
      if (got == 0) break;
      pending.append(reinterpret_cast<const char*>(chunk.data()), got);
      const std::size_t lastBreak = pending.rfind('\n');
      if (lastBreak != std::string::npos) {
        searchLines(pending.data(), lastBreak + 1);
        pending.erase(0, lastBreak + 1);
      }
      searched += got;
      progress.advance(searched);
    }
    if ((in.getstate() & std::ios_base::badbit) != 0) return false;
    if (!pending.empty()) {
      pending += '\n';  // a last line without its line feed
      searchLines(pending.data(), pending.size());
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
      if (wholeText_) {
        // No match can cross a line feed: the leftmost match of the rest of
        // the text lies in the first line that holds one.
        const Port_Range r = re_.GetRangeOfMatch(subject + lineStart, static_cast<unsigned int>(n - lineStart), 0u);
        if (r.IsClear()) break;
        hitLine = lineStart + r.GetStartIndex();
        while (hitLine > lineStart && subject[hitLine - 1] != '\n') --hitLine;
      }
      const char* end = static_cast<const char*>(std::memchr(subject + hitLine, '\n', n - hitLine));
      const std::size_t lineEnd = static_cast<std::size_t>(end - subject);
      if (wholeText_ || !re_.GetRangeOfMatch(subject + hitLine, static_cast<unsigned int>(lineEnd - hitLine), 0u).IsClear()) {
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
  const Options& options_;
  Output& out_;
  const char* name_;
  std::string folded_;
  unsigned long long matched_ = 0;
  unsigned long long lineNumber_ = 0;  // line feeds before the current chunk's counted part
};

// True when no match of `pattern` can reach past the line it starts in, and
// no anchor needs the line's own ends: then one search over many lines finds
// the first matching line. Decided on the pattern text: no '.', no negated
// class, no anchors and no escape that could stand for a line feed.
bool searchesWholeText(const std::string& pattern) {
  bool inClass = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\n') return false;
    if (c == '\\') {
      if (i + 1 >= pattern.size()) return false;
      const char e = pattern[i + 1];
      // Only escapes of the dialect's special characters are plain.
      if (std::strchr("*+.?[]\\", e) == nullptr) return false;
      ++i;
      continue;
    }
    if (inClass) {
      if (c == ']') inClass = false;
      continue;
    }
    if (c == '.' || c == '^' || c == '$') return false;
    if (c == '[') {
      if (i + 1 < pattern.size() && pattern[i + 1] == '^') return false;
      inClass = true;
    }
  }
  return true;
}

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
  const bool wholeText = searchesWholeText(pattern);

  std::vector<const char*> files;
  for (short i = 1; i + 1 < args.getnumargs(); ++i) files.push_back(argText(args, i));
  options.showNames = files.size() > 1;

  Output out;
  SearchProgress progress;
  bool anyMatch = false;
  bool anyError = false;
  auto searchOne = [&](Port::Stream& in, const char* name) {
    FileSearch search(re, wholeText, options, out, name);
    const bool whole = search.run(in, progress);
    progress.finishFile();
    if (options.countOnly) {
      if (options.showNames) out.add(std::string(name) + ":");
      out.add(std::to_string(search.matched()) + "\n");
    }
    if (!whole) {
      out.flush();
      say(__LINE__).issueError("Cannot read %s.\n", name);
      anyError = true;
    }
    anyMatch = anyMatch || search.matched() > 0;
  };

  if (files.empty()) {
    Port::Stream in(0, Port::Stream::Read);
    progress.startFile("(standard input)", -1);
    searchOne(in, "(standard input)");
  }
  for (const char* name : files) {
    Port::Stream::clearerror();
    Port::Stream in(name, Port::Stream::Read);
    if (Port::Stream::geterror() != 0) {
      out.flush();
      say(__LINE__).issueError("Cannot open %s for reading.\n", name);
      anyError = true;
      continue;
    }
    progress.startFile(name, in.getsize());
    searchOne(in, name);
  }
  out.flush();
  if (anyError) return 2;
  return anyMatch ? 0 : 1;
}

}  // namespace vmrutil
