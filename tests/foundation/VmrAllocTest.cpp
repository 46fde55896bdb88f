/*
 * Checks the vmr_ allocation calls against the C heap's contract by writing known bytes, growing
 * or clearing blocks, and reading every byte back.
 */
#include "vexmar/foundation/VmrAlloc.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(VmrAllocTest, BlocksBehaveAsTheCHeaps) {
  auto* p = static_cast<unsigned char*>(vmr_malloc(64));
  ASSERT_NE(p, nullptr);
  std::memset(p, 0x5A, 64);
  p = static_cast<unsigned char*>(vmr_realloc(p, 4096));  // keeps the contents
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(p[i], 0x5A) << "byte " << i;
  vmr_free(p);

  // 100 elements of 3 bytes make one block of 300 zeroed bytes.
  auto* z = static_cast<unsigned char*>(vmr_calloc(100, 3));
  ASSERT_NE(z, nullptr);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(z[i], 0) << "byte " << i;
  vmr_free(z);

  void* fresh = vmr_realloc(nullptr, 16);  // a null block allocates
  ASSERT_NE(fresh, nullptr);
  vmr_free(fresh);
  vmr_free(nullptr);  // does nothing
}

}  // namespace
