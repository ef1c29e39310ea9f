// Case-insensitive comparison of text, folding the ASCII letters only.
//
// The tools compare keywords, types and tags without regard to case, the way
// the C locale's case-insensitive comparisons do: A-Z and a-z are the same,
// and every other byte, those from 0x80 up included, matches only itself.
// The locale is never consulted, so the result is the same on every platform.
#ifndef SUPPORT_TEXT_H
#define SUPPORT_TEXT_H

#include <cstddef>

// The byte with an ASCII lower-case letter made upper case; every other byte
// unchanged.
constexpr unsigned char ascii_upper(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}

// Like the runtime's whole-string comparison without case: <0, 0 or >0 as
// `a` sorts before, equal to or after `b`, comparing folded unsigned bytes.
int text_compare_nocase(const char* a, const char* b);

// Like the runtime's prefix comparison without case: compares at most `count`
// bytes, stopping at the first terminator.
int text_compare_prefix_nocase(const char* a, const char* b, std::size_t count);

inline bool text_equal_nocase(const char* a, const char* b)
{
    return text_compare_nocase(a, b) == 0;
}

#endif
