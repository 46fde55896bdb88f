#!/usr/bin/env python3
"""Marks the public interface of the library's headers with PORT_API.

    scripts/mark_exports.py [--check] [header ...]

Without headers it walks include/vexmar/. Classes and structs with a body
(at namespace scope or nested) become `class PORT_API Name`; function and
variable declarations at namespace scope that end in ';' (not inline, not
templates, not defined in place) get PORT_API in front; `extern template`
instantiations get it after `class`. Nothing inside a namespace named detail
is marked, nor anything already marked, so the script can run after every
merge. C headers written with block comments (messages/CMessage.h) are
skipped: mark them by hand. With --check nothing is written; the headers that
still need marks are listed and the exit status is 1.
See include/vexmar/foundation/Export.h for the rule.
"""
import re
import sys

CLASS = re.compile(r'^(\s*)(class|struct)\s+(?!PORT_API)([A-Za-z_][A-Za-z0-9_]*)(\s+final)?\s*(:[^;{]*)?(\{.*)?$')
NS_OPEN = re.compile(r'^\s*namespace\s*([A-Za-z0-9_:]*)\s*\{')
EXTERN_C = re.compile(r'^\s*extern\s+"C"\s*\{')


def strip_comment(line):
    return line.split('//', 1)[0]


def process(path):
    lines = open(path).read().split('\n')
    out = []
    # stack of scopes: ('ns', name) / ('class', name) / ('block', '') / ('externc','')
    stack = []
    pending_template = False
    in_decl = False        # inside a multi-line declaration at namespace scope
    decl_start = None
    changed = False
    for i, line in enumerate(lines):
        code = strip_comment(line)
        stripped = code.strip()
        in_detail = any(kind == 'ns' and (name == 'detail' or name.endswith('::detail') or name == '')
                        for kind, name in stack)
        at_ns_scope = all(kind in ('ns', 'externc') for kind, _ in stack)
        new = line
        if stripped.startswith('#') or not stripped:
            out.append(line)
            continue
        m = CLASS.match(code)
        template_line = stripped.startswith('template')
        if m and not in_detail and not pending_template and not template_line and \
                (m.group(6) is not None or m.group(5) is not None or i + 1 < len(lines) and lines[i + 1].strip().startswith('{')) \
                and not stripped.endswith(';'):
            new = line.replace('%s %s' % (m.group(2), m.group(3)), '%s PORT_API %s' % (m.group(2), m.group(3)), 1)
        elif at_ns_scope and not in_detail and not pending_template and not template_line and not in_decl:
            # A declaration at namespace scope: a function or variable.
            first = stripped.split()[0] if stripped.split() else ''
            skip_words = ('inline', 'static', 'using', 'typedef', 'namespace', 'class', 'struct', 'enum',
                          'template', '}', '{', 'constexpr', 'return', 'friend', 'union', '#', 'extern')
            is_extern_var = stripped.startswith('extern ') and not stripped.startswith('extern "C"') and \
                not stripped.startswith('extern template')
            if (first not in skip_words and not first.startswith('}') and not first.startswith('static_assert') and '(' in stripped) or is_extern_var:
                # find the end of the declaration
                j = i
                text = ''
                while j < len(lines):
                    text += strip_comment(lines[j])
                    if ';' in strip_comment(lines[j]) or '{' in strip_comment(lines[j]):
                        break
                    j += 1
                if text.rstrip().endswith(';') and '{' not in text and 'PORT_API' not in text and \
                        not re.search(r'=\s*delete', text) and not stripped.startswith('#define'):
                    indent = line[:len(line) - len(line.lstrip())]
                    if is_extern_var:
                        new = indent + 'extern PORT_API ' + line.lstrip()[len('extern '):]
                    else:
                        new = indent + 'PORT_API ' + line.lstrip()
                    if j > i:
                        in_decl = True
                        decl_start = j
        if in_decl and i >= (decl_start or 0):
            in_decl = False
        if stripped.startswith('extern template') and 'PORT_API' not in stripped and not in_detail:
            new = re.sub(r'extern template (class|struct)\s+', r'extern template \1 PORT_API ', line, count=1)
        if new != line:
            changed = True
        out.append(new)
        pending_template = template_line and not stripped.endswith(';') and '{' not in stripped and \
            not (stripped.endswith('>') is False and ('class' in stripped or 'struct' in stripped))
        if template_line and stripped.endswith('>'):
            pending_template = True
        elif template_line:
            pending_template = not (';' in stripped or '{' in stripped)
        elif pending_template and ('{' in stripped or ';' in stripped):
            pending_template = False
        # scope tracking by braces
        ns = NS_OPEN.match(code)
        opens = code.count('{')
        closes = code.count('}')
        if ns:
            stack.append(('ns', ns.group(1)))
            opens -= 1
        elif EXTERN_C.match(code):
            stack.append(('externc', ''))
            opens -= 1
        elif m and opens:
            stack.append(('class', m.group(3)))
            opens -= 1
        for _ in range(opens):
            stack.append(('block', ''))
        for _ in range(closes):
            if stack:
                stack.pop()
    if changed and CHECK:
        return True
    if changed:
        text = '\n'.join(out)
        if '#include "vexmar/foundation/Export.h"' not in text:
            text = text.replace('#pragma once\n', '#pragma once\n\n#include "vexmar/foundation/Export.h"\n', 1)
        open(path, 'w').write(text)
        return True
    return False


CHECK = '--check' in sys.argv[1:]
SKIP = ('foundation/Export.h', 'messages/CMessage.h')


def main():
    import os
    paths = [a for a in sys.argv[1:] if a != '--check']
    if not paths:
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'include', 'vexmar')
        for folder, _, files in os.walk(root):
            paths += [os.path.join(folder, f) for f in sorted(files) if f.endswith('.h')]
    unmarked = []
    for p in sorted(paths):
        if p.replace(os.sep, '/').endswith(SKIP):
            continue
        if process(p):
            unmarked.append(p)
            print(('needs marks: ' if CHECK else 'marked: ') + os.path.relpath(p))
    return 1 if CHECK and unmarked else 0


sys.exit(main())
