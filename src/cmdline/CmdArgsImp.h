// CmdArgsImp.h
//
// The records behind UT_CMDARGINFO and UT_CMDSWINFO, and the access path
// through which the matcher fills them.
#pragma once

#include "vexmar/cmdline/CmdArgs.h"

namespace Port::detail {

struct CmdArgRecord {
  char* text = nullptr;  // owned
  char* name = nullptr;  // owned; null for a keyword
  int num = 0;
  unsigned char isnum = 0;
  short argvindex = 0;

  CmdArgRecord() = default;
  ~CmdArgRecord() {
    delete[] text;
    delete[] name;
  }
  CmdArgRecord(const CmdArgRecord&) = delete;
  CmdArgRecord& operator=(const CmdArgRecord&) = delete;
};

struct CmdSwRecord {
  char* name = nullptr;  // owned, with its sign
  short argvindex = 0;
  short numargs = 0;
  UT_CMDARGINFO* args = nullptr;  // owned array; null when there are none

  CmdSwRecord() = default;
  ~CmdSwRecord() {
    delete[] name;
    delete[] args;
  }
  CmdSwRecord(const CmdSwRecord&) = delete;
  CmdSwRecord& operator=(const CmdSwRecord&) = delete;
};

struct CmdArgsAccess {
  static CmdArgRecord& record(UT_CMDARGINFO& a) { return *a.rec_; }
  static CmdSwRecord& record(UT_CMDSWINFO& s) { return *s.rec_; }
};

}  // namespace Port::detail
