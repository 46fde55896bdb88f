// StringBase.h
//
// Port::StringBase<T>: the reference-counted, copy-on-write string of every
// interface, for char and wchar_t. A string is one pointer to the text of a
// heap block whose 12-byte header (count, capacity word, length) sits directly
// in front of the text; copies share the block and the first write through a
// shared copy makes a private one. Besides managing its buffer, the class
// looks into its text: searching, token walks and splitting, case changes,
// trimming, formatting, reading lines and converting to numbers.
//
//   Port::StringBase<char> s("file");
//   s.Append("10.txt", Port::StringBase<char>::npos);
//   int order = s.Compare("file9.txt", Port::StringBase<char>::NaturalCaseSensitive);  // > 0
#pragma once

#include "vexmar/foundation/Export.h"

#include <atomic>
#include <cstddef>
#include <iosfwd>
#include <vector>

#include "vexmar/foundation/AutoArray.h"
#include "vexmar/foundation/Range.h"
#include "vexmar/foundation/SafeCounter.h"

class Port_Regexp;

namespace Port {

// Public because the inline members of StringBase<T> use them; the library
// exports the char and wchar_t instantiations of StringStatics and FindText.

// The header in front of every string text.
struct PORT_API StringHeader {
  int refs;                   // strings that hold the block
  unsigned int capacityWord;  // bit 0: expression flag; bits 1-31: capacity
  unsigned int length;        // characters in the text
};
static_assert(sizeof(StringHeader) == 12, "the string header is three 32-bit words");

// A block with room for three characters, laid out as a heap block.
template <class T>
struct StaticStringBlock {
  StringHeader header;
  T text[4];
};

// The two shared empty blocks of an instantiation, both with count 10000 and
// capacity 3: `empty` (flag clear) for default-constructed strings, and
// `expressionEmpty` (flag set) for default-constructed Port::StringExp, so
// that their first block grows in 32-character steps. Never written, never
// counted, recognised by address.
template <class T>
struct StringStatics {
  static StaticStringBlock<T> empty;
  static StaticStringBlock<T> expressionEmpty;
};

extern template struct PORT_API StringStatics<char>;
extern template struct PORT_API StringStatics<wchar_t>;

// Index of the first occurrence of `pattern` (`patternLength` characters) in
// `length` characters of `text`, at or after `from`; 0xFFFFFFFF when absent.
// An empty pattern is found at `from` when `from` <= length. With `ignoreCase`
// both sides are compared upper-cased (toupper for char, towupper for
// wchar_t). The one substring search behind the string operations.
template <class T>
PORT_API unsigned int FindText(const T* text, unsigned int length, unsigned int from, const T* pattern,
                      unsigned int patternLength, bool ignoreCase) noexcept;

extern template PORT_API unsigned int FindText<char>(const char*, unsigned int, unsigned int,
                                            const char*, unsigned int, bool) noexcept;
extern template PORT_API unsigned int FindText<wchar_t>(const wchar_t*, unsigned int, unsigned int,
                                               const wchar_t*, unsigned int, bool) noexcept;


class Stream;

// StringBase<T>
//
// The string type, instantiated for char and wchar_t. Copying shares the
// block (an atomic increment); every write first makes the block private.
// Characters are counted, so a text may hold NUL characters before its
// terminator; where a count of characters from a `const T*` is taken, npos
// (0xFFFFFFFF) means "up to the terminator", and a null pointer is the empty
// text. Positions beyond the text and ranges that reach past it are clipped
// or ignored as each member says; nothing reads or writes outside the text.
//
// Capacities are exact: 15, 31, 47, ... for a block made for a text, and the
// next multiple of 16 (32 with the expression flag) less one when a block
// grows. A block of 512 characters or more that grows while unshared keeps
// hidden room (half its size again) behind the capacity it reports, so that
// long appends reallocate geometrically; GetCapacity() never shows it.
//
// Threads: copies sharing a block may be used and destroyed on any threads;
// one string object is not safe for concurrent use when one thread writes.
// Every copy and every destruction of a shared block is an atomic add on
// its one count, so threads copying one hot shared string take turns on
// that count's cache line: their copies get slower with every thread added,
// where copies of a std::string (each its own block) keep their speed
// (bench_scaling's scaling_strings rows). Give each thread its own copy of
// such a string, made once from its characters (Assign(text, length)) so
// that it does not share the block, and copy that one.
// Failure: a failed allocation throws the allocator's exception and leaves
// the string unchanged; a text beyond 2^31 - 1 characters throws
// std::length_error. No other errors are reported.
template <class T>
class StringBase {
 public:
  // Order rules of Compare().
  enum CompareType {
    CaseSensitive = 0,           // characters as unsigned values, shorter prefix first
    CaseInsensitive = 1,         // differing characters upper-cased; result -1, 0 or 1
    NaturalCaseSensitive = 2,    // digit runs as numbers, other text exact
    NaturalCaseInsensitive = 3,  // digit runs as numbers, other text as CaseInsensitive
  };

