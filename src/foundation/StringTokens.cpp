// StringTokens.cpp
//
// Token walks and splitting for Port::StringBase. A walk keeps no state of
// its own: the range of the previous token tells where the next one starts.
#include <algorithm>
#include <utility>
#include <vector>

#include "vexmar/foundation/StringBase.h"

namespace Port {

namespace {

// Empty tokens at 0 and 1 cannot be (k, k - 1): (0, 0xFFFFFFFF) would read
// as a huge range and (1, 0) is the cleared range.
constexpr unsigned int kEmptyAt0 = 0xFFFFFFFFu;
constexpr unsigned int kEmptyAt1 = 0xFFFFFFFEu;

template <class T>
bool IsDelimiter(T c, const T* delims) noexcept {
  if (c == T() || !delims) return false;
  for (; *delims; ++delims) {
    if (*delims == c) return true;
  }
  return false;
}

// The range of an empty token at position k.
Port_Range EmptyTokenAt(unsigned int k) noexcept {
  if (k == 0) return Port_RangeXX(kEmptyAt0, 0);
  if (k == 1) return Port_RangeXX(kEmptyAt1, 0);
  return Port_RangeXX(k, k - 1);
}

// Where the scan resumes after the previous token `r`. `afterToken` is set
// when `r` was a non-empty token, whose ending delimiter is still ahead.
struct ScanStart {
  unsigned long long position;  // may lie one beyond the text's end
  bool afterToken;
};

// An empty token (k, k - 1) resumes at k + 1, also when k is the last index:
// the empty token found there next is the final one, at the text's length,
// so a text made only of delimiters ends its walk too.
ScanStart ResumeAfter(const Port_Range& r) noexcept {
  const unsigned int s = r.GetStartIndex(), e = r.GetEndIndex();
  if (r.IsClear()) return {0, false};
  if (e == 0 && s == kEmptyAt0) return {1, false};
  if (e == 0 && s == kEmptyAt1) return {2, false};
  if (e >= s) return {static_cast<unsigned long long>(e) + 1, true};
  return {static_cast<unsigned long long>(s) + 1, false};
}

// The next token of `text` after `previous`; false when none remains.
template <class T>
bool FindNextToken(const T* text, unsigned int length, const Port_Range& previous,
                   const T* delims, bool skipEmpty, Port_Range& token) noexcept {
  if (length == 0) return false;
  const ScanStart from = ResumeAfter(previous);
  if (from.position > length) return false;
  auto p = static_cast<unsigned int>(from.position);

  if (skipEmpty) {
    while (p < length && IsDelimiter(text[p], delims)) ++p;
    if (p == length) return false;
  } else if (from.afterToken) {
    if (p == length) return false;  // the token ran to the end of the text
    if (IsDelimiter(text[p], delims)) ++p;
    if (p == length) {  // that delimiter was the last character
      token = EmptyTokenAt(p);
      return true;
    }
  } else if (p == length) {
    // Only a delimiter in the last place leaves a final empty token behind it.
    if (!IsDelimiter(text[p - 1], delims)) return false;
    token = EmptyTokenAt(p);
    return true;
  }

  if (!skipEmpty && IsDelimiter(text[p], delims)) {
    token = EmptyTokenAt(p);
    return true;
  }
  unsigned int end = p;
  while (end + 1 < length && !IsDelimiter(text[end + 1], delims)) ++end;
  token = Port_RangeXX(p, end);
  return true;
}

}  // namespace

template <class T>
bool StringBase<T>::NextTokenRange(Port_Range& r, const T* delims, ParseType how) const {
  Port_Range token;
  if (!FindNextToken(text_, GetLength(), r, delims, how == SkipEmptyTokens, token)) {
    r.Clear();
    return false;
  }
  r = token;
  return true;
}

template <class T>
bool StringBase<T>::NextTokenRange(const Port_Range& within, Port_Range* r, const T* delims,
                                   ParseType how) const {
  if (!within.IsValid() || !r) return false;
  const unsigned int first = within.GetStartIndex();
  // A fresh walk resumes as after an empty token that ended just before
  // within's start. (first - 1, first - 2) says so from a start of 3 on; for
  // 1 and 2 that pair would read as a special token or the cleared range and
  // send the scan back to 0, so those starts use the empty token at first - 1
  // in its own form.
  Port_Range previous = *r;
  if (r->IsClear()) {
    if (first == 0) {
      previous.Clear();
    } else {
      previous = EmptyTokenAt(first - 1);
    }
  }
  Port_Range token;
  if (!FindNextToken(text_, GetLength(), previous, delims, how == SkipEmptyTokens, token)) {
    return false;
  }
  const unsigned int start = std::max(token.GetStartIndex(), first);
  const unsigned int end = std::min(token.GetEndIndex(), within.GetEndIndex());
  if (end < start) return false;
  r->SetStartAndEnd(start, end);
  return true;
}

// --- Split ------------------------------------------------------------------------

namespace {

template <class T>
bool HasAnyOf(const T* text, const T* set) noexcept {
  for (; *text; ++text) {
    if (IsDelimiter(*text, set)) return true;
  }
  return false;
}

// The walk that honours quotes; see Split in the header.
template <class T>
class QuotedSplitter {
 public:
  QuotedSplitter(const T* delims, bool skipEmpty, const T* openQuotes, const T* closeQuotes)
      : delims_(delims), skipEmpty_(skipEmpty), open_(openQuotes), close_(closeQuotes) {}

