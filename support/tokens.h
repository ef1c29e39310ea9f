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
// - SlipWords, built at compile time by make_slip_words, and match_slip,
//   which tells a keyword that is a slip of one of them (EXPROT for
//   EXPORT), with slip_may_open, the look at a line's first bytes that
//   passes over most lines without reading them;
// - char_in_set, the group letters' test.
#ifndef SUPPORT_TOKENS_H
#define SUPPORT_TOKENS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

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

constexpr int KEYWORDS_MAX = 16;

// Slips. A keyword is a slip of a word when it is not one of the words
// itself (compared without case) but has the word's length and, compared
// without case, differs from it in one byte, or by two neighbouring bytes
// swapped: EXPROT, EXPORX and XXPORT are slips of EXPORT, ARE4 and RAEA of
// AREA. The keyword is the line's first token, as next_token takes it.
//
// SlipWords holds the words, ended by NULL: at most KEYWORDS_MAX, each of 2
// to SLIP_WORD_LONGEST upper-case ASCII letters, no two with one initial and
// none the start of another (the look at a line's first bytes relies on
// both). Build it with make_slip_words, at compile time: a list that breaks
// these rules fails the build there.
constexpr std::size_t SLIP_WORD_LONGEST = 15;
// The bytes of a line slip_may_open looks at: the longest word and the byte
// after it.
constexpr std::size_t SLIP_LOOK = SLIP_WORD_LONGEST + 1;
// A buffer that holds any keyword match_slip finds, and its terminator.
constexpr std::size_t SLIP_TOKEN_SIZE = SLIP_WORD_LONGEST + 1;

// What a line's first byte says, in SlipWords::opens (and in a Keywords'
// sieve): the line is a LF alone; the keyword may stand behind it or be
// escaped (a blank, a double quote, a backslash); the second byte tells (any
// byte not named here); or it is the initial of word n, in either case
// (SLIP_OPENS_WORD + n).
enum SlipOpens : std::uint8_t { SLIP_OPENS_NOTHING = 0, SLIP_OPENS_ANY = 1, SLIP_OPENS_OTHER = 2, SLIP_OPENS_WORD = 3 };

struct SlipWords {
    const char* const* words;
    std::uint8_t lengths[KEYWORDS_MAX];
    std::uint8_t opens[256];
    // For a line whose first byte is SLIP_OPENS_OTHER: nonzero for a second
    // byte that may stand where a word's first or second letter does (either
    // letter of any word, in either case) or escape it (a backslash).
    std::uint8_t seconds[256];
    // Each word and the byte after it as a load of 8 bytes from memory puts
    // them in a word on this machine (bytes 0 to 7, then 8 to 15), the
    // letters in lower case and the byte after them a blank; and the masks
    // that keep those bytes, the byte after the letters without its bits 0
    // and 3 (so that a tab compares as a blank, see slip_may_open).
    std::uint64_t heads[KEYWORDS_MAX];
    std::uint64_t head_masks[KEYWORDS_MAX];
    std::uint64_t tails[KEYWORDS_MAX];
    std::uint64_t tail_masks[KEYWORDS_MAX];
};

// Never defined: a call of it while a constant is made stops the build there.
void slip_words_break_the_rules();

// `value` at byte `index` (0 to 7) of a word that a load from memory makes.
constexpr std::uint64_t loaded_byte(std::uint64_t value, std::size_t index)
{
#if defined(__BYTE_ORDER__) && defined(__ORDER_BIG_ENDIAN__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return value << (8 * (7 - index));
#else
    return value << (8 * index);
#endif
}

// Puts `value` at byte `index` (0 to 15) of the word's compare, under `mask`.
constexpr void set_slip_byte(SlipWords* slips, int word, std::size_t index, std::uint64_t value, std::uint64_t mask)
{
    if (index < 8) {
        slips->heads[word] |= loaded_byte(value, index);
        slips->head_masks[word] |= loaded_byte(mask, index);
    } else {
        slips->tails[word] |= loaded_byte(value, index - 8);
        slips->tail_masks[word] |= loaded_byte(mask, index - 8);
    }
}

constexpr SlipWords make_slip_words(const char* const* words)
{
    SlipWords slips{ words, {}, {}, {}, {}, {}, {}, {} };
    for (unsigned char& opens : slips.opens)
        opens = SLIP_OPENS_OTHER;
    for (const char* c = " \t\"\\"; *c != '\0'; ++c)
        slips.opens[static_cast<unsigned char>(*c)] = SLIP_OPENS_ANY;
    slips.opens[static_cast<unsigned char>('\n')] = SLIP_OPENS_NOTHING;
    slips.seconds[static_cast<unsigned char>('\\')] = 1;
    for (int i = 0; words[i] != NULL; ++i) {
        std::size_t length = 0;
        for (; words[i][length] != '\0'; ++length) {
            const unsigned char letter = static_cast<unsigned char>(words[i][length]);
            if (letter < 'A' || letter > 'Z' || length == SLIP_WORD_LONGEST)
                slip_words_break_the_rules();
            set_slip_byte(&slips, i, length, letter | 0x20u, 0xFF);
            if (length < 2) {
                slips.seconds[letter] = 1;
                slips.seconds[letter | 0x20u] = 1;
            }
        }
        set_slip_byte(&slips, i, length, ' ', 0xF6);
        if (length < 2)
            slip_words_break_the_rules();
        slips.lengths[i] = static_cast<std::uint8_t>(length);
        const unsigned char initial = static_cast<unsigned char>(words[i][0]);
        if (slips.opens[initial] != SLIP_OPENS_OTHER)
            slip_words_break_the_rules();
        slips.opens[initial] = static_cast<std::uint8_t>(SLIP_OPENS_WORD + i);
        slips.opens[initial | 0x20u] = static_cast<std::uint8_t>(SLIP_OPENS_WORD + i);
    }
    for (int i = 0; words[i] != NULL; ++i) {
        for (int j = 0; words[j] != NULL; ++j) {
            std::size_t same = 0;
            while (words[i][same] != '\0' && words[i][same] == words[j][same])
                ++same;
            if (i != j && words[i][same] == '\0')
                slip_words_break_the_rules();
        }
    }
    return slips;
}