  // Count that means "up to the terminator"; also the "not found" index.
  static constexpr unsigned int npos = 0xFFFFFFFFu;

  // --- Construction -------------------------------------------------------

  // The shared empty text; allocates nothing.
  StringBase() noexcept { InitBuffer(); }

  // A copy of the text of `s` in an exact-size block (capacity 15 for up to
  // 15 characters, 31 for up to 31, ...); null gives an empty text.
  StringBase(const T* s);  // NOLINT: implicit by design

  // Exactly `n` characters of `s` (npos: up to the terminator).
  StringBase(const T* s, unsigned int n);
  // The same; resolves a literal 0 count against the concatenating form.
  StringBase(const T* s, int n) : StringBase(s, static_cast<unsigned int>(n)) {}

  // `n` copies of `c`, the block sized for `capacity` characters (npos: for
  // `n`), never below `n`.
  StringBase(T c, unsigned int n, unsigned int capacity);

  // Shares the block of `s`.
  StringBase(const StringBase& s) noexcept : text_(SharedText(s.text_)) { Acquire(text_); }

  // Takes the block of `s`, which is left holding the shared empty text.
  StringBase(StringBase&& s) noexcept : text_(SharedText(s.text_)) { s.InitBuffer(); }

  // The characters of `s` selected by `r` (end clipped to the text); empty
  // when `r` selects nothing or starts at or beyond the length of `s`.
  StringBase(const StringBase& s, const Port_Range& r);

  // The concatenation of up to nine texts in order, null ones skipped, in one
  // exact-size block.
  StringBase(const T* a1, const T* a2, const T* a3 = nullptr, const T* a4 = nullptr,
             const T* a5 = nullptr, const T* a6 = nullptr, const T* a7 = nullptr,
             const T* a8 = nullptr, const T* a9 = nullptr);

  // Copies the text held by `a` into an exact-size block and frees the array.
  StringBase(auto_array<T> a);  // NOLINT: implicit by design

  // Releases the block: the holder that brings its count to zero frees it.
  ~StringBase() { Release(text_); }

  // --- Assignment ---------------------------------------------------------

  // Shares the block of `s` (acquired before the old one is released, so
  // self-assignment is safe).
  StringBase& operator=(const StringBase& s) noexcept {
    T* old = text_;
    T* text = SharedText(s.text_);
    Acquire(text);
    text_ = text;
    Release(old);
    return *this;
  }
  StringBase& operator=(StringBase&& s) noexcept {
    if (this != &s) {
      T* old = text_;
      text_ = SharedText(s.text_);
      s.InitBuffer();
      Release(old);
    }
    return *this;
  }
  StringBase& operator=(const T* s);  // null: the empty text
  StringBase& operator=(T c);
  StringBase& operator=(auto_array<T> a);  // copies the text, frees the array

