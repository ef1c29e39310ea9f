// Each reader's form, read back by a plain model of that reader: generated
// configurations full of the areas readers trip over go through Tolvane with
// --for, and what the model reads must be what the configuration defines.
// Every area the default form writes is read right or left out with one
// warning; nothing is read that the configuration does not hold.
#include <cctype>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "areas_readers.h"
#include "test_files.h"
#include "tolvane.h"

namespace {

const char* const READERS[] = { "golded", "msged", "gossiped", "fidogate", "enigma", "squish", "scfg" };
constexpr int READER_COUNT = sizeof READERS / sizeof READERS[0];

// Has to agree with the nodes column of READER_FORMS: for a name not listed here check_run demands
// that the model read no nodes, and skips the comparison of entry warnings.
bool reads_nodes(const std::string& reader)
{
    return reader == "fidogate" || reader == "enigma" || reader == "squish";
}

// check_run uses this to choose the origin it expects and to accept a pass-through area that is
// absent without a warning, matching the rows of READER_FORMS where passthru_expected is true.
bool is_editor(const std::string& reader)
{
    return reader == "golded" || reader == "msged" || reader == "gossiped";
}

std::string upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A configuration area as the generator wrote it.
struct ConfArea {
    std::string tag, address, type, path;
    bool passthru;       // neither type nor path on the AREA line
    bool is_template;
    char group;          // 0 for none
    std::uint32_t line;  // of the AREA line
    std::string area_text;  // the AREA line itself
    std::vector<std::string> entries;         // as the EXPORT lines give them
    std::vector<std::uint32_t> entry_lines;
    std::vector<std::string> full;            // the entries that are addresses, completed
    bool point_list = false;                  // 300 points in shorthand, which every node reader holds
    bool long_list = false;                   // 500 entries of two zones, past Squish's line
};

// The entry completed from the address before, or "" when it is none.
std::string complete(const std::string& text, int before[3], bool* has_before)
{
    // Works on a copy and touches `before` only once the whole text has been accepted, so a bad
    // entry does not disturb the address that later shortened ones lean on. With 2:5020/1 before,
    // "463/7" gives 2:463/7, and ".4" after that gives 2:463/7.4.
    std::string t = text;
    if (!t.empty() && (t[0] == '!' || t[0] == '%'))
        t.erase(0, 1);
    // -1 marks a part the text does not give, to be filled from `before`. The point starts at 0
    // instead, because it is never inherited.
    long part[4] = { -1, -1, -1, 0 };
    std::size_t i = 0;
    // Takes up to six digits so that a number that is too long is noticed rather than cut: "65536"
    // fails on its value, "000001" on its length.
    auto number = [&](long* v) {
        std::size_t start = i;
        long n = 0;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])) && i - start < 6)
            n = n * 10 + (t[i++] - '0');
        if (i == start || i - start > 5 || n > 65535)
            return false;
        *v = n;
        return true;
    };
    if (t.empty())
        return "";
    // A text that opens with a dot gives a point alone, so zone, net and node all stay at -1 and
    // come from the address before.
    if (t[0] != '.') {
        long first;
        if (!number(&first))
            return "";
        if (i < t.size() && t[i] == ':') {
            ++i;
            part[0] = first;
            if (!number(&part[1]) || i >= t.size() || t[i] != '/')
                return "";
            ++i;
            if (!number(&part[2]))
                return "";
        } else if (i < t.size() && t[i] == '/') {
            ++i;
            part[1] = first;
            if (!number(&part[2]))
                return "";
        } else {
            part[2] = first;
        }
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        if (!number(&part[3]))
            return "";
    }
    // Anything after the address refuses the whole entry, as with "2:5020/1@fidonet".
    if (i != t.size())
        return "";
    for (int k = 0; k < 3; ++k) {
        if (part[k] < 0) {
            if (!*has_before)
                return "";
            part[k] = before[k];
        }
    }
    for (int k = 0; k < 3; ++k)
        before[k] = static_cast<int>(part[k]);
    *has_before = true;
    std::string full = std::to_string(part[0]) + ":" + std::to_string(part[1]) + "/" + std::to_string(part[2]);
    // Point 0 is the node itself and is written without a suffix, which is how form_add_entry
    // writes it too.
    if (part[3] != 0)
        full += "." + std::to_string(part[3]);
    return full;
}

