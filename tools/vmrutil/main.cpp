// vmrutil: the suite's utility program.
#include <cstdio>
#include <cstring>

#include "vexmar/Portability.h"

namespace {

int info() {
  std::printf("Portability release %s\n", Port::LibraryRelease());
  std::printf("Platform directory  %s\n", Port::PlatformDirectory());
  return 0;
}

int usage() {
  std::fprintf(stderr, "usage: vmrutil info\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "info") == 0) return info();
  return usage();
}
