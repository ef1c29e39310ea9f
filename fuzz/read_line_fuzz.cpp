// Fuzzes the configuration line readers over a file of arbitrary bytes:
// - file_read_line, read to the end, each line checked against the bytes
//   it came from;
// - file_read_wanted_line, which must give exactly the lines of
//   file_read_line whose first byte the keyword table may open, in order;
// - match_keyword on every line, which must give what next_token and a
//   comparison without case give, and the same position after a match;
// - with each of two lists of slip words (the tools' five, and three more
//   words: two letters, fifteen), file_read_wanted_line again, which must
//   also give exactly the lines whose first bytes a plain look of the rules
//   wants; that look must want every line whose keyword is a slip, as
//   next_token and a plain comparison tell; and match_slip on every line,
//   which must tell the same slip, and the keyword.
//
// Input: byte 0 gives the capacity (255: the tools' 4000; else 2 to 65),
// byte 1 which of the words below the keyword table holds (a bit each),
// byte 2 the keyword limit (0 to 70), byte 3 where the rest begins: at the
// file's start (0), or that many bytes before the end of the first block
// read ahead, behind filler lines, so that the block's edge falls in it.
// The filler is read with the tools' capacity, and never wanted.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "streams.h"
#include "text.h"
#include "tokens.h"

static const char* const ALL_WORDS[] = { "AREA", "EXPORT", "GROUP", "DESCRIPTION", "SYSOP", "A", "AREAS", "ZZ" };

static constexpr const char* TOOLS_SLIPS[] = { "AREA", "EXPORT", "GROUP", "DESCRIPTION", "SYSOP", NULL };
static constexpr const char* OTHER_SLIPS[] = { "QX", "LONGESTWORDSOFA", "KEY", NULL };
static constexpr SlipWords TOOLS_SLIP_WORDS = make_slip_words(TOOLS_SLIPS);
static constexpr SlipWords OTHER_SLIP_WORDS = make_slip_words(OTHER_SLIPS);
constexpr std::size_t WORD_COUNT = sizeof ALL_WORDS / sizeof ALL_WORDS[0];
static_assert(WORD_COUNT <= 8, "one bit of byte 1 a word");

static std::string file_path;
static LineReader reader;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    file_path = std::string(scratch_dir()) + "/lines";
    return 0;
}

constexpr std::int32_t FILLER_CAPACITY = 4000;

// The filler lines before the block's edge, `size` bytes: lines no keyword
// table opens, each read whole with FILLER_CAPACITY.
static std::string filler_lines(std::size_t size)
{
    std::string filler;
    while (size - filler.size() > static_cast<std::size_t>(FILLER_CAPACITY - 1))
        filler += std::string(FILLER_CAPACITY - 2, 'f') + "\n";
    if (size > filler.size())
        filler += std::string(size - filler.size() - 1, 'f') + "\n";
    return filler;
}

// Reads the file to its end with file_read_line, checking each line against
// the bytes it came from; the first `filler` bytes with FILLER_CAPACITY and
// left out of the lines returned, the rest with `capacity`.
// A line as file_read_line gives it, and its bytes as they lie in the file.
struct ReadLine {
    std::string text;
    std::string raw;
};

