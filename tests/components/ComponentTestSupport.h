// ComponentTestSupport.h
//
// Helpers of the component tests: the fixture installation tree, a fresh
// process-wide factory and instance table for each test, in-test components
// with counters, and scoped environment settings.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "TestComponents.h"
#include "components/FactoryImpl.h"
#include "components/InstanceTableImpl.h"
#include "vexmar/env/PathList.h"

namespace kextest {

inline std::string FixtureRoot() { return PORT_COMPONENT_FIXTURE_DIR; }
inline std::string LibDir() { return FixtureRoot() + "/lib/lin64"; }
inline std::string BinDir() { return FixtureRoot() + "/bin/lin64"; }
inline std::string WidgetPath() { return LibDir() + "/libKexTestWidget.so"; }
inline std::string ScriptPath() { return BinDir() + "/LibKexTestScript.so"; }
inline std::string BrokenPath() { return LibDir() + "/libKexTestBroken.so"; }
inline std::string GarbagePath() { return LibDir() + "/libKexTestGLIBC_garbage.so"; }
// A link to the widget library under a name longer than file names may be.
inline std::string LongWidgetPath() { return PORT_COMPONENT_LONG_WIDGET; }

// Sets (or with null unsets) a variable, restoring the old value at the end.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      had_ = true;
      old_ = old;
    }
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_.c_str(), old_.c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  bool had_ = false;
  std::string old_;
};

// The installation roots read again from the environment.
inline void RereadRoots() { Port::VexmarPath::Finalize(); }

// A fresh process-wide factory and instance table for one test, with the
// fixture tree as the only installation root; the previous ones come back at
// the end.
class FreshComponents {
 public:
  FreshComponents()
      : vexmar_("VEXMAR", PORT_COMPONENT_FIXTURE_DIR), myVexmar_("MYVEXMAR", nullptr) {
    RereadRoots();
    savedTable_ = KexP::detail::InstallInstanceTable(new KexP::InstanceTableImpl);
    savedFactory_ = KexP::detail::InstallFactory(new KexP::FactoryImpl);
  }
  ~FreshComponents() {
    delete KexP::detail::InstallFactory(savedFactory_);
    delete KexP::detail::InstallInstanceTable(savedTable_);
    RereadRoots();
  }
  FreshComponents(const FreshComponents&) = delete;
  FreshComponents& operator=(const FreshComponents&) = delete;

 private:
  ScopedEnv vexmar_;
  ScopedEnv myVexmar_;
  KexP::InstanceTableImpl* savedTable_;
  KexP::FactoryImpl* savedFactory_;
};

// Counts of in-test objects that have been deleted.
struct Tally {
  std::atomic<int> deleted{0};
  std::atomic<int> created{0};
};

// An in-test component: a probe with its own count.
class Thing : public Probe, public Counted {
 public:
  explicit Thing(Tally* tally) : tally_(tally) {
    if (tally_ != nullptr) ++tally_->created;
  }
  ~Thing() override {
    if (tally_ != nullptr) ++tally_->deleted;
  }
  KexI::IInterface* GetInterface(const Port::XUID& id) override {
    if (id == Probe::Id() || id == KexI::IInterfaceId()) return static_cast<Probe*>(this);
    return CountingInterface(id);
  }
  int References() override { return Count(); }
  int EntryCalls() override { return 0; }
  int PlainEntryCalls() override { return 0; }
  int ScriptInits() override { return 0; }
  Tcl_Interp* LastInterp() override { return nullptr; }
  int LiveObjects() override { return 0; }

 private:
  Tally* tally_;
};

// The count of any in-test component, read through its probe.
inline int CountOf(KexI::IInterface* object) {
  return static_cast<Probe*>(object->GetInterface(Probe::Id()))->References();
}

// An in-test factory of Things; its own deletion is tallied in `self`.
class ThingFactory : public KexI::IFactory, public Counted {
 public:
  ThingFactory(Tally* things, Tally* self) : things_(things), self_(self) {
    if (self_ != nullptr) ++self_->created;
  }
  ~ThingFactory() override {
    if (self_ != nullptr) ++self_->deleted;
  }
  KexI::IInterface* GetInterface(const Port::XUID& id) override {
    if (id == KexI::IInterfaceId()) return static_cast<KexI::IFactory*>(this);
    return CountingInterface(id);
  }
  KexI::IInterface* CreateInstance(const Port::XUID&) override {
    return static_cast<Probe*>(new Thing(things_));
  }

 private:
  Tally* things_;
  Tally* self_;
};

// The probe of an object made by a test library.
inline Probe* ProbeOf(KexI::IInterface* object) {
  return object != nullptr ? static_cast<Probe*>(object->GetInterface(Probe::Id())) : nullptr;
}

}  // namespace kextest
