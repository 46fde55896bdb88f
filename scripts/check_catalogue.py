#!/usr/bin/env python3
"""Checks that every text a body of sources issues has an entry in a catalogue.

usage: check_catalogue.py <catalogue.msg> <source dir or file>...

The issued texts are found in the C++ sources as follows (the header of each
catalogue file repeats these rules for whoever adds a text):

- the format argument of a call to one of the issuing functions in ISSUERS:
  the first argument that is a string literal (adjacent literals joined), or
  a constant kName whose definition `kName = "..."` stands in the same
  sources; the module, source and revision constants are never formats;
- every string literal in a statement marked with the comment
  "// message text" on one of its lines (for a text that reaches the message
  path through a variable or a table).

A text made only of conversions, blanks and punctuation ("%s\\n", "%z") has
nothing to translate and needs no entry. The check fails, listing each
missing text with its file and line, when an issued text is not the text of
an entry of the catalogue.
"""

import os
import re
import sys

# Functions whose format argument is an issued text: the library's issuing
# interface, and the small helpers of the sources that forward their format.
ISSUERS = {
    # Port_MsgManData and the C entry points
    "issueStatus", "issueError", "issueInfo", "issueWarning", "issueInternal",
    "issueDebug", "issueFatal", "issueUserFatal", "issueErrwarn",
    "issueMsgManStatus", "issueMsgManError", "issueMsgManInfo",
    "issueMsgManWarning", "issueMsgManInternal", "issueMsgManDebug",
    "issueMsgManFatal", "issueMsgManUserFatal", "issueMsgManErrwarn",
    # the dispatcher facade and component
    "translateMsg", "translateMsgVa", "translateMsgSubClass", "translateMsgSubClassVa",
    "issueStatusMsg", "issueErrorMsg", "issueInfoMsg", "issueWarningMsg",
    "issueInternalMsg", "issueDebugMsg", "issueFatalMsg", "issueUserFatalMsg",
    "lookupMsg", "lookupMsgTranslation",
    # forwarding helpers
    "setError",          # command-line matcher errors
    "issueArrayFatal",   # dynamic-array fatal messages
    "warn",              # dispatcher component warnings
    "status",            # format-program dump lines
    "say",               # vmrutil
}

NOT_FORMATS = {"kModule", "kSource", "kBaseSource", "kRevision"}
MARK = "// message text"
SOURCE_SUFFIXES = (".cpp", ".h", ".c", ".cc")


def unescape_c(body):
    """The value of the body of a C string literal."""
    out, i = [], 0
    simple = {"n": "\n", "t": "\t", "r": "\r", "\\": "\\", '"': '"', "'": "'",
              "a": "\a", "b": "\b", "f": "\f", "v": "\v", "?": "?", "0": "\0"}
    while i < len(body):
        c = body[i]
        if c != "\\":
            out.append(c)
            i += 1
            continue
        e = body[i + 1]
        if e == "x":
            m = re.match(r"[0-9a-fA-F]+", body[i + 2:])
            out.append(chr(int(m.group(0), 16)))
            i += 2 + len(m.group(0))
        elif e in "01234567" and re.match(r"[0-7]{2,3}", body[i + 1:]):
            m = re.match(r"[0-7]{1,3}", body[i + 1:])
            out.append(chr(int(m.group(0), 8)))
            i += 1 + len(m.group(0))
        elif e in "uU":
            n = 4 if e == "u" else 8
            out.append(chr(int(body[i + 2:i + 2 + n], 16)))
            i += 2 + n
        else:
            out.append(simple.get(e, e))
            i += 2
    return "".join(out)


def tokens(text):
    """(kind, value, line) for identifiers, string literals and punctuation;
    comments are dropped, except the marker comment which becomes a token."""
    i, line, n = 0, 1, len(text)
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif c.isspace():
            i += 1
        elif text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            if text[i:end].strip() == MARK or text[i:end].startswith(MARK + " ") or \
               text[i:end].startswith(MARK + ":"):
                yield ("mark", None, line)
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += text.count("\n", i, end)
            i = end
        elif c == "R" and text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            close = ")" + m.group(1) + '"'
            end = text.find(close, i + len(m.group(0)))
            value = text[i + len(m.group(0)):end]
            yield ("str", value, line)
            line += text.count("\n", i, end)
            i = end + len(close)
        elif c == '"' or (c in "uUL" and text.startswith(c + '"', i)) or text.startswith('u8"', i):
            start = text.index('"', i)
            j = start + 1
            while text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            yield ("str", unescape_c(text[start + 1:j]), line)
            i = j + 1
        elif c == "'":
            j = i + 1
            while text[j] != "'":
                j += 2 if text[j] == "\\" else 1
            i = j + 1
        elif c.isalpha() or c == "_":
            m = re.match(r"[A-Za-z_]\w*", text[i:])
            yield ("id", m.group(0), line)
            i += len(m.group(0))
        elif c.isdigit():
            m = re.match(r"[0-9][0-9A-Za-z_.']*", text[i:])
            yield ("num", m.group(0), line)
            i += len(m.group(0))
        else:
            yield ("punct", c, line)
            i += 1