// A tag the BBS's import trips over, different for each `n`: no internal
// code, no short name, at its tag limit, white space it splits at, a tag
// written before in another letter case.
std::string scfg_tag(std::uint32_t kind, int i)
{
    const std::string n = std::to_string(i);
    std::string dup = "dup.area";
    for (std::size_t k = 0; k < dup.size(); ++k) {
        if ((i >> k) & 1)
            dup[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(dup[k])));
    }
    const std::string dots(static_cast<std::size_t>(i), '.');
    const std::string tags[] = {
        std::string(17, '-') + dots,  // no internal code
        std::string(16, '-') + dots,
        std::string(static_cast<std::size_t>(i) + 1, '_'),  // no short name
        std::string(25, '_') + "A" + n,                     // none either
        std::string(24, '_') + "A" + n,
        std::string(static_cast<std::size_t>(i) + 1, '\xC4'),  // no internal code
        "\xC4X" + n,
        "*?." + n + std::string(60 - 3 - n.size(), 'X'),
        "M" + n + std::string(61 - 1 - n.size(), 'X'),
        std::string("A\xFF") + "B" + n,
        "A\fB" + n,
        "A\vB" + n,
        "\\/|<>:\";,%" + n,
        dup,
    };
    return tags[kind % (sizeof tags / sizeof tags[0])];
}

