// BrokenComponent.cpp
//
// Test component library "libKexTestBroken": it needs a function that no
// library defines, so the system refuses to load it.
extern "C" void KexTestFunctionThatNoLibraryDefines();

extern "C" __attribute__((visibility("default"))) void InstFactoryEntry() {
  KexTestFunctionThatNoLibraryDefines();
}
