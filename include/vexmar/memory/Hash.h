// Hash.h
//
// UT_STORE, the interface of a keyed store of untyped items, and
// UT_PORT_HASH, its hash table with a fixed number of buckets and chained
// entries. The user derives from UT_PORT_HASH and supplies the hash function
// and the key comparison; the items stay the user's.
//
//   class Names : public UT_PORT_HASH { /* hash_func, comp_func */ };
//   Names names(1024, 0);
//   names.s_add(key, item);  Item* found = static_cast<Item*>(names.s_find(key));
#pragma once

#include "vexmar/foundation/Export.h"

#include "vexmar/memory/FastMem.h"

// UT_STORE
//
// A keyed store of `void*` items. What a key is, and which item has it, is
// the implementation's business. The store never owns its items.
class PORT_API UT_STORE {
 public:
  virtual ~UT_STORE();

  // Adds `item` under `key`; true when it was added.
  virtual bool s_add(void* key, void* item) = 0;
  // An item with `key`, or null.
  virtual void* s_find(void* key) = 0;
  // Takes an item with `key` out of the store and returns it, or null.
  virtual void* s_remove(void* key) = 0;

 protected:
  UT_STORE() = default;
  UT_STORE(const UT_STORE&) = default;
  UT_STORE& operator=(const UT_STORE&) = default;
};

// UT_PORT_HASH
//
// A hash table of a fixed number of buckets (at least 1); the key's bucket
// is hash_func(key) mod the bucket count, and a new entry goes to the front
// of its bucket's chain, so among equal keys the one added last is found and
// removed first. Duplicates are not checked. Entries come from a block pool
// of the table's own, not one heap call each.
//
// The table never touches its items: not when entries are removed, not in
// the destructor. A derived class that owns them releases them, for example
// with process_and_kill(1, nullptr) and a del_func, before the table goes.
// Not copyable; one thread at a time. A bucket count of 0 ends the process
// with code 3 ("Invalid Bucket Count: %d\n", source "basuthash"); memory that
// runs out ends it through the library's out-of-memory report.
class PORT_API UT_PORT_HASH : public UT_STORE {
 public:
  // `flag` is kept for the derived class; the table gives it no meaning.
  UT_PORT_HASH(unsigned int buckets, unsigned char flag);
  ~UT_PORT_HASH() override;

  UT_PORT_HASH(const UT_PORT_HASH&) = delete;
  UT_PORT_HASH& operator=(const UT_PORT_HASH&) = delete;

  // add() then true.
  bool s_add(void* key, void* item) override;
  // The item of the first entry of the key's bucket, from the front, for
  // which comp_func(key, item) is 0; null when none. An empty bucket calls
  // no comp_func.
  // Inline, so that a lookup through a final derived class costs no call
  // into the library.
  void* s_find(void* key) override { return find_and_remove(key, 0); }
  // The same item, its entry unlinked and freed; null when none.
  void* s_remove(void* key) override;

  // hash_func()
  //
  // The hash of `key`; any value, taken mod the bucket count.
  virtual unsigned int hash_func(void* key) = 0;

  // comp_func()
  //
  // 0 when `item` has the key `key`, non-zero otherwise. `item` is the key
  // pointer itself for entries added with a null item.
  virtual int comp_func(void* key, void* item) = 0;

  // del_func()
  //
  // Called on each item by process_and_kill(1, ...); does nothing unless a
  // derived class overrides it.
  virtual void del_func(void* item);

  // add()
  //
  // Adds an entry at the front of the key's bucket holding `item`, or `key`
  // itself when `item` is null.
  void add(void* key, void* item);

  // dumpstats()
  //
  // Kept for old callers; prints nothing.
  void dumpstats();

  // The bucket count and the number of entries.
  unsigned int bucket_count() const { return bucketCount_; }
  unsigned int entry_count() const { return count_; }

 protected:
  // process_and_kill()
  //
  // Calls del_func (when `useDelFunc` is non-zero) or `f` on every item,
  // bucket by bucket from bucket 0, each chain from the front; the table
  // stays as it is. A null `f` without `useDelFunc` calls nothing.
  void process_and_kill(unsigned char useDelFunc, void (*f)(void*));

 private:
  struct PORT_API Entry {
    Entry* next;
    void* item;
  };

  // The bucket is hash mod the bucket count, taken with a multiplication by
  // the count's precomputed reciprocal: exact for every 32-bit hash and count.
  Entry*& bucketOf(void* key) {
    __extension__ typedef unsigned __int128 Wide;
    const unsigned long long lowBits = reciprocal_ * hash_func(key);
    return buckets_[static_cast<unsigned int>((static_cast<Wide>(lowBits) * bucketCount_) >> 64)];
  }

  // The item of the first matching entry of the key's bucket, its entry
  // unlinked and freed when `remove` is non-zero; null when none.
  void* find_and_remove(void* key, unsigned char remove) {
    for (Entry** link = &bucketOf(key); *link != nullptr; link = &(*link)->next) {
      Entry* entry = *link;
      if (comp_func(key, entry->item) != 0) continue;
      void* item = entry->item;
      if (remove) {
        *link = entry->next;
        entries_.freeptr(entry);
        --count_;
      }
      return item;
    }
    return nullptr;
  }

  unsigned int bucketCount_;
  Entry** buckets_;

 protected:
  // The constructor's second argument, for the derived class.
  unsigned char flag;

 private:
  unsigned int count_ = 0;
  unsigned int stats_[3] = {0, 0, 0};  // not used
  unsigned long long reciprocal_;      // 2^64 / bucket count, rounded up
  UT_PORT_FASTMEM entries_;
};
