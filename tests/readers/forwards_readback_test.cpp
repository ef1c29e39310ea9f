// Each reader's forwards form, read back by a plain model of that reader:
// generated configurations full of the tags and descriptions readers trip
// over go through Quillet with --for, and what the model reads must be what
// the configuration defines. Every area the default form writes is read
// right or left out with one warning, and each description is shown or
// left out with one; nothing is read that the configuration does not hold.
// Read the same way, the default form shows each reader's faults.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "forwards_readers.h"
#include "quillet.h"
#include "test_files.h"

namespace {

const char* const READERS[] = { "husky", "sbbsecho", "scfg", "fidogate", "enigma" };

struct ConfDescription {
    std::string text;
    std::uint32_t line;
};

// A configuration area as the generator wrote it.
struct ConfArea {
    std::string tag;
    std::uint32_t line;  // of the AREA line
    char group;          // 0 for none
    bool written_by_run; // not a template, not BAD (the group is the run's to judge)
    std::vector<ConfDescription> descriptions;
};

// A configuration of areas that every reader trips over somewhere.
std::string generate(std::uint32_t seed, std::vector<ConfArea>* areas)
{
    std::uint32_t state = seed;
    auto pick = [&](std::uint32_t n) { return next_random(&state) % n; };
    std::string text = "; generated\n";
    std::uint32_t line = 1;
    for (int i = 0; i < 60; ++i) {
        const std::string n = std::to_string(i);
        const std::string tags[] = {
            "ECHO." + n, "ECHO." + n, "ECHO." + n, "AREA", "Area", "T B" + n, "T\tB" + n, ";SEMI" + n, "#HASH" + n,
            "!BANG" + n, "\"Q" + n, "_UNDER" + n, "-DASH" + n, "STAR*" + n, "WHAT?" + n, "BR[1]" + n,
            "BACK\\SLASH" + n, "C\rR" + n, "END" + n + "\v", "END" + n + "\f", "CR" + n + "\r", "F\fF" + n,
            "V\vT" + n, "X\xFFY" + n, "CAF\xC9" + n, "CAF\xC3\x89" + n, "\xC3\x84RGER", "\xC3\xA4rger",
            "\xCE\x91\xCE\xA3", "\xCE\xB1\xCF\x82", "NB\xC2\xA0SP" + n, "LS\xE2\x80\xA8" + n, "DEFAULT_" + n, "BAD",
            std::string(59, 'L'), std::string(60, 'M'), std::string(61, 'N'), std::string(70, 'O'),
            std::string(71, 'P'), std::string(72, 'Q'), std::string(99, 'R'), "9LIVES" + n,
        };
        ConfArea a;
        a.tag = tags[pick(sizeof tags / sizeof tags[0])];
        // A second area of a tag already given, in another letter case.
        if (!areas->empty() && pick(8) == 0) {
            a.tag = (*areas)[pick(static_cast<std::uint32_t>(areas->size()))].tag;
            for (char& c : a.tag) {
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c + 32);
                else if (c >= 'a' && c <= 'z')
                    c = static_cast<char>(c - 32);
            }
        }
        std::string upper_tag = a.tag;
        for (char& c : upper_tag)
            c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
        a.written_by_run = upper_tag.compare(0, 8, "DEFAULT_") != 0 && upper_tag != "BAD";
        a.group = 0;
        text += "AREA " + config_field(a.tag) + " 2:5020/1 MSG /var/fido/x" + n + "\n";
        a.line = ++line;
        const bool group_first = pick(2) == 0;
        const char group = "ABa"[pick(3)];
        if (pick(4) != 0 && group_first) {
            text += std::string("GROUP ") + group + "\n";
            ++line;
            a.group = group;
        }
        const int count = static_cast<int>(pick(4));
        for (int d = 0; d < count; ++d) {
            const std::string descriptions[] = {
                "Plain words " + n, "\"Quoted\" start", "has \"quote\" inside", "cr\rinside", "  padded  ", "   ",
                "Caf\xE9 latin-1", "Caf\xC3\xA9 UTF-8", "tab\tinside", "\xC2\xA0no-break", "ls\xE2\x80\xA8inside",
                std::string(1 + pick(99), 'd'), std::string(50 + pick(20), 'e'), std::string(55 + pick(10), 'f'),
                "x",
            };
            ConfDescription desc{ descriptions[pick(sizeof descriptions / sizeof descriptions[0])], 0 };
            text += "DESCRIPTION " + config_field(desc.text) + "\n";
            desc.line = ++line;
            a.descriptions.push_back(desc);
        }
        if (pick(4) != 0 && !group_first) {
            text += std::string("GROUP ") + group + "\n";
            ++line;
            a.group = group;
        }
        areas->push_back(a);
    }
    return text;
}

bool ascii_white(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' ||
           static_cast<unsigned char>(c) == 0xFF;
}

