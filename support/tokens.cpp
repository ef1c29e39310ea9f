// The tokenizer, the keyword match, the set test and the slip match of
// tokens.h; the tables they read are made at compile time in the header.
#include "tokens.h"

#include <cstring>

#include "text.h"

namespace {

// The bytes that stop the copy of a token's text, one table for plain tokens
// and one for quoted ones: the token's own end (a blank, or the closing
// quote), the line's LF and NUL, and the backslash, whose escape is looked at.
struct StopBytes {
    std::uint8_t at[256];
};

}  // namespace

static constexpr StopBytes make_stop_bytes(const char* own_ends)
{
    StopBytes stops{};
    stops.at[static_cast<unsigned char>('\0')] = 1;
    stops.at[static_cast<unsigned char>('\n')] = 1;
    stops.at[static_cast<unsigned char>('\\')] = 1;
    for (const char* p = own_ends; *p != '\0'; ++p)
        stops.at[static_cast<unsigned char>(*p)] = 1;
    return stops;
}

static constexpr StopBytes PLAIN_STOPS = make_stop_bytes(" \t");
static constexpr StopBytes QUOTED_STOPS = make_stop_bytes("\"");

static bool is_blank(unsigned char c)
{
    return c == ' ' || c == '\t';
}

// The bytes a backslash is written before in a configuration that means it:
// a backslash, a double quote, a space or a tab (for any byte but a LF or a
// NUL, the plain stops and the quote).
static bool is_escaped_on_purpose(unsigned char c)
{
    return PLAIN_STOPS.at[c] != 0 || c == '"';
}

int next_token_noted(char* dest, const char* line, std::uint32_t limit, std::int32_t* position,
                     TokenTaken* taken)
{
    taken->length = 0;
    if (limit == 0)
        return 0;
    const unsigned char* start = reinterpret_cast<const unsigned char*>(line);
    const unsigned char* p = start + *position;
    while (is_blank(*p))
        ++p;
    const bool quoted = *p == '"';
    if (quoted)
        ++p;
    const std::uint8_t* stops = quoted ? QUOTED_STOPS.at : PLAIN_STOPS.at;

    // The token's text a byte at a time, up to the room left; an escape
    // stores the byte after it.
    char* to = dest;
    std::size_t room = limit - 1;
    for (;; --room) {
        if (room == 0) {
            // The room ran out before the token did? A backslash here,
            // whatever follows it, is a byte more of it.
            if (stops[*p] == 0 || *p == '\\')
                taken->notes |= TOKEN_CUT;
            break;
        }
        unsigned char c = *p;
        if (stops[c] != 0) {
            if (c != '\\')
                break;
            // A backslash before the LF or the end stands for itself.
            c = p[1];
            if (c == '\0' || c == '\n') {
                c = '\\';
            } else {
                if (!is_escaped_on_purpose(c))
                    taken->notes |= TOKEN_ODD_ESCAPE;
                ++p;
            }
        }
        *to++ = static_cast<char>(c);
        ++p;
    }
    *to = '\0';
    // A blank or quote where the copy stopped is stepped over, even when the
    // limit stopped it.
    if (is_blank(*p) || *p == '"')
        ++p;
    *position = static_cast<std::int32_t>(p - start);
    taken->length = static_cast<std::size_t>(to - dest);
    return (to != dest || quoted) ? 1 : 0;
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

int match_keyword(const char* line, const Keywords* keywords, std::uint32_t limit, std::int32_t* position)
{
    const unsigned char* start = reinterpret_cast<const unsigned char*>(line);
    const unsigned char* p = start + *position;
    if (keywords->opens[*p] == 0 || limit == 0)
        return -1;
    while (is_blank(*p))
        ++p;
    if (*p == '"' || *p == '\\')
        return match_stored_keyword(line, keywords->words, limit, position);

    // A plain keyword is compared where it stands, word by word. A letter
    // folds to upper case by clearing the bit that tells the cases apart;
    // since every byte of a word is a letter, no other byte folds onto it.
    const std::size_t room = limit - 1;
    for (int w = 0; keywords->words[w] != NULL; ++w) {
        const char* word = keywords->words[w];
        const std::size_t length = keywords->lengths[w];
        if (length > room)
            continue;
        std::size_t same = 0;
        while (same < length && (p[same] & 0xDFu) == static_cast<unsigned char>(word[same]))
            ++same;
        const unsigned char* end = p + same;
        // An escape before the limit makes the token what next_token stores.
        if (*end == '\\' && same < room)
            return match_stored_keyword(line, keywords->words, limit, position);
        // The token must end where the word does, or be cut there.
        if (same < length || (length < room && PLAIN_STOPS.at[*end] == 0))
            continue;
        if (is_blank(*end) || *end == '"')
            ++end;
        *position = static_cast<std::int32_t>(end - start);
        return w;
    }
    return -1;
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

int slip_may_open_within(const SlipWords* slips, const char* bytes, std::size_t count)
{
    unsigned char first[SLIP_LOOK] = {};
    std::memcpy(first, bytes, count < SLIP_LOOK ? count : SLIP_LOOK);
    return slip_may_open(slips, first);
}

// 1 when `keyword`, of the word's length, is a slip of `word`: compared
// without case, one byte differs, or two neighbouring bytes are swapped.
// The word itself is none.
static bool is_slip_of(const char* keyword, const char* word, std::size_t length)
{
    std::size_t first = length;
    std::size_t differ = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (ascii_upper(static_cast<unsigned char>(keyword[i])) != static_cast<unsigned char>(word[i])) {
            if (differ++ == 0)
                first = i;
        }
    }
    if (differ == 1)
        return true;
    return differ == 2 && first + 1 < length
           && ascii_upper(static_cast<unsigned char>(keyword[first])) == static_cast<unsigned char>(word[first + 1])
           && ascii_upper(static_cast<unsigned char>(keyword[first + 1])) == static_cast<unsigned char>(word[first]);
}

int match_slip(const char* line, const SlipWords* slips, std::uint32_t limit, char* keyword)
{
    // A plain keyword that the look at its first bytes passes over is none,
    // when the limit cuts no word's length: the lines read for what stands
    // before their keyword are mostly led by blanks.
    const char* p = line;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p != '"' && *p != '\\' && limit > SLIP_TOKEN_SIZE) {
        unsigned char first[SLIP_LOOK] = {};
        for (std::size_t i = 0; i < SLIP_LOOK && p[i] != '\0'; ++i)
            first[i] = static_cast<unsigned char>(p[i]);
        if (!slip_may_open(slips, first))
            return -1;
    }
    // A keyword longer than every word is none: a byte more than the
    // longest tells it, whatever the limit.
    char token[SLIP_TOKEN_SIZE + 1];
    std::int32_t position = 0;
    std::size_t length;
    next_token_sized(token, line, limit < sizeof token ? limit : sizeof token, &position, &length);
    int slip = -1;
    for (int w = 0; slips->words[w] != NULL; ++w) {
        if (slips->lengths[w] != length)
            continue;
        if (text_equal_nocase(token, slips->words[w]))
            return -1;
        if (slip < 0 && is_slip_of(token, slips->words[w], length))
            slip = w;
    }
    if (slip >= 0)
        std::memcpy(keyword, token, length + 1);
    return slip;
}
