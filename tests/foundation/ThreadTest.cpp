/*
 * Exercises the thread, mutex, recursive, reader-writer, guard and per-thread-data classes of the
 * foundation library with real threads. The contention tests start a group of threads on one body,
 * pass them through a region that records any overlap, and check the totals after all are joined.
 * The other tests drive one or two threads through a fixed order of calls and compare the returned
 * error codes, including those for calls that must be refused. The per-thread-data tests share one
 * global record of cleanup calls or one static count of live records, so each of them resets that
 * state before it starts.
 */
#include "vexmar/foundation/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using Port::Thread::Error;

// Runs `fn` on `count` Port_ThrThreads and joins them all.
template <class Fn>
void RunThreads(int count, Fn fn) {
  // The thread body is a plain function taking one void*, so the callable and the thread's index
  // travel together in one of these.
  struct Call {
    Fn* fn;
    int index;
  };
  // Filled completely before the first thread starts: the threads get pointers to the elements,
  // and a later push_back could move them.
  std::vector<Call> calls;
  for (int i = 0; i < count; ++i) calls.push_back({&fn, i});
  std::vector<std::unique_ptr<Port_ThrThread>> threads;
  for (Call& call : calls) {
    threads.push_back(std::make_unique<Port_ThrThread>(
        [](void* p) -> void* {
          Call* c = static_cast<Call*>(p);
          (*c->fn)(c->index);
          return nullptr;
        },
        &call));
  }
  // The joins must come before the return, because the bodies use `calls` and `fn`, which live in
  // this stack frame.
  for (auto& t : threads) ASSERT_EQ(t->join(nullptr), Port::Thread::kSuccess);
}

// Checks that no two threads are ever inside the region at once.
struct Exclusion {
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  long counter = 0;  // plain on purpose: the lock alone protects it
  void enter() {
    // fetch_add returns the count before the addition: 0 for a thread alone in the region, 1 for a
    // second one that got in beside it.
    if (inside.fetch_add(1) != 0) overlapped = true;
    // Reading, yielding and then writing back stretches the increment. If two threads both read 5,
    // both write 6 and one count is lost, so the final total exposes a broken lock as well.
    const long c = counter;
    std::this_thread::yield();
    counter = c + 1;
    inside.fetch_sub(1);
  }
};

// The owner checks of every lock rest on it: stable on a thread, distinct
// among threads alive at the same time.
TEST(CurrentThreadTag, IsStableOnAThreadAndDistinctAmongLiveThreads) {
  constexpr int kThreads = 4;
  const void* const mine = Port::Thread::CurrentThreadTag();
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(Port::Thread::CurrentThreadTag(), mine);
  std::barrier allAlive(kThreads);
  // Sized up front, so each thread writes its own element and no lock is needed; the main thread
  // reads them after the joins.
  std::vector<const void*> tags(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      tags[i] = Port::Thread::CurrentThreadTag();
      allAlive.arrive_and_wait();  // no thread ends before all have read theirs
      EXPECT_EQ(Port::Thread::CurrentThreadTag(), tags[i]);
    });
  }
  for (std::thread& t : threads) t.join();
  std::set<const void*> distinct(tags.begin(), tags.end());
  // A set drops duplicates, so the size is 4 + 1 = 5 just when the four workers and the main
  // thread all have different tags.
  distinct.insert(mine);
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads + 1));
  // Checked apart from the size, since a single null tag would still count as a distinct value.
  EXPECT_EQ(distinct.count(nullptr), 0u);
}

TEST(ThrMutex, ExcludesUnderContention) {
  Port_ThrMutex mutex;
  Exclusion x;
  RunThreads(8, [&](int) {
    for (int i = 0; i < 2000; ++i) {
      Port::ThrGuard<Port_ThrMutex> guard(&mutex);
      x.enter();
    }
  });
  EXPECT_FALSE(x.overlapped);
  EXPECT_EQ(x.counter, 8 * 2000);
}

