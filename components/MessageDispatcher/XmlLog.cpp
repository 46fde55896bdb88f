#include "XmlLog.h"

#include <cwchar>

#include "CatalogueFile.h"

namespace msgdisp {

namespace {

const char* typeName(Port_MsgMan::MsgType type) {
  static const char* const kNames[] = {"error", "warning", "status",   "debug",    "internal",
                                       "fatal", "userfatal", "info", "exception"};
  // The numeric value of the type indexes kNames, so the table order must follow the enumerator
  // values.
  const int t = static_cast<int>(type);
  return t >= 0 && t < 9 ? kNames[t] : "unknown";
}


void escapeInto(std::string& out, unsigned int cp) {
  switch (cp) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '"': out += "&quot;"; return;
    case '\n': out += "&#10;"; return;  // one record a line
    case '\t': out += "&#9;"; return;
    case '\r': out += "&#13;"; return;
    default: break;
  }
  // A byte that did not decode (its surrogate escape U+DC80 + byte) is shown
  // as the replacement character, by reference: the record stays valid XML.
  if (cp >= 0xDC80 && cp <= 0xDCFF) {
    out += "&#xFFFD;";
    return;
  }
  // Characters XML 1.0 cannot hold at all are replaced.
  if (cp < 0x20 || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF || cp > 0x10FFFF) {
    cp = 0xFFFD;
  }
  AppendUtf8(out, cp);
}

}  // namespace

XmlLog::~XmlLog() { close(); }

bool XmlLog::open(const char* path, bool append) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (file_ != nullptr) {
    // The old file is closed before the path is examined, so a failed or empty open leaves the
    // output off.
    std::fclose(file_);
    file_ = nullptr;
    on_.store(false, std::memory_order_release);
  }
  if (path == nullptr || *path == '\0') return false;
  file_ = std::fopen(path, append ? "a" : "w");
  on_.store(file_ != nullptr, std::memory_order_release);
  return file_ != nullptr;
}

void XmlLog::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  on_.store(false, std::memory_order_release);
}

bool XmlLog::isOn() const { return on_.load(std::memory_order_acquire); }

std::string XmlLog::Escape(const wchar_t* text) {
  std::string out;
  if (text == nullptr) return out;
  for (const wchar_t* p = text; *p != L'\0'; ++p) escapeInto(out, static_cast<unsigned int>(*p));
  return out;
}

// Narrow texts (module and file names) are read as UTF-8; a byte that is not
// part of a valid sequence is shown as the replacement character, so that the
// record stays valid UTF-8 whatever encoding a file name has.
std::string XmlLog::Escape(const char* text) {
  if (text == nullptr) return std::string();
  return Escape(DecodeUtf8(text, true).c_str());
}

void XmlLog::write(Port_MsgMan::MsgType type, int num, const char* module, const char* file, int line,
                   const wchar_t* text, const wchar_t* detail) {
  std::string record = "<message type=\"";
  record += typeName(type);
  record += '"';
  if (num != 0) record += " number=\"" + std::to_string(num) + '"';
  if (module != nullptr) record += " module=\"" + Escape(module) + '"';
  if (file != nullptr) record += " file=\"" + Escape(file) + '"';
  if (line != 0) record += " line=\"" + std::to_string(line) + '"';
  record += '>';
  record += Escape(text);
  if (detail != nullptr) record += "<detail>" + Escape(detail) + "</detail>";
  record += "</message>\n";
  std::lock_guard<std::mutex> lock(mutex_);
  // Tested under the lock, because close may run after a caller has seen isOn return true.
  if (file_ == nullptr) return;
  std::fwrite(record.data(), 1, record.size(), file_);
  // Flushing per record hands it to the system at once, so it is not lost in the stdio buffer if
  // the process dies.
  std::fflush(file_);
}

}  // namespace msgdisp
