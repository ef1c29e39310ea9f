// Fuzzes next_token: one line of random bytes, taken apart by a run of calls
// with a fresh limit each, every call starting where the previous one left.
// Each call must give what the plain reference tokenizer gives: the result,
// every byte of the token, its length, the position after it, and what it
// noticed (a cut by the limit, a backslash lost before an ordinary byte).
//
// Input: byte 0 gives the number of limits (1 to 16, from its low four
// bits), the bytes after it the limits (each 0 to 120), the rest the line.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "reference_tokens.h"
#include "tokens.h"

constexpr std::uint32_t MAX_LIMIT = 120;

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

    std::int32_t position = 0;
    // Every call that takes a token moves on, so this many calls reach the
    // end of any line.
    const std::int32_t max_calls = 2 * static_cast<std::int32_t>(line_size) + 4;
    for (std::int32_t call = 0; call < max_calls; ++call) {
        std::uint32_t limit = limits[static_cast<std::size_t>(call) % limit_count];
        std::string want;
        std::int32_t want_position = position;
        ReferenceNotes want_notes;
        int want_result = reference_token(line, limit, &want_position, &want, &want_notes);

        // Exactly `limit` bytes (one for a limit of 0, which must stay as it
        // is), none of them a NUL yet: a byte written past the limit shows,
        // and so does a missing terminator.
        std::vector<char> dest(limit == 0 ? 1 : limit, '\xAA');
        TokenTaken taken = { 12345, 0 };
        int result = next_token_noted(dest.data(), line, limit, &position, &taken);

        FUZZ_CHECK(result == want_result);
        FUZZ_CHECK(position == want_position);
        FUZZ_CHECK(taken.length == want.size());
        if (limit != 0) {
            FUZZ_CHECK(((taken.notes & TOKEN_CUT) != 0) == want_notes.cut);
            FUZZ_CHECK(((taken.notes & TOKEN_ODD_ESCAPE) != 0) == want_notes.odd_escape);
        }
        if (limit == 0) {
            FUZZ_CHECK(dest[0] == '\xAA');
            continue;
        }
        FUZZ_CHECK(std::memcmp(dest.data(), want.data(), want.size()) == 0);
        FUZZ_CHECK(dest[want.size()] == '\0');
        if (limit >= 2 && result == 0)
            break;
    }
    return 0;
}
