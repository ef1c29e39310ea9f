#include "tokens.h"

#include <cstring>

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
    const std::uint8_t* ends = quoted ? QUOTED_RUN_ENDS.at : PLAIN_RUN_ENDS.at;

    // The token is copied a run of ordinary bytes at a time; the run is
    // measured before it is cut to the room left.
    char* to = dest;
    std::size_t room = limit - 1;
    for (;;) {
        const unsigned char* run = p;
        while (ends[*p] == 0)
            ++p;
        std::size_t run_length = static_cast<std::size_t>(p - run);
        if (run_length >= room) {
            std::memcpy(to, run, room);
            to += room;
            p = run + room;
            break;
        }
        std::memcpy(to, run, run_length);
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
    }
    *to = '\0';

    if (is_blank(*p) || *p == '"')
        ++p;
    *position = static_cast<std::int32_t>(p - start);
    *length = static_cast<std::size_t>(to - dest);
    return (to != dest || quoted) ? 1 : 0;
}

int next_token(char* dest, const char* line, std::uint32_t limit, std::int32_t* position)
{
    std::size_t length;
    return next_token_sized(dest, line, limit, position, &length);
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

// A plain keyword at `p` is compared where it stands, each word only as far
// as it agrees; a NUL or LF never agrees with a letter, and a letter folds to
// upper case by clearing the bit that tells the cases apart.
static int match_plain_keyword(const char* line, const char* const* words, std::uint32_t limit,
                               std::int32_t* position, const unsigned char* p)
{
    const std::size_t room = limit - 1;
    for (int w = 0; words[w] != NULL; ++w) {
        const char* word = words[w];
        std::size_t i = 0;
        while (word[i] != '\0' && (p[i] & 0xDF) == static_cast<unsigned char>(word[i]))
            ++i;
        if (p[i] == '\\')
            return match_stored_keyword(line, words, limit, position);
        if (word[i] != '\0' || i > room)
            continue;
        // The whole word: the keyword ends here when the limit cuts it or a
        // blank, LF or NUL follows.
        const unsigned char* end = p + i;
        if (i < room && PLAIN_RUN_ENDS.at[*end] == 0)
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
    if (!keywords->may_open[*p] || limit == 0)
        return -1;
    while (is_blank(*p))
        ++p;
    if (*p == '"' || *p == '\\')
        return match_stored_keyword(line, keywords->words, limit, position);
    if (!keywords->may_open[*p])
        return -1;
    return match_plain_keyword(line, keywords->words, limit, position, p);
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
