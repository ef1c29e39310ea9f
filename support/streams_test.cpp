#include "streams.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "test_files.h"

namespace {

constexpr std::int32_t CAPACITY = 4000;

// Every line file_read_line gives for `bytes`: as many bytes as it said it
// stored.
using Line = std::string;

// A reader's block is too large for the stack of every platform.
LineReader reader;

// With `wanted`, only the lines file_read_wanted_line gives for it.
std::vector<Line> read_all_lines(const std::string& bytes, std::int32_t capacity = CAPACITY,
                                 const std::uint8_t* wanted = NULL)
{
    std::string path = scratch_path("lines");
    write_bytes(path, bytes.data(), bytes.size());
    std::vector<Line> lines;
    FileHandle f = file_open(path.c_str(), OPEN_READ);
    EXPECT_TRUE(f != NULL);
    if (f == NULL)
        return lines;
    line_reader_start(&reader, f);
    std::vector<char> buffer(static_cast<std::size_t>(capacity) + 8, 'Z');
    for (;;) {
        std::int32_t length = wanted == NULL ? file_read_line(&reader, buffer.data(), capacity)
                                             : file_read_wanted_line(&reader, buffer.data(), capacity, wanted, NULL);
        // Nothing is ever stored behind the capacity.
        for (std::size_t i = static_cast<std::size_t>(capacity); i < buffer.size(); ++i)
            EXPECT_EQ('Z', buffer[i]);
        if (length == 0) {
            EXPECT_STREQ("", buffer.data());
            break;
        }
        EXPECT_EQ('\0', buffer[static_cast<std::size_t>(length)]);
        lines.push_back(std::string(buffer.data(), static_cast<std::size_t>(length)));
    }
    EXPECT_FALSE(file_failed(f));
    file_close(f);
    return lines;
}

// The lines of `bytes` by the rules, a byte at a time: up to and with a LF,
// or capacity - 1 bytes; a CR LF that ends a line's text folded to a LF.
std::vector<Line> lines_by_the_rules(const std::string& bytes, std::int32_t capacity)
{
    const std::size_t room = static_cast<std::size_t>(capacity) - 1;
    std::vector<Line> lines;
    Line line;
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        const bool at_end = i == bytes.size();
        if (!at_end)
            line += bytes[i];
        if (at_end ? !line.empty() : (bytes[i] == '\n' || line.size() == room)) {
            const std::size_t n = line.size();
            if (n >= 2 && line[n - 1] == '\n' && line[n - 2] == '\r' && line.find('\0') == Line::npos)
                line.erase(n - 2, 1);
            lines.push_back(line);
            line.clear();
        }
    }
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
        { "LF lines", "AREA A\nEXPORT 1:2/3\n", { "AREA A\n", "EXPORT 1:2/3\n" } },
        { "CR LF lines fold", "AREA A\r\nEXPORT 1:2/3\r\n", { "AREA A\n", "EXPORT 1:2/3\n" } },
        { "blank lines", "\n\r\nX\n", { "\n", "\n", "X\n" } },
        { "last line without LF", "A\nlast", { "A\n", "last" } },
        { "last line ends in CR", "last\r", { "last\r" } },
        { "only the final CR folds", "X\r\r\n\rY\n", { "X\r\n", "\rY\n" } },
        { "empty file", "", {} },
        { "3999 bytes then LF", long_3999 + "\n", { long_3999, "\n" } },
        { "7999 bytes in chunks", long_3999 + long_3999 + "z\n",
          { long_3999, long_3999, "z\n" } },
        { "CR LF split across chunks", cr_at_chunk_end + "\n", { cr_at_chunk_end, "\n" } },
        { "3997 bytes then CR LF", repeat('w', 3997) + "\r\n", { repeat('w', 3997) + "\n" } },
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.lines, read_all_lines(c.bytes));
    }
}

// A NUL ends a line's text but never the reading: a line that begins with a
// NUL is a line without a keyword, and the lines after it still come.
TEST(FileReadLine, NulEndsTheTextNotTheReading)
{
    const std::string bytes("\0AREA X\nSYSOP A\0B\r\nAB\0\r\nlast\0", 29);
    std::vector<Line> got = read_all_lines(bytes);
    ASSERT_EQ(4u, got.size());
    EXPECT_EQ(std::string("\0AREA X\n", 8), got[0]);
    // The fold looks only at the text before the NUL.
    EXPECT_EQ(std::string("SYSOP A\0B\r\n", 11), got[1]);
    EXPECT_EQ(std::string("AB\0\r\n", 5), got[2]);
    EXPECT_EQ(std::string("last\0", 5), got[3]);
}

