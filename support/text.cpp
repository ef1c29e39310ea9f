/*
 * One bounded loop over folded bytes serves both the prefix and the whole-string comparison.
 */
#include "text.h"

int text_compare_prefix_nocase(const char* a, const char* b, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        unsigned char ca = ascii_upper(static_cast<unsigned char>(a[i]));
        unsigned char cb = ascii_upper(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        // The bytes are equal here, so both strings end together.
        if (ca == '\0')
            return 0;
    }
    return 0;
}

int text_compare_nocase(const char* a, const char* b)
{
    // -1 becomes the largest size_t, leaving a difference or the terminator to end the loop.
    return text_compare_prefix_nocase(a, b, static_cast<std::size_t>(-1));
}
