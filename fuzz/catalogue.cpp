// Fuzz target for the message catalogue file reader: any bytes parse without
// a crash, and what parsed survives a round trip: the entries written back as
// catalogue text parse again to the same entries with no problem reported.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "CatalogueFile.h"

namespace {

std::string quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      default: out.push_back(c);
    }
  }
  return out + "\"";
}

std::string write(const msgdisp::ParsedCatalogue& c) {
  std::string out = "module " + c.module + "\nlanguage " + c.language + "\n";
  for (const msgdisp::CatalogueEntry& e : c.entries) {
    out += std::to_string(e.num) + " " + e.alias + " " + quote(e.text) + "\n";
    if (e.hasXml) out += "  xml " + quote(e.xml) + "\n";
    if (e.hasHtml) out += "  html " + quote(e.html) + "\n";
  }
  return out;
}

bool same(const msgdisp::CatalogueEntry& a, const msgdisp::CatalogueEntry& b) {
  return a.num == b.num && a.alias == b.alias && a.text == b.text && a.hasXml == b.hasXml &&
         a.xml == b.xml && a.hasHtml == b.hasHtml && a.html == b.html;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const msgdisp::ParsedCatalogue first = msgdisp::ParseCatalogue(input);
  (void)msgdisp::DecodeUtf8(input);
  if (first.module.empty() || first.language.empty()) return 0;

  const msgdisp::ParsedCatalogue again = msgdisp::ParseCatalogue(write(first));
  if (!again.problems.empty() || again.module != first.module || again.language != first.language ||
      again.entries.size() != first.entries.size())
    std::abort();
  for (std::size_t i = 0; i < first.entries.size(); ++i)
    if (!same(first.entries[i], again.entries[i])) std::abort();
  return 0;
}
