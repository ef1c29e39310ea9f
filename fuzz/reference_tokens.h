// The tokenizer's rules written out plainly, a byte at a time, for the fuzz
// targets to hold next_token against. Slow and obvious on purpose: it shares
// no code and no table with the tokenizer it checks.
#ifndef FUZZ_REFERENCE_TOKENS_H
#define FUZZ_REFERENCE_TOKENS_H

#include <cstddef>
#include <cstdint>
#include <string>

// What a token's reading noticed: the limit cut it (a byte that would have
// been stored was left), or a backslash escaped a byte other than a
// backslash, a double quote, a space or a tab (the backslash is lost).
struct ReferenceNotes {
    bool cut;
    bool odd_escape;
};

// The token next_token would take from `line` at `*position` with `limit`:
// its bytes in `*token`, the result (1 or 0), `*position` moved as
// next_token moves it; and, unless `notes` is NULL, what it noticed.
int reference_token(const char* line, std::uint32_t limit, std::int32_t* position, std::string* token,
                    ReferenceNotes* notes = NULL);

#endif