TEST(ThrMutex, DetectsRelockAndForeignUnlock) {
  Port_ThrMutex mutex;
  EXPECT_EQ(mutex.unlock(), Port::Thread::kNotOwner);
  ASSERT_EQ(mutex.lock(), Port::Thread::kSuccess);
  EXPECT_EQ(mutex.lock(), Port::Thread::kWouldDeadlock);
  Error fromOther = 0;
  std::thread other([&] { fromOther = mutex.unlock(); });
  other.join();
  // Reading the plain variable is sound because join() comes first.
  EXPECT_EQ(fromOther, Port::Thread::kNotOwner);
  EXPECT_EQ(mutex.unlock(), Port::Thread::kSuccess);
  EXPECT_EQ(mutex.unlock(), Port::Thread::kNotOwner);
  // Still usable after the refused calls.
  EXPECT_EQ(mutex.lock(), Port::Thread::kSuccess);
  EXPECT_EQ(mutex.unlock(), Port::Thread::kSuccess);
  // Destroying locks that the caller still holds releases them.
  auto* held = new Port_ThrMutex;
  ASSERT_EQ(held->lock(), Port::Thread::kSuccess);
  // No assertion follows the two deletes: the test passes if destroying a held lock neither hangs
  // nor ends the process.
  delete held;
  auto* nested = new Port_ThrRecursiveLock;
  ASSERT_EQ(nested->lock(), Port::Thread::kSuccess);
  ASSERT_EQ(nested->lock(), Port::Thread::kSuccess);
  delete nested;
}

// Waiters that spun out and sleep while the holder keeps the mutex: each
// release wakes the next one, also when the releasing thread takes the mutex
// again before the woken waiter gets to it.
TEST(ThrMutex, EverySleepingWaiterGetsTheMutex) {
  constexpr int kWaiters = 6;
  Port_ThrMutex mutex;
  ASSERT_EQ(mutex.lock(), Port::Thread::kSuccess);
  std::atomic<int> waiting{0};
  std::atomic<int> through{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < kWaiters; ++i) {
    waiters.emplace_back([&] {
      // Counted before lock(), so a count of 6 says that all waiters are about to ask for the
      // mutex, not that they already sleep; the yields after the loop cover that gap.
      waiting.fetch_add(1);
      EXPECT_EQ(mutex.lock(), Port::Thread::kSuccess);
      through.fetch_add(1);
      EXPECT_EQ(mutex.unlock(), Port::Thread::kSuccess);
    });
  }
  while (waiting.load() < kWaiters) std::this_thread::yield();
  for (int i = 0; i < 1000; ++i) std::this_thread::yield();  // time to fall asleep
  EXPECT_EQ(through.load(), 0) << "a waiter got the mutex while it was held";
  ASSERT_EQ(mutex.unlock(), Port::Thread::kSuccess);
  // The releasing thread takes the mutex 200 more times, competing with the waiters just woken.
  for (int i = 0; i < 200; ++i) {
    Port::ThrGuard<Port_ThrMutex> again(&mutex);
  }
  for (std::thread& t : waiters) t.join();  // a lost wake-up hangs here
  EXPECT_EQ(through.load(), kWaiters);
}

TEST(ThrRecursiveLock, OwnerRelocksAndOthersWaitForTheLastUnlock) {
  Port_ThrRecursiveLock lock;
  ASSERT_EQ(lock.lock(), Port::Thread::kSuccess);
  ASSERT_EQ(lock.lock(), Port::Thread::kSuccess);
  // Depth is now three, so the lock becomes free at the third unlock below.
  ASSERT_EQ(lock.lock(), Port::Thread::kSuccess);
  std::atomic<bool> acquired{false};
  Error foreignUnlock = 0;
  std::thread other([&] {
    // The refused unlock must not lower the owner's depth; if it did, the owner's next two unlocks
    // could free the lock too early.
    foreignUnlock = lock.unlock();
    EXPECT_EQ(lock.lock(), Port::Thread::kSuccess);
    acquired = true;
    EXPECT_EQ(lock.unlock(), Port::Thread::kSuccess);
  });
  EXPECT_EQ(lock.unlock(), Port::Thread::kSuccess);
  EXPECT_EQ(lock.unlock(), Port::Thread::kSuccess);
  // Gives the other thread time to get in wrongly. If it has not run yet the check below passes
  // anyway, so a slow machine cannot cause a false failure.
  for (int i = 0; i < 1000; ++i) std::this_thread::yield();
  EXPECT_FALSE(acquired) << "another thread got the lock while it was still held once";
  EXPECT_EQ(lock.unlock(), Port::Thread::kSuccess);
  other.join();
  EXPECT_TRUE(acquired);
  EXPECT_EQ(foreignUnlock, Port::Thread::kNotOwner);
  EXPECT_EQ(lock.unlock(), Port::Thread::kNotOwner);
}

