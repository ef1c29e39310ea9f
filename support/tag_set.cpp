// The set of written tags' hashes: open addressing in one fixed table.
#include "tag_set.h"

#include <cstring>

#include "text.h"

void tag_set_clear(TagSet* set)
{
    set->used = 0;
    set->full_told = false;
    std::memset(set->slots, 0, sizeof set->slots);
}

// FNV-1a over the bytes, then a finaliser that spreads every bit of it over
// the slot index's low bits.
static constexpr std::uint64_t FNV_OFFSET = 0xcbf29ce484222325u;
static constexpr std::uint64_t FNV_PRIME = 0x100000001b3u;

static std::uint64_t finish_hash(std::uint64_t hash)
{
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdu;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53u;
    hash ^= hash >> 33;
    // 0 marks an empty slot.
    return hash != 0 ? hash : 1;
}

std::uint64_t tag_hash(const char* bytes, std::size_t length)
{
    std::uint64_t hash = FNV_OFFSET;
    for (std::size_t i = 0; i < length; ++i)
        hash = (hash ^ static_cast<unsigned char>(bytes[i])) * FNV_PRIME;
    return finish_hash(hash);
}

std::uint64_t tag_hash_ascii_nocase(const char* bytes, std::size_t length)
{
    std::uint64_t hash = FNV_OFFSET;
    for (std::size_t i = 0; i < length; ++i)
        hash = (hash ^ ascii_upper(static_cast<unsigned char>(bytes[i]))) * FNV_PRIME;
    return finish_hash(hash);
}

TagSetResult tag_set_add(TagSet* set, std::uint64_t hash)
{
    constexpr std::uint32_t MASK = TAG_SET_SLOTS - 1;
    for (std::uint32_t slot = static_cast<std::uint32_t>(hash) & MASK;; slot = (slot + 1) & MASK) {
        if (set->slots[slot] == hash)
            return TAG_SEEN;
        if (set->slots[slot] == 0) {
            if (set->used >= TAG_SET_ROOM)
                return TAG_FULL;
            set->slots[slot] = hash;
            ++set->used;
            return TAG_ADDED;
        }
    }
}

int tag_set_first_full(TagSet* set)
{
    if (set->full_told)
        return 0;
    set->full_told = true;
    return 1;
}
