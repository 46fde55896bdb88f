// Tests of the factory table: registration, replacement, removal, creation,
// counting through KexI::IRefCount, the debug component, re-entrant calls and
// concurrent use.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ComponentTestSupport.h"
#include "vexmar/components/Factory.h"
#include "vexmar/components/InstanceTable.h"

namespace {

using kextest::CountOf;
using kextest::FreshComponents;
using kextest::Tally;
using kextest::ThingFactory;

const Port::XUID kThingId(0x2E0C0A0100000001ULL, 0x9000000000000001ULL);
const Port::XUID kOtherId(0x2E0C0A0100000002ULL, 0x9000000000000002ULL);

class FactoryTest : public testing::Test {
 protected:
  // The tallies outlive the factory, which releases what is left at the end.
  Tally things_;
  Tally factories_;
  // A second factory tally, so that a test can tell the deletion of a replacement from that of the
  // factory it replaced.
  Tally others_;
  FreshComponents components_;
};

TEST_F(FactoryTest, IdentifiersHaveTheirTextForms) {
  const struct {
    const Port::XUID& id;
    const char* text;
  } cases[] = {
      {KexI::IInterfaceId(), "{C569A982-87C5-4D45-8A2C-17B796723BDC}"},
      {KexI::IRefCount::Id(), "{F3524653-0FB8-4605-A6C1-6E80946A2CDD}"},
      {CommonI::IRefCounted::Id(), "{BD8DFA94-CDE4-4FF9-BF0D-E1D6F4984649}"},
      {KexP::IFactoryAPI::Id(), "{18dd76b4-1efa-4d83-8860-57c14f43d193}"},
      {KexI::IKexDebug::ComponentId(), "{95060bf0-4f64-42c7-ae76-23f9c9fd5ecb}"},
  };
  // The identifiers are compared as values and not as text, so the rows may mix upper-case and
  // lower-case digits.
  for (const auto& c : cases) EXPECT_EQ(c.id, Port::XUID(c.text)) << c.text;
}

TEST_F(FactoryTest, FactoryObjectAnswersItsInterfaces) {
  // This object is never installed, so the facade goes on using the fixture's factory.
  KexP::FactoryImpl factory;
  EXPECT_EQ(factory.GetInterface(KexI::IInterfaceId()), &factory);
  EXPECT_EQ(factory.GetInterface(KexP::IFactoryAPI::Id()), &factory);
  // The factory object offers no counting interface. Its lifetime is ruled by whoever installs and
  // deletes it, not by references.
  EXPECT_EQ(factory.GetInterface(KexI::IRefCount::Id()), nullptr);
}

TEST_F(FactoryTest, CreatesThroughTheRegisteredFactory) {
  EXPECT_EQ(KexP::Factory::CreateInstance(kThingId), nullptr);
  EXPECT_FALSE(KexP::Factory::CreateInstanceRef(kThingId));
  KexP::Factory::RegisterFactory(kThingId, nullptr);  // nothing
  EXPECT_EQ(KexP::Factory::CreateInstance(kThingId), nullptr);

  // The factory starts without a reference and the table takes the first one. The test therefore
  // never deletes it: removal from the table does.
  auto* factory = new ThingFactory(&things_, &factories_);
  KexP::Factory::RegisterFactory(kThingId, factory);
  EXPECT_EQ(factory->Count(), 1);

  KexI::IInterface* raw = KexP::Factory::CreateInstance(kThingId);
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(CountOf(raw), 0) << "a new instance carries no reference";
  // The count goes from 0 to 1 and back to 0, and that last release deletes the instance. Without
  // this pair the raw instance would never be freed.
  KexI::AddRef(raw);
  KexI::Release(raw);
  EXPECT_EQ(things_.deleted, 1);
  {
    CommonI::RefCountPtr<KexI::IInterface> held = KexP::Factory::CreateInstanceRef(kThingId);
    ASSERT_TRUE(held);
    EXPECT_EQ(CountOf(held.get()), 1);
  }
  // One deletion from the raw pair above, and one from the counted pointer that has just gone out
  // of scope.
  EXPECT_EQ(things_.deleted, 2);
  EXPECT_EQ(KexP::Factory::CreateInstance(kOtherId), nullptr);
}

TEST_F(FactoryTest, ReplacingReleasesTheFirstOnce) {
  auto* first = new ThingFactory(&things_, &factories_);
  auto* replacement = new ThingFactory(&things_, &others_);
  KexP::Factory::RegisterFactory(kThingId, first);
  KexP::Factory::RegisterFactory(kThingId, replacement);
  EXPECT_EQ(factories_.deleted, 1);
  EXPECT_EQ(replacement->Count(), 1);
  // Registering the same factory again keeps one reference.
  KexP::Factory::RegisterFactory(kThingId, replacement);
  // The count passes through this call without reaching zero. Dropping the old reference before
  // taking the new one would delete the very factory being registered, which the check on others_
  // would show.
  EXPECT_EQ(replacement->Count(), 1);
  EXPECT_EQ(others_.deleted, 0);
}

TEST_F(FactoryTest, RemovalReleasesOnlyWhatIsRegistered) {
  auto* factory = new ThingFactory(&things_, &factories_);
  auto* stranger = new ThingFactory(&things_, nullptr);
  // The table never takes this factory, so the test holds a reference itself and gives it back in
  // the last line.
  KexI::AddRef(static_cast<KexI::IFactory*>(stranger));
  KexP::Factory::RegisterFactory(kThingId, factory);
  KexP::Factory::RegisterFactory(kOtherId, factory);
  // One reference for each entry, even though both entries name the same factory.
  EXPECT_EQ(factory->Count(), 2);

  KexP::Factory::UnRegisterFactory(stranger);  // not registered: nothing changes
  EXPECT_EQ(stranger->Count(), 1);
  EXPECT_EQ(factory->Count(), 2);
  KexP::Factory::UnRegisterFactoryByXuid(Port::XUID(1, 2));
  EXPECT_EQ(factory->Count(), 2);

  KexP::Factory::UnRegisterFactoryByXuid(kOtherId);
  EXPECT_EQ(factory->Count(), 1);
  EXPECT_EQ(KexP::Factory::CreateInstance(kOtherId), nullptr);
  KexP::Factory::RegisterFactory(kOtherId, factory);
  // The count went from 2 to 1 and back to 2 above. Removing by factory instead of by identifier
  // clears both entries at once, so it drops to 0 and the factory is deleted.
  KexP::Factory::UnRegisterFactory(factory);  // both entries go
  EXPECT_EQ(factories_.deleted, 1);
  EXPECT_EQ(KexP::Factory::CreateInstance(kThingId), nullptr);
  KexI::Release(static_cast<KexI::IFactory*>(stranger));
}

TEST_F(FactoryTest, DestroyingTheFactoryReleasesEverything) {
  auto* factory = new ThingFactory(&things_, &factories_);
  {
    KexP::FactoryImpl* own = new KexP::FactoryImpl;
    // Installing hands back the factory that was in place, and the caller must keep it to restore
    // it later.
    KexP::FactoryImpl* saved = KexP::detail::InstallFactory(own);
    KexP::Factory::RegisterFactory(kThingId, factory);
    // The new instance has no reference yet, so the one taken by the instance table is the only
    // one. Emptying the table is then enough to delete it.
    KexP::InstanceTable::RegisterInstance(kThingId, KexP::Factory::CreateInstance(kThingId));
    EXPECT_EQ(things_.created, 1);
    // Putting the saved factory back returns the test's own one, which is deleted only when it is
    // no longer installed.
    delete KexP::detail::InstallFactory(saved);
  }
  EXPECT_EQ(factories_.deleted, 1);
  EXPECT_EQ(things_.deleted, 1) << "the instance table is emptied";
}

TEST_F(FactoryTest, FacadeWithoutFactoryDoesNothing) {
  KexP::FactoryImpl* saved = KexP::detail::InstallFactory(nullptr);
  auto* factory = new ThingFactory(&things_, &factories_);
  // With no factory installed nobody else takes a reference. The count of 1 checked below is this
  // one, and it shows that the registration did nothing.
  KexI::AddRef(static_cast<KexI::IFactory*>(factory));
  KexP::Factory::RegisterFactory(kThingId, factory);
  EXPECT_EQ(factory->Count(), 1);
  EXPECT_EQ(KexP::Factory::CreateInstance(kThingId), nullptr);
  EXPECT_FALSE(KexP::Factory::LoadLibraryFactory(kextest::WidgetPath().c_str()));
  EXPECT_FALSE(KexP::Factory::UnloadLibraryFactory(kextest::WidgetPath().c_str()));
  KexP::Factory::UnRegisterFactory(factory);
  // The fixture's factory has to be back in place before the test ends, since the fixture still
  // owns it.
  KexP::detail::InstallFactory(saved);
  KexI::Release(static_cast<KexI::IFactory*>(factory));
  EXPECT_EQ(factories_.deleted, 1);
}

// The debug component hears of every registration and removal.
class Recorder : public KexI::IKexDebug, public kextest::Counted {
 public:
  explicit Recorder(std::vector<std::string>* events) : events_(events) {}
  // The object has two bases, so the cast settles that IInterface is reached through IKexDebug.
  // Other identifiers go to the counting base.
  KexI::IInterface* GetInterface(const Port::XUID& id) override {
    if (id == KexI::IInterfaceId()) return static_cast<KexI::IKexDebug*>(this);
    return CountingInterface(id);
  }
  // Each event becomes one string, "+id library" here and "-id" for a removal, so a test can
  // compare the whole history, order included.
  void FactoryRegistered(const Port::XUID& id, const Port::StringBase<char>& library) override {
    events_->push_back("+" + std::string(id.GetValue().GetBuffer()) + " " + library.GetBuffer());
  }
  void FactoryUnregistered(const Port::XUID& id) override {
    events_->push_back("-" + std::string(id.GetValue().GetBuffer()));
  }