  // `n` characters of `s` (npos: up to the terminator); `s` may lie inside
  // this string's own text.
  StringBase& Assign(const T* s, unsigned int n = npos);
  // `n` copies of `c`.
  StringBase& Assign(T c, unsigned int n);
  // keepBuffer false: as operator=. True: copies the text of `s` into this
  // string's block when it is unshared and at least as large as that of `s`;
  // otherwise shares the block of `s`.
  StringBase& Assign(const StringBase& s, bool keepBuffer);
  // Empty when `r` selects nothing; unchanged when r starts at or beyond the
  // length of `s`; else the characters of `s` from r's start to the clipped end.
  StringBase& Assign(const StringBase& s, const Port_Range& r);

  // --- Appending, inserting, replacing, removing -------------------------

  // Appends `n` characters of `s` (npos: up to the terminator); `s` may be
  // this string's own text. On a failed allocation the string is unchanged.
  StringBase& Append(const T* s, unsigned int n = npos);
  // Appends `n` copies of `c`.
  StringBase& Append(T c, unsigned int n);
  // Appends the text of `s` (also when `s` is this string).
  StringBase& Append(const StringBase& s) { return Append(s.text_, s.GetLength()); }
  // Appends the characters of `s` selected by `r` (end clipped); nothing when
  // `r` selects nothing or starts at or beyond the length of `s`.
  StringBase& Append(const StringBase& s, const Port_Range& r);
  StringBase& operator+=(const StringBase& s) { return Append(s.text_, s.GetLength()); }
  StringBase& operator+=(const T* s) { return s ? Append(s, npos) : *this; }
  StringBase& operator+=(T c) {
    StringHeader* h = Header(text_);
    const unsigned int length = h->length;
    if (length < (h->capacityWord >> 1) && IsUnshared(h)) {
      text_[length] = c;
      text_[length + 1] = T();
      h->length = length + 1;
      return *this;
    }
    return Append(c, 1);
  }

  // Inserts `n` characters of `s` (npos: up to the terminator) before `pos`;
  // a `pos` beyond the length inserts at the end; null `s` or `n` of 0 change
  // nothing. `s` may lie inside this string's own text.
  StringBase& Insert(unsigned int pos, const T* s, unsigned int n = npos);
  StringBase& Insert(unsigned int pos, const StringBase& s) {
    return Insert(pos, s.text_, s.GetLength());
  }
  // Inserts the characters of `s` selected by `r` (end clipped); nothing when
  // `r` selects nothing or starts at or beyond the length of `s`.
  StringBase& Insert(unsigned int pos, const StringBase& s, const Port_Range& r);
  // Inserts `n` copies of `c`.
  StringBase& Insert(unsigned int pos, T c, unsigned int n);

  // Replaces the characters selected by `r` (end clipped to the text) by `n`
  // characters of `s` (npos: up to the terminator; null: none). Nothing
  // happens when `r` selects nothing or starts at or beyond the length, so
  // Replace never inserts at the end.
  StringBase& Replace(const Port_Range& r, const T* s, unsigned int n = npos);
  StringBase& Replace(const Port_Range& r, const StringBase& s) {
    return Replace(r, s.text_, s.GetLength());
  }
  // The same with the characters of `s` selected by `sr` (end clipped);
  // nothing when `sr` selects nothing or starts at or beyond the length of `s`.
  StringBase& Replace(const Port_Range& r, const StringBase& s, const Port_Range& sr);
  // Replaces every occurrence of `find` by `with`, left to right, never
  // searching the inserted text again. CaseInsensitive finds occurrences
  // ignoring case; every other rule finds exact ones. An empty or null `find`
  // changes nothing; a null `with` removes the occurrences.
  StringBase& Replace(const T* find, const T* with, CompareType how = CaseSensitive);

  // Removes the character at `pos`; nothing when `pos` is at or beyond the length.
  StringBase& Remove(unsigned int pos);
  // Removes the selected characters, with the range rules of Replace.
  StringBase& Remove(const Port_Range& r);
  // Makes the block private and cuts the text to `n` characters when longer.
  void Truncate(unsigned int n);
  // Makes the text empty: an unshared block keeps its capacity, a shared one
  // is replaced by a new block of capacity 15.
  void Empty();

  // --- Buffer access ------------------------------------------------------