TEST(ThrRecursiveLock, ExcludesUnderContentionWithNesting) {
  Port_ThrRecursiveLock lock;
  Exclusion x;
  RunThreads(6, [&](int) {
    for (int i = 0; i < 1000; ++i) {
      Port::ThrGuard<Port_ThrRecursiveLock> outer(&lock);
      // Built from a reference while the outer guard takes a pointer, so both constructors are
      // used. The inner guard is destroyed first and must leave the lock held once.
      Port::ThrGuard<Port_ThrRecursiveLock> inner(lock);
      x.enter();
    }
  });
  EXPECT_FALSE(x.overlapped);
  EXPECT_EQ(x.counter, 6 * 1000);
}

TEST(ThrReaderWriterLock, WritersExcludeReadersAndEachOther) {
  Port_ThrReaderWriterLock lock;
  // Plain variables that are equal whenever no writer is inside.
  long a = 0, b = 0;
  std::atomic<bool> torn{false};
  RunThreads(8, [&](int index) {
    for (int i = 0; i < 1000; ++i) {
      // Indices 0, 2, 4 and 6 write; 1, 3, 5 and 7 read.
      if (index % 2 == 0) {
        Port::ThrGuard<Port_ThrReaderWriterLock> guard(&lock);
        ++a;
        // Widens the moment when a is one ahead of b, so a reader let in beside a writer is likely
        // to see the difference.
        std::this_thread::yield();
        ++b;
      } else {
        ASSERT_EQ(lock.readLock(), Port::Thread::kSuccess);
        if (a != b) torn = true;
        ASSERT_EQ(lock.readUnlock(), Port::Thread::kSuccess);
      }
    }
  });
  EXPECT_FALSE(torn);
  // Four writers of 1000 rounds each; a smaller total means that two writers overlapped and lost
  // an update.
  EXPECT_EQ(a, 4 * 1000);
  EXPECT_EQ(b, 4 * 1000);
}

TEST(ThrReaderWriterLock, ReadersShareAndMisuseIsRefused) {
  Port_ThrReaderWriterLock lock;
  EXPECT_EQ(lock.writeUnlock(), Port::Thread::kNotOwner);  // the error path after a failed lock
  EXPECT_EQ(lock.unlock(), Port::Thread::kNotOwner);
  EXPECT_EQ(lock.readUnlock(), Port::Thread::kNotOwner);

  // Two readers inside at once: the second enters while the first holds.
  ASSERT_EQ(lock.readLock(), Port::Thread::kSuccess);
  Error second = -1;
  std::thread reader([&] {
    second = lock.readLock();
    // Gives the lock back just when it was obtained, so the main thread's own readUnlock
    // afterwards releases the last reader.
    if (second == 0) lock.readUnlock();
  });
  reader.join();
  EXPECT_EQ(second, Port::Thread::kSuccess);
  EXPECT_EQ(lock.readUnlock(), Port::Thread::kSuccess);

  ASSERT_EQ(lock.lock(), Port::Thread::kSuccess);
  // The exclusive holder is refused in both modes, as waiting for itself would never end.
  EXPECT_EQ(lock.lock(), Port::Thread::kWouldDeadlock);
  EXPECT_EQ(lock.readLock(), Port::Thread::kWouldDeadlock);
  Error foreign = 0;
  std::thread other([&] { foreign = lock.writeUnlock(); });
  other.join();
  EXPECT_EQ(foreign, Port::Thread::kNotOwner);
  EXPECT_EQ(lock.writeUnlock(), Port::Thread::kSuccess);
  EXPECT_EQ(lock.lock(), Port::Thread::kSuccess);
  // A lock taken with lock() can be given back through writeUnlock(), as above, or through
  // unlock().
  EXPECT_EQ(lock.unlock(), Port::Thread::kSuccess);
}

