// Feeds arbitrary bytes to the registry store parser. Whatever it accepts
// must write back to a text that parses to the same tree and writes back to
// itself; whatever it refuses must say which line is wrong.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "system/RegistryFormat.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Port::detail::RegistryKeyNode tree;
  std::string why;
  if (!Port::detail::ParseRegistryStore(text, tree, why)) {
    Check(why.rfind("line ", 0) == 0);
    return 0;
  }
  const std::string written = Port::detail::WriteRegistryStore(tree);
  Port::detail::RegistryKeyNode again;
  Check(Port::detail::ParseRegistryStore(written, again, why));
  Check(Port::detail::SameRegistryTree(tree, again));
  Check(Port::detail::WriteRegistryStore(again) == written);
  return 0;
}