// A configuration of areas that every reader trips over somewhere, with
// more for the BBS's import when `scfg`.
std::string generate(std::uint32_t seed, std::vector<ConfArea>* areas, bool scfg)
{
    std::uint32_t state = seed;
    auto pick = [&](std::uint32_t n) { return next_random(&state) % n; };
    std::string text = "; generated\nSYSOP \"Mira Velmar\"\n";
    std::uint32_t line = 2;
    const char* const types[] = { "MSG", "msg", "JAM", "Squish", "SQUISH", "Hudson", "", "MSG", "JAM", "Squish" };
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(i);
        ConfArea a;
        a.is_template = false;
        switch (pick(17)) {
        case 15: a.tag = "WOW!" + n; break;
        case 0: a.tag = "A;B" + n; break;
        case 1: a.tag = "A,B" + n; break;
        case 2: a.tag = "A\"B" + n; break;
        case 3: a.tag = "A'B" + n; break;
        case 4: a.tag = (pick(2) ? ";T" : "\"T") + n; break;
        case 5: a.tag = "T B" + n; break;
        case 6: a.tag = "DEFAULT_" + n; a.is_template = true; break;
        case 7: a.tag = "L" + n + std::string((pick(3) == 0 ? 80 : pick(2) ? 81 : 99) - 1 - n.size(), 'X'); break;
        default: a.tag = "ECHO." + n; break;
        }
        if (scfg && pick(2) == 0) {
            a.tag = scfg_tag(pick(17), i);
            a.is_template = false;
        }
        const std::string paths[] = {
            "C:\\FIDO\\E" + n, "/var/fido/e" + n, "C:\\FIDO\\LOCAL CHAT" + n, "1area" + n, "0dir" + n,
            "+5x" + n, ";x" + n, "%x" + n, "-x" + n, "#x" + n, "@x" + n, "$x" + n, "!x" + n, "\"x" + n,
            "'x" + n, "x;y" + n, "x,y" + n, "x'y" + n, "x\"y" + n, "C:\\A B\\" + n + "\\", "P", "p",
            "PassThru" + n, "ab", "", "x\ty" + n, std::string(99 - n.size(), 'd') + n,
            "/var/fido/f" + n, "D:\\MAIL\\G" + n, "/srv/h" + n,
            // The first word of an AREA line, as the look before writing
            // reads one.
            "AREA", "Area", "  AREA", "\\AREA", "AREA X" + n, "\"AREA\"", "/var/fido/a!b" + n,
        };
        a.path = paths[pick(sizeof paths / sizeof paths[0])];
        if (scfg && pick(8) == 0)
            a.path = "x\xFFy" + n;
        a.type = types[pick(10)];
        // Now and then the first area is one whose line holds a '!' past
        // its first byte, which a reader may take for a second origin line.
        if (i == 0 && seed % 2 == 1) {
            a.tag = "WOW!" + n;
            a.is_template = false;
            a.type = "JAM";
            a.path = seed % 4 == 1 ? "/var/fido/jam/x!" + n : "/var/fido/jam/x" + n;
        }
        bool bare = pick(8) == 0 && !(i == 0 && seed % 2 == 1);
        if (bare) {
            a.type.clear();
            a.path.clear();
        }
        // An empty type and an empty path make a pass-through area however
        // they are written.
        a.passthru = a.type.empty() && a.path.empty();
        const char* const addresses[] = { "2:5020/1", "1:2/3.4", "", "bogus", "2:5020/1", "3:33/333" };
        a.address = addresses[pick(6)];
        a.group = 0;

        text += "AREA " + config_field(a.tag) + " " + config_field(a.address);
        if (!bare)
            text += " " + config_field(a.type) + " " + config_field(a.path);
        a.area_text = text.substr(text.rfind('\n') + 1);
        text += "\n";
        a.line = ++line;
        bool group_first = pick(2) == 0;
        char group = "ABa"[pick(3)];
        if (pick(4) != 0 && group_first) {
            text += std::string("GROUP ") + group + "\n";
            ++line;
            a.group = group;
        }
        // Now and then two EXPORT lines just under what a configuration line
        // holds, which together pass what an area line holds.
        // Or a list of points in shorthand, which only a reader that reads
        // shorthand itself holds within its line when they are written so.
        const std::uint32_t list_kind = pick(12);
        const bool long_list = list_kind == 0;
        const bool point_list = list_kind == 1;
        a.point_list = point_list;
        a.long_list = long_list;
        int export_lines = long_list ? 2 : point_list ? 1 : static_cast<int>(pick(3));
        for (int e = 0; e < export_lines; ++e) {
            std::string export_line = "EXPORT";
            ++line;
            int count = long_list ? 250 : point_list ? 300 : static_cast<int>(pick(6));
            for (int k = 0; k < count; ++k) {
                const std::string m = std::to_string(pick(65536));
                const std::string entries[] = { "2:5020/" + m, m, "." + m, "463/" + m, "3:1/" + m + "." + m,
                                                "uplink", ";", "!2:5020/" + m, "%" + m, "2:5020/1@fidonet",
                                                "65536", "!", "", "2:5020/" + m, "1:" + m + "/1" };
                std::string entry = point_list ? (k == 0 ? "2:5020/1042.1" : "." + std::to_string(k + 1))
                                               : long_list ? entries[k % 2 == 0 ? 0 : 14]
                                                           : entries[pick(15)];
                export_line += " " + config_field(entry);
                a.entries.push_back(entry);
                a.entry_lines.push_back(line);
            }
            text += export_line + "\n";
        }
        if (pick(4) != 0 && !group_first) {
            text += std::string("GROUP ") + group + "\n";
            ++line;
            a.group = group;
        }
        int before[3] = { 0, 0, 0 };
        bool has_before = false;
        complete(a.address, before, &has_before);
        if (!has_before || a.address.find(':') == std::string::npos) {
            has_before = false;
        }
        for (const std::string& entry : a.entries) {
            std::string full = complete(entry, before, &has_before);
            a.full.push_back(full);
        }
        areas->push_back(a);
    }
    return text;
}

// The path read, or the configuration's when it was read as "./" and the
// configuration's path: the same folder, written so where the line would
// read as a configuration's AREA line.
std::string same_folder(const std::string& path, const std::string& read)
{
    return read == "./" + path ? path : read;
}

// 'O' covers Hudson and an empty type with a path. No model reports that letter, so an editor or
// squish that reads such an area fails the comparison of bases.
char expected_base(const ConfArea& a)
{
    if (a.passthru)
        return 'P';
    std::string type = upper(a.type);
    if (type == "MSG")
        return 'M';
    if (type == "JAM")
        return 'J';
    if (type == "SQUISH")
        return 'S';
    return 'O';
}

// A tag as standard error shows it: each control byte as cat -v shows it.
std::string shown(const std::string& tag)
{
    std::string text;
    for (char c : tag) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            text += '^';
            text += static_cast<char>(byte == 0x7F ? '?' : byte + 0x40);
        } else {
            text += c;
        }
    }
    return text;
}

