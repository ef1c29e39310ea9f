// make_prefs SEED AREAS OUTPUT: writes a generated configuration of AREAS
// echo areas to OUTPUT. The same arguments give the same bytes every time.
#include <cstdio>
#include <cstdlib>

#include "prefs_generator.h"
#include "streams.h"

// A whole decimal number from 0 to `max`; 0 when `text` is not one.
static int parse_count(const char* text, unsigned long long max, unsigned long long* value)
{
    char* end = NULL;
    if (text[0] < '0' || text[0] > '9')
        return 0;
    *value = std::strtoull(text, &end, 10);
    return *end == '\0' && *value <= max;
}

int main(int argc, char* argv[])
{
    unsigned long long seed = 0;
    unsigned long long areas = 0;
    if (argc != 4 || !parse_count(argv[1], 0xFFFFFFFFu, &seed)
        || !parse_count(argv[2], 100000000u, &areas)) {
        std::fprintf(stderr, "usage: make_prefs SEED AREAS OUTPUT\n");
        return 2;
    }
    FileHandle out = file_open(argv[3], OPEN_WRITE);
    if (out == NULL) {
        std::fprintf(stderr, "make_prefs: cannot create %s\n", argv[3]);
        return 1;
    }
    generate_prefs(out, seed, static_cast<std::uint32_t>(areas));
    if (!file_close_checked(out)) {
        std::fprintf(stderr, "make_prefs: failed to write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
