// Splitting configuration lines into tokens, and the group test.
//
// A line is a NUL-terminated byte string; tokens are separated by runs of
// spaces and tabs. A token that opens with a double quote runs to the next
// unescaped double quote (or the line's LF or end) and may hold blanks; a
// backslash stores the byte after it literally, in quoted and plain tokens
// alike, unless it is the last byte before the LF or the end. So a path in
// the configuration is written with every backslash doubled.
#ifndef SUPPORT_TOKENS_H
#define SUPPORT_TOKENS_H

#include <cstdint>

// Takes the next token of `line` from `*position` into `dest`, storing at
// most limit - 1 bytes and always a terminator. Returns 1 when a token was
// taken (at least one byte, or a quoted token, even an empty one), 0 when the
// line holds no further token; `dest` is then empty.
//
// `*position` only moves forward and never passes the line's LF or NUL. After
// a token it stands just past the one blank or closing quote that ended it;
// when the limit cut the token, on the first byte not stored (a blank or
// quote there is stepped over). A limit of 0 stores nothing and returns 0.
// `dest` must not overlap `line`.
int next_token(char* dest, const char* line, std::uint32_t limit, std::int32_t* position);

// 1 when the first token of `line` may begin with one of the ASCII letters in
// `initials` (upper case; either case matches): the first byte after the
// blanks is such a letter, or a double quote or backslash, behind which
// next_token may find one. 0 when the first token cannot begin with any of
// them, or the line holds none. Lets a reader pass over a line whose keyword
// it does not act on without taking the keyword.
int first_token_may_start(const char* line, const char* initials);

// 1 when `c` occurs in the NUL-terminated `set`, ASCII letters compared
// without case; else 0. The character 0 occurs in no set.
int char_in_set(std::uint8_t c, const char* set);

#endif
