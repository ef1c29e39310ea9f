#include "tokens.h"

#include <cstring>

#include "short_copy.h"
#include "text.h"

namespace {

// The bytes that end a run of ordinary token text, one table for plain
// tokens and one for quoted ones. The backslash ends both runs, to be looked
// at; NUL and LF end both for good.
struct RunEnds {
    std::uint8_t at[256];
};

}  // namespace

static constexpr RunEnds make_run_ends(char own_end, char other_own_end)
{
    RunEnds ends{};
    ends.at[static_cast<unsigned char>('\0')] = 1;
    ends.at[static_cast<unsigned char>('\n')] = 1;
    ends.at[static_cast<unsigned char>('\\')] = 1;
    ends.at[static_cast<unsigned char>(own_end)] = 1;
    ends.at[static_cast<unsigned char>(other_own_end)] = 1;
    return ends;
}

static constexpr RunEnds PLAIN_RUN_ENDS = make_run_ends(' ', '\t');
static constexpr RunEnds QUOTED_RUN_ENDS = make_run_ends('"', '"');

static bool is_blank(unsigned char c)
{
    return c == ' ' || c == '\t';
}

// The end of the run of ordinary bytes from `p`, four bytes a round. A byte
// is only looked at after the one before it was ordinary, so the run never
// reads past the line's NUL.
static HOT_INLINE const unsigned char* run_end(const unsigned char* p, const std::uint8_t* ends)
{
    for (;; p += 4) {
        if (ends[p[0]] != 0)
            return p;
        if (ends[p[1]] != 0)
            return p + 1;
        if (ends[p[2]] != 0)
            return p + 2;
        if (ends[p[3]] != 0)
            return p + 3;
    }
}

// Ends a token whose copy stopped at `p`: the terminator, a blank or quote
// there stepped over, the position and length handed back.
static HOT_INLINE int end_token(char* dest, char* to, const unsigned char* start, const unsigned char* p, bool quoted,
                     std::int32_t* position, std::size_t* length)
{
    *to = '\0';
    if (is_blank(*p) || *p == '"')
        ++p;
    *position = static_cast<std::int32_t>(p - start);
    *length = static_cast<std::size_t>(to - dest);
    return (to != dest || quoted) ? 1 : 0;
}

// The general token, its opening quote behind it, whose first run of
// ordinary bytes [run, end) is measured: copied a run at a time, each run cut
// to the room left, with the escapes between the runs.
COLD_OUT_OF_LINE static int take_token(char* dest, const unsigned char* start, const unsigned char* run,
                      const unsigned char* end, bool quoted, std::uint32_t limit, std::int32_t* position,
                      std::size_t* length)
{
    const std::uint8_t* ends = quoted ? QUOTED_RUN_ENDS.at : PLAIN_RUN_ENDS.at;
    char* to = dest;
    std::size_t room = limit - 1;
    const unsigned char* p = end;
    for (;;) {
        std::size_t run_length = static_cast<std::size_t>(p - run);
        if (run_length >= room) {
            std::memcpy(to, run, room);
            to += room;
            p = run + room;
            break;
        }
        if (run_length > SHORT_COPY_MAX)
            std::memcpy(to, run, run_length);
        else
            copy_short(to, run, run_length);
        to += run_length;
        room -= run_length;
        if (*p != '\\' || room == 0)
            break;
        // A backslash before the LF or the end stands for itself.
        if (p[1] == '\0' || p[1] == '\n') {
            *to++ = '\\';
            ++p;
        } else {
            *to++ = static_cast<char>(p[1]);
            p += 2;
        }
        --room;
        run = p;
        p = run_end(p, ends);
    }
    return end_token(dest, to, start, p, quoted, position, length);
}

int next_token_sized(char* dest, const char* line, std::uint32_t limit, std::int32_t* position,
                     std::size_t* length)
{
    *length = 0;
    if (limit == 0)
        return 0;
    const unsigned char* start = reinterpret_cast<const unsigned char*>(line);
    const unsigned char* p = start + *position;
    while (is_blank(*p))
        ++p;
    const bool quoted = *p == '"';
    if (quoted)
        ++p;

    // Most tokens are one run that fits, ended by a blank, quote, LF or NUL:
    // no escape to look at, no cut to make.
    const unsigned char* end = run_end(p, quoted ? QUOTED_RUN_ENDS.at : PLAIN_RUN_ENDS.at);
    std::size_t run_length = static_cast<std::size_t>(end - p);
    if (run_length > SHORT_COPY_MAX || run_length >= limit - 1 || *end == '\\')
        return take_token(dest, start, p, end, quoted, limit, position, length);
    copy_short(dest, p, run_length);
    return end_token(dest, dest + run_length, start, end, quoted, position, length);
}