// A lock whose lock() fails with a chosen error, counting the calls.
struct FailingLock {
  Error result = 0;
  int locks = 0;
  int unlocks = 0;
  Error lock() {
    ++locks;
    return result;
  }
  Error unlock() {
    ++unlocks;
    return 0;
  }
};

TEST(ThrGuard, ThrowsOnFailedLockAndUnlocksOnlyWhenHeld) {
  FailingLock failing;
  // The value has no meaning here; it must come back unchanged from getError().
  failing.result = 35;
  try {
    Port_ThrGuard<FailingLock> guard(&failing);
    FAIL() << "the guard did not throw";
  } catch (const Port_ThrException& e) {
    EXPECT_EQ(e.getException(), Port_ThrException::LOCK_FAILED);
    EXPECT_EQ(e.getError(), 35);
    EXPECT_STRNE(e.what(), "");
  }
  EXPECT_EQ(failing.locks, 1);
  // A constructor that throws leaves no object to destroy, so the guard's destructor never calls
  // unlock.
  EXPECT_EQ(failing.unlocks, 0);

  FailingLock working;
  {
    Port::ThrGuard<FailingLock> guard(working);
    EXPECT_TRUE(guard.isHeld());
    EXPECT_EQ(working.unlocks, 0);
  }
  EXPECT_EQ(working.locks, 1);
  EXPECT_EQ(working.unlocks, 1);

  EXPECT_THROW(Port_ThrGuard<Port_ThrMutex>(static_cast<Port_ThrMutex*>(nullptr)), Port_ThrException);

  // A guard on a mutex the thread already holds fails instead of hanging.
  Port_ThrMutex mutex;
  // Stays held through the failed second guard and is released at the end of the test.
  Port::ThrGuard<Port_ThrMutex> first(&mutex);
  try {
    Port::ThrGuard<Port_ThrMutex> again(&mutex);
    FAIL() << "relocking through a guard did not throw";
  } catch (const Port_ThrException& e) {
    EXPECT_EQ(e.getError(), Port::Thread::kWouldDeadlock);
  }
}

TEST(ThrThread, JoinReturnsTheBodysResultOnce) {
  int value = 20;
  Port_ThrThread thread(
      [](void* arg) -> void* {
        int* v = static_cast<int*>(arg);
        *v += 22;
        return v;
      },
      &value);
  // The body returns its own argument, so the result is the address of `value`; 20 + 22 gives the
  // 42 checked next.
  EXPECT_EQ(thread.join(), &value);
  EXPECT_EQ(value, 42);
  void* again = &value;
  EXPECT_EQ(thread.join(&again), Port::Thread::kInvalid);
  EXPECT_EQ(again, &value) << "a refused join must not touch the result";
  // This form has no error code to return, so a refused join shows as null.
  EXPECT_EQ(thread.join(), nullptr);
  EXPECT_EQ(thread.detach(), Port::Thread::kInvalid);
}