  unsigned int GetLength() const noexcept { return Header(text_)->length; }
  // The text, never null; valid until the next write through this string.
  const T* GetBuffer() const noexcept { return text_; }
  // Pointer to the terminator (text + length).
  const T* GetBufferEnd() const noexcept { return text_ + GetLength(); }
  // The capacity: characters the block holds without the terminator.
  unsigned int GetCapacity() const noexcept { return Header(text_)->capacityWord >> 1; }
  // Strings that hold the block; 10000 for the shared empty text.
  unsigned int GetRefCount() const noexcept {
    return static_cast<unsigned int>(
        std::atomic_ref<int>(Header(text_)->refs).load(std::memory_order_relaxed));
  }

  // Length becomes `n`: a longer text is cut, a shorter one padded with `fill`.
  void SetLength(unsigned int n, T fill);
  // Makes the block private with capacity at least `n`; the text stays.
  void SetCapacity(unsigned int n);
  // Makes the block private, keeping its capacity; the text stays.
  void MakeWritable();
  // Makes the block private with capacity at least `n` and returns the text
  // for direct writing of up to GetCapacity() characters; the text stays.
  // The pointer is valid until the next operation on this string.
  T* LockBuffer(unsigned int n);
  // Ends direct writing: npos keeps the length; otherwise the length becomes
  // min(n, capacity) and terminators go at the capacity and the new length.
  // A shared block is made private first.
  void UnlockBuffer(unsigned int n = npos);
  // Stores `c` at `i` when `i` < length (making the block private); else nothing.
  void SetChar(unsigned int i, T c);

  // Port::strcrc32 over the bytes of the text (length x sizeof(T) bytes).
  unsigned int CRC32() const;
  static unsigned int CRC32(const StringBase& s) { return s.CRC32(); }

  // --- Comparison ---------------------------------------------------------
  // Negative when this string sorts first, 0 when equal, positive after.

  // This string against `n` characters of `s` (npos: up to the terminator).
  int Compare(const T* s, unsigned int n, CompareType how) const;
  int Compare(const T* s, CompareType how = CaseSensitive) const {
    return Compare(s, npos, how);
  }
  int Compare(const StringBase& s, CompareType how = CaseSensitive) const {
    return Compare(s.text_, s.GetLength(), how);
  }
  // The characters selected by `r` (end clipped) against `n` characters of
  // `s`. Only CaseInsensitive is honoured; every other rule compares exactly.
  // When `r` selects nothing: 0 if `n` is 0, else -1; when r starts at or
  // beyond the length: -1.
  int Compare(const Port_Range& r, const T* s, unsigned int n, CompareType how) const;
  int Compare(const Port_Range& r, const T* s, CompareType how = CaseSensitive) const {
    return Compare(r, s, npos, how);
  }
  int Compare(const Port_Range& r, const StringBase& s, CompareType how = CaseSensitive) const {
    return Compare(r, s.text_, s.GetLength(), how);
  }
  // The selected part against the part of `s` selected by `sr` (end
  // clipped): 0 when `sr` selects nothing, -1 when it starts at or beyond the
  // length of `s`.
  int Compare(const Port_Range& r, const StringBase& s, const Port_Range& sr,
              CompareType how = CaseSensitive) const;

  // =========================================================================
  // Operations on the text: searching, tokens, editing, formatting, reading
  // lines and numbers. Implemented in StringSearch.cpp, StringMatch.cpp,
  // StringTokens.cpp, StringEdit.cpp, StringFormat.cpp, StringLines.cpp and
  // StringConvert.cpp.
  //
  // Ranges are inclusive; a range's end is clipped to length - 1, and a range
  // that selects nothing (end < start) or starts at or beyond the length
  // selects no characters. Searches that find nothing return npos.
  // =========================================================================

  // How NextTokenRange treats adjacent delimiters.
  enum ParseType {
    KeepEmptyTokens = 0,  // each delimiter separates two tokens: k delimiters, k + 1 tokens
    SkipEmptyTokens = 1,  // runs of delimiters are one separator; only non-empty tokens
  };

  // Which ends Trim works on.
  enum TrimType { TrimLeading = 0, TrimTrailing = 1, TrimBoth = 2 };