static int word_index(const char* token, const char* const* words)
{
    if (token[0] == '\0')
        return -1;
    for (int i = 0; words[i] != NULL; ++i) {
        if (text_equal_nocase(token, words[i]))
            return i;
    }
    return -1;
}

// The quoted or escaped keyword is what next_token stores. Its first 63
// bytes tell every word of up to 62 apart, and where it stops when it is one
// of them does not depend on the shorter limit.
static int match_stored_keyword(const char* line, const char* const* words, std::uint32_t limit,
                                std::int32_t* position)
{
    char token[64];
    std::int32_t after = *position;
    next_token(token, line, limit < sizeof token ? limit : sizeof token, &after);
    int index = word_index(token, words);
    if (index >= 0)
        *position = after;
    return index;
}

// 1 when the `length` bytes at `text` are `word` (upper-case letters, as
// long) but for case. A letter folds to upper case by clearing the bit that
// tells the cases apart; since every byte of the word is a letter, no other
// byte folds onto it. Compared a word of bytes at a time, in moves that may
// overlap.
static bool same_letters(const unsigned char* text, const char* word, std::size_t length)
{
    if (length >= 8) {
        const std::uint64_t fold = 0xDFDFDFDFDFDFDFDFu;
        for (std::size_t i = 0;; i += 8) {
            std::size_t at = i + 8 <= length ? i : length - 8;
            std::uint64_t a;
            std::uint64_t b;
            std::memcpy(&a, text + at, 8);
            std::memcpy(&b, word + at, 8);
            if ((a & fold) != b)
                return false;
            if (at + 8 == length)
                return true;
        }
    }
    if (length >= 4) {
        const std::uint32_t fold = 0xDFDFDFDFu;
        std::uint32_t a;
        std::uint32_t b;
        std::uint32_t c;
        std::uint32_t d;
        std::memcpy(&a, text, 4);
        std::memcpy(&b, word, 4);
        std::memcpy(&c, text + length - 4, 4);
        std::memcpy(&d, word + length - 4, 4);
        return (a & fold) == b && (c & fold) == d;
    }
    for (std::size_t i = 0; i < length; ++i) {
        if ((text[i] & 0xDF) != static_cast<unsigned char>(word[i]))
            return false;
    }
    return true;
}

// A plain keyword at `p`: its bytes in the line are the token next_token
// would store, unless an escape falls within them. It is measured first, and
// compared only with the words from `first` on of its initial and length.
static int match_plain_keyword(const char* line, const Keywords* keywords, int first, std::uint32_t limit,
                               std::int32_t* position, const unsigned char* p)
{
    const std::size_t room = limit - 1;
    const unsigned char* end = run_end(p, PLAIN_RUN_ENDS.at);
    std::size_t length = static_cast<std::size_t>(end - p);
    if (length < room && *end == '\\')
        return match_stored_keyword(line, keywords->words, limit, position);
    if (length > room) {
        length = room;
        end = p + room;
    }
    const char* const* words = keywords->words;
    const char initial = words[first][0];
    for (int w = first; words[w] != NULL; ++w) {
        if (keywords->lengths[w] != length || words[w][0] != initial || !same_letters(p, words[w], length))
            continue;
        if (is_blank(*end) || *end == '"')
            ++end;
        *position = static_cast<std::int32_t>(end - reinterpret_cast<const unsigned char*>(line));
        return w;
    }
    return -1;
}

int match_keyword(const char* line, const Keywords* keywords, std::uint32_t limit, std::int32_t* position)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(line) + *position;
    std::uint8_t opens = keywords->opens[*p];
    if (opens == 0 || limit == 0)
        return -1;
    if (opens == KEYWORD_AFTER) {
        while (is_blank(*p))
            ++p;
        if (*p == '"' || *p == '\\')
            return match_stored_keyword(line, keywords->words, limit, position);
        opens = keywords->opens[*p];
        if (opens == 0)
            return -1;
    }
    return match_plain_keyword(line, keywords, opens - 1, limit, position, p);
}

int char_in_set(std::uint8_t c, const char* set)
{
    unsigned char wanted = ascii_upper(c);
    for (const char* p = set; *p != '\0'; ++p) {
        if (ascii_upper(static_cast<unsigned char>(*p)) == wanted)
            return 1;
    }
    return 0;
}
