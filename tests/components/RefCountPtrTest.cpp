// Tests of CommonI::RefCountPtr: taking, copying, moving, resetting, and the
// choice of counting interface.
#include <gtest/gtest.h>

#include <utility>

#include "ComponentTestSupport.h"
#include "vexmar/components/RefCountPtr.h"

namespace {

using kextest::CountOf;
using kextest::Tally;
using Ptr = CommonI::RefCountPtr<KexI::IInterface>;

// Returns the object without a reference, so the first pointer that takes it brings the count to
// 1.
KexI::IInterface* NewThing(Tally* tally) {
  return static_cast<kextest::Probe*>(new kextest::Thing(tally));
}

TEST(RefCountPtrTest, HoldsOneReferencePerPointer) {
  Tally tally;
  KexI::IInterface* thing = NewThing(&tally);
  {
    Ptr first(thing);
    EXPECT_EQ(CountOf(thing), 1);
    Ptr copy(first);
    EXPECT_EQ(CountOf(thing), 2);
    // A move hands the reference over, so the count stays at 2 and the source is left empty.
    Ptr moved(std::move(copy));
    EXPECT_EQ(CountOf(thing), 2);
    EXPECT_FALSE(copy);  // NOLINT: moved-from is empty by contract
    EXPECT_EQ(moved.get(), thing);
    Ptr assigned;
    assigned = first;
    EXPECT_EQ(CountOf(thing), 3);
    assigned = assigned;  // NOLINT: self-assignment keeps the count
    EXPECT_EQ(CountOf(thing), 3);
    // The target first held a reference of its own, which is dropped as it takes over the one from
    // the moved pointer: 3 becomes 2.
    assigned = std::move(moved);
    EXPECT_EQ(CountOf(thing), 2);
    first.reset();
    EXPECT_FALSE(first);
    EXPECT_EQ(CountOf(thing), 1);
    EXPECT_EQ(tally.deleted, 0);
  }
  EXPECT_EQ(tally.deleted, 1);

  KexI::IInterface* other = NewThing(&tally);
  Ptr holder(NewThing(&tally));
  holder.reset(other);
  EXPECT_EQ(tally.deleted, 2) << "the old object goes when the new one is taken";
  EXPECT_EQ(CountOf(other), 1);
  // Dropping the old reference before taking the new one would delete the object here, as this is
  // its only reference.
  holder.reset(other);  // the same object again
  EXPECT_EQ(CountOf(other), 1);
  EXPECT_EQ(holder->GetInterface(kextest::Probe::Id()), holder.get());
  EXPECT_FALSE(Ptr(nullptr));
}

// An object with only the factory's counting interface is counted through it;
// one with none is held without counting.
class OnlyKexCounting : public KexI::IRefCount {
 public:
  KexI::IInterface* GetInterface(const Port::XUID& id) override {
    if (id == KexI::IRefCount::Id()) return this;
    return nullptr;
  }
  int AddRef() override { return ++count; }
  // Counts down without deleting, because the test keeps this object on the stack and reads the
  // count afterwards.
  int Release() override { return --count; }
  int count = 0;
};

class Uncounted : public KexI::IInterface {
 public:
  KexI::IInterface* GetInterface(const Port::XUID& id) override {
    // Counts the queries, so the test can tell that the object was asked for its interfaces even
    // though it has no counting one.
    ++asked;
    return id == KexI::IInterfaceId() ? this : nullptr;
  }
  int asked = 0;
};

TEST(RefCountPtrTest, CountsThroughWhicheverInterfaceTheObjectHas) {
  OnlyKexCounting kex;
  {
    Ptr held(&kex);
    EXPECT_EQ(kex.count, 1);
    KexI::AddRef(&kex);
    EXPECT_EQ(kex.count, 2);
    // Undoes the AddRef just above. The pointer's own reference goes at the end of the block,
    // which brings the count to 0.
    KexI::Release(&kex);
  }
  EXPECT_EQ(kex.count, 0);

  Uncounted plain;
  {
    Ptr held(&plain);
    EXPECT_EQ(held.get(), &plain);
    KexI::AddRef(&plain);
    KexI::Release(&plain);
    // A null pointer is accepted and ignored.
    KexI::AddRef(nullptr);
  }
  EXPECT_GT(plain.asked, 0);
}

}  // namespace
