// UTF-8 decoded as a WHATWG decoder does, JavaScript's white space, and
// the lower case ENiGMA keys its tags by (lower_table.inc).
#include "unicode_text.h"

#include "tag_set.h"

namespace {

// js_lower finds a run by bisection, so the table has to be in ascending order of `first`. A code
// point belongs to its run only when it is a whole number of `step`s past `first`, and `step` must
// not be 0 because it is a divisor there.
struct LowerRun {
    std::uint32_t first, last;
    std::int32_t offset;
    std::uint32_t step;
};

// For a lower case that one offset can't give. Fewer than three code points are ended by a 0, and
// js_lower looks here first, so an entry wins over a run covering the same code point.
struct LowerLonger {
    std::uint32_t code_point;
    std::uint32_t lower[3];
};

#include "lower_table.inc"

constexpr std::size_t RUNS = sizeof LOWER_RUNS / sizeof LOWER_RUNS[0];

// The UTF-8 bytes of a code point at `out`; returns how many (1 to 4).
std::size_t put_utf8(std::uint32_t cp, unsigned char* out)
{
    // The caller must have 4 bytes free at `out`, as nothing here checks the room.
    if (cp < 0x80) {
        out[0] = static_cast<unsigned char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        // U+03C3 gives 0xC0 | 0x0F and then 0x80 | 0x03, the bytes CF 83.
        out[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
    out[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 4;
}

}  // namespace

// Returns 0 both at the end of the text and at a malformed sequence, leaving `*position` and
// `*code_point` as they were. `*position` must not exceed `length`, or the count of bytes left
// would wrap round.
int utf8_next(const char* text, std::size_t length, std::size_t* position, std::uint32_t* code_point)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text) + *position;
    const std::size_t left = length - *position;
    if (left == 0)
        return 0;
    const unsigned char lead = p[0];
    if (lead < 0x80) {
        *code_point = lead;
        *position += 1;
        return 1;
    }
    std::size_t count;
    std::uint32_t cp;
    // The second byte's range: it rules out the overlong forms, the
    // surrogates and what lies past U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        count = 2;
        cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 3;
        cp = lead & 0x0Fu;
        if (lead == 0xE0)
            low = 0xA0;
        // Without this limit ED A0 80 would decode to U+D800, a surrogate.
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        count = 4;
        cp = lead & 0x07u;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (left < count)
        return 0;
    for (std::size_t i = 1; i < count; ++i) {
        const unsigned char c = p[i];
        if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF))
            return 0;
        // For E2 82 AC, cp goes from 2 to 0x82 and then to 0x20AC.
        cp = (cp << 6) | (c & 0x3Fu);
    }
    *code_point = cp;
    *position += count;
    return 1;
}

int is_utf8(const char* text, std::size_t length)
{
    std::size_t position = 0;
    std::uint32_t cp;
    // Testing the position first means that a 0 from utf8_next can only be a malformed sequence;
    // an empty text passes.
    while (position < length) {
        if (!utf8_next(text, length, &position, &cp))
            return 0;
    }
    return 1;
}

int is_js_white(std::uint32_t cp)
{
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) ||
           cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000 || cp == 0xFEFF;
}

// The walk stops at a malformed sequence just as at the end, so white space after one isn't
// reported.
int holds_js_white(const char* text, std::size_t length)
{
    std::size_t position = 0;
    std::uint32_t cp;
    while (utf8_next(text, length, &position, &cp)) {
        if (is_js_white(cp))
            return 1;
    }
    return 0;
}

// An empty text counts as all white; a malformed one does not.
int is_all_js_white(const char* text, std::size_t length)
{
    std::size_t position = 0;
    std::uint32_t cp;
    while (position < length) {
        if (!utf8_next(text, length, &position, &cp) || !is_js_white(cp))
            return 0;
    }
    return 1;
}

std::size_t js_lower(std::uint32_t cp, std::uint32_t lower[3])
{
    for (const LowerLonger& longer : LOWER_LONGER) {
        if (longer.code_point == cp) {
            std::size_t count = 0;
            while (count < 3 && longer.lower[count] != 0) {
                lower[count] = longer.lower[count];
                ++count;
            }
            return count;
        }
    }
    // The last run that starts at or before the code point.
    std::size_t low = 0, high = RUNS;
    // Runs below `low` start at or before cp, and runs from `high` on start after it, so `low`
    // ends as the number of runs that start at or before cp.
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (LOWER_RUNS[middle].first <= cp)
            low = middle + 1;
        else
            high = middle;
    }
    lower[0] = cp;
    if (low != 0) {
        const LowerRun& run = LOWER_RUNS[low - 1];
        // A code point in the gap after a run, or between its steps, stays as it is: with `first`
        // 0x100 and `step` 2, 0x101 leaves remainder 1.
        if (cp <= run.last && (cp - run.first) % run.step == 0)
            lower[0] = static_cast<std::uint32_t>(static_cast<std::int32_t>(cp) + run.offset);
    }
    return 1;
}

// Hashes the lower-cased UTF-8 bytes, so tags differing only in case get the same hash. On 0, for
// malformed or too long a tag, `*hash` is not set.
int js_lower_hash(const char* tag, std::size_t length, std::uint64_t* hash)
{
    constexpr std::uint32_t SMALL_SIGMA = 0x03C3, FINAL_SIGMA = 0x03C2;
    // A code point of 2 bytes lower-cases to at most 3 code points of 3
    // bytes: room for every tag of 99 bytes and more.
    unsigned char folded[4 * 3 * 100];
    std::size_t used = 0;
    std::size_t position = 0;
    while (position < length) {
        std::uint32_t cp;
        if (!utf8_next(tag, length, &position, &cp))
            return 0;
        std::uint32_t lower[3];
        const std::size_t count = js_lower(cp, lower);
        for (std::size_t i = 0; i < count; ++i) {
            // Asks for 4 bytes, the most put_utf8 writes, even when the next code point needs
            // fewer.
            if (used + 4 > sizeof folded)
                return 0;
            // JavaScript picks the final sigma by its place in the word; folding both forms into
            // one keeps the hash independent of that place.
            used += put_utf8(lower[i] == FINAL_SIGMA ? SMALL_SIGMA : lower[i], folded + used);
        }
    }
    *hash = tag_hash(reinterpret_cast<const char*>(folded), used);
    return 1;
}
