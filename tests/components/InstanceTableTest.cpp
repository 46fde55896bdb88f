// Tests of the instance table: counted storage, replacement, removal,
// emptying, and use from several threads.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ComponentTestSupport.h"
#include "vexmar/components/InstanceTable.h"

namespace {

using kextest::CountOf;
using kextest::Tally;
using kextest::Thing;
using Table = KexP::InstanceTable;

const Port::XUID kFirstId(0x3E0C0A0100000001ULL, 0xA000000000000001ULL);
const Port::XUID kSecondId(0x3E0C0A0100000002ULL, 0xA000000000000002ULL);

class InstanceTableTest : public testing::Test {
 protected:
  // Declared before components_ and so destroyed after it: instances still in the table at the end
  // can report their deletion here.
  Tally tally_;
  kextest::FreshComponents components_;

  // The instance comes without a reference. Give it to the table or call AddRef on it, otherwise
  // nothing will delete it.
  KexI::IInterface* NewThing() { return static_cast<kextest::Probe*>(new Thing(&tally_)); }
};

TEST_F(InstanceTableTest, StoresCountedInstances) {
  // Registering null stores no entry, so the lookup that follows finds nothing.
  Table::RegisterInstance(kFirstId, nullptr);
  EXPECT_EQ(Table::GetInstance(kFirstId), nullptr);

  KexI::IInterface* thing = NewThing();
  Table::RegisterInstance(kFirstId, thing);
  EXPECT_EQ(CountOf(thing), 1);
  KexI::IInterface* fetched = Table::GetInstance(kFirstId);
  EXPECT_EQ(fetched, thing);
  EXPECT_EQ(CountOf(thing), 2) << "one reference for the caller";
  // GetInstance adds a reference for its caller, who must release it. Only the table's own
  // reference is left afterwards.
  KexI::Release(fetched);
  EXPECT_EQ(CountOf(thing), 1);
  EXPECT_EQ(Table::GetInstance(kSecondId), nullptr);

  KexI::IInterface* replacement = NewThing();
  Table::RegisterInstance(kFirstId, replacement);
  EXPECT_EQ(tally_.deleted, 1) << "the instance replaced is released";
  Table::RegisterInstance(kFirstId, replacement);
  EXPECT_EQ(CountOf(replacement), 1) << "storing the same instance again keeps one reference";
}

TEST_F(InstanceTableTest, RemovalAndEmptyRelease) {
  KexI::IInterface* first = NewThing();
  KexI::IInterface* second = NewThing();
  KexI::IInterface* stranger = NewThing();
  // Never stored in the table, so the test's reference keeps it alive through the removals below.
  KexI::AddRef(stranger);
  Table::RegisterInstance(kFirstId, first);
  Table::RegisterInstance(kSecondId, second);
  // Neither an instance that is not in the table nor null disturbs the entries present.
  Table::UnRegisterInstance(stranger);
  Table::UnRegisterInstance(nullptr);
  EXPECT_EQ(CountOf(first), 1);
  EXPECT_EQ(CountOf(stranger), 1);
  Table::UnRegisterInstance(first);
  EXPECT_EQ(tally_.deleted, 1);
  EXPECT_EQ(Table::GetInstance(kFirstId), nullptr);
  Table::RegisterInstance(kFirstId, NewThing());
  Table::Empty();
  // The first instance went on its removal. Emptying the table then releases the second one and
  // the new one under kFirstId, which makes three.
  EXPECT_EQ(tally_.deleted, 3);
  EXPECT_EQ(Table::GetInstance(kSecondId), nullptr);
  KexI::Release(stranger);
  EXPECT_EQ(tally_.deleted, 4);
}

TEST_F(InstanceTableTest, WithoutATableNothingHappens) {
  KexP::InstanceTableImpl* saved = KexP::detail::InstallInstanceTable(nullptr);
  KexI::IInterface* thing = NewThing();
  // Without a table nobody else takes a reference, so the count must still be 1 after all four
  // calls.
  KexI::AddRef(thing);
  Table::RegisterInstance(kFirstId, thing);
  EXPECT_EQ(Table::GetInstance(kFirstId), nullptr);
  Table::UnRegisterInstance(thing);
  Table::Empty();
  EXPECT_EQ(CountOf(thing), 1);
  // Restored before the fixture is torn down, as the table belongs to it.
  KexP::detail::InstallInstanceTable(saved);
  KexI::Release(thing);
}

// Readers take and drop references while the entry is replaced under them:
// no instance is used after its last release, each is deleted once.
TEST_F(InstanceTableTest, ConcurrentReadersAndReplacement) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  Table::RegisterInstance(kFirstId, NewThing());
  std::vector<std::thread> readers;
  for (int t = 0; t < kThreads; ++t) {
    readers.emplace_back([] {
      for (int i = 0; i < kRounds; ++i) {
        KexI::IInterface* thing = Table::GetInstance(kFirstId);
        // Between Empty and the next registration there is no entry, so a reader may well get
        // null.
        if (thing == nullptr) continue;
        // Only a lower bound holds: the reader owns one reference, while the table and other
        // readers may hold more.
        EXPECT_GE(CountOf(thing), 1);
        KexI::Release(thing);
      }
    });
  }
  for (int i = 0; i < kRounds; ++i) {
    // In every third round the old instance leaves through Empty, in the others through
    // replacement, so both ways of releasing meet the readers.
    if (i % 3 == 0) {
      Table::Empty();
    }
    Table::RegisterInstance(kFirstId, NewThing());
  }
  for (std::thread& t : readers) t.join();
  Table::Empty();
  // The registration before the loop and one for each of the 2000 rounds make 2001 instances.
  EXPECT_EQ(tally_.created, kRounds + 1);
  EXPECT_EQ(tally_.deleted, kRounds + 1);
}

}  // namespace