// The warnings of one run, by area tag as shown: the lines of the area's
// own, and how many entries of it were left out.
struct Warnings {
    std::map<std::string, std::vector<std::uint32_t>> area_lines;
    std::map<std::string, std::vector<std::uint32_t>> entry_lines;
    // Lines that fit neither form of warning; check_run requires 0, so unexpected output on stderr
    // fails the test.
    int others = 0;
};

// Splits lines of the form "tolvane:<prefs>:<line>: warning: <reader>: area <tag> left out:
// <reason>", or "entry <entry> of area <tag>" in place of "area <tag>". A change of wording in
// drop_area or drop_entry has to be made here too.
Warnings parse_warnings(const std::string& err, const std::string& reader, const std::string& prefs)
{
    Warnings w;
    std::size_t at = 0;
    const std::string head = "tolvane:" + prefs + ":";
    while (at < err.size()) {
        std::size_t lf = err.find('\n', at);
        // Without a closing newline lf is npos and the length becomes huge; substr then stops at
        // the end of the text.
        std::string line = err.substr(at, lf - at);
        at = lf == std::string::npos ? err.size() : lf + 1;
        std::size_t mark = line.find(": warning: " + reader + ": ");
        // The configuration's own warnings stand beside the form's: they are
        // not the form's to count.
        if (mark == std::string::npos && line.compare(0, 8, "tolvane:") == 0 &&
            line.find(": warning: ") != std::string::npos)
            continue;
        if (line.compare(0, head.size(), head) != 0 || mark == std::string::npos) {
            ++w.others;
            continue;
        }
        std::uint32_t number = static_cast<std::uint32_t>(std::stoul(line.substr(head.size(), mark - head.size())));
        // 11 is the length of ": warning: " and 2 that of the ": " after the reader's name, so the
        // text starts at "area" or "entry".
        std::string text = line.substr(mark + 11 + reader.size() + 2);
        std::size_t left = text.rfind(" left out: ");
        if (text.compare(0, 5, "area ") == 0) {
            w.area_lines[text.substr(5, left - 5)].push_back(number);
        } else if (text.compare(0, 6, "entry ") == 0) {
            std::size_t of = text.find(" of area ");
            w.entry_lines[text.substr(of + 9, left - of - 9)].push_back(number);
        } else {
            ++w.others;
        }
    }
    return w;
}

