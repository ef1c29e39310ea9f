// The tokenizer's rules written out plainly, a byte at a time, for the fuzz
// targets to hold next_token against. Slow and obvious on purpose: it shares
// no code and no table with the tokenizer it checks.
#ifndef FUZZ_REFERENCE_TOKENS_H
#define FUZZ_REFERENCE_TOKENS_H

#include <cstdint>
#include <string>

// The token next_token would take from `line` at `*position` with `limit`:
// its bytes in `*token`, the result (1 or 0), `*position` moved as
// next_token moves it.
int reference_token(const char* line, std::uint32_t limit, std::int32_t* position, std::string* token);

#endif