  std::vector<StringBase<T>> Run(const T* text) {
    const T* p = text;
    if (EnterQuote(*p)) ++p;
    while (*p) {
      const T c = *p;
      if (inQuote_) {
        p = StepInQuote(p);
        continue;
      }
      if (!IsDelimiter(c, delims_)) {
        token_ += c;
        ++p;
        continue;
      }
      EndToken();
      ++p;
      if (EnterQuote(*p)) ++p;
    }
    EndToken();
    return std::move(tokens_);
  }

 private:
  // Enters the quote that `c` opens, if it opens one.
  bool EnterQuote(T c) {
    if (c == T()) return false;
    for (std::size_t i = 0; open_[i]; ++i) {
      if (open_[i] != c) continue;
      inQuote_ = true;
      closing_ = CloseFor(i);
      return true;
    }
    return false;
  }

  // The closing quote of the i-th opening one; none (the quote never closes)
  // when `closeQuotes` is null or shorter.
  T CloseFor(std::size_t i) const {
    if (!close_) return T();
    for (std::size_t k = 0; k <= i; ++k) {
      if (close_[k] == T()) return T();
    }
    return close_[i];
  }

  const T* StepInQuote(const T* p) {
    const T c = p[0];
    if (closing_ != T() && c == T('\\') && p[1] == closing_) {
      token_ += closing_;
      return p + 2;
    }
    if (closing_ != T() && c == closing_) {
      if (p[1] == T() || IsDelimiter(p[1], delims_)) {
        inQuote_ = false;
        closing_ = T();
        quoted_ = true;
      }
      return p + 1;  // a closing quote is dropped either way
    }
    token_ += c;
    return p + 1;
  }

  void EndToken() {
    if (token_.GetLength() != 0 || !skipEmpty_ || quoted_) tokens_.push_back(token_);
    token_.Empty();
    quoted_ = false;
  }

  const T* delims_;
  bool skipEmpty_;
  const T* open_;
  const T* close_;
  std::vector<StringBase<T>> tokens_;
  StringBase<T> token_;
  bool inQuote_ = false;
  T closing_ = T();
  bool quoted_ = false;
};

}  // namespace

template <class T>
std::vector<StringBase<T>> StringBase<T>::Split(const T* text, const T* delims, bool skipEmpty,
                                                const T* openQuotes, const T* closeQuotes) {
  std::vector<StringBase> tokens;
  if (!text) return tokens;
  if (!openQuotes || !HasAnyOf(text, openQuotes)) {
    const StringBase whole(text);
    const ParseType how = skipEmpty ? SkipEmptyTokens : KeepEmptyTokens;
    Port_Range r;
    while (whole.NextTokenRange(r, delims, how)) tokens.push_back(whole.Extract(r));
    return tokens;
  }
  return QuotedSplitter<T>(delims, skipEmpty, openQuotes, closeQuotes).Run(text);
}

#define PORT_STRING_TOKEN_MEMBERS(T)                                                          \
  template bool StringBase<T>::NextTokenRange(Port_Range&, const T*, StringBase<T>::ParseType) \
      const;                                                                                  \
  template bool StringBase<T>::NextTokenRange(const Port_Range&, Port_Range*, const T*,       \
                                              StringBase<T>::ParseType) const;                \
  template std::vector<StringBase<T>> StringBase<T>::Split(const T*, const T*, bool, const T*, \
                                                           const T*);

PORT_STRING_TOKEN_MEMBERS(char)
PORT_STRING_TOKEN_MEMBERS(wchar_t)

}  // namespace Port