def merged(toks):
    """Adjacent string literals joined into one."""
    out = []
    for t in toks:
        if t[0] == "str" and out and out[-1][0] == "str":
            out[-1] = ("str", out[-1][1] + t[1], out[-1][2])
        else:
            out.append(t)
    return out


def split_args(toks, open_index):
    """The arguments (token lists) of the call whose '(' is at open_index."""
    depth, args, current = 0, [], []
    for t in toks[open_index + 1:]:
        if t[0] == "punct" and t[1] in "([{":
            depth += 1
        elif t[0] == "punct" and t[1] in ")]}":
            if depth == 0:
                args.append(current)
                return args
            depth -= 1
        elif t[0] == "punct" and t[1] == "," and depth == 0:
            args.append(current)
            current = []
            continue
        current.append(t)
    return args


def string_constants(files):
    consts = {}
    for toks in files.values():
        for k in range(len(toks) - 2):
            a, b, c = toks[k], toks[k + 1], toks[k + 2]
            if a[0] == "id" and a[1].startswith("k") and b == ("punct", "=", b[2]) and c[0] == "str":
                if k + 3 < len(toks) and toks[k + 3][1] == ";":
                    consts.setdefault(a[1], c[1])
    return consts


def issued_texts(files):
    consts = string_constants(files)
    found = []
    for path, toks in files.items():
        for k, t in enumerate(toks):
            if t[0] == "id" and t[1] in ISSUERS and k + 1 < len(toks) and toks[k + 1][1] == "(":
                if k > 0 and toks[k - 1][0] == "id" and toks[k - 1][1] in ("void", "bool", "wchar_t"):
                    continue  # a declaration or definition, not a call
                for arg in split_args(toks, k + 1):
                    if len(arg) == 1 and arg[0][0] == "str":
                        found.append((arg[0][1], path, arg[0][2]))
                        break
                    if len(arg) == 1 and arg[0][0] == "id" and arg[0][1] in consts \
                            and arg[0][1] not in NOT_FORMATS:
                        found.append((consts[arg[0][1]], path, arg[0][2]))
                        break
            elif t[0] == "mark":
                # the statement that holds the marker: from the previous ';'
                # or brace up to the next ';'
                start = k
                while start > 0 and toks[start - 1][1] not in (";", "{", "}"):
                    start -= 1
                end = k
                while end < len(toks) and toks[end][1] != ";":
                    end += 1
                for s in toks[start:end]:
                    if s[0] == "str":
                        found.append((s[1], path, s[2]))
    return found


def needs_entry(text):
    """False for a text made only of conversions, blanks and punctuation."""
    stripped = re.sub(r"%[-+ #0-9.*]*(hh|h|ll|l|L|I64|I|z|j|t)?[a-zA-Z%]", "", text)
    return re.search(r"[A-Za-z]", stripped) is not None


def catalogue_texts(path):
    texts = set()
    entry = re.compile(r'^\s*(\d+)\s+(\w+\s+)?"((?:[^"\\]|\\.)*)"')
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = entry.match(line)
            if m:
                texts.add(unescape_catalogue(m.group(3)))
    return texts


def unescape_catalogue(body):
    out, i = [], 0
    simple = {"n": "\n", "t": "\t", "r": "\r", "\\": "\\", '"': '"'}
    while i < len(body):
        if body[i] == "\\" and body[i + 1] == "u":
            out.append(chr(int(body[i + 2:i + 6], 16)))
            i += 6
        elif body[i] == "\\":
            out.append(simple.get(body[i + 1], body[i + 1]))
            i += 2
        else:
            out.append(body[i])
            i += 1
    return "".join(out)


def source_files(paths):
    for p in paths:
        if os.path.isfile(p):
            yield p
            continue
        for root, _, names in os.walk(p):
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.join(root, name)


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    catalogue = catalogue_texts(argv[1])
    files = {}
    for path in source_files(argv[2:]):
        with open(path, encoding="utf-8", errors="surrogateescape") as f:
            files[path] = merged(list(tokens(f.read())))
    missing = [(t, p, l) for (t, p, l) in issued_texts(files) if needs_entry(t) and t not in catalogue]
    seen = set()
    for text, path, line in missing:
        if text in seen:
            continue
        seen.add(text)
        print(f"{path}:{line}: issued text has no entry in {argv[1]}: {text!r}")
    if missing:
        print(f"{len(seen)} issued text(s) missing from the catalogue", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
