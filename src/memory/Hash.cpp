#include "vexmar/memory/Hash.h"

#include "vexmar/foundation/VmrAlloc.h"
#include "vexmar/messages/MsgManData.h"

namespace {

constexpr const char* kModule = "Portability";
constexpr const char* kSource = "basuthash";
constexpr const char* kRevision = "$Revision: 1.1 $";
constexpr int kBadBucketCountCode = 3;

// Entries per block of a table's entry pool: 4 KB blocks.
constexpr unsigned long long kEntriesPerBlock = 256;

// The zeroed bucket array; vmr_calloc ends the process when memory ran out.
template <class Entry>
Entry** newBuckets(unsigned int count) {
  if (count == 0) {
    Port_MsgManData::createObject(kModule, kSource, __LINE__, kRevision)
        .issueFatal(kBadBucketCountCode, "Invalid Bucket Count: %d\n", 0);
  }
  return static_cast<Entry**>(vmr_calloc(count, sizeof(Entry*)));
}

}  // namespace

UT_STORE::~UT_STORE() = default;

UT_PORT_HASH::UT_PORT_HASH(unsigned int buckets, unsigned char flagValue)
    : bucketCount_(buckets),
      buckets_(newBuckets<Entry>(buckets)),
      flag(flagValue),
      reciprocal_(buckets != 0 ? ~0ULL / buckets + 1 : 0),
      entries_(sizeof(Entry), kEntriesPerBlock, "UT_PORT_HASH") {}

// The entries go with their pool; the items are the user's.
UT_PORT_HASH::~UT_PORT_HASH() { vmr_free(buckets_); }

void UT_PORT_HASH::add(void* key, void* item) {
  Entry*& head = bucketOf(key);
  auto* entry = static_cast<Entry*>(entries_.getnewptr());
  entry->next = head;
  entry->item = item != nullptr ? item : key;
  head = entry;
  ++count_;
}

bool UT_PORT_HASH::s_add(void* key, void* item) {
  add(key, item);
  return true;
}

void* UT_PORT_HASH::s_remove(void* key) { return find_and_remove(key, 1); }

void UT_PORT_HASH::del_func(void*) {}

void UT_PORT_HASH::process_and_kill(unsigned char useDelFunc, void (*f)(void*)) {
  if (!useDelFunc && f == nullptr) return;
  for (unsigned int b = 0; b < bucketCount_; ++b) {
    // The next entry is read first, in case the call removes this one.
    for (Entry* entry = buckets_[b]; entry != nullptr;) {
      Entry* next = entry->next;
      if (useDelFunc) del_func(entry->item);
      else f(entry->item);
      entry = next;
    }
  }
}

void UT_PORT_HASH::dumpstats() {}