TEST(ThrThread, DetachOnceAndDestroyingAJoinableThreadDetachesIt) {
  // Lives on the test's stack while the threads outlive their Port_ThrThread objects, so the test
  // may not return before both bodies have counted themselves in `done`.
  struct Shared {
    std::mutex m;
    std::condition_variable cv;
    bool go = false;
    int done = 0;
  } shared;
  auto body = [](void* arg) -> void* {
    Shared* s = static_cast<Shared*>(arg);
    std::unique_lock<std::mutex> hold(s->m);
    s->cv.wait(hold, [s] { return s->go; });
    ++s->done;
    // Notifying with the mutex held keeps the test from leaving its wait, and destroying the
    // condition variable, during this call.
    s->cv.notify_all();
    return nullptr;
  };
  {
    Port_ThrThread detached(body, &shared);
    EXPECT_EQ(detached.detach(), Port::Thread::kSuccess);
    EXPECT_EQ(detached.detach(), Port::Thread::kInvalid);
    EXPECT_EQ(detached.join(nullptr), Port::Thread::kInvalid);
    // `go` is still false at the closing brace, so this body cannot have finished when its object
    // is destroyed.
    Port_ThrThread dropped(body, &shared);  // destroyed while still running
  }
  std::unique_lock<std::mutex> hold(shared.m);
  shared.go = true;
  shared.cv.notify_all();
  shared.cv.wait(hold, [&] { return shared.done == 2; });
  EXPECT_EQ(shared.done, 2);
}

TEST(ThrThread, SelfJoinAndNullBodyAreErrors) {
  struct Self {
    Port_ThrThread* thread = nullptr;
    std::atomic<bool> ready{false};
    std::atomic<bool> tried{false};
    Error joined = 0;
  } self;
  Port_ThrThread thread(
      [](void* arg) -> void* {
        Self* s = static_cast<Self*>(arg);
        while (!s->ready) std::this_thread::yield();
        // Joins the very thread it runs on, which would wait forever if it were not refused.
        s->joined = s->thread->join(nullptr);
        s->tried = true;
        return nullptr;
      },
      &self);
  // Set before `ready`: the body may start before the constructor returns, and the atomic flag is
  // what makes this plain pointer visible to it.
  self.thread = &thread;
  self.ready = true;
  while (!self.tried) std::this_thread::yield();
  // The refused self-join must leave the thread joinable.
  EXPECT_EQ(thread.join(nullptr), Port::Thread::kSuccess);
  EXPECT_EQ(self.joined, Port::Thread::kWouldDeadlock);

  try {
    Port_ThrThread none(nullptr, nullptr);
    FAIL() << "a null body started a thread";
  } catch (const Port_ThrException& e) {
    EXPECT_EQ(e.getException(), Port_ThrException::THREAD_CREATE_FAILED);
    EXPECT_EQ(e.getError(), Port::Thread::kInvalid);
  }
}

// Cleanup calls seen by the helper tests, guarded for the exiting threads.
std::mutex gCleanedMutex;
// A multiset keeps duplicates, so a cleanup that ran twice for one value would show.
std::multiset<long> gCleaned;
void RecordCleanup(void* p) {
  std::lock_guard<std::mutex> hold(gCleanedMutex);
  // Notes the value before freeing it; the callback owns the pointer that was stored in the slot.
  gCleaned.insert(*static_cast<long*>(p));
  delete static_cast<long*>(p);
}

TEST(ThrThreadDataHelper, EachThreadHasItsSlotAndCleanupRunsAtThreadExit) {
  gCleaned.clear();
  {
    Port_ThrThreadDataHelper helper(&RecordCleanup);
    EXPECT_EQ(helper.getData(), nullptr);
    ASSERT_EQ(helper.setData(new long(-1)), Port::Thread::kSuccess);
    RunThreads(4, [&](int index) {
      EXPECT_EQ(helper.getData(), nullptr) << "thread " << index << " saw another thread's pointer";
      ASSERT_EQ(helper.setData(new long(index)), Port::Thread::kSuccess);
      EXPECT_EQ(*static_cast<long*>(helper.getData()), index);
    });
    {
      std::lock_guard<std::mutex> hold(gCleanedMutex);
      // The workers' cleanups must have run by the time their joins return; the main thread's -1
      // is absent because that thread and the helper are still alive.
      EXPECT_EQ(gCleaned, (std::multiset<long>{0, 1, 2, 3}));
    }
    EXPECT_EQ(*static_cast<long*>(helper.getData()), -1);
    // A thread that clears its slot gets no cleanup.
    RunThreads(1, [&](int) {
      long* mine = new long(99);
      ASSERT_EQ(helper.setData(mine), Port::Thread::kSuccess);
      ASSERT_EQ(helper.setData(nullptr), Port::Thread::kSuccess);
      // Freed by hand, since a cleared slot gets no callback; a stray one would add 99 to the
      // final set.
      delete mine;
    });
  }
  // The destroying thread's pointer is cleaned up with the helper.
  std::lock_guard<std::mutex> hold(gCleanedMutex);
  EXPECT_EQ(gCleaned, (std::multiset<long>{-1, 0, 1, 2, 3}));
}

