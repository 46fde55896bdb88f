// XmlLog.h
//
// XML output of messages: while it is on, every message issued through the
// dispatcher is also written to a file as one UTF-8 record a line,
//   <message type="error" number="14" module="Portability" file="File.cpp" line="35">text</message>
// with a <detail> element holding the message's XML sub-class when its entry
// has one. The file holds a sequence of records without a root element, so
// that appending to it keeps it well formed record by record.
#pragma once

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "vexmar/messages/MsgMan.h"

namespace msgdisp {

class XmlLog {
 public:
  XmlLog() = default;
  ~XmlLog();
  XmlLog(const XmlLog&) = delete;
  XmlLog& operator=(const XmlLog&) = delete;

  // Starts writing to `path` (appending when `append`, else from an empty
  // file), closing a file written before. False when the file cannot be
  // opened; the output is then off.
  bool open(const char* path, bool append);
  void close();
  bool isOn() const;
  // Writes one record; nothing while off. Any thread; records never mix.
  void write(Port_MsgMan::MsgType type, int num, const char* module, const char* file, int line,
             const wchar_t* text, const wchar_t* detail);

  // `text` escaped for XML character data and attribute values, in UTF-8.
  static std::string Escape(const wchar_t* text);
  static std::string Escape(const char* text);

 private:
  mutable std::mutex mutex_;
  std::FILE* file_ = nullptr;
  std::atomic<bool> on_{false};  // file_ is open; read without the mutex
};

}  // namespace msgdisp