static std::vector<ReadLine> read_lines(const char* bytes, std::size_t total, std::size_t filler,
                                        std::int32_t fuzz_capacity)
{
    std::vector<ReadLine> lines;
    FileHandle file = file_open(file_path.c_str(), OPEN_READ);
    FUZZ_CHECK(file != NULL);
    line_reader_start(&reader, file);
    // Exactly `capacity` bytes, none of them a NUL: a byte written past the
    // capacity shows, and so does a missing terminator.
    std::vector<char> filler_buffer(static_cast<std::size_t>(FILLER_CAPACITY));
    std::vector<char> fuzz_buffer(static_cast<std::size_t>(fuzz_capacity));
    std::size_t consumed = 0;
    for (;;) {
        std::vector<char>& buffer = consumed < filler ? filler_buffer : fuzz_buffer;
        const std::int32_t capacity = static_cast<std::int32_t>(buffer.size());
        std::memset(buffer.data(), 0xAA, buffer.size());
        std::int32_t length = file_read_line(&reader, buffer.data(), capacity);
        FUZZ_CHECK(length >= 0 && length <= capacity - 1);
        FUZZ_CHECK(buffer[static_cast<std::size_t>(length)] == '\0');
        if (length == 0) {
            // Reading never stops before the end, and the end stays the end.
            FUZZ_CHECK(consumed == total);
            FUZZ_CHECK(file_read_line(&reader, buffer.data(), capacity) == 0);
            FUZZ_CHECK(buffer[0] == '\0');
            break;
        }
        const std::size_t n = static_cast<std::size_t>(length);
        const char* line = buffer.data();
        const char* source = bytes + consumed;
        const std::size_t left = total - consumed;
        FUZZ_CHECK(n <= left);

        // The line is its bytes as they stand, or with the CR LF that ends
        // them folded to a LF.
        std::size_t raw;
        if (std::memcmp(line, source, n) == 0) {
            raw = n;
        } else {
            FUZZ_CHECK(n + 1 <= left);
            FUZZ_CHECK(std::memcmp(line, source, n - 1) == 0);
            FUZZ_CHECK(line[n - 1] == '\n');
            FUZZ_CHECK(source[n - 1] == '\r' && source[n] == '\n');
            raw = n + 1;
        }
        FUZZ_CHECK(raw <= static_cast<std::size_t>(capacity - 1));

        // A line ends after its first LF, when the capacity is full, or at
        // the end of the file.
        const void* lf = std::memchr(source, '\n', raw);
        FUZZ_CHECK(lf == NULL || lf == source + raw - 1);
        FUZZ_CHECK(lf != NULL || raw == static_cast<std::size_t>(capacity - 1) || raw == left);

        // The fold is for a CR LF that ends the line's text, and only there:
        // a NUL before it ends the text first.
        bool text_reaches_lf = std::memchr(source, '\0', raw) == NULL;
        bool ends_in_cr_lf = raw >= 2 && source[raw - 2] == '\r' && source[raw - 1] == '\n';
        FUZZ_CHECK((raw == n + 1) == (text_reaches_lf && ends_in_cr_lf));

        if (consumed >= filler)
            lines.push_back({ std::string(line, n), std::string(source, raw) });
        consumed += raw;
    }
    FUZZ_CHECK(!file_failed(file));
    file_close(file);
    return lines;
}

static char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The look at a line's first bytes, from the rules, byte by byte: whether
// the keyword of the line whose bytes in the file are `raw` may be a slip of
// one of `words`. Past the line's end every byte counts as a NUL.
static bool plain_slip_look(const char* const* words, const std::string& raw)
{
    auto at = [&raw](std::size_t i) { return i < raw.size() ? raw[i] : '\0'; };
    const char first = raw[0];
    if (first == '\n')
        return false;
    if (first == ' ' || first == '\t' || first == '"' || first == '\\')
        return true;
    for (std::size_t w = 0; words[w] != NULL; ++w) {
        const std::string word = words[w];
        if (upper(first) != word[0])
            continue;
        // Wanted unless the word itself, in any case, and a byte that
        // folds onto a blank.
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (upper(at(i)) != word[i])
                return true;
        }
        const char after = at(word.size());
        const bool folds_onto_blank = after == '\0' || after == '\x01' || after == '\x08' || after == '\t'
                                      || after == ' ' || after == '!' || after == '(' || after == ')';
        return !folds_onto_blank;
    }
    const char second = at(1);
    if (second == '\\')
        return true;
    for (std::size_t w = 0; words[w] != NULL; ++w) {
        if (upper(second) == words[w][0] || upper(second) == words[w][1])
            return true;
    }
    return false;
}

// The index of the word the keyword of `line` (taken with `limit`) is a
// slip of, from the rules: not one of the words, their length, one byte
// other or two neighbouring ones swapped, without case. -1 for none.
static int plain_slip(const std::string& line, const char* const* words, std::uint32_t limit, std::string* keyword)
{
    std::vector<char> token(limit + 1u);
    std::int32_t position = 0;
    next_token(token.data(), line.c_str(), limit, &position);
    *keyword = token.data();
    for (std::size_t w = 0; words[w] != NULL; ++w) {
        if (!keyword->empty() && text_equal_nocase(keyword->c_str(), words[w]))
            return -1;
    }
    for (std::size_t w = 0; words[w] != NULL; ++w) {
        const std::string word = words[w];
        if (keyword->size() != word.size())
            continue;
        std::vector<std::size_t> other;
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (upper((*keyword)[i]) != word[i])
                other.push_back(i);
        }
        if (other.size() == 1)
            return static_cast<int>(w);
        if (other.size() == 2 && other[1] == other[0] + 1 && upper((*keyword)[other[0]]) == word[other[1]]
            && upper((*keyword)[other[1]]) == word[other[0]])
            return static_cast<int>(w);
    }
    return -1;
}