  // Characters of the local buffer Format expands into; a formatted text
  // holds at most kFormatBufferSize - 1 characters.
  static constexpr unsigned int kFormatBufferSize = 65536;

  // --- Searching and counting ---------------------------------------------

  // Index of the first occurrence of the pattern (the text of `s`, the
  // NUL-terminated `s`, or `n` characters of `s`); npos when absent. An
  // empty pattern is found at 0. CaseInsensitive compares both sides
  // upper-cased; every other rule compares exactly.
  unsigned int GetIndexOfString(const StringBase& s, CompareType how = CaseSensitive) const;
  unsigned int GetIndexOfString(const T* s, CompareType how = CaseSensitive) const;
  unsigned int GetIndexOfString(const T* s, unsigned int n, CompareType how = CaseSensitive) const;
  // The same within the clipped range `r`: the whole occurrence must lie in
  // it. npos when `r` selects nothing.
  unsigned int GetIndexOfString(const Port_Range& r, const StringBase& s,
                                CompareType how = CaseSensitive) const;

  // Index of the first (last) character c with lo <= c <= hi, in the whole
  // text or in the clipped range `r`; a `hi` of 0 means hi = lo. For char the
  // comparison is on signed values. npos when there is none.
  unsigned int GetIndexOfFirstChar(T lo, T hi = T()) const;
  unsigned int GetIndexOfFirstChar(const Port_Range& r, T lo, T hi = T()) const;
  unsigned int GetIndexOfLastChar(T lo, T hi = T()) const;
  unsigned int GetIndexOfLastChar(const Port_Range& r, T lo, T hi = T()) const;

  // Number of characters in [lo, hi] (a `hi` of 0: equal to lo), in the
  // whole text or the clipped range `r`.
  unsigned int GetCount(T lo, T hi = T()) const;
  unsigned int GetCount(const Port_Range& r, T lo, T hi = T()) const;
  // Number of characters equal to `c`.
  unsigned int GetCharCount(T c) const;

  // Lengths of the leading (Reverse: trailing) run of characters that do
  // (NotInSet: do not) occur in the NUL-terminated `set`. A null or empty set
  // holds nothing: the InSet forms give 0, the NotInSet forms the length.
  unsigned int GetSpanLengthOfCharsInSet(const T* set) const;
  unsigned int GetSpanLengthOfCharsNotInSet(const T* set) const;
  unsigned int GetReverseSpanLengthOfCharsInSet(const T* set) const;
  unsigned int GetReverseSpanLengthOfCharsNotInSet(const T* set) const;

  // The leftmost match of `re` in the text (in the clipped range `r`, where
  // '^' and '$' match at the range's ends), as Port_Regexp::GetRangeOfMatch
  // gives it: (p, p - 1) for an empty match at p, the cleared range when
  // nothing matches. The whole counted text is searched, NULs included.
  // wchar_t: no matching is done; both forms return (0, 0).
  Port_Range GetRangeOfMatch(const Port_Regexp& re) const;
  Port_Range GetRangeOfMatch(const Port_Range& r, const Port_Regexp& re) const;

  // --- Tokens and splitting -----------------------------------------------

  // Advances `r` from the previous token to the next one; start with `r`
  // cleared. True with the token's range in `r`; false, with `r` cleared,
  // when no token remains. A non-empty token at s..e is (s, e); an empty
  // token at k is (k, k - 1), except at 0, (0xFFFFFFFF, 0), and at 1,
  // (0xFFFFFFFE, 0). With KeepEmptyTokens a text of k delimiters gives k + 1
  // tokens (an empty text none); the walk always ends. A null `delims` holds
  // no delimiter.
  bool NextTokenRange(Port_Range& r, const T* delims, ParseType how) const;
  // The same within `within`: tokens are clipped to it, and the walk ends
  // (false) at an empty token or at the first token outside it. A cleared
  // `*r` starts the scan at within's start. False when `within` selects
  // nothing or `r` is null; `*r` is then left as it was.
  bool NextTokenRange(const Port_Range& within, Port_Range* r, const T* delims,
                      ParseType how) const;

