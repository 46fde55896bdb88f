#!/usr/bin/env bash
# The manual page renders without warnings, and it and the README's examples
# list exactly the sub-commands of vmrutil's command line.
#
#   ManualTest.sh <vmrutil> <source dir>
set -euo pipefail

tool=$1 source=$2
manual=$source/docs/vmrutil.1
readme=$source/README.md
fail() { echo "FAIL: $*" >&2; exit 1; }

warnings=$(groff -ww -man -z "$manual" 2>&1) || fail "groff failed on $manual: $warnings"
[ -z "$warnings" ] || fail "groff warns about $manual: $warnings"
if command -v man >/dev/null; then
  rendered=$(MANWIDTH=80 man -l "$manual" 2>&1 >/dev/null) || fail "man -l $manual failed"
  [ -z "$rendered" ] || fail "man -l warns about $manual: $rendered"
fi

# The sub-commands of the format string: the first word of each group of
# the usage line, "([-find <name>] info) | ( msgs <module>) | ...", once
# the optional switches ("[...]") are taken out.
from_tool=$(env -i "$tool" -help 2>&1 | tr '\n' ' ' | sed 's/\[[^]]*\]//g' |
            grep -oE '\( *[a-z][a-z0-9_-]*' | tr -d '( ' | sort -u)
[ -n "$from_tool" ] || fail "no sub-commands in the usage of $tool"

# The subsections (.SS) of the SUB-COMMANDS section of the manual.
from_manual=$(awk '/^\.SH/ { inside = ($2 == "SUB-COMMANDS") ; next }
                   inside && /^\.SS/ { print $2 }' "$manual" | sort -u)

# The README's examples: lines "$ vmrutil <sub-command> ..." of its
# section "vmrutil by example" (leading variable settings allowed).
from_readme=$(awk '/^## / { inside = ($0 == "## vmrutil by example"); next }
                   inside && /^\$ / { for (i = 2; i <= NF; ++i) if ($i == "vmrutil") { print $(i + 1); break } }' "$readme" |
              grep -v '^-' | sort -u)

diff <(echo "$from_tool") <(echo "$from_manual") >&2 ||
  fail "sub-commands of vmrutil (<) and sections of docs/vmrutil.1 (>) differ"
diff <(echo "$from_tool") <(echo "$from_readme") >&2 ||
  fail "sub-commands of vmrutil (<) and examples of the README (>) differ"
echo "manual and README cover: $(echo "$from_tool" | tr '\n' ' ')"
