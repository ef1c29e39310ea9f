// Fuzzes next_token: one line of random bytes, taken apart by a run of calls
// with a fresh limit each, every call starting where the previous one left.
//
// Input: byte 0 gives the number of limits (1 to 16, from its low four
// bits), the bytes after it the limits (each 0 to 120), the rest the line.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "tokens.h"

constexpr std::uint32_t MAX_LIMIT = 120;

static bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// The index of the line's LF or NUL, whichever comes first.
static std::int32_t line_end(const char* line)
{
    std::int32_t end = 0;
    while (line[end] != '\0' && line[end] != '\n')
        ++end;
    return end;
}

static std::int32_t first_non_blank(const char* line, std::int32_t from, std::int32_t end)
{
    while (from < end && is_blank(line[from]))
        ++from;
    return from;
}

// The token's bytes are the line's own, in their order: each comes from
// the stretch the call stepped over.
static bool is_taken_from(const char* token, const char* line, std::int32_t from, std::int32_t to)
{
    std::int32_t at = from;
    for (const char* t = token; *t != '\0'; ++t) {
        while (at < to && line[at] != *t)
            ++at;
        if (at == to)
            return false;
        ++at;
    }
    return true;
}

static void check_zero_limit(const char* line, std::int32_t position)
{
    char dest = 'Z';
    std::int32_t moved = position;
    FUZZ_CHECK(next_token(&dest, line, 0, &moved) == 0);
    FUZZ_CHECK(moved == position);
    FUZZ_CHECK(dest == 'Z');
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    std::size_t limit_count = (data[0] & 0x0Fu) + 1u;
    if (size < 1 + limit_count)
        return 0;
    std::uint32_t limits[16];
    for (std::size_t i = 0; i < limit_count; ++i)
        limits[i] = data[1 + i] % (MAX_LIMIT + 1);

    // The line in a block of its own size, so that a read past its NUL shows.
    std::size_t line_size = size - 1 - limit_count;
    std::vector<char> line_block(line_size + 1);
    std::memcpy(line_block.data(), data + 1 + limit_count, line_size);
    line_block[line_size] = '\0';
    const char* line = line_block.data();
    const std::int32_t end = line_end(line);

    std::int32_t position = 0;
    // Every call that takes a token moves on, so this many calls reach the
    // end of any line; more would mean a caller's loop never ends.
    const std::int32_t max_calls = 2 * end + 4;
    for (std::int32_t call = 0; call < max_calls; ++call) {
        std::uint32_t limit = limits[static_cast<std::size_t>(call) % limit_count];
        if (limit == 0) {
            check_zero_limit(line, position);
            continue;
        }
        // Exactly `limit` bytes, none of them a NUL yet: a terminator must
        // be stored, and a byte written past the limit shows.
        std::vector<char> dest(limit, '\xAA');
        const std::int32_t before = position;
        const std::int32_t start = first_non_blank(line, before, end);
        int result = next_token(dest.data(), line, limit, &position);

        FUZZ_CHECK(result == 0 || result == 1);
        FUZZ_CHECK(position >= before);
        FUZZ_CHECK(position <= end);
        FUZZ_CHECK(std::memchr(dest.data(), '\0', limit) != NULL);
        std::size_t length = std::strlen(dest.data());
        FUZZ_CHECK(length <= limit - 1);
        FUZZ_CHECK(length <= static_cast<std::size_t>(position - before));
        FUZZ_CHECK(is_taken_from(dest.data(), line, before, position));
        if (result == 0)
            FUZZ_CHECK(length == 0);
        if (result == 1) {
            FUZZ_CHECK(position > before);
            if (length == 0)
                FUZZ_CHECK(start < end && line[start] == '"');
        }
        // With room for a byte, only blanks up to the end mean no token.
        if (limit >= 2)
            FUZZ_CHECK((result == 0) == (start == end));
        if (limit >= 2 && result == 0)
            break;
    }
    return 0;
}
