// vmrutil zip list <archive> | zip cat <archive> <member>: the members of a
// zip archive with their sizes, and one member's bytes on standard output.
// A member whose data is damaged (a read that fails, or a CRC that does not
// match when it is closed) is an error.
#include <cstring>

#include "Tool.h"
#include "vexmar/Portability.h"

namespace vmrutil {
namespace {

int List(Port::ZipFile& zip, const char* name) {
  std::vector<Port::ZipFile::MemberInfo> members;
  if (!zip.ListMembers(members)) {
    say(__LINE__).issueError("%s is not a readable zip archive.\n", name);
    return 1;
  }
  say(__LINE__).issueStatus("%12s %12s  %s\n", "size", "stored", "name");
  unsigned long long total = 0;
  for (const Port::ZipFile::MemberInfo& m : members) {
    say(__LINE__).issueStatus("%12llu %12llu  %s\n", m.size, m.compressedSize, m.name.GetBuffer());
    total += m.size;
  }
  say(__LINE__).issueStatus("%llu members, %llu bytes\n", static_cast<unsigned long long>(members.size()), total);
  return 0;
}

int Cat(Port::ZipFile& zip, const char* name, const char* member) {
  if (!zip.OpenFile(member)) {
    say(__LINE__).issueError("%s has no member %s.\n", name, member);
    return 1;
  }
  Port::Stream& out = Port::File::getCout();
  unsigned char buffer[16384];
  long long n;
  bool written = true;
  while ((n = zip.Read(buffer, sizeof buffer)) > 0)
    if (out.write(buffer, static_cast<std::size_t>(n)) != static_cast<std::size_t>(n)) written = false;
  const bool intact = zip.CloseFile() && n == 0;
  if (!out.flush()) written = false;
  if (!intact) {
    say(__LINE__).issueError("The member %s of %s is damaged.\n", member, name);
    return 1;
  }
  return written ? 0 : 1;
}

}  // namespace

int runZip(const UT_CMDARGS& args) {
  const char* name = argText(args, 1);
  // An object of its own, not the process-wide one: this run uses it alone.
  Port::ZipFile zip(name);
  if (!zip.Open()) {
    say(__LINE__).issueError("%s is not a readable zip archive.\n", name);
    return 1;
  }
  if (std::strcmp(argText(args, 0), "list") == 0) return List(zip, name);
  return Cat(zip, name, argText(args, 2));
}

}  // namespace vmrutil