// The reader takes the file a block at a time: what it finds at a block's
// edge must come back as from one run of bytes. Each case puts its bytes at
// the end of the first block (or the file's end there) behind filler lines.
TEST(FileReadLine, AcrossBlockEdges)
{
    const std::size_t edge = READ_BLOCK_SIZE;
    const std::string filler_line = repeat('f', 99) + "\n";
    struct EdgeCase { const char* name; std::string around; std::size_t before; std::vector<Line> lines; };
    const std::string long_line = repeat('L', 5000) + "\r\n";
    const EdgeCase cases[] = {
        // The CR is the block's last byte, its LF the next block's first.
        { "CR LF split", "abc\r\nnext\n", 4, { "abc\n", "next\n" } },
        { "line split", "abcdef\n", 3, { "abcdef\n" } },
        { "LF last in block", "abc\nZ", 4, { "abc\n", "Z" } },
        { "NUL before the split CR LF", std::string("ab\0\r\n", 5), 4, { std::string("ab\0\r\n", 5) } },
        { "chunks across the edge", long_line, 2000,
          { repeat('L', 3999), repeat('L', 1001) + "\n" } },
        { "end of file at the edge", "last", 4, { "last" } },
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes;
        std::size_t skipped = 0;
        for (; bytes.size() + filler_line.size() <= edge - c.before; ++skipped)
            bytes += filler_line;
        std::string pad = repeat('p', edge - c.before - bytes.size() - 1) + "\n";
        bytes += pad + c.around;
        ASSERT_EQ(edge, bytes.size() - c.around.size() + c.before);

        std::vector<Line> got = read_all_lines(bytes);
        ASSERT_GT(got.size(), skipped);
        EXPECT_EQ(pad, got[skipped]);
        EXPECT_EQ(c.lines, std::vector<Line>(got.begin() + static_cast<std::ptrdiff_t>(skipped) + 1, got.end()));
        EXPECT_EQ(lines_by_the_rules(bytes, CAPACITY), got);
    }
}

// Several blocks of every kind of line, long ones in chunks, ending in a line
// without its LF.
std::string mixed_lines()
{
    std::string bytes;
    const char* const pieces[] = { "AREA X\n", "\r\n", "\n", "x\ry\r\r\n", "\t\"q\"\n", "\r" };
    std::uint32_t state = 12345;
    while (bytes.size() < 3 * READ_BLOCK_SIZE + 1234) {
        state = state * 1103515245u + 12345u;
        std::uint32_t roll = (state >> 16) % 10;
        if (roll < 6) {
            bytes += pieces[roll];
        } else if (roll == 6) {
            bytes += std::string("a\0b\n", 4);
        } else if (roll == 9) {
            // Chunks of a long line begin on every letter of five.
            for (std::uint32_t i = (state >> 8) % 2000; i > 0; --i)
                bytes += "xyzuA";
            bytes += "\n";
        } else {
            bytes += repeat('w', (state >> 8) % 9000) + (roll == 7 ? "\r\n" : "\n");
        }
    }
    return bytes + "Alast";
}

// In both capacities the tools and the edge cases use, the reading ahead
// changes nothing.
TEST(FileReadLine, SameLinesAsTheRulesGive)
{
    const std::string bytes = mixed_lines();
    for (std::int32_t capacity : { CAPACITY, 7 }) {
        SCOPED_TRACE(capacity);
        EXPECT_EQ(lines_by_the_rules(bytes, capacity), read_all_lines(bytes, capacity));
    }
}

// The lines passed over are exactly those file_read_line would have given
// and the reader thrown away: long lines chunk by chunk, across block edges,
// up to a last line without its LF.
TEST(FileReadWantedLine, TheLinesReadFilteredByTheirFirstByte)
{
    const std::string bytes = mixed_lines();
    std::uint8_t with_long_lines[256] = {};
    with_long_lines[static_cast<unsigned char>('A')] = 1;
    with_long_lines[static_cast<unsigned char>('w')] = 1;
    // A CR LF line is a LF once read: both are wanted, or neither.
    with_long_lines[static_cast<unsigned char>('\r')] = 1;
    with_long_lines[static_cast<unsigned char>('\n')] = 1;
    std::uint8_t without[256] = {};
    without[static_cast<unsigned char>('A')] = 1;
    without[static_cast<unsigned char>('\t')] = 1;
    without[0] = 1;
    for (const std::uint8_t* wanted : { with_long_lines, without }) {
        for (std::int32_t capacity : { CAPACITY, 7 }) {
            SCOPED_TRACE(testing::Message() << (wanted == without ? "without" : "with")
                                            << " long lines, capacity " << capacity);
            std::vector<Line> want;
            for (const Line& line : read_all_lines(bytes, capacity)) {
                if (wanted[static_cast<unsigned char>(line[0])] != 0)
                    want.push_back(line);
            }
            ASSERT_FALSE(want.empty());
            EXPECT_EQ(want, read_all_lines(bytes, capacity, wanted));
        }
    }
}