void check_run(const std::string& reader, const std::vector<ConfArea>& areas, const char* groups,
               const std::string& prefs, const std::string& output, const std::string& err)
{
    ReadFile file = read_areas_bbs(reader, output);
    Warnings w = parse_warnings(err, reader, prefs);
    EXPECT_EQ(0, w.others) << err;
    EXPECT_TRUE(file.imported);
    if (reader == "fidogate") {
        EXPECT_TRUE(file.has_origin);
        EXPECT_EQ("Default origin ! Mira Velmar", file.origin);
    } else if (is_editor(reader) && reader != "gossiped") {
        EXPECT_TRUE(file.has_origin);
        EXPECT_EQ("Default origin ", file.origin);
    } else if (reader == "squish") {
        EXPECT_TRUE(file.has_origin);
        EXPECT_EQ("Default origin ", file.origin);
    } else {
        EXPECT_FALSE(file.has_origin);
    }

    std::map<std::string, const ConfArea*> by_tag;
    for (const ConfArea& a : areas) {
        bool selected = !a.is_template &&
                        (groups == NULL || (a.group != 0 && std::string(groups).find(static_cast<char>(
                                                                std::toupper(static_cast<unsigned char>(a.group)))) !=
                                                                std::string::npos));
        if (selected)
            by_tag[reader == "msged" || reader == "squish" ? upper(a.tag) : a.tag] = &a;
        else {
            EXPECT_EQ(0u, w.area_lines.count(a.tag)) << "a warning for area " << a.tag << ", which is not written";
            EXPECT_EQ(0u, w.entry_lines.count(a.tag)) << "a warning for area " << a.tag << ", which is not written";
        }
    }

    std::map<std::string, bool> read;
    for (const ReadArea& r : file.areas) {
        SCOPED_TRACE("read area " + r.tag + " as " + r.path);
        auto found = by_tag.find(r.tag);
        ASSERT_TRUE(found != by_tag.end()) << "an area the configuration does not write";
        const ConfArea& a = *found->second;
        EXPECT_FALSE(read[r.tag]) << "read twice";
        read[r.tag] = true;
        EXPECT_FALSE(r.odd);
        EXPECT_EQ(0u, w.area_lines.count(a.tag));
        char base = expected_base(a);
        if (reader == "enigma") {
            EXPECT_EQ('-', r.base);
        } else if (reader == "scfg") {
            EXPECT_EQ('-', r.base);
            EXPECT_EQ("", r.path);
        } else if (reader == "fidogate") {
            EXPECT_EQ(base == 'P' ? 'P' : '-', r.base);
            if (base != 'P') {
                EXPECT_EQ(a.path, same_folder(a.path, r.path));
            }
        } else {
            EXPECT_EQ(base, r.base);
            if (base != 'P') {
                EXPECT_EQ(a.path, same_folder(a.path, r.path));
            }
        }
        if (!reads_nodes(reader)) {
            EXPECT_TRUE(r.nodes.empty());
            continue;
        }
        // The entries read are the configuration's, completed, in order;
        // each one missing has its warning on its own EXPORT line.
        std::size_t k = 0;
        std::vector<std::uint32_t> missing_lines;
        for (std::size_t e = 0; e < a.full.size(); ++e) {
            if (k < r.nodes.size() && !a.full[e].empty() && a.full[e] == r.nodes[k])
                ++k;
            else
                missing_lines.push_back(a.entry_lines[e]);
        }
        EXPECT_EQ(r.nodes.size(), k) << "entries read that the configuration does not give";
        // A reader's line holds every entry of these lists, but the long
        // one in Squish's 4094 bytes.
        if ((a.point_list || (a.long_list && reader != "squish")) && a.full[0] != "") {
            EXPECT_EQ(a.full.size(), r.nodes.size()) << "entries left out that the reader's line holds";
        }
        auto warned = w.entry_lines.find(shown(a.tag));
        std::vector<std::uint32_t> none;
        EXPECT_EQ(missing_lines, warned == w.entry_lines.end() ? none : warned->second);
    }

    // Every area written by the default form and not read has one warning,
    // on its AREA line, but for a pass-through area in an editor.
    for (const auto& entry : by_tag) {
        const ConfArea& a = *entry.second;
        if (read[entry.first])
            continue;
        SCOPED_TRACE("area " + a.tag + " not read: " + a.area_text);
        auto warned = w.area_lines.find(shown(a.tag));
        if (is_editor(reader) && a.passthru) {
            EXPECT_TRUE(warned == w.area_lines.end());
            continue;
        }
        ASSERT_TRUE(warned != w.area_lines.end()) << "left out without a warning";
        EXPECT_EQ(std::vector<std::uint32_t>{ a.line }, warned->second);
    }
}

TEST(ReaderForms, EachReaderReadsItsFormRight)
{
    std::string prefs = scratch_path("velmar.prefs");
    std::string out = scratch_path("areas.bbs");
    int read_areas[READER_COUNT] = {};
    std::string read_bases[READER_COUNT];
    for (std::uint32_t seed = 1; seed <= 30; ++seed) {
        for (int r = 0; r < READER_COUNT; ++r) {
            std::vector<ConfArea> areas;
            std::string text = generate(seed, &areas, std::string(READERS[r]) == "scfg");
            write_bytes(prefs, text.data(), text.size());
            for (const char* groups : { static_cast<const char*>(NULL), "A" }) {
                std::string reader = READERS[r];
                SCOPED_TRACE("seed " + std::to_string(seed) + ", --for " + reader + (groups ? ", GROUP A" : ""));
                std::vector<const char*> argv = { "tolvane", prefs.c_str(), out.c_str(), "--for", READERS[r] };
                if (groups != NULL) {
                    argv.push_back("GROUP");
                    argv.push_back(groups);
                }
                testing::internal::CaptureStderr();
                int status = run_tolvane(static_cast<int>(argv.size()), argv.data());
                std::string err = testing::internal::GetCapturedStderr();
                ASSERT_EQ(0, status);
                std::string output = read_bytes(out);
                check_run(reader, areas, groups, prefs, output, err);
                for (const ReadArea& area : read_areas_bbs(reader, output).areas) {
                    ++read_areas[r];
                    read_bases[r] += area.base;
                }
                if (HasFailure())
                    return;
            }
        }
    }
    // Each reader was given areas it reads, not only ones it is spared, and
    // read every kind of base it has.
    const char* const BASES[READER_COUNT] = { "MJS", "MJS", "MJS", "-P", "-", "MSP", "-" };
    for (int r = 0; r < READER_COUNT; ++r) {
        EXPECT_GT(read_areas[r], 100) << READERS[r];
        for (const char* base = BASES[r]; *base != '\0'; ++base)
            EXPECT_NE(std::string::npos, read_bases[r].find(*base)) << READERS[r] << " read no base " << *base;
    }
}

