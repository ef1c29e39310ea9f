// The tags a run has written, for the forms whose readers take a second
// area of one tag for the first: a fixed table of 64-bit hashes of the tags
// as the reader folds them, with no heap. The caller folds the tag (ASCII
// case, or a reader's own rule) and owns the table, which is some 512 KiB
// and so belongs in static storage.
#ifndef SUPPORT_TAG_SET_H
#define SUPPORT_TAG_SET_H

#include <cstddef>
#include <cstdint>

// The table's slots, and how many tags it takes before it says it is full:
// three quarters, so that a look-up stays a few probes long.
constexpr std::uint32_t TAG_SET_SLOTS = 65536;
constexpr std::uint32_t TAG_SET_ROOM = TAG_SET_SLOTS / 4 * 3;
static_assert((TAG_SET_SLOTS & (TAG_SET_SLOTS - 1)) == 0, "the slots are a power of two");

struct TagSet {
    std::uint32_t used;
    bool full_told;                      // tag_set_first_full has answered 1 since the set was emptied
    std::uint64_t slots[TAG_SET_SLOTS];  // 0: empty
};

enum TagSetResult : std::uint8_t {
    TAG_ADDED,  // a tag not seen before, now in the set
    TAG_SEEN,   // a tag already in the set
    TAG_FULL,   // a tag not seen before that no longer fits: it is not kept
};

// Empties the set.
void tag_set_clear(TagSet* set);

// The 64-bit hash of `length` bytes, as tag_set_add takes it. Two different
// tags share a hash with odds of some 2^-64 a pair.
std::uint64_t tag_hash(const char* bytes, std::size_t length);

// tag_hash of the bytes with the ASCII letters folded to upper case (and no
// other byte changed), as readers that compare tags like stricmp do.
std::uint64_t tag_hash_ascii_nocase(const char* bytes, std::size_t length);

// Adds a tag's hash to the set, unless it is there already or the set holds
// TAG_SET_ROOM tags.
TagSetResult tag_set_add(TagSet* set, std::uint64_t hash);

// After tag_set_add answered TAG_FULL: 1 the first time it is asked since
// the set was emptied, 0 after, so that a run says once that later tags go
// unchecked.
int tag_set_first_full(TagSet* set);

#endif
