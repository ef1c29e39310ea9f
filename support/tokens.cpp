#include "tokens.h"

#include "text.h"

#include <cstring>

// Which bytes end a run of ordinary token text: for a plain token and for a
// quoted one. The backslash ends both, to be looked at; NUL and LF end both
// for good.
enum : std::uint8_t { ENDS_PLAIN = 1, ENDS_QUOTED = 2 };

namespace {

struct ByteClasses {
    std::uint8_t of[256];
};

}  // namespace

static constexpr ByteClasses make_byte_classes()
{
    ByteClasses classes{};
    classes.of[static_cast<unsigned char>('\0')] = ENDS_PLAIN | ENDS_QUOTED;
    classes.of[static_cast<unsigned char>('\n')] = ENDS_PLAIN | ENDS_QUOTED;
    classes.of[static_cast<unsigned char>('\\')] = ENDS_PLAIN | ENDS_QUOTED;
    classes.of[static_cast<unsigned char>(' ')] = ENDS_PLAIN;
    classes.of[static_cast<unsigned char>('\t')] = ENDS_PLAIN;
    classes.of[static_cast<unsigned char>('"')] = ENDS_QUOTED;
    return classes;
}

static constexpr ByteClasses BYTE_CLASSES = make_byte_classes();

static bool is_blank(unsigned char c)
{
    return c == ' ' || c == '\t';
}

int next_token(char* dest, const char* line, std::uint32_t limit, std::int32_t* position)
{
    if (limit == 0)
        return 0;
    const unsigned char* start = reinterpret_cast<const unsigned char*>(line);
    const unsigned char* p = start + *position;
    while (is_blank(*p))
        ++p;

    bool quoted = *p == '"';
    if (quoted)
        ++p;
    const std::uint8_t ends = quoted ? ENDS_QUOTED : ENDS_PLAIN;

    // The token is copied a run of ordinary bytes at a time; the run is
    // measured before it is cut to the room left.
    char* to = dest;
    std::size_t room = limit - 1;
    for (;;) {
        const unsigned char* run = p;
        while ((BYTE_CLASSES.of[*p] & ends) == 0)
            ++p;
        std::size_t length = static_cast<std::size_t>(p - run);
        if (length >= room) {
            std::memcpy(to, run, room);
            to += room;
            p = run + room;
            break;
        }
        std::memcpy(to, run, length);
        to += length;
        room -= length;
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
    return (to != dest || quoted) ? 1 : 0;
}

int first_token_may_start(const char* line, const char* initials)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(line);
    while (is_blank(*p))
        ++p;
    if (*p == '"' || *p == '\\')
        return 1;
    return char_in_set(*p, initials);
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