// The BBS's import, run on the default form, gets the faults it is known
// for; on the scfg form of the same configuration it gets every area right.
TEST(ReaderForms, ScfgMisreadsTheDefaultForm)
{
    std::string prefs = scratch_path("velmar.prefs");
    std::string out = scratch_path("areas.bbs");
    std::string entries;
    for (int k = 1000; k < 1040; ++k)
        entries += " 2:5020/" + std::to_string(k);
    const std::string t61 = "T61." + std::string(57, 'X');
    const std::string lines[] = {
        "SYSOP \"Mira Velmar\"",
        "AREA NET.MSG 2:5020/1 MSG /var/fido/msg/net",
        "AREA LOCAL 2:5020/1 JAM /var/fido/jam/local",
        "AREA PASS.THRU 2:5020/1",
        "AREA NET.FILES 2:5020/1 Squish /var/fido/sq/netfiles",
        "AREA HUDSON.BOARD 2:5020/1 Hudson 12",
        "AREA LONG.LIST 2:5020/1 Squish /var/fido/sq/long",
        "EXPORT" + entries,
        "AREA " + t61 + " 2:5020/1 Squish /var/fido/sq/t61",
        "AREA CASE.TWICE 2:5020/1 Squish /var/fido/sq/a",
        "AREA case.twice 2:5020/1 Squish /var/fido/sq/b",
    };
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    write_bytes(prefs, text.data(), text.size());
    auto tags = [](const ReadFile& file) {
        std::vector<std::string> read;
        for (const ReadArea& area : file.areas)
            read.push_back(area.odd ? "(no echo tag)" : area.tag);
        return read;
    };

    const char* plain[] = { "tolvane", prefs.c_str(), out.c_str() };
    ASSERT_EQ(0, run_tolvane(3, plain));
    std::vector<std::string> read = tags(read_areas_bbs("scfg", read_bytes(out)));
    ASSERT_GE(read.size(), 7u);
    // The origin line is a sub-board; the MSG, JAM and pass-through lines
    // are passed over; the long line goes on as more lines, each of its
    // pieces but those opening with a blank or colon a sub-board of a node
    // address; the long tag is no echo tag; the later tag overwrites.
    EXPECT_EQ("origin", read[0]);
    EXPECT_EQ("NET.FILES", read[1]);
    EXPECT_EQ("HUDSON.BOARD", read[2]);
    EXPECT_EQ("LONG.LIST", read[3]);
    std::size_t made_up = 0;
    for (std::size_t i = 4; i + 2 < read.size(); ++i) {
        EXPECT_EQ(0u, read[i].compare(0, 7, "2:5020/")) << read[i];
        ++made_up;
    }
    EXPECT_GE(made_up, 1u);
    EXPECT_EQ("(no echo tag)", read[read.size() - 2]);
    EXPECT_EQ("case.twice", read.back());

    const char* form[] = { "tolvane", prefs.c_str(), out.c_str(), "--for", "scfg" };
    testing::internal::CaptureStderr();
    ASSERT_EQ(0, run_tolvane(5, form));
    std::string err = testing::internal::GetCapturedStderr();
    const std::vector<std::string> right
        = { "NET.MSG", "LOCAL", "PASS.THRU", "NET.FILES", "HUDSON.BOARD", "LONG.LIST", "CASE.TWICE" };
    EXPECT_EQ(right, tags(read_areas_bbs("scfg", read_bytes(out))));
    const std::string head = "tolvane:" + prefs + ":";
    EXPECT_EQ(head + "9: warning: scfg: area " + t61 + " left out: a tag of 61 bytes, over the 60 it holds\n" + head
                  + "11: warning: scfg: area case.twice left out: it would overwrite the area of the same tag, in any "
                    "letter case, written before\n",
              err);
}

}  // namespace