// Where each line a reader hands out stands in the file, by the rules, a
// byte at a time: its line's number (one more than the LFs before it), and
// whether that line has more than capacity - 1 bytes before its LF, a CR
// directly before the LF not counted. One entry per chunk, in file order,
// with the chunk's first byte.
struct LinePlace {
    unsigned char first;
    std::uint32_t line;
    bool overlong;
    bool operator==(const LinePlace& other) const
    {
        return first == other.first && line == other.line && overlong == other.overlong;
    }
};

std::ostream& operator<<(std::ostream& out, const LinePlace& place)
{
    return out << "{" << int(place.first) << " line " << place.line << (place.overlong ? " overlong}" : "}");
}

std::vector<LinePlace> places_by_the_rules(const std::string& bytes, std::int32_t capacity)
{
    const std::size_t room = static_cast<std::size_t>(capacity) - 1;
    std::vector<LinePlace> places;
    std::uint32_t line = 1;
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t line_end = bytes.find('\n', i);
        std::size_t length = (line_end == std::string::npos ? bytes.size() : line_end) - i;
        if (line_end != std::string::npos && length > 0 && bytes[line_end - 1] == '\r')
            --length;
        const bool overlong = length > room;
        const std::size_t stop = line_end == std::string::npos ? bytes.size() : line_end + 1;
        for (std::size_t chunk = i; chunk < stop; chunk += room)
            places.push_back({ static_cast<unsigned char>(bytes[chunk]), line, overlong });
        i = stop;
        ++line;
    }
    return places;
}

// Every line's place as the reader gives it, read with file_read_line or,
// with `wanted`, file_read_wanted_line.
std::vector<LinePlace> read_all_places(const std::string& bytes, std::int32_t capacity,
                                       const std::uint8_t* wanted = NULL)
{
    std::string path = scratch_path("places");
    write_bytes(path, bytes.data(), bytes.size());
    std::vector<LinePlace> places;
    FileHandle f = file_open(path.c_str(), OPEN_READ);
    EXPECT_TRUE(f != NULL);
    if (f == NULL)
        return places;
    line_reader_start(&reader, f);
    EXPECT_EQ(0u, reader.line);
    std::vector<char> buffer(static_cast<std::size_t>(capacity));
    for (;;) {
        // The first byte as the file has it: a CR LF line is a LF once read.
        const int first = line_reader_peek(&reader);
        std::int32_t length = wanted == NULL ? file_read_line(&reader, buffer.data(), capacity)
                                             : file_read_wanted_line(&reader, buffer.data(), capacity, wanted, NULL);
        if (length == 0)
            break;
        places.push_back({ static_cast<unsigned char>(wanted == NULL ? first : buffer[0]), reader.line,
                           reader.overlong });
    }
    file_close(f);
    return places;
}

// A line that is one chunk and its line end, a CR LF or a LF, is no longer
// than a room of 6: also when its CR is the block's last byte.
std::string line_end_at_block_edge()
{
    std::string bytes;
    while (bytes.size() + 100 <= READ_BLOCK_SIZE - 6 - 36)
        bytes += repeat('x', 99) + "\n";
    bytes += repeat('y', READ_BLOCK_SIZE - 7 - bytes.size() - 1) + "\n";
    return bytes + "AAAAAA\r\nB\nAAAAAA\nAAAAAA\rAAAAAAB\r\nAAAAAA\r";
}

// Lines are counted alike whether they are read or passed over, chunk by
// chunk, across block edges, and a line's chunks know it is too long for the
// room.
TEST(LineReader, CountsTheLinesOfTheFile)
{
    const std::string samples[] = { mixed_lines(), line_end_at_block_edge() };
    std::uint8_t wanted[256] = {};
    wanted[static_cast<unsigned char>('A')] = 1;
    wanted[static_cast<unsigned char>('B')] = 1;
    for (const std::string& bytes : samples) {
        for (std::int32_t capacity : { CAPACITY, 7 }) {
            SCOPED_TRACE(testing::Message() << bytes.size() << " bytes, capacity " << capacity);
            const std::vector<LinePlace> all = places_by_the_rules(bytes, capacity);
            EXPECT_EQ(all, read_all_places(bytes, capacity));
            std::vector<LinePlace> want;
            for (const LinePlace& place : all) {
                if (wanted[place.first] != 0)
                    want.push_back(place);
            }
            EXPECT_EQ(want, read_all_places(bytes, capacity, wanted));
        }
    }
}