// The text without what a reader takes for white space at its ends: ASCII's,
// Synchronet's byte 0xFF, and for ENiGMA JavaScript's (the few of it that
// the generator writes).
std::string trimmed(const std::string& reader, std::string text)
{
    for (;;) {
        const std::size_t before = text.size();
        while (!text.empty() && ascii_white(text.back()) && (reader != "enigma" || text.back() != '\xFF'))
            text.pop_back();
        while (!text.empty() && ascii_white(text.front()) && (reader != "enigma" || text.front() != '\xFF'))
            text.erase(0, 1);
        if (reader == "enigma") {
            if (text.compare(0, 2, "\xC2\xA0") == 0)
                text.erase(0, 2);
            if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\xC2\xA0") == 0)
                text.erase(text.size() - 2);
        }
        if (text.size() == before)
            return text;
    }
}

// The form's warnings of one run by configuration line: the areas and the
// descriptions left out.
struct Warnings {
    std::map<std::uint32_t, int> areas;
    std::map<std::uint32_t, int> descriptions;
    int others = 0;
};

Warnings parse_warnings(const std::string& err, const std::string& reader, const std::string& prefs)
{
    Warnings w;
    const std::string head = "quillet:" + prefs + ":";
    std::size_t at = 0;
    while (at < err.size()) {
        std::size_t lf = err.find('\n', at);
        std::string line = err.substr(at, lf - at);
        at = lf == std::string::npos ? err.size() : lf + 1;
        const std::size_t mark = line.find(": warning: " + reader + ": ");
        if (mark == std::string::npos || line.compare(0, head.size(), head) != 0) {
            // The configuration's own warnings stand beside the form's.
            if (line.find(": warning: ") == std::string::npos)
                ++w.others;
            continue;
        }
        const std::uint32_t number =
            static_cast<std::uint32_t>(std::stoul(line.substr(head.size(), mark - head.size())));
        const std::string text = line.substr(mark + 11 + reader.size() + 2);
        if (text.compare(0, 5, "area ") == 0)
            ++w.areas[number];
        else if (text.compare(0, 20, "description of area ") == 0)
            ++w.descriptions[number];
        else
            ++w.others;
    }
    return w;
}

bool selected(const ConfArea& a, const char* groups)
{
    if (!a.written_by_run)
        return false;
    if (groups == NULL)
        return true;
    const char g = a.group >= 'a' && a.group <= 'z' ? static_cast<char>(a.group - 32) : a.group;
    return a.group != 0 && std::string(groups).find(g) != std::string::npos;
}

// What the reader gets wrong of the run's list, one line each; none for a
// form read right.
std::vector<std::string> faults(const std::string& reader, const std::vector<ConfArea>& areas, const char* groups,
                                bool nodesc, const std::string& output, const Warnings& w)
{
    std::vector<std::string> found;
    const ReadForwards list = read_forwards(reader, output);
    if (list.overrun)
        found.push_back("the %AVAIL reply overruns its buffer");
    if (list.duplicates != 0)
        found.push_back(std::to_string(list.duplicates) + " lines of a tag read already");
    if (w.others != 0)
        found.push_back("warnings of no area or description");
    // The areas the form keeps, by tag: the first of each tag.
    std::map<std::string, const ConfArea*> kept;
    std::set<std::uint32_t> description_lines;
    for (const ConfArea& a : areas) {
        if (!selected(a, groups)) {
            if (w.areas.count(a.line) != 0)
                found.push_back("a warning for area " + a.tag + ", which the run does not write");
            continue;
        }
        if (w.areas.count(a.line) != 0) {
            if (w.areas.at(a.line) != 1)
                found.push_back("more than one warning for area " + a.tag);
            continue;
        }
        if (kept.count(a.tag) == 0)
            kept[a.tag] = &a;
        else
            found.push_back("area " + a.tag + " twice, and no warning");
        for (const ConfDescription& d : a.descriptions)
            description_lines.insert(d.line);
    }
    for (const auto& entry : w.descriptions) {
        if (description_lines.count(entry.first) == 0 || entry.second != 1)
            found.push_back("a warning for a description of no area written, line " + std::to_string(entry.first));
    }
    std::set<std::string> read;
    for (const ReadForward& r : list.areas) {
        auto match = kept.find(r.tag);
        if (match == kept.end()) {
            found.push_back("an area read that the configuration does not write: " + r.tag);
            continue;
        }
        read.insert(r.tag);
        const ConfArea& a = *match->second;
        if (!r.forwarded)
            found.push_back("area " + a.tag + " is not forwarded");
        if (r.odd)
            found.push_back("area " + a.tag + " is kept as something else");
        std::string text;
        if (!nodesc) {
            for (const ConfDescription& d : a.descriptions) {
                if (d.text.empty() || w.descriptions.count(d.line) != 0)
                    continue;
                text += (text.empty() ? "" : " ") + d.text;
            }
            // The default form writes a blank before each description, and
            // the reader shows what follows the blanks after the tag.
        }
        std::string want = trimmed(reader, text);
        std::string got = trimmed(reader, r.description);
        if (want.empty() && (reader == "scfg" || reader == "enigma"))
            want = a.tag;
        if (want.empty() && (reader == "husky" || reader == "fidogate") && !r.has_description)
            got = "";
        if (want != got)
            found.push_back("area " + a.tag + ": description \"" + got + "\", not \"" + want + "\"");
    }
    for (const auto& entry : kept) {
        if (read.count(entry.first) == 0)
            found.push_back("area " + entry.first + " lost without a warning");
    }
    return found;
}