 private:
  // Borrowed from the test, which reads the events from it.
  std::vector<std::string>* events_;
};

class RecorderFactory : public KexI::IFactory, public kextest::Counted {
 public:
  explicit RecorderFactory(std::vector<std::string>* events) : events_(events) {}
  KexI::IInterface* GetInterface(const Port::XUID& id) override {
    if (id == KexI::IInterfaceId()) return static_cast<KexI::IFactory*>(this);
    return CountingInterface(id);
  }
  // The identifier is ignored because this factory is registered only for the debug component. The
  // recorder is returned without a reference, as the factory expects of a new instance.
  KexI::IInterface* CreateInstance(const Port::XUID&) override {
    return static_cast<KexI::IKexDebug*>(new Recorder(events_));
  }

 private:
  std::vector<std::string>* events_;
};

TEST_F(FactoryTest, DebugComponentHearsRegistrations) {
  std::vector<std::string> events;
  const std::string debugText = KexI::IKexDebug::ComponentId().GetValue().GetBuffer();
  const std::string thingText = kThingId.GetValue().GetBuffer();
  KexP::Factory::RegisterFactory(kThingId, new ThingFactory(&things_, &factories_));
  // Nothing can be heard yet, as no debug component is registered. This first registration is also
  // missing from the expected list below.
  EXPECT_TRUE(events.empty());
  KexP::Factory::RegisterFactory(KexI::IKexDebug::ComponentId(), new RecorderFactory(&events));
  KexP::Factory::RegisterFactory(kOtherId, new ThingFactory(&things_, &factories_));
  KexP::Factory::UnRegisterFactoryByXuid(kThingId);
  ASSERT_TRUE(KexP::Factory::LoadLibraryFactory("libKexTestWidget"));
  // The first event is the debug component's own registration. Factories registered directly by
  // the test have no library and are reported as "unknown library", while the widget's, registered
  // during the load, carries the library's path.
  const std::vector<std::string> expected = {
      "+" + debugText + " unknown library",
      "+" + std::string(kOtherId.GetValue().GetBuffer()) + " unknown library",
      "-" + thingText,
      "+" + std::string(kextest::WidgetClassId().GetValue().GetBuffer()) + " " +
          kextest::WidgetPath(),
  };
  EXPECT_EQ(events, expected);
}

// A factory that calls back into the factory and the instance table while it
// creates, and a component that does so while it is counted: neither may
// find a lock of the factory held.
class ReentrantThing : public kextest::Thing {
 public:
  using Thing::Thing;
  // Runs while the caller is taking a reference. The creation here asks for kOtherId, which gives
  // a plain Thing whose AddRef does not call back, so the recursion ends after one step. Nothing
  // is stored under kOtherId in the instance table, so the release is given null.
  int AddRef() override {
    KexP::Factory::CreateInstanceRef(kOtherId);
    KexI::Release(KexP::InstanceTable::GetInstance(kOtherId));
    return Thing::AddRef();
  }
};

class ReentrantFactory : public ThingFactory {
 public:
  using ThingFactory::ThingFactory;
  KexI::IInterface* CreateInstance(const Port::XUID& id) override {
    // This branch ends the recursion: it makes a plain Thing without calling the factory again.
    if (id == kOtherId) return static_cast<kextest::Probe*>(new kextest::Thing(nullptr));
    // Changes the factory table while a creation from that same table is under way, which would
    // hang if the table's lock were still held.
    KexP::Factory::RegisterFactory(kOtherId, this);
    // The result can be dropped because nothing is stored under kThingId yet. An instance found
    // here would come with a reference to release.
    KexP::InstanceTable::GetInstance(kThingId);
    return static_cast<kextest::Probe*>(new ReentrantThing(nullptr));
  }
};

TEST_F(FactoryTest, ComponentsMayCallBackIntoTheFactory) {
  KexP::Factory::RegisterFactory(kThingId, new ReentrantFactory(&things_, &factories_));
  CommonI::RefCountPtr<KexI::IInterface> object = KexP::Factory::CreateInstanceRef(kThingId);
  ASSERT_TRUE(object);
  EXPECT_EQ(CountOf(object.get()), 1);
  // Storing the object takes a reference and so runs ReentrantThing::AddRef, which calls into the
  // instance table from within its own registration.
  KexP::InstanceTable::RegisterInstance(kThingId, object.get());
  EXPECT_EQ(CountOf(object.get()), 2);
  KexP::InstanceTable::Empty();
}

// Creation on several threads while the factory is replaced: every instance
// and every factory is deleted exactly once (the sanitizers watch for use
// after release).
TEST_F(FactoryTest, ConcurrentCreationAndReplacement) {
  // A local that dies before the fixture's factory, so the last registered factory has to be
  // removed before the test ends.
  Tally replaced;
  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  KexP::Factory::RegisterFactory(kThingId, new ThingFactory(&things_, &replaced));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < kRounds; ++i) {
        CommonI::RefCountPtr<KexI::IInterface> object = KexP::Factory::CreateInstanceRef(kThingId);
        if (object) {
          // Every creation gives a new instance seen by this thread alone, so the count is exact
          // even while other threads run.
          EXPECT_EQ(CountOf(object.get()), 1);
        }
      }
    });
  }
  for (int i = 0; i < kRounds; ++i) {
    KexP::Factory::RegisterFactory(kThingId, new ThingFactory(&things_, &replaced));
  }
  // The tallies are final only when no thread can still hold an instance or a factory.
  for (std::thread& t : threads) t.join();
  KexP::Factory::UnRegisterFactoryByXuid(kThingId);
  // The first registration and one for each of the 2000 rounds make 2001 factories. Removing the
  // last entry above lets the final one go as well.
  EXPECT_EQ(replaced.created, kRounds + 1);
  EXPECT_EQ(replaced.deleted, kRounds + 1);
  // Compared with each other and not with a fixed number, because the threads accept a creation
  // that yields nothing.
  EXPECT_EQ(things_.deleted, things_.created);
}

}  // namespace
