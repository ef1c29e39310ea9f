#include "tag_set.h"

#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

namespace {

TagSet set;

TEST(TagSet, KnowsEachTagOnceUpToItsRoom)
{
    tag_set_clear(&set);
    char tag[16];
    for (std::uint32_t i = 0; i < TAG_SET_ROOM; ++i) {
        const int length = std::snprintf(tag, sizeof tag, "AREA.%u", static_cast<unsigned>(i));
        ASSERT_EQ(TAG_ADDED, tag_set_add(&set, tag_hash(tag, static_cast<std::size_t>(length)))) << tag;
    }
    // Every tag again is seen, whichever slot its probe ended in.
    for (std::uint32_t i = 0; i < TAG_SET_ROOM; ++i) {
        const int length = std::snprintf(tag, sizeof tag, "AREA.%u", static_cast<unsigned>(i));
        ASSERT_EQ(TAG_SEEN, tag_set_add(&set, tag_hash(tag, static_cast<std::size_t>(length)))) << tag;
    }
    EXPECT_EQ(TAG_FULL, tag_set_add(&set, tag_hash("ONE.MORE", 8)));
    EXPECT_EQ(TAG_FULL, tag_set_add(&set, tag_hash("ONE.MORE", 8)));  // not kept
    // The overflow is told once a run, however many tags it refuses.
    EXPECT_EQ(1, tag_set_first_full(&set));
    EXPECT_EQ(0, tag_set_first_full(&set));
    EXPECT_EQ(TAG_SEEN, tag_set_add(&set, tag_hash("AREA.0", 6)));
    tag_set_clear(&set);
    EXPECT_EQ(TAG_ADDED, tag_set_add(&set, tag_hash("AREA.0", 6)));
    EXPECT_EQ(1, tag_set_first_full(&set));  // emptied: told anew
}

TEST(TagSet, FoldsOnlyTheAsciiLetters)
{
    struct FoldCase {
        const char* a;
        const char* b;
        bool same;
    };
    const FoldCase cases[] = {
        { "Dup.Area", "DUP.AREA", true },
        { "dup.area", "DUP.AREA", true },
        { "DUP.AREA", "DUP.AREA.", false },
        { "\xE9T\xC9", "\xC9T\xC9", false },  // Latin-1 letters are bytes of their own
        { "[", "{", false },                  // not letters: 0x5B and 0x7B stay apart
        { "@", "`", false },
    };
    for (const FoldCase& c : cases) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(c.same, tag_hash_ascii_nocase(c.a, std::strlen(c.a)) == tag_hash_ascii_nocase(c.b, std::strlen(c.b)));
    }
    EXPECT_NE(tag_hash("Dup.Area", 8), tag_hash("DUP.AREA", 8));
}

}  // namespace
