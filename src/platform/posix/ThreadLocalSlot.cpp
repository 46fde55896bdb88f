/*
 * Keeps one pointer per thread under a pthread key. The constructor does not throw but stores the
 * creation error, which the other methods check before they touch the key: after a failure get
 * returns null and set returns that error.
 */
#include "platform/ThreadLocalSlot.h"

#include <pthread.h>

#include <type_traits>

namespace Port::platform {

static_assert(std::is_integral_v<pthread_key_t> && sizeof(pthread_key_t) <= sizeof(unsigned int),
              "pthread_key_t must fit the slot's key field");

ThreadLocalSlot::ThreadLocalSlot(Destructor destructor) noexcept {
  pthread_key_t key{};
  error_ = pthread_key_create(&key, destructor);
  key_ = static_cast<unsigned int>(key);
}

ThreadLocalSlot::~ThreadLocalSlot() {
  if (ok()) pthread_key_delete(static_cast<pthread_key_t>(key_));
}

void* ThreadLocalSlot::get() const noexcept {
  return ok() ? pthread_getspecific(static_cast<pthread_key_t>(key_)) : nullptr;
}

int ThreadLocalSlot::set(void* value) noexcept {
  if (!ok()) return error_;
  return pthread_setspecific(static_cast<pthread_key_t>(key_), value);
}

}  // namespace Port::platform