// The 8 bytes from `bytes`, as a load from memory puts them in a word.
inline std::uint64_t load_word(const unsigned char* bytes)
{
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The look at a line's first bytes: 0 when its keyword cannot be a slip of
// one of `slips`' words, else 1 (it may be: match_slip tells). `bytes` are
// the line's first SLIP_LOOK bytes as they lie in the file (no CR LF fold),
// NULs standing for any past its end; bytes after a LF never change the
// result. `opens` is slips->opens[bytes[0]]. It is 0 exactly when
// - the line is a LF alone; or
// - its first byte is a word's initial, in either case, and the line opens
//   with that word, in any case, and then one of NUL, \x01, \x08, tab,
//   blank, '!', '(' and ')' (the bytes that fold onto a blank; no word is
//   the start of another, so none of them can be a slip); or
// - its first byte is none of these, nor a blank, a double quote or a
//   backslash, and its second is no byte of slips->seconds.
// So a line led by one of the words and a blank, a LF, a CR LF and a
// comment opening "; " are known without being read.
inline int slip_may_open_as(const SlipWords* slips, std::uint8_t opens, const unsigned char* bytes)
{
    if (opens < SLIP_OPENS_WORD)
        return opens == SLIP_OPENS_ANY || (opens == SLIP_OPENS_OTHER && slips->seconds[bytes[1]] != 0);
    // Every ASCII letter to lower case; no other byte becomes one.
    constexpr std::uint64_t FOLD = 0x2020202020202020u;
    const int w = opens - SLIP_OPENS_WORD;
    if ((((load_word(bytes) | FOLD) ^ slips->heads[w]) & slips->head_masks[w]) != 0)
        return 1;
    const std::uint64_t tail_mask = slips->tail_masks[w];
    return tail_mask != 0 && (((load_word(bytes + 8) | FOLD) ^ slips->tails[w]) & tail_mask) != 0;
}

inline int slip_may_open(const SlipWords* slips, const unsigned char* bytes)
{
    return slip_may_open_as(slips, slips->opens[bytes[0]], bytes);
}

// slip_may_open for the first `count` bytes of a line that ends there (at
// its LF, at the end of the file, or where a reader's room cuts it): the
// bytes past them count as NULs.
int slip_may_open_within(const SlipWords* slips, const char* bytes, std::size_t count);

// The index in slips->words of the word that the keyword opening `line`,
// as next_token would take it from position 0 with `limit`, is a slip of (the
// first such word); -1 when it is none, or is one of the words itself. The
// keyword goes to `keyword`, SLIP_TOKEN_SIZE bytes, when it is a slip.
int match_slip(const char* line, const SlipWords* slips, std::uint32_t limit, char* keyword);

// The keywords a reader acts on: `words`, at most KEYWORDS_MAX of them, each
// of 1 to 62 upper-case ASCII letters, ended by NULL, with their lengths; and
// for every byte whether a line opening with it may name one of them: the
// words' initials in either case, and the blanks, quote and backslash behind
// which any keyword may stand. So most lines are known on their first byte.
// Built with make_keywords_naming_slips, for a pass that also looks for
// slips of `slips`' words: `sieve` gives 1 for every byte of `opens`, and
// for every other its SlipWords::opens (file_read_wanted_line reads it).
// Built with make_keywords, `sieve` is `opens` and `slips` NULL. Build it at
// compile time; more words than KEYWORDS_MAX make the build fail there.
struct Keywords {
    const char* const* words;
    std::uint8_t lengths[KEYWORDS_MAX];
    std::uint8_t opens[256];
    std::uint8_t sieve[256];
    const SlipWords* slips;
};

constexpr Keywords make_keywords(const char* const* words)
{
    Keywords keywords{ words, {}, {}, {}, NULL };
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
    for (int c = 0; c < 256; ++c)
        keywords.sieve[c] = keywords.opens[c];
    return keywords;
}

constexpr Keywords make_keywords_naming_slips(const char* const* words, const SlipWords& slips)
{
    Keywords keywords = make_keywords(words);
    keywords.slips = &slips;
    for (int c = 0; c < 256; ++c) {
        if (keywords.opens[c] == 0)
            keywords.sieve[c] = slips.opens[c];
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
