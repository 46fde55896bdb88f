#!/usr/bin/env bash
# The dynamic symbols the shared objects define: the dispatcher component
# exports its entry point "InstFactoryEntry" and nothing else.
#
#   SymbolTest.sh <dispatcher component>
set -euo pipefail

component=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

defined=$(nm -D --defined-only "$component" | awk '{ print $2 " " $3 }')
[ "$defined" = "T InstFactoryEntry" ] ||
  fail "$(basename "$component") defines other dynamic symbols than its entry point:
$(echo "$defined" | grep -v '^T InstFactoryEntry$' | c++filt | head -20)"
echo "$(basename "$component"): $defined"
