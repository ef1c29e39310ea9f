#include "tokens.h"

#include "text.h"

static bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

int next_token(char* dest, const char* line, std::uint32_t limit, std::int32_t* position)
{
    if (limit == 0)
        return 0;
    std::int32_t pos = *position;
    while (is_blank(line[pos]))
        ++pos;

    bool quoted = line[pos] == '"';
    if (quoted)
        ++pos;

    std::uint32_t stored = 0;
    for (;;) {
        char c = line[pos];
        if (c == '\0' || c == '\n' || stored == limit - 1)
            break;
        if (quoted ? c == '"' : is_blank(c))
            break;
        if (c == '\\' && line[pos + 1] != '\0' && line[pos + 1] != '\n') {
            dest[stored++] = line[pos + 1];
            pos += 2;
        } else {
            dest[stored++] = c;
            ++pos;
        }
    }
    dest[stored] = '\0';

    if (is_blank(line[pos]) || line[pos] == '"')
        ++pos;
    *position = pos;
    return (stored > 0 || quoted) ? 1 : 0;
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