TEST(FileReadLine, SmallCapacities)
{
    std::vector<Line> got = read_all_lines("abc\n", 2);
    ASSERT_EQ(4u, got.size());
    EXPECT_EQ("a", got[0]);
    EXPECT_EQ("\n", got[3]);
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

    // After the end, a rewind and a fresh reader give the first line again.
    char line[CAPACITY];
    line_reader_start(&reader, f);
    EXPECT_EQ(0, file_read_line(&reader, line, CAPACITY));
    file_seek(f, 0, SEEK_FROM_START);
    EXPECT_EQ(0, file_tell(f));
    line_reader_start(&reader, f);
    EXPECT_EQ(3, file_read_line(&reader, line, CAPACITY));
    EXPECT_STREQ("\xFF" "A\n", line);
    EXPECT_FALSE(file_failed(f));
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

// A reader started after a seek reads from there; the one before it is
// done with, whatever it had read ahead. Lines across several blocks.
TEST(LineReader, StartsAfreshAfterASeek)
{
    std::string bytes;
    for (int i = 0; bytes.size() < 3 * READ_BLOCK_SIZE; ++i)
        bytes += "line " + std::to_string(i) + "\n";
    std::string path = scratch_path("order");
    write_bytes(path, bytes.data(), bytes.size());

    FileHandle f = file_open(path.c_str(), OPEN_READ);
    ASSERT_TRUE(f != NULL);
    line_reader_start(&reader, f);
    char line[CAPACITY];
    EXPECT_EQ(7, file_read_line(&reader, line, CAPACITY));
    EXPECT_EQ(7, file_read_line(&reader, line, CAPACITY));
    EXPECT_STREQ("line 1\n", line);

    file_seek(f, -4, SEEK_FROM_END);
    EXPECT_EQ(static_cast<std::int32_t>(bytes.size()) - 4, file_tell(f));
    line_reader_start(&reader, f);
    EXPECT_EQ(4, file_read_line(&reader, line, CAPACITY));
    EXPECT_EQ(bytes.substr(bytes.size() - 4), line);
    EXPECT_EQ(0, file_read_line(&reader, line, CAPACITY));
    EXPECT_EQ(static_cast<std::int32_t>(bytes.size()), file_tell(f));

    file_seek(f, 0, SEEK_FROM_START);
    line_reader_start(&reader, f);
    EXPECT_EQ(7, file_read_line(&reader, line, CAPACITY));
    EXPECT_STREQ("line 0\n", line);
    EXPECT_FALSE(file_failed(f));
    file_close(f);
}

// A peek leaves its byte for the reader's next line, across a block's end
// too, and at the end it says so.
TEST(LineReader, PeekLeavesTheByteForTheNextLine)
{
    std::string bytes = "AREA A\n" + repeat('x', READ_BLOCK_SIZE) + "\nEND\n";
    std::string path = scratch_path("peek");
    write_bytes(path, bytes.data(), bytes.size());
    std::string empty = scratch_path("empty");
    write_bytes(empty, "", 0);

    FileHandle f = file_open(path.c_str(), OPEN_READ);
    ASSERT_TRUE(f != NULL);
    line_reader_start(&reader, f);
    EXPECT_EQ('A', line_reader_peek(&reader));
    EXPECT_EQ('A', line_reader_peek(&reader));
    char line[CAPACITY];
    EXPECT_EQ(7, file_read_line(&reader, line, CAPACITY));
    EXPECT_STREQ("AREA A\n", line);
    EXPECT_EQ('x', line_reader_peek(&reader));
    while (line_reader_peek(&reader) == 'x')
        ASSERT_NE(0, file_read_line(&reader, line, CAPACITY));
    EXPECT_EQ('E', line_reader_peek(&reader));
    EXPECT_EQ(4, file_read_line(&reader, line, CAPACITY));
    EXPECT_STREQ("END\n", line);
    EXPECT_EQ(-1, line_reader_peek(&reader));
    EXPECT_FALSE(file_failed(f));
    file_close(f);

    f = file_open(empty.c_str(), OPEN_READ);
    ASSERT_TRUE(f != NULL);
    line_reader_start(&reader, f);
    EXPECT_EQ(-1, line_reader_peek(&reader));
    EXPECT_FALSE(file_failed(f));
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
    line_reader_start(&reader, dir);
    EXPECT_EQ(0, file_read_line(&reader, line, CAPACITY));
    EXPECT_TRUE(file_failed(dir));
    file_close(dir);

    // The first read fails as well when it is only a peek.
    dir = file_open(".", OPEN_READ);
    ASSERT_TRUE(dir != NULL);
    line_reader_start(&reader, dir);
    EXPECT_EQ(-1, line_reader_peek(&reader));
    EXPECT_TRUE(file_failed(dir));
    file_close(dir);
}
#endif

}  // namespace
