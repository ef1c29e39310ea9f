#include "streams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "test_files.h"

namespace {

constexpr std::int32_t CAPACITY = 4000;

// Every line file_read_line gives for `bytes`, as (returned length, text).
struct Line { std::int32_t length; std::string text; };

std::vector<Line> read_all_lines(const std::string& bytes, std::int32_t capacity = CAPACITY)
{
    std::string path = scratch_path("lines");
    write_bytes(path, bytes.data(), bytes.size());
    std::vector<Line> lines;
    FileHandle f = file_open(path.c_str(), OPEN_READ);
    EXPECT_TRUE(f != NULL);
    if (f == NULL)
        return lines;
    std::vector<char> buffer(static_cast<std::size_t>(capacity) + 8, 'Z');
    for (;;) {
        std::int32_t length = file_read_line(f, buffer.data(), capacity);
        // Nothing is ever stored behind the capacity.
        for (std::size_t i = static_cast<std::size_t>(capacity); i < buffer.size(); ++i)
            EXPECT_EQ('Z', buffer[i]);
        if (length == 0) {
            EXPECT_STREQ("", buffer.data());
            break;
        }
        EXPECT_EQ('\0', buffer[static_cast<std::size_t>(length)]);
        lines.push_back({ length, std::string(buffer.data(), static_cast<std::size_t>(length)) });
    }
    EXPECT_FALSE(file_read_failed(f));
    file_close(f);
    return lines;
}

std::string repeat(char c, std::size_t count)
{
    return std::string(count, c);
}

struct LineCase {
    const char* name;
    std::string bytes;
    std::vector<Line> lines;
};

TEST(FileReadLine, SplitsFoldsAndChunks)
{
    const std::string long_3999 = repeat('x', 3999);
    const std::string cr_at_chunk_end = repeat('y', 3998) + "\r";
    const LineCase cases[] = {
        { "LF lines", "AREA A\nEXPORT 1:2/3\n", { { 7, "AREA A\n" }, { 13, "EXPORT 1:2/3\n" } } },
        { "CR LF lines fold", "AREA A\r\nEXPORT 1:2/3\r\n", { { 7, "AREA A\n" }, { 13, "EXPORT 1:2/3\n" } } },
        { "blank lines", "\n\r\nX\n", { { 1, "\n" }, { 1, "\n" }, { 2, "X\n" } } },
        { "last line without LF", "A\nlast", { { 2, "A\n" }, { 4, "last" } } },
        { "last line ends in CR", "last\r", { { 5, "last\r" } } },
        { "only the final CR folds", "X\r\r\n\rY\n", { { 3, "X\r\n" }, { 3, "\rY\n" } } },
        { "empty file", "", {} },
        { "3999 bytes then LF", long_3999 + "\n", { { 3999, long_3999 }, { 1, "\n" } } },
        { "7999 bytes in chunks", long_3999 + long_3999 + "z\n",
          { { 3999, long_3999 }, { 3999, long_3999 }, { 2, "z\n" } } },
        { "CR LF split across chunks", cr_at_chunk_end + "\n", { { 3999, cr_at_chunk_end }, { 1, "\n" } } },
        { "3997 bytes then CR LF", repeat('w', 3997) + "\r\n", { { 3998, repeat('w', 3997) + "\n" } } },
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Line> got = read_all_lines(c.bytes);
        ASSERT_EQ(c.lines.size(), got.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(c.lines[i].length, got[i].length) << "line " << i;
            EXPECT_EQ(c.lines[i].text, got[i].text) << "line " << i;
        }
    }
}

// A NUL ends a line's text but never the reading: a line that begins with a
// NUL is a line without a keyword, and the lines after it still come.
TEST(FileReadLine, NulEndsTheTextNotTheReading)
{
    const std::string bytes("\0AREA X\nSYSOP A\0B\r\nAB\0\r\nlast\0", 29);
    std::vector<Line> got = read_all_lines(bytes);
    ASSERT_EQ(4u, got.size());
    EXPECT_EQ(8, got[0].length);
    EXPECT_STREQ("", got[0].text.c_str());
    // The fold looks only at the text before the NUL.
    EXPECT_EQ(std::string("SYSOP A\0B\r\n", 11), got[1].text);
    EXPECT_STREQ("SYSOP A", got[1].text.c_str());
    EXPECT_EQ(std::string("AB\0\r\n", 5), got[2].text);
    EXPECT_EQ(std::string("last\0", 5), got[3].text);
}

TEST(FileReadLine, SmallCapacities)
{
    std::vector<Line> got = read_all_lines("abc\n", 2);
    ASSERT_EQ(4u, got.size());
    EXPECT_EQ("a", got[0].text);
    EXPECT_EQ("\n", got[3].text);
}

TEST(FileOpen, ModesCreateEmptyOrKeep)
{
    std::string path = scratch_path("file");
    std::remove(path.c_str());
    EXPECT_TRUE(file_open(path.c_str(), OPEN_READ) == NULL);
    EXPECT_EQ("<missing>", read_bytes(path));

    // Any other mode creates a missing file for reading and writing...
    FileHandle f = file_open(path.c_str(), 0);
    ASSERT_TRUE(f != NULL);
    file_write_text(f, "kept\n");
    file_seek(f, 0, SEEK_FROM_START);
    EXPECT_EQ('k', file_read_byte(f));
    file_close(f);
    EXPECT_EQ("kept\n", read_bytes(path));

    // ...and opens an existing one unchanged, at position 0.
    f = file_open(path.c_str(), 7);
    ASSERT_TRUE(f != NULL);
    EXPECT_EQ(0, file_tell(f));
    file_close(f);
    EXPECT_EQ("kept\n", read_bytes(path));

    f = file_open(path.c_str(), OPEN_WRITE);
    ASSERT_TRUE(f != NULL);
    file_close(f);
    EXPECT_EQ("", read_bytes(path));
}

TEST(FileStreams, BinaryReadWriteSeekTell)
{
    std::string path = scratch_path("binary");
    FileHandle f = file_open(path.c_str(), OPEN_WRITE);
    ASSERT_TRUE(f != NULL);
    file_write_byte(f, 0xFF);
    file_write(f, "A\r\nB\0C", 6);
    file_write(f, "ignored", 0);
    file_write_text(f, "\n");
    file_printf(f, "%s=%d\n", "n", 42);
    EXPECT_EQ(13, file_tell(f));
    EXPECT_TRUE(file_close_checked(f));
    EXPECT_EQ(std::string("\xFF" "A\r\nB\0C\nn=42\n", 13), read_bytes(path));

    f = file_open(path.c_str(), OPEN_READ);
    ASSERT_TRUE(f != NULL);
    EXPECT_EQ(0xFF, file_read_byte(f));
    char block[8];
    EXPECT_EQ(6, file_read(f, block, 6));
    EXPECT_EQ(0, std::memcmp(block, "A\r\nB\0C", 6));
    file_seek(f, -3, SEEK_FROM_END);
    EXPECT_EQ(10, file_tell(f));
    EXPECT_EQ(3, file_read(f, block, 8));
    EXPECT_EQ(-1, file_read_byte(f));

    // After the end, a rewind gives the first line again.
    char line[CAPACITY];
    EXPECT_EQ(0, file_read_line(f, line, CAPACITY));
    file_seek(f, 0, SEEK_FROM_START);
    EXPECT_EQ(0, file_tell(f));
    EXPECT_EQ(3, file_read_line(f, line, CAPACITY));
    EXPECT_STREQ("\xFF" "A\n", line);
    EXPECT_FALSE(file_read_failed(f));
    file_close(f);
}

// Positions are 32-bit byte counts on every target: a file larger than
// 64 KiB is addressed from its start and from its end alike.
TEST(FileStreams, PositionsBeyondSixteenBits)
{
    constexpr std::int32_t SIZE = 70000;
    std::string bytes(static_cast<std::size_t>(SIZE), '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i % 251);
    std::string path = scratch_path("large");
    FileHandle f = file_open(path.c_str(), OPEN_WRITE);
    ASSERT_TRUE(f != NULL);
    file_write(f, bytes.data(), SIZE);
    EXPECT_EQ(SIZE, file_tell(f));
    ASSERT_TRUE(file_close_checked(f));

    f = file_open(path.c_str(), OPEN_READ);
    ASSERT_TRUE(f != NULL);
    file_seek(f, 3 - SIZE, SEEK_FROM_END);
    EXPECT_EQ(3, file_tell(f));
    EXPECT_EQ(3, file_read_byte(f));
    file_seek(f, 65541, SEEK_FROM_START);
    EXPECT_EQ(65541, file_tell(f));
    EXPECT_EQ(65541 % 251, file_read_byte(f));
    file_seek(f, 0, SEEK_FROM_END);
    EXPECT_EQ(SIZE, file_tell(f));
    EXPECT_EQ(-1, file_read_byte(f));
    file_close(f);
}

#if !defined(_WIN32)
// The write error flag is sticky, and only the unformatted writes set it.
// /dev/full fails every flushed write, so each write is made unbuffered.
TEST(FileStreams, WriteErrorIsStickyAndOnlyForUnformattedWrites)
{
    const struct { const char* name; void (*write)(FileHandle); } writes[] = {
        { "file_write_byte", [](FileHandle f) { file_write_byte(f, 'x'); } },
        { "file_write", [](FileHandle f) { file_write(f, "xy", 2); } },
        { "file_write_text", [](FileHandle f) { file_write_text(f, "xy"); } },
        { NULL, NULL },
    };
    for (int i = 0; writes[i].name != NULL; ++i) {
        SCOPED_TRACE(writes[i].name);
        write_error = 0;
        FileHandle full = file_open("/dev/full", OPEN_WRITE);
        ASSERT_TRUE(full != NULL);
        std::setvbuf(full, NULL, _IONBF, 0);
        file_printf(full, "%s", "formatted");
        file_write(full, "", 0);
        EXPECT_EQ(0, write_error);
        writes[i].write(full);
        EXPECT_EQ(1, write_error);
        file_close(full);

        std::string path = scratch_path("ok");
        FileHandle ok = file_open(path.c_str(), OPEN_WRITE);
        ASSERT_TRUE(ok != NULL);
        writes[i].write(ok);
        EXPECT_EQ(1, write_error);
        file_close(ok);
    }
    write_error = 0;
}

TEST(FileStreams, CloseCheckedReportsALostWrite)
{
    FileHandle full = file_open("/dev/full", OPEN_WRITE);
    ASSERT_TRUE(full != NULL);
    file_printf(full, "%s\n", "buffered, lost at the flush");
    EXPECT_FALSE(file_close_checked(full));
}

TEST(FileStreams, ReadFailureIsNotTheEnd)
{
    // A directory opens for reading on POSIX, and fails on the first read.
    FileHandle dir = file_open(".", OPEN_READ);
    ASSERT_TRUE(dir != NULL);
    char line[CAPACITY];
    EXPECT_EQ(0, file_read_line(dir, line, CAPACITY));
    EXPECT_TRUE(file_read_failed(dir));
    file_close(dir);
}
#endif

TEST(PlatformHooks, InitSucceeds)
{
    EXPECT_NE(0, platform_init());
    platform_cleanup();
}

}  // namespace
