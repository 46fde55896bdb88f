#!/usr/bin/env bash
# The dynamic symbols the shared objects define: the dispatcher component
# exports its entry point "InstFactoryEntry" and nothing else; the shipped
# library exports its public interface and no internal (nothing of a detail
# namespace, an anonymous namespace or the platform layer).
#
#   SymbolTest.sh <dispatcher component> <libPortability.so>
set -euo pipefail

component=$1
library=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

defined=$(nm -D --defined-only "$component" | awk '{ print $2 " " $3 }')
[ "$defined" = "T InstFactoryEntry" ] ||
  fail "$(basename "$component") defines other dynamic symbols than its entry point:
$(echo "$defined" | grep -v '^T InstFactoryEntry$' | c++filt | head -20)"
echo "$(basename "$component"): $defined"

exported=$(nm -D --defined-only "$library" | c++filt)
# The interface is there (an empty or unreadable list must not pass): one
# symbol of each kind of public name the library defines.
for public in 'Port_Env::GetEnv(char const\*)' 'Port::MessageDispatcherClassId()' \
              'CommonI::CountingInterfaceOf(' 'Port::StringStatics<char>::empty' \
              'typeinfo for KexI::IInterface'; do
  grep -q -- "$public" <<<"$exported" ||
    fail "$(basename "$library") does not export $public"
done
internal=$(grep -e 'detail::' -e '(anonymous namespace)' -e 'platform::' <<<"$exported" || true)
[ -z "$internal" ] ||
  fail "$(basename "$library") exports $(wc -l <<<"$internal") internal symbols:
$(head -20 <<<"$internal")"
echo "$(basename "$library"): $(wc -l <<<"$exported") symbols, no internal one"