// file_read_wanted_line gives the lines file_read_line gives whose first byte
// `wanted` maps to nonzero, byte for byte (a CR LF line, a LF once read,
// opens no keyword either way); with `slips`, `wanted` is a Keywords'
// sieve, and the lines given are those whose first byte `opens` marks, or
// whose first bytes the plain look at them wants.
static void check_wanted_lines(const std::vector<ReadLine>& lines, std::int32_t capacity, const std::uint8_t* wanted,
                               const std::uint8_t* opens, const SlipWords* slips)
{
    FileHandle file = file_open(file_path.c_str(), OPEN_READ);
    FUZZ_CHECK(file != NULL);
    line_reader_start(&reader, file);
    std::vector<char> buffer(static_cast<std::size_t>(capacity));
    for (const ReadLine& line : lines) {
        if (opens[static_cast<unsigned char>(line.raw[0])] == 0
            && (slips == NULL || !plain_slip_look(slips->words, line.raw)))
            continue;
        std::memset(buffer.data(), 0xAA, buffer.size());
        std::int32_t length = file_read_wanted_line(&reader, buffer.data(), capacity, wanted, slips);
        FUZZ_CHECK(length == static_cast<std::int32_t>(line.text.size()));
        FUZZ_CHECK(std::memcmp(buffer.data(), line.text.data(), line.text.size()) == 0);
        FUZZ_CHECK(buffer[line.text.size()] == '\0');
    }
    FUZZ_CHECK(file_read_wanted_line(&reader, buffer.data(), capacity, wanted, slips) == 0);
    FUZZ_CHECK(buffer[0] == '\0');
    FUZZ_CHECK(!file_failed(file));
    file_close(file);
}

// Every slip is wanted by the look, and match_slip tells it as the rules do.
static void check_slips(const ReadLine& line, const SlipWords* slips, std::uint32_t limit)
{
    std::string keyword;
    const int slip = plain_slip(line.text, slips->words, limit, &keyword);
    FUZZ_CHECK(slip < 0 || plain_slip_look(slips->words, line.raw));
    char found[SLIP_TOKEN_SIZE];
    FUZZ_CHECK(match_slip(line.text.c_str(), slips, limit, found) == slip);
    FUZZ_CHECK(slip < 0 || keyword == found);
}

// match_keyword is next_token and a comparison without case.
static void check_keyword(const std::string& line, const Keywords* keywords, std::uint32_t limit)
{
    std::vector<char> token(limit + 1u);
    std::int32_t token_position = 0;
    next_token(token.data(), line.c_str(), limit, &token_position);
    int want = -1;
    for (int i = 0; keywords->words[i] != NULL && want < 0; ++i) {
        if (token[0] != '\0' && text_equal_nocase(token.data(), keywords->words[i]))
            want = i;
    }
    std::int32_t position = 0;
    FUZZ_CHECK(match_keyword(line.c_str(), keywords, limit, &position) == want);
    FUZZ_CHECK(position == (want >= 0 ? token_position : 0));
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    const std::int32_t capacity = data[0] == 0xFF ? 4000 : 2 + data[0] % 64;
    const char* words[WORD_COUNT + 1];
    std::size_t count = 0;
    for (std::size_t i = 0; i < WORD_COUNT; ++i) {
        if ((data[1] >> i) & 1u)
            words[count++] = ALL_WORDS[i];
    }
    words[count] = NULL;
    const Keywords keywords = make_keywords(words);
    const std::uint32_t limit = data[2] % 71u;
    std::string file = filler_lines(data[3] == 0 ? 0 : READ_BLOCK_SIZE - data[3]);
    const std::size_t filler = file.size();
    file.append(reinterpret_cast<const char*>(data + 4), size - 4);
    FUZZ_CHECK(write_whole_file(file_path.c_str(), file.data(), file.size()));

    const std::vector<ReadLine> lines = read_lines(file.data(), file.size(), filler, capacity);
    check_wanted_lines(lines, capacity, keywords.opens, keywords.opens, NULL);
    for (const ReadLine& line : lines)
        check_keyword(line.text, &keywords, limit);
    for (const SlipWords* slips : { &TOOLS_SLIP_WORDS, &OTHER_SLIP_WORDS }) {
        const Keywords sifting = make_keywords_naming_slips(words, *slips);
        check_wanted_lines(lines, capacity, sifting.sieve, sifting.opens, slips);
        for (const ReadLine& line : lines)
            check_slips(line, slips, limit);
    }
    return 0;
}