struct RunResult {
    int status;
    std::string output, err;
};

RunResult run(const std::string& prefs, const std::string& out, const char* reader, const char* groups, bool nodesc,
              bool equals)
{
    std::string option = std::string("--for=") + (reader != NULL ? reader : "");
    std::vector<const char*> argv = { "quillet", prefs.c_str(), out.c_str() };
    if (reader != NULL && equals) {
        argv.push_back(option.c_str());
    } else if (reader != NULL) {
        argv.push_back("--for");
        argv.push_back(reader);
    }
    if (groups != NULL) {
        argv.push_back("GROUP");
        argv.push_back(groups);
    }
    if (nodesc)
        argv.push_back("NODESC");
    testing::internal::CaptureStderr();
    RunResult result;
    result.status = run_quillet(static_cast<int>(argv.size()), argv.data());
    result.err = testing::internal::GetCapturedStderr();
    result.output = read_bytes(out);
    return result;
}

TEST(ForwardsForms, EachReaderReadsItsFormRight)
{
    const std::string prefs = scratch_path("velmar.prefs");
    const std::string out = scratch_path("forwards");
    int read_areas[5] = {};
    for (std::uint32_t seed = 1; seed <= 25; ++seed) {
        std::vector<ConfArea> areas;
        const std::string text = generate(seed, &areas);
        write_bytes(prefs, text.data(), text.size());
        for (int r = 0; r < 5; ++r) {
            for (int variant = 0; variant < 3; ++variant) {
                const char* groups = variant == 1 ? "A" : NULL;
                const bool nodesc = variant == 2;
                SCOPED_TRACE("seed " + std::to_string(seed) + ", --for " + READERS[r] + (groups ? ", GROUP A" : "") +
                             (nodesc ? ", NODESC" : ""));
                RunResult first = run(prefs, out, READERS[r], groups, nodesc, variant == 1);
                ASSERT_EQ(0, first.status);
                const Warnings w = parse_warnings(first.err, READERS[r], prefs);
                const std::vector<std::string> found = faults(READERS[r], areas, groups, nodesc, first.output, w);
                for (const std::string& fault : found)
                    ADD_FAILURE() << fault;
                read_areas[r] += static_cast<int>(read_forwards(READERS[r], first.output).areas.size());
                // The next run of the same command writes over its own list.
                RunResult again = run(prefs, out, READERS[r], groups, nodesc, variant != 1);
                EXPECT_EQ(0, again.status);
                EXPECT_EQ(first.output, again.output);
                EXPECT_EQ(first.err, again.err);
                if (HasFailure())
                    return;
            }
        }
    }
    // Each reader was given areas it reads, not only ones it is spared.
    for (int r = 0; r < 5; ++r)
        EXPECT_GT(read_areas[r], 300) << READERS[r];
}

TEST(ForwardsForms, TheDefaultFormShowsEachReadersFaults)
{
    const std::string prefs = scratch_path("velmar.prefs");
    const std::string out = scratch_path("forwards");
    std::vector<ConfArea> areas;
    std::string text = generate(7, &areas);
    // A line of an echo tagged AREA aside (the default form writes its tag
    // alone): long lines for husky's reply.
    text += "AREA " + std::string(40, 'H') + "\nDESCRIPTION \"" + std::string(40, 'h') + "\"\n";
    write_bytes(prefs, text.data(), text.size());
    const Warnings none;
    RunResult result = run(prefs, out, NULL, NULL, false, false);
    ASSERT_EQ(0, result.status);
    for (const char* reader : READERS) {
        SCOPED_TRACE(reader);
        std::vector<ConfArea> with_long = areas;
        with_long.push_back(ConfArea{ std::string(40, 'H'), 0, 0, true, { { std::string(40, 'h'), 0 } } });
        const std::vector<std::string> found = faults(reader, with_long, NULL, false, result.output, none);
        EXPECT_GT(found.size(), 3u);
        if (std::string(reader) == "husky") {
            EXPECT_EQ("the %AVAIL reply overruns its buffer", found.front());
        }
    }
}

}  // namespace