  // The tokens of `text` as new strings, in order (empty ones too unless
  // `skipEmpty`). When `text` holds a character of `openQuotes`, a token
  // that starts with an opening quote runs to the matching character of
  // `closeQuotes` (same position) that is followed by a delimiter or the
  // end; the quotes are dropped, a backslash before the closing quote keeps
  // that quote, and a quoted empty token is kept even with `skipEmpty`. A
  // null `text` gives no tokens.
  static std::vector<StringBase> Split(const T* text, const T* delims, bool skipEmpty,
                                       const T* openQuotes = nullptr,
                                       const T* closeQuotes = nullptr);

  // --- Editing --------------------------------------------------------------

  // Upper-cases (lower-cases) every lowercase (uppercase) character of the
  // text or of the clipped range, by the C library's rules for the current
  // locale. When it holds no ASCII letter 'a'-'z' ('A'-'Z'), nothing happens
  // and a shared block stays shared.
  void MakeUpper();
  void MakeUpper(const Port_Range& r);
  void MakeLower();
  void MakeLower(const Port_Range& r);

  // Replaces every `from` by `to` in the text (in the clipped range) and
  // returns how many were replaced; a text without `from` is not copied.
  unsigned int ReplaceChars(T from, T to);
  unsigned int ReplaceChars(const Port_Range& r, T from, T to);

  // Removes the leading, trailing or both runs of characters of the
  // NUL-terminated `set`; a null set removes nothing. Unless the text is
  // empty or the set null, the block is made private, also when nothing is cut.
  void Trim(const T* set, TrimType how);

  // Keeps only the characters `r` selects (the text becomes Extract(r));
  // the block is always made private.
  void Reduce(const Port_Range& r);
  // A new string with the characters `r` selects; empty when it selects none.
  StringBase Extract(const Port_Range& r) const;

  // --- Formatting -----------------------------------------------------------

  // The text becomes the printf-style expansion of the fixed program text
  // `fmt` with the arguments, which may refer to this string's own text. A
  // null `fmt` or a failed expansion gives the empty text; an expansion
  // longer than kFormatBufferSize - 1 characters is cut to that many.
  // Returns *this. Outside text goes into an argument, never into `fmt`.
  StringBase& Format(const T* fmt, ...);
  // A new string holding the expansion, with the rules of Format, in an
  // exact-size block.
  static StringBase doFormat(const T* fmt, ...);

  // --- Reading lines --------------------------------------------------------

  // Reads the next line of `in` without its line feed (a carriage return
  // before it stays). True when a line feed ended the line; false at the end
  // of input, with the characters of an unterminated last line (or none) in
  // the string. Reading runs with no exception mask; the caller's mask is put
  // back before returning, and when it covers the stream's final state that
  // throws std::ios_base::failure, as the stream itself would.
  bool ReadLine(std::basic_istream<T>& in);

  // char: empties the string and reads the next line of `s` without its line
  // end (a line feed, or a carriage return and line feed). True when a line
  // end was read; false at the end of the stream, with the text of a last
  // line that had no line end. wchar_t: false at once, the string unchanged.
  // A null `s` gives false. Errors of the stream show in its errno.
  // Implemented beside the stream, in src/streams/StringReadLine.cpp.
  bool ReadLine(Stream* s);

  // --- Numbers ----------------------------------------------------------------
  // Each converts the selected characters (for wchar_t: the selection of the
  // text converted by Port::wcstombs) and on success stores the value and
  // returns true. Leading white space and a sign are accepted, characters
  // after the number ignored, and an overflow gives the saturated value. The
  // result is false, with `*out` untouched, when `r` selects nothing, `out`
  // is null, or no digits were read.

