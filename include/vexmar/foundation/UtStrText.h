// UtStrText.h
//
// Free functions that the message formatter applies to message texts:
// escape handling, argument references and their substitution, cleaning,
// counting, line ends and plain substring replacement. Results that are new
// arrays are freed by the caller with array delete.
//
//   wchar_t* text = add_cr(message);          // "\n" becomes "\r\n"
//   char* plain = cleanchars("a\\tb");        // "a<TAB>b"
//   delete[] text; delete[] plain;
#pragma once

#include "vexmar/foundation/Export.h"

class PORT_DARRAY_NAME;

// cleanchars()
//
// A new array with the escapes of `s` turned into characters: backslash-n a
// line feed, backslash-t a tab, backslash-r a carriage return; a backslash
// before anything else stays, and the character after it is copied as it
// is. Null for null. Any thread.
PORT_API char* cleanchars(const char* s);

// cleanwchars()
//
// The wide form of cleanchars(). Null for null. Any thread.
PORT_API wchar_t* cleanwchars(const wchar_t* s);

// skip_space()
//
// Pointer to the first character of `s` that is not white space (iswspace)
// or that is a line feed; null for null. Any thread.
PORT_API wchar_t* skip_space(wchar_t* s);
PORT_API const wchar_t* skip_space(const wchar_t* s);

// strip_path()
//
// Pointer behind the first '/' of `s` when it has one, and then behind the
// first '\\' of the rest when that has one; "Unknown" for null. The result
// points into `s` (or at a constant): never free it. Any thread.
PORT_API const char* strip_path(const char* s);

// is_fmt()
//
// True for the conversion letters d, i, o, p, u, x, X, f, e, E, g, G, c, s,
// n, z and for '%'.
PORT_API bool is_fmt(char c);

// get_str_by_sep()
//
// When `s` holds `sep` at least twice and the first `sep` is followed by
// '%': a new array with the text from that '%' up to the next `sep` (the
// '%' included, the `sep` not), and `s` is shortened in place to the text
// after that `sep`. Otherwise null and `s` unchanged. Any thread.
PORT_API wchar_t* get_str_by_sep(wchar_t* s, wchar_t sep);

// replace_var()
//
// For a reference of the form '%' plus text: when the text is all digits, a
// new wide copy of the argument with that 1-based number in `args` (null
// when the number is 0 or beyond the argument count, or the argument is
// null); a new "%" for "%%" and a new "n" for "%n"; null otherwise. The
// caller frees the result with array delete. Any thread, as long as `args`
// is not being changed.
PORT_API wchar_t* replace_var(const wchar_t* ref, PORT_DARRAY_NAME* args);

// clean_str()
//
// When "LANGUAGE" is unset or "usenglish", every character of `s` that is
// neither printable (iswprint) nor white space becomes a blank; otherwise
// nothing changes. The environment is read on every call. Any thread.
PORT_API void clean_str(wchar_t* s);

// num_varargs()
//
// The number of '%' characters of `fmt` minus 1; -1 for null or empty text.
PORT_API int num_varargs(const char* fmt);

// count_char(), count_wchar()
//
// Number of occurrences of `c` in `s`; 0 for null.
PORT_API int count_char(const char* s, char c);
PORT_API int count_wchar(const wchar_t* s, wchar_t c);

// count_str()
//
// Number of occurrences of `sub` in `s`, overlapping ones included (the
// search restarts one character after each match); 0 for null or an empty
// `sub`.
PORT_API int count_str(const char* s, const char* sub);

// add_cr()
//
// A new array in which every line feed of `s` not already preceded by a
// carriage return gets one in front of it. Null for null. Any thread.
PORT_API wchar_t* add_cr(const wchar_t* s);

// ut_strsubst()
//
// A new array with every non-overlapping occurrence of `find` in `s`, from
// left to right, replaced by `with` (null `with` counts as empty); a copy of
// `s` when there is none or `find` is null or empty. Null for a null `s`.
// Any thread.
PORT_API char* ut_strsubst(const char* s, const char* find, const char* with);
