#include "memory/FastMemRegistry.h"

#include "vexmar/foundation/Thread.h"
#include "vexmar/memory/TypedArrays.h"

namespace Port::detail {

namespace {

constexpr long long kStep = 50;

struct Registry {
  Port_ThrMutex mutex;
  PORT_DARRAY_PORT_FSTMEMPTR pools{kStep, 0};
};

// Never destroyed: a static pool of another unit may be destroyed after
// every static object of this one.
Registry& registry() {
  static Registry* instance = new Registry();
  return *instance;
}

}  // namespace

void FastMemRegistry::add(UT_PORT_FASTMEM* pool) {
  Registry& r = registry();
  Port_ThrGuard<Port_ThrMutex> guard(r.mutex);
  *static_cast<PORT_FSTMEMPTR*>(r.pools.getaddr(r.pools.a_num())) = pool;
}

void FastMemRegistry::remove(const UT_PORT_FASTMEM* pool) {
  Registry& r = registry();
  Port_ThrGuard<Port_ThrMutex> guard(r.mutex);
  // From the end: pools tend to go in the reverse order of their coming.
  for (long long i = r.pools.a_num() - 1; i >= 0; --i) {
    if (r.pools.data[i] != pool) continue;
    r.pools.a_shift(i + 1, -1);  // closes the gap over element i
    return;
  }
}

void FastMemRegistry::forEach(void (*visit)(const UT_PORT_FASTMEM& pool)) {
  Registry& r = registry();
  Port_ThrGuard<Port_ThrMutex> guard(r.mutex);
  for (long long i = 0; i < r.pools.a_num(); ++i) visit(*r.pools.data[i]);
}

long long FastMemRegistry::size() {
  Registry& r = registry();
  Port_ThrGuard<Port_ThrMutex> guard(r.mutex);
  return r.pools.a_num();
}

}  // namespace Port::detail
