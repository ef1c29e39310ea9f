/*
 * Builds a configuration as text in one static block and hands that block to the output stream
 * when a finished line leaves too little room, and once more at the end. generate_prefs resets the
 * shared state, then writes the global section and the areas in index order. Random choices draw
 * from the one sequence in gen, so the order of draws is part of the result: a draw added, dropped
 * or moved changes the bytes that follow. With a single gen, two generations cannot overlap.
 */
#include "prefs_generator.h"

#include <cstring>

namespace {

// The file is built in a fixed block and written a block at a time.
constexpr std::size_t BLOCK_SIZE = 65536;
// Far more than any one generated line needs: a block never overflows when
// it is flushed once it holds less than this room.
constexpr std::size_t LINE_ROOM = 2048;

// `used` is the number of bytes waiting in `block` and the place of the next one. It is at most
// BLOCK_SIZE - LINE_ROOM when a line begins.
struct Generator {
    FileHandle out;
    std::uint64_t state;
    std::size_t used;
    char block[BLOCK_SIZE];
};

}  // namespace

static Generator gen;

// splitmix64: a few operations a number, and the same sequence everywhere.
static std::uint64_t next_random()
{
    // Only this addition advances the sequence; the mixing below works on a copy. Unsigned
    // wraparound is relied on, and a seed of 0 works because the addition comes first.
    gen.state += 0x9E3779B97F4A7C15u;
    std::uint64_t z = gen.state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

// 0 to n - 1.
static std::uint32_t pick(std::uint32_t n)
{
    // `n` must not be 0. Each call uses up one number of the sequence, even for n = 1.
    return static_cast<std::uint32_t>(next_random() % n);
}

// True for draws 0 to percent - 1, so chance(6) holds for 6 values in 100. It costs one draw
// whichever way it falls.
static bool chance(std::uint32_t percent)
{
    return pick(100) < percent;
}

// One entry of a NULL-terminated list, each as likely as the others.
static const char* pick_from(const char* const* list)
{
    // The list needs at least one entry before its NULL, or pick would divide by zero.
    std::uint32_t count = 0;
    while (list[count] != NULL)
        ++count;
    return list[pick(count)];
}

// A failed write is not noticed here: the block is emptied regardless, and the caller finds the
// failure when it closes the stream.
static void flush_block()
{
    file_write(gen.out, gen.block, static_cast<std::int32_t>(gen.used));
    gen.used = 0;
}

// Neither this nor put_text checks for room; both rely on end_line having left LINE_ROOM bytes for
// the line.
static void put_char(char c)
{
    gen.block[gen.used++] = c;
}

static void put_text(const char* text)
{
    std::size_t length = std::strlen(text);
    std::memcpy(gen.block + gen.used, text, length);
    gen.used += length;
}

static void put_number(std::uint32_t n)
{
    // Ten digits hold the largest 32-bit value, 4294967295. Digits come out lowest first, so 305
    // is stored as 5, 0, 3 and written backwards; the do loop makes 0 give one digit.
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (count > 0)
        put_char(digits[--count]);
}

// Upper case mostly, as the tosser writes it; hand-edited lines vary.
static void put_keyword(const char* keyword)
{
    // One draw settles the whole word: AREA becomes "area" below 6, "Area" from 6 to 11, and stays
    // "AREA" from 12 up.
    std::uint32_t style = pick(100);
    for (const char* p = keyword; *p != '\0'; ++p) {
        char c = *p;
        bool lower = style < 6 || (style < 12 && p != keyword);
        if (lower && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        put_char(c);
    }
}

static void put_blank()
{
    std::uint32_t kind = pick(100);
    if (kind < 80)
        put_char(' ');
    else if (kind < 88)
        put_char('\t');
    else if (kind < 95)
        put_text("  ");
    else
        put_text(" \t");
}

static void end_line()
{
    // This draw happens for fixed lines and empty ones too, so adding even a constant line shifts
    // the sequence.
    if (chance(6))
        put_char('\r');
    put_char('\n');
    // Flushing happens only between lines, once more than 63488 bytes are held, so the next line
    // starts with at least 2048 free.
    if (gen.used > BLOCK_SIZE - LINE_ROOM)
        flush_block();
}

static const char* const TAG_PREFIXES[] = {
    "FIDO", "NET", "LOCAL", "ZONE2", "EURO", "R50", "HUB", "TECH", "ADM", "INFO", NULL,
};

static const char* const TAG_WORDS[] = {
    "SYSOP", "CHAT", "LINUX", "HAM", "RADIO", "BOOKS", "MUSIC", "CODE", "PASCAL", "COOKING",
    "TRAVEL", "FILES", "NEWS", "WEATHER", "CARS", "GAMES", "HARDWARE", "MODEMS", "POLITICS",
    "HUMOR", "SCIENCE", "HISTORY", "ASTRO", "PHOTO", "RETRO", "GARDEN", "CHESS", "SPORT",
    "NODELIST", "POINTS", NULL,
};

static const char* const DESCRIPTION_WORDS[] = {
    "chat", "area", "for", "the", "local", "sysops", "news", "and", "talk", "about", "old",
    "computers", "radio", "books", "music", "files", "announcements", "help", "questions",
    "of", "region", "network", "moderated", "echo", "games", "software", "weather", NULL,
};

// Each pair of backslashes in the source is one in the output, so these paths reach the file with
// their backslashes doubled.
static const char* const BASE_DIRS[] = {
    "C:\\\\FIDO\\\\ECHO\\\\", "D:\\\\MAIL\\\\JAM\\\\", "E:\\\\BASES\\\\", "C:\\\\FIDO\\\\MSG\\\\",
    NULL,
};

static const char* const FIRST_NAMES[] = { "Mira", "Anton", "Jules", "Oksana", "Peer", NULL };
static const char* const LAST_NAMES[] = { "Velmar", "Harrow", "Lindqvist", "Okafor", NULL };

static void put_address(std::uint32_t zone, std::uint32_t net, std::uint32_t node)
{
    put_number(zone);
    put_char(':');
    put_number(net);
    put_char('/');
    put_number(node);
}

static void put_node()
{
    std::uint32_t flag = pick(100);
    if (flag < 4)
        put_char('!');
    else if (flag < 8)
        put_char('%');
    // Zone is 2 or a draw from 1 to 5, net is 5000 to 5099 or 100 to 9999, and node starts at 1,
    // so no part of an address is 0.
    std::uint32_t zone = chance(80) ? 2 : 1 + pick(5);
    std::uint32_t net = chance(60) ? 5000 + pick(100) : 100 + pick(9900);
    put_address(zone, net, 1 + pick(chance(50) ? 100 : 9999));
    if (chance(10)) {
        put_char('.');
        put_number(1 + pick(99));
    }
}

// A DOS-sized base name from the area's index, the same for a tag each run.
static void put_base_name(std::uint32_t index)
{
    const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Makes no draw, so the name depends on the index alone, whatever the seed. Adding 1 keeps
    // index 0 from giving a product of 0 and the name "AAAAAAAA".
    std::uint64_t n = (index + 1u) * 0x9E3779B97F4A7C15u;
    for (int i = 0; i < 8; ++i) {
        put_char(letters[n % 36]);
        n /= 36;
    }
}

static void put_path(std::uint32_t index)
{
    // The quotes are needed because this path contains blanks, which would otherwise split it into
    // several fields.
    if (chance(8)) {
        put_text("\"D:\\\\MAIL\\\\Echo Bases\\\\");
        put_text(pick_from(TAG_WORDS));
        put_char(' ');
        put_number(index);
        put_char('"');
        return;
    }
    put_text(pick_from(BASE_DIRS));
    put_base_name(index);
}

static void put_type()
{
    std::uint32_t kind = pick(100);
    if (kind < 42)
        put_text("JAM");
    else if (kind < 64)
        put_text("MSG");
    else if (kind < 88)
        put_text("Squish");
    else if (kind < 92)
        put_text("jam");
    else if (kind < 96)
        put_text("msg");
    else
        put_text("Passthru");
}

static void put_area_line(std::uint32_t index)
{
    if (chance(3))
        put_char('\t');
    put_keyword("AREA");
    put_blank();
    put_text(pick_from(TAG_PREFIXES));
    put_char('.');
    put_text(pick_from(TAG_WORDS));
    if (chance(30)) {
        put_char('.');
        put_text(pick_from(TAG_WORDS));
    }
    // The index follows the last word directly, as in "FIDO.CHAT17". Tags without it can repeat
    // between areas.
    if (chance(60))
        put_number(index);
    put_blank();
    put_address(2, 5020, 1042);
    put_blank();
    put_type();
    put_blank();
    put_path(index);
    if (chance(10)) {
        put_blank();
        put_text("-$m");
        put_number(100 * (1 + pick(20)));
    }
    end_line();
}

// The node count runs from 1 to 20: draws of 19 and 19 give 1 + 361 / 19 = 20, while any product
// below 19 gives a single node.
static void put_export_line()
{
    put_keyword("EXPORT");
    // Most areas go to a handful of nodes, a few to many.
    std::uint32_t nodes = 1 + pick(20) * pick(20) / 19;
    for (std::uint32_t i = 0; i < nodes; ++i) {
        put_blank();
        put_node();
    }
    end_line();
}

static void put_group_line()
{
    put_keyword("GROUP");
    put_blank();
    char letter = static_cast<char>('A' + pick(6) * pick(5) / 2);
    if (chance(10))
        letter = static_cast<char>(letter - 'A' + 'a');
    put_char(letter);
    end_line();
}

static void put_description_line()
{
    put_keyword("DESCRIPTION");
    put_blank();
    std::uint32_t words = 1 + pick(5);
    if (chance(85)) {
        put_char('"');
        for (std::uint32_t i = 0; i < words; ++i) {
            if (i > 0)
                put_char(' ');
            put_text(pick_from(DESCRIPTION_WORDS));
        }
        // Puts escaped quotes inside the quoted text, so a reader must not end the field at the
        // first quote character it meets.
        if (chance(2))
            put_text(" \\\"quoted\\\"");
        put_char('"');
    } else {
        // Unquoted: only the first word is the description.
        for (std::uint32_t i = 0; i < words; ++i) {
            if (i > 0)
                put_char(' ');
            put_text(pick_from(DESCRIPTION_WORDS));
        }
    }
    end_line();
}

static void put_area(std::uint32_t index)
{
    // Index 0 opens uplink 1 and index 250 opens uplink 2. The comment line makes no draw of its
    // own beyond the one in end_line.
    if (index % 250 == 0) {
        put_text("; Areas from uplink ");
        put_number(index / 250 + 1);
        end_line();
    }
    put_area_line(index);
    std::uint32_t roll = pick(100);
    // One draw picks the count: 26 in 100 areas get no EXPORT line, 52 get one, 16 get two and 6
    // get three.
    std::uint32_t exports = roll < 26 ? 0 : roll < 78 ? 1 : roll < 94 ? 2 : 3;
    for (std::uint32_t i = 0; i < exports; ++i)
        put_export_line();
    if (chance(85))
        put_group_line();
    roll = pick(100);
    std::uint32_t descriptions = roll < 30 ? 0 : roll < 85 ? 1 : 2;
    for (std::uint32_t i = 0; i < descriptions; ++i)
        put_description_line();
    // Usually a separator line follows the area, sometimes holding only a space and a tab;
    // otherwise the next area starts directly below.
    if (chance(90)) {
        if (chance(5))
            put_text(" \t");
        end_line();
    }
}

static void put_globals(std::uint64_t seed, std::uint32_t areas)
{
    put_text("; velmar.prefs of a generated hub: ");
    put_number(areas);
    put_text(" echo areas, seed ");
    // The banner shows the low 32 bits of the seed. make_prefs accepts no larger seed, so its
    // files show it whole.
    put_number(static_cast<std::uint32_t>(seed));
    end_line();
    put_text("; Every name, address and path below is made up.");
    end_line();
    put_char(';');
    end_line();
    end_line();
    put_keyword("SYSOP");
    put_text(" \"");
    put_text(pick_from(FIRST_NAMES));
    put_char(' ');
    put_text(pick_from(LAST_NAMES));
    put_char('"');
    end_line();
    put_text("ADDRESS 2:5020/1042");
    end_line();
    put_text("ADDRESS 2:5020/1042.1");
    end_line();
    put_text("INBOUND\tC:\\\\FIDO\\\\IN");
    end_line();
    put_text("OUTBOUND\tC:\\\\FIDO\\\\OUT");
    end_line();
    put_text("LOGFILE C:\\\\FIDO\\\\LOG\\\\TOSS.LOG");
    end_line();
    put_text("LOGLEVEL 3");
    end_line();
    put_text("DUPEHISTORY 20000");
    end_line();
    end_line();
    put_text("; Templates: never written");
    end_line();
    put_text("AREA DEFAULT 2:5020/1042 JAM C:\\\\FIDO\\\\ECHO\\\\DEFAULT");
    end_line();
    put_text("EXPORT 2:5020/1 2:5020/2");
    end_line();
    // Lower-case keyword and mixed-case tag: is_template_tag ignores case and accepts an
    // underscore after DEFAULT, so this counts as a template like the one above.
    put_text("area Default_Msg 2:5020/1042 MSG C:\\\\FIDO\\\\MSG\\\\DEFAULT");
    end_line();
    put_text("AREA BAD 2:5020/1042 MSG C:\\\\FIDO\\\\BAD");
    end_line();
    put_text("DESCRIPTION \"Bad messages\"");
    end_line();
    end_line();
}

void generate_prefs(FileHandle out, std::uint64_t seed, std::uint32_t areas)
{
    // All three fields are set afresh, so a second call in the same process repeats the first
    // one's bytes for the same arguments.
    gen.out = out;
    gen.state = seed;
    gen.used = 0;
    put_globals(seed, areas);
    for (std::uint32_t i = 0; i < areas; ++i)
        put_area(i);
    // Writes the tail that never reached end_line's threshold; without it a small configuration
    // would leave the file empty.
    flush_block();
}
