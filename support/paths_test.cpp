#include "paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Bytes behind the buffer that no call may touch.
constexpr std::size_t GUARD = 8;
constexpr char UNTOUCHED = '#';

struct Buffer {
    char bytes[128 + GUARD];
};

Buffer fresh_buffer()
{
    Buffer b;
    std::memset(b.bytes, UNTOUCHED, sizeof b.bytes);
    return b;
}

// The call wrote every one of the `size` bytes: the text, zeros to the end,
// and nothing behind.
void expect_zero_padded(const Buffer& b, std::size_t size)
{
    for (std::size_t i = std::strlen(b.bytes); i < size; ++i)
        EXPECT_EQ('\0', b.bytes[i]) << "at " << i;
    for (std::size_t i = size; i < size + GUARD; ++i)
        EXPECT_EQ(UNTOUCHED, b.bytes[i]) << "written behind the buffer at " << i;
}

struct CopyCase {
    const char* source;
    std::size_t size;
    const char* text;
};

const CopyCase COPY_CASES[] = {
    { "areas.bbs", 1, "" },
    { "areas.bbs", 10, "areas.bbs" },   // exactly size - 1 bytes
    { "areas.bbs", 9, "areas.bb" },
    { "areas.bbs", 4, "are" },
    { "", 5, "" },                      // zeros to the end
    { "\xE4\xF6\xFC", 3, "\xE4\xF6" },  // bytes, no characters: cut anywhere
    { NULL, 0, NULL },
};

TEST(CopyBounded, CutsAndTerminates)
{
    for (const CopyCase* c = COPY_CASES; c->source != NULL; ++c) {
        SCOPED_TRACE(std::string(c->source) + " into " + std::to_string(c->size));
        Buffer b = fresh_buffer();
        copy_bounded(b.bytes, c->source, c->size);
        EXPECT_STREQ(c->text, b.bytes);
        expect_zero_padded(b, c->size);
    }
}

TEST(CopyBounded, SizeZeroWritesNothing)
{
    Buffer b = fresh_buffer();
    copy_bounded(b.bytes, "areas.bbs", 0);
    EXPECT_EQ(UNTOUCHED, b.bytes[0]);
}

struct JoinCase {
    const char* dir;
    const char* file;
    std::size_t size;
    const char* text;
};

const JoinCase JOIN_CASES[] = {
    { "D:\\Mail", "areas.bbs", 100, "D:\\Mail\\areas.bbs" },
    { "D:\\Mail\\", "areas.bbs", 100, "D:\\Mail\\areas.bbs" },
    { "", "areas.bbs", 100, "areas.bbs" },
    // A join of L bytes fits only in L + 2: the file name stops at size - 2.
    { "D:\\Mail", "areas.bbs", 19, "D:\\Mail\\areas.bbs" },
    { "D:\\Mail", "areas.bbs", 18, "D:\\Mail\\areas.bb" },
    { "D:\\Mail", "areas.bbs", 12, "D:\\Mail\\ar" },
    { "D:\\Mail", "areas.bbs", 10, "D:\\Mail\\" },
    { "D:\\Mail", "areas.bbs", 9, "D:\\Mail\\" },
    // The directory alone may fill size - 1 bytes, leaving no room to separate.
    { "D:\\Mail", "areas.bbs", 8, "D:\\Mail" },
    { "D:\\Mail", "areas.bbs", 5, "D:\\M" },
    { "", "areas.bbs", 10, "areas.bb" },
    { "D:", "areas.bbs", 100, "D:\\areas.bbs" },
    { "D:\\Mail", "", 100, "D:\\Mail\\" },
    { "D:\\Mail", "areas.bbs", 1, "" },
    { "D:/Mail", "areas.bbs", 100, "D:/Mail\\areas.bbs" },
    { "D:\\Mail", "\\areas.bbs", 100, "D:\\Mail\\\\areas.bbs" },
    { NULL, NULL, 0, NULL },
};

TEST(JoinPath, SeparatesAndCuts)
{
    for (const JoinCase* c = JOIN_CASES; c->dir != NULL; ++c) {
        SCOPED_TRACE(std::string("\"") + c->dir + "\" + \"" + c->file + "\" into "
                     + std::to_string(c->size));
        Buffer b = fresh_buffer();
        join_path(c->dir, c->file, b.bytes, c->size);
        EXPECT_STREQ(c->text, b.bytes);
        expect_zero_padded(b, c->size);
    }
}

TEST(JoinPath, SizeZeroWritesNothing)
{
    Buffer b = fresh_buffer();
    join_path("D:\\Mail", "areas.bbs", b.bytes, 0);
    EXPECT_EQ(UNTOUCHED, b.bytes[0]);
}

struct PartCase {
    const char* path;
    std::size_t offset;  // where the file name starts in `path`
};

const PartCase PART_CASES[] = {
    { "D:\\Mail\\areas.bbs", 8 },
    { "areas.bbs", 0 },
    { "D:areas.bbs", 0 },
    { "D:/Mail/areas.bbs", 0 },
    { "D:\\Mail\\", 8 },  // the empty name at the terminator
    { "\\", 1 },
    { "", 0 },
    { NULL, 0 },
};

TEST(FilePart, PointsBehindTheLastBackslash)
{
    for (const PartCase* c = PART_CASES; c->path != NULL; ++c) {
        SCOPED_TRACE(c->path);
        EXPECT_EQ(c->path + c->offset, file_part(c->path));
    }
}

}  // namespace
