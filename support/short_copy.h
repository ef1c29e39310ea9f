// Short copies and inlining hints for the inner loops of the line reader and
// the tokenizer.
//
// Lines, tokens and keywords are mostly a few dozen bytes. For them the
// runtime's memcpy costs more in its call and size dispatch than in moving
// the bytes, so they are copied in a few moves of 4, 8 or 16 bytes that may
// overlap, inline. The hints make the compiler keep a common path free of
// calls (and of the frame they need) and move the rare path out of line.
#ifndef SUPPORT_SHORT_COPY_H
#define SUPPORT_SHORT_COPY_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__GNUC__)
#define HOT_INLINE inline __attribute__((always_inline))
#define COLD_OUT_OF_LINE __attribute__((noinline))
#elif defined(_MSC_VER)
#define HOT_INLINE __forceinline
#define COLD_OUT_OF_LINE __declspec(noinline)
#else
#define HOT_INLINE inline
#define COLD_OUT_OF_LINE
#endif

// The longest copy copy_short takes.
constexpr std::size_t SHORT_COPY_MAX = 64;

// Copies `length` bytes, 0 to SHORT_COPY_MAX, from `from` to `to`; the two
// must not overlap. Reads and writes only those bytes.
HOT_INLINE void copy_short(void* to, const void* from, std::size_t length)
{
    unsigned char* t = static_cast<unsigned char*>(to);
    const unsigned char* f = static_cast<const unsigned char*>(from);
    if (length > 32) {
        std::memcpy(t, f, 16);
        std::memcpy(t + 16, f + 16, 16);
        std::memcpy(t + length - 32, f + length - 32, 16);
        std::memcpy(t + length - 16, f + length - 16, 16);
    } else if (length >= 16) {
        std::memcpy(t, f, 16);
        std::memcpy(t + length - 16, f + length - 16, 16);
    } else if (length >= 8) {
        std::uint64_t head;
        std::uint64_t tail;
        std::memcpy(&head, f, 8);
        std::memcpy(&tail, f + length - 8, 8);
        std::memcpy(t, &head, 8);
        std::memcpy(t + length - 8, &tail, 8);
    } else if (length >= 4) {
        std::uint32_t head;
        std::uint32_t tail;
        std::memcpy(&head, f, 4);
        std::memcpy(&tail, f + length - 4, 4);
        std::memcpy(t, &head, 4);
        std::memcpy(t + length - 4, &tail, 4);
    } else if (length > 0) {
        t[0] = f[0];
        t[length / 2] = f[length / 2];
        t[length - 1] = f[length - 1];
    }
}

#endif