  // strtol, limited to 32 bits: values beyond them give INT_MIN or INT_MAX
  // (and errno ERANGE).
  bool ConvertToINT32(const Port_Range& r, int* out, unsigned short base = 10) const;
  // Port::strtoui32.
  bool ConvertToUINT32(const Port_Range& r, unsigned int* out, unsigned short base = 10) const;
  // Port::strtoi64.
  bool ConvertToINT64(const Port_Range& r, long long* out, unsigned short base = 10) const;
  // Port::strtoui64.
  bool ConvertToUINT64(const Port_Range& r, unsigned long long* out,
                       unsigned short base = 10) const;
  // The same in base 10.
  bool GetINT32(const Port_Range& r, int* out) const { return ConvertToINT32(r, out, 10); }
  bool GetUINT32(const Port_Range& r, unsigned int* out) const { return ConvertToUINT32(r, out, 10); }
  bool GetINT64(const Port_Range& r, long long* out) const { return ConvertToINT64(r, out, 10); }
  bool GetUINT64(const Port_Range& r, unsigned long long* out) const {
    return ConvertToUINT64(r, out, 10);
  }
  // strtod.
  bool ConvertToDouble(const Port_Range& r, double* out) const;
  bool GetD(const Port_Range& r, double* out) const { return ConvertToDouble(r, out); }


 protected:
  // For Port::StringExp: points at the shared empty text whose first block
  // carries the expression flag.
  void InitExpressionBuffer() noexcept { text_ = StringStatics<T>::expressionEmpty.text; }
  // Whether this string holds that flagged empty text.
  bool HoldsExpressionBuffer() const noexcept {
    return text_ == StringStatics<T>::expressionEmpty.text;
  }
  // For Port::StringExp constructors: sets the expression flag of the block
  // this string has just created (the block is unshared).
  void SetExpressionFlag() noexcept {
    StringHeader* h = Header(text_);
    if (!IsStatic(h)) h->capacityWord |= 1u;
  }

 private:
  using BlockHeader = StringHeader;

  void InitBuffer() noexcept { text_ = StringStatics<T>::empty.text; }
  // The text a copy takes: the flagged empty text only marks a default
  // Port::StringExp's own first block, so copies get the plain shared empty
  // text, whose flag is clear.
  static T* SharedText(T* text) noexcept {
    return text == StringStatics<T>::expressionEmpty.text
               ? StringStatics<T>::empty.text
               : text;
  }

  static BlockHeader* Header(const T* text) noexcept {
    return reinterpret_cast<BlockHeader*>(
        const_cast<char*>(reinterpret_cast<const char*>(text)) - sizeof(BlockHeader));
  }
  static bool IsStatic(const BlockHeader* h) noexcept {
    return h == &StringStatics<T>::empty.header ||
           h == &StringStatics<T>::expressionEmpty.header;
  }
  // Count below 2: only this string holds the block (the shared empty blocks
  // always count 10000).
  static bool IsUnshared(BlockHeader* h) noexcept {
    return std::atomic_ref<int>(h->refs).load(std::memory_order_acquire) < 2;
  }
  static void Acquire(T* text) noexcept {
    BlockHeader* h = Header(text);
    if (!IsStatic(h)) SafeIncr(h->refs);
  }
  static void Release(T* text) noexcept {
    BlockHeader* h = Header(text);
    if (!IsStatic(h) && detail::AtomicDecrement(h->refs) == 0) FreeBlock(text);
  }

  // Block management (StringBase.cpp).
  static T* NewBlock(unsigned int capacity, unsigned int room, bool flag);
  static T* NewExactBlock(unsigned int n, bool flag);
  static void FreeBlock(T* text) noexcept;
  static unsigned int RoomOf(const BlockHeader* h) noexcept;
  bool HasFlag() const noexcept { return (Header(text_)->capacityWord & 1u) != 0; }
  bool Overlaps(const T* s) const noexcept;
  void Reserve(unsigned int n);
  void Adopt(T* text) noexcept;
  void SetLengthField(unsigned int n) noexcept;
  void ReplaceAt(unsigned int start, unsigned int count, const T* s, unsigned int n);
  static int CompareRange(const T* a, unsigned int na, const T* b, unsigned int nb,
                          CompareType how) noexcept;

  T* text_;
};

extern template class PORT_API StringBase<char>;
extern template class PORT_API StringBase<wchar_t>;

}  // namespace Port