TEST(ThrThreadDataHelper, ThreadEndingAfterTheHelperStillCleansUp) {
  gCleaned.clear();
  std::mutex m;
  std::condition_variable cv;
  bool stored = false, helperGone = false;
  auto* helper = new Port_ThrThreadDataHelper(&RecordCleanup);
  std::thread late([&] {
    ASSERT_EQ(helper->setData(new long(7)), Port::Thread::kSuccess);
    std::unique_lock<std::mutex> hold(m);
    stored = true;
    cv.notify_all();
    // Keeps the thread alive, with 7 still in its slot, until the helper has been deleted.
    cv.wait(hold, [&] { return helperGone; });
  });
  {
    std::unique_lock<std::mutex> hold(m);
    cv.wait(hold, [&] { return stored; });
    delete helper;
    helperGone = true;
    cv.notify_all();
  }
  late.join();
  std::lock_guard<std::mutex> hold(gCleanedMutex);
  // Exactly one 7: the cleanup was neither lost with the helper nor run twice.
  EXPECT_EQ(gCleaned, (std::multiset<long>{7}));
}

struct Record {
  // Lowered by the destructor but raised by hand in the test, as no constructor counts.
  static std::atomic<int> alive;
  int number;
  char text[16];
  Record* self;
  ~Record() { --alive; }
};
std::atomic<int> Record::alive{0};

TEST(ThrThreadData, RecordsAreZeroFilledPerThreadAndFreedAtExit) {
  Record::alive = 0;
  {
    Port_ThrThreadData<Record*> data;
    // getData() just looks, and gives null until a record exists; get() creates the record on the
    // thread's first call and returns the same one afterwards.
    EXPECT_EQ(data.getData(), nullptr);
    Record* mine = data.get();
    ++Record::alive;
    EXPECT_EQ(data.get(), mine);
    EXPECT_EQ(data.getData(), mine);
    // A mark that must survive the other threads' work on their own records.
    mine->number = -5;
    std::mutex m;
    std::set<Record*> seen;
    std::barrier allHold(5);  // all records alive at once, so addresses are distinct
    RunThreads(5, [&](int index) {
      Record* r = data.get();
      allHold.arrive_and_wait();
      ++Record::alive;
      EXPECT_EQ(r->number, 0) << "thread " << index;
      EXPECT_EQ(r->text[0], '\0');
      EXPECT_EQ(r->self, nullptr);
      r->number = index + 1;
      EXPECT_EQ(data.get(), r);
      std::lock_guard<std::mutex> hold(m);
      seen.insert(r);
    });
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen.count(mine), 0u);
    // One for the main thread, plus five raised by the workers, less five destroyed at their exit.
    EXPECT_EQ(Record::alive, 1) << "records of ended threads were not freed";
    EXPECT_EQ(data.get()->number, -5);

    // A record stored by hand is owned by the holder as well.
    RunThreads(1, [&](int) {
      // The parentheses zero the members, because Record has no constructor of its own; the check
      // on `number` relies on that.
      ASSERT_EQ(data.setData(new Record()), Port::Thread::kSuccess);
      ++Record::alive;
      EXPECT_EQ(data.getData()->number, 0);
    });
    EXPECT_EQ(Record::alive, 1);
  }
  // Destroying the holder frees the main thread's record too, taking the count from 1 to 0.
  EXPECT_EQ(Record::alive, 0);
}

}  // namespace
