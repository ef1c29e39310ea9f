// Splitting configuration lines into tokens, the keywords a reader acts on,
// and the group test.
//
// This module owns:
// - the tokenizer (next_token and its twins): a line is a NUL-terminated
//   byte string; tokens are separated by runs of spaces and tabs. A token
//   that opens with a double quote runs to the next unescaped double quote
//   (or the line's LF or end) and may hold blanks; a backslash stores the
//   byte after it literally, in quoted and plain tokens alike, unless it is
//   the last byte before the LF or the end. So a path in the configuration
//   is written with every backslash doubled. What the tokenizer notices on
//   the way, a token cut by its limit or a backslash before an ordinary
//   byte, it tells through next_token_noted;
// - Keywords, built at compile time by make_keywords, and match_keyword,
//   which finds a line's keyword where it stands;
// - char_in_set, the group letters' test.
#ifndef SUPPORT_TOKENS_H
#define SUPPORT_TOKENS_H

#include <cstddef>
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
//
// next_token_sized also gives the number of bytes stored (0 after a result of
// 0, and after an empty quoted token), so the caller need not measure it.
//
// next_token_noted gives the length in taken->length, and adds to
// taken->notes (it never clears a bit) what it noticed of the token:
// TOKEN_CUT when the limit cut it (a byte of it follows the last one
// stored), TOKEN_ODD_ESCAPE when a backslash it stored a byte for escaped
// any byte but a backslash, a double quote, a space or a tab (so a single
// backslash of a path was dropped). One `taken` may gather the notes of a
// line's fields.
constexpr std::uint8_t TOKEN_CUT = 1;
constexpr std::uint8_t TOKEN_ODD_ESCAPE = 2;

struct TokenTaken {
    std::size_t length;
    std::uint8_t notes;
};

int next_token_noted(char* dest, const char* line, std::uint32_t limit, std::int32_t* position,
                     TokenTaken* taken);

inline int next_token_sized(char* dest, const char* line, std::uint32_t limit, std::int32_t* position,
                            std::size_t* length)
{
    TokenTaken taken = { 0, 0 };
    int result = next_token_noted(dest, line, limit, position, &taken);
    *length = taken.length;
    return result;
}

inline int next_token(char* dest, const char* line, std::uint32_t limit, std::int32_t* position)
{
    std::size_t length;
    return next_token_sized(dest, line, limit, position, &length);
}

// 1 when next_token would take a further token of `line` from `position`
// (any byte but a blank before the line's LF or end), else 0.
inline int line_has_token(const char* line, std::int32_t position)
{
    const char* p = line + position;
    while (*p == ' ' || *p == '\t')
        ++p;
    return *p != '\0' && *p != '\n';
}

// The keywords a reader acts on: `words`, at most KEYWORDS_MAX of them, each
// of 1 to 62 upper-case ASCII letters, ended by NULL, with their lengths; and
// for every byte whether a line opening with it may name one of them: the
// words' initials in either case, and the blanks, quote and backslash behind
// which any keyword may stand. So most lines are known on their first byte.
// Build it with make_keywords, at compile time; more words than KEYWORDS_MAX
// make the build fail there.
constexpr int KEYWORDS_MAX = 16;

struct Keywords {
    const char* const* words;
    std::uint8_t lengths[KEYWORDS_MAX];
    std::uint8_t opens[256];
};

constexpr Keywords make_keywords(const char* const* words)
{
    Keywords keywords{ words, {}, {} };
    for (const char* c = " \t\"\\"; *c != '\0'; ++c)
        keywords.opens[static_cast<unsigned char>(*c)] = 1;
    for (int i = 0; words[i] != NULL; ++i) {
        std::uint8_t length = 0;
        while (words[i][length] != '\0')
            ++length;
        keywords.lengths[i] = length;
        unsigned char initial = static_cast<unsigned char>(words[i][0]);
        keywords.opens[initial] = 1;
        keywords.opens[initial | 0x20u] = 1;
    }
    return keywords;
}

// Takes the keyword that opens `line`, as next_token would take it from
// `*position` with `limit`, and returns its index in keywords->words,
// compared without case; -1 when it is none of them or the line holds no
// token. After a match `*position` stands where next_token would leave it;
// after -1 it is unchanged. Stores nothing: a plain keyword is compared where
// it stands.
int match_keyword(const char* line, const Keywords* keywords, std::uint32_t limit, std::int32_t* position);

// 1 when `c` occurs in the NUL-terminated `set`, ASCII letters compared
// without case; else 0. The character 0 occurs in no set.
int char_in_set(std::uint8_t c, const char* set);

#endif
