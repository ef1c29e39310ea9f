/*
 * Runs the whole program in this process over small configurations and compares the list it writes
 * and its standard error byte for byte. Both tests go through run_form, which writes the
 * configuration to a scratch file, calls run_quillet with a built argument list and hands back the
 * two texts. The first test walks a table of cases with hand-written results; the second builds
 * its configurations in loops, to fill the set of written tags and then one area's line. The form
 * writer is not called directly, so the order in which its warnings and the default path's come
 * out is checked too. Runs follow one another in one process and lean on run_quillet to start each
 * from fresh state.
 */
#include "forwards_forms.h"

#include <string>

#include <gtest/gtest.h>

#include "quillet.h"
#include "test_files.h"

namespace {

// What one run leaves behind, whole and unsorted: a comparison with err checks the order of the
// warnings as well as their words.
struct FormRun {
    std::string output, err;  // err with the configuration's path as "@"
};

// One run of Quillet with `args` after the two paths, over `text`.
FormRun run_form(const std::string& text, std::vector<const char*> args)
{
    const std::string prefs = scratch_path("velmar.prefs");
    const std::string out = scratch_path("forwards");
    // The size is passed along with the data, so control bytes and bytes that are not UTF-8 reach
    // the program exactly as the case wrote them.
    write_bytes(prefs, text.data(), text.size());
    // The list holds bare pointers into prefs and out, so both strings must live, unchanged, until
    // run_quillet returns. No NULL ends the list; the count passed with it bounds it.
    std::vector<const char*> argv = { "quillet", prefs.c_str(), out.c_str() };
    argv.insert(argv.end(), args.begin(), args.end());
    // Google Test allows one capture of standard error at a time, so each one begun here has to be
    // ended by GetCapturedStderr before the next run begins its own.
    testing::internal::CaptureStderr();
    const int status = run_quillet(static_cast<int>(argv.size()), argv.data());
    std::string err = testing::internal::GetCapturedStderr();
    // Warnings do not change the status: a run that leaves out areas still ends with 0. It is an
    // EXPECT because the ASSERT macros return without a value, which a function returning a
    // FormRun cannot do; after a failure the texts are still handed back and compared.
    EXPECT_EQ(0, status);
    // The search starts over after each replacement and ends when no copy of the path is left. A
    // warning then reads "quillet:@:4: ..." wherever the scratch file lies, so the expected texts
    // hold on any machine.
    for (std::size_t at; (at = err.find(prefs)) != std::string::npos;)
        err.replace(at, prefs.size(), "@");
    return { read_bytes(out), err };
}

// Builds the long tags and descriptions of the configurations. The table's expected lines spell
// the same runs out in full, so a wrong count here shows up as a mismatch instead of cancelling
// out.
std::string repeat(char c, std::size_t count)
{
    // The count comes first. Swapped, the two arguments would still convert silently and give a
    // string of the wrong length.
    return std::string(count, c);
}

// Each form at the edges its reader has: the exact lines written and the
// exact warnings, areas and descriptions left out on their own lines.
TEST(ForwardsForms, EachFormAtItsReadersEdges)
{
    struct FormCase {
        const char* reader;
        std::vector<const char*> args;  // beside --for
        // A hex escape takes in every hex digit that follows it, so the character after one must
        // not be such a digit, or the literal must be split there. In "X\xFFY" the Y ends the
        // escape; an A in its place would be swallowed.
        std::string configuration;
        // An area left out does not count as written: husky drops the first VT^K area, yet the
        // second one, with a description after the tag, is written and not reported as a repeat.
        // Control bytes stand raw here, while the warnings show them as ^ and a letter.
        std::string output;
        std::string err;
    };
    // Lengths chosen to meet the limits from both sides. For husky, a tag of 10 bytes, a blank and
    // d60 make 71 bytes, which fits, and d61 makes 72. For sbbsecho, d60, a blank and 66 more
    // bytes make a text of 127, and 67 more make 128. For scfg, d60 and d61 stand on either side
    // of the limit of 60 by themselves.
    const std::string d60 = repeat('d', 60), d61 = repeat('d', 61);
    // Where a description is too long, a shorter one follows it in the same area, to show that
    // only the one that does not fit is dropped. The last enigma pairs need more than one-to-one
    // letter case: a capital sigma at the end of a word lowers to the final sigma, and U+0130
    // lowers to an i and U+0307, so each pair folds to the same tag.
    const FormCase cases[] = {
        // husky: a line of 71 bytes, not 72; a tag of 71 alone, not 72.
        { "husky", {},
          "AREA TEN.BYTES.\nDESCRIPTION " + d60 + "\nAREA TEN.BYTES2\nDESCRIPTION " + d61 +
              "\nDESCRIPTION short\nAREA " + repeat('T', 71) + "\nAREA " + repeat('U', 72) +
              "\nAREA QUOTES\nDESCRIPTION \"say \\\"hi\\\"\"\nDESCRIPTION \"cr\rin\"\nDESCRIPTION kept\n"
              "AREA \"C\rR\"\nAREA \"VT\v\"\nAREA \"VT\v\"\nDESCRIPTION x\nAREA quotes\nAREA area\nAREA \"A B\"\n",
          
          "TEN.BYTES. dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd\n"
          "TEN.BYTES2 short\n"
          "TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT\n"
          "QUOTES kept\n"
          "VT\v x\n",
          "quillet:@:4: warning: husky: description of area TEN.BYTES2 left out: its line would pass 71 bytes\n"
          "quillet:@:7: warning: husky: area UUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUU left out: its line would pass 71 bytes\n"
          "quillet:@:9: warning: husky: description of area QUOTES left out: it shows \" as '\n"
          "quillet:@:10: warning: husky: description of area QUOTES left out: it drops every CR of a line\n"
          "quillet:@:12: warning: husky: area C^MR left out: it drops every CR of a line\n"
          "quillet:@:13: warning: husky: area VT^K left out: it cuts white space off the end of a line\n"
          "quillet:@:16: warning: husky: area quotes left out: an area of the same tag, in any case, is written already\n"
          "quillet:@:17: warning: husky: area area left out: its line would read as an AREA line, and the next run would not write over the list\n"
          "quillet:@:18: warning: husky: area A B left out: it would split the tag at its blank or tab\n" },
        // sbbsecho: a tag of 60, not 61; a description text of 127, not 128.
        { "sbbsecho", {},
          "AREA " + repeat('M', 60) + "\nAREA " + repeat('N', 61) + "\nAREA TEXT127\nDESCRIPTION " + d60 +
              "\nDESCRIPTION " + repeat('e', 66) + "\nAREA TEXT128\nDESCRIPTION " + d60 + "\nDESCRIPTION " +
              repeat('e', 67) + "\nDESCRIPTION e\nAREA ;SEMI\nAREA \"F\fF\"\nAREA \"V\vT\"\nAREA \"C\rR\"\n"
              "AREA X\xFFY\nAREA text127\nAREA Area\nDESCRIPTION \"of areas\"\n",
          
          "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM\n"
          "TEXT127 dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee\n"
          "TEXT128 dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd e\n",
          "quillet:@:2: warning: sbbsecho: area NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN left out: a tag of 61 bytes, over the 60 it keeps\n"
          "quillet:@:8: warning: sbbsecho: description of area TEXT128 left out: the description text would pass 127 bytes\n"
          "quillet:@:10: warning: sbbsecho: area ;SEMI left out: it reads a line that opens with ; as a comment\n"
          "quillet:@:11: warning: sbbsecho: area F^LF left out: it ends a tag at a CR, FF, VT or byte 0xFF\n"
          "quillet:@:12: warning: sbbsecho: area V^KT left out: it ends a tag at a CR, FF, VT or byte 0xFF\n"
          "quillet:@:13: warning: sbbsecho: area C^MR left out: it ends a tag at a CR, FF, VT or byte 0xFF\n"
          "quillet:@:14: warning: sbbsecho: area X\xFFY left out: it ends a tag at a CR, FF, VT or byte 0xFF\n"
          "quillet:@:15: warning: sbbsecho: area text127 left out: an area of the same tag, in any case, is written already\n"
          "quillet:@:16: warning: sbbsecho: area Area left out: its line would read as an AREA line, and the next run would not write over the list\n" },
        // scfg: a tag of 60, not 61; a description text of 60, not 61; the
        // first byte a letter or a digit.
        { "scfg", {},
          "AREA " + repeat('M', 60) + "\nAREA " + repeat('N', 61) + "\nAREA TEXT60\nDESCRIPTION " + d60 +
              "\nAREA TEXT61\nDESCRIPTION " + d61 + "\nDESCRIPTION \"fits in\"\nAREA 9LIVES\nAREA _UNDER\n"
              "AREA -DASH\nAREA #HASH\nAREA ;SEMI\nAREA 9lives\n",
          
          "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM\n"
          "TEXT60 dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd\n"
          "TEXT61 fits in\n"
          "9LIVES\n",
          "quillet:@:2: warning: scfg: area NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN left out: a tag of 61 bytes, over the 60 it keeps\n"
          "quillet:@:6: warning: scfg: description of area TEXT61 left out: the description text would pass 60 bytes\n"
          "quillet:@:9: warning: scfg: area _UNDER left out: it passes over a line that opens with no ASCII letter or digit\n"
          "quillet:@:10: warning: scfg: area -DASH left out: it passes over a line that opens with no ASCII letter or digit\n"
          "quillet:@:11: warning: scfg: area #HASH left out: it passes over a line that opens with no ASCII letter or digit\n"
          "quillet:@:12: warning: scfg: area ;SEMI left out: it passes over a line that opens with no ASCII letter or digit\n"
          "quillet:@:13: warning: scfg: area 9lives left out: an area of the same tag, in any case, is written already\n" },
        // fidogate: the first description on a line must not open with a
        // double quote; what it reads as a comment, an exclusion, a quote or
        // a pattern.
        { "fidogate", {},
          "AREA FIRST\nDESCRIPTION \"\\\"Quoted\\\" start\"\nDESCRIPTION \"\\\"again\\\"\"\nDESCRIPTION and\n"
              "DESCRIPTION \"\\\"later\\\" is fine\"\nAREA #HASH\nAREA !BANG\nAREA \"\\\"Q\"\nAREA STAR*\nAREA WHAT?\n"
              "AREA BR[1]\nAREA BACK\\\\SLASH\nAREA \"CR\r\"\nAREA \"CR\r\"\nDESCRIPTION x\nAREA first\n",
          
          "FIRST and \"later\" is fine\n"
          "CR\r x\n",
          "quillet:@:2: warning: fidogate: description of area FIRST left out: it reads a description that opens with \" only up to the next \"\n"
          "quillet:@:3: warning: fidogate: description of area FIRST left out: it reads a description that opens with \" only up to the next \"\n"
          "quillet:@:6: warning: fidogate: area #HASH left out: it reads a line that opens with # as a comment\n"
          "quillet:@:7: warning: fidogate: area !BANG left out: it reads a tag that opens with ! as an exclusion\n"
          "quillet:@:8: warning: fidogate: area \"Q left out: it reads a tag that opens with \" as a quoted field\n"
          "quillet:@:9: warning: fidogate: area STAR* left out: it reads the tag as a wildcard pattern, in which * ? [ and \\ are special\n"
          "quillet:@:10: warning: fidogate: area WHAT? left out: it reads the tag as a wildcard pattern, in which * ? [ and \\ are special\n"
          "quillet:@:11: warning: fidogate: area BR[1] left out: it reads the tag as a wildcard pattern, in which * ? [ and \\ are special\n"
          "quillet:@:12: warning: fidogate: area BACK\\SLASH left out: it reads the tag as a wildcard pattern, in which * ? [ and \\ are special\n"
          "quillet:@:13: warning: fidogate: area CR^M left out: it cuts a CR off the end of a line\n"
          "quillet:@:16: warning: fidogate: area first left out: an area of the same tag, in any case, is written already\n" },
        // enigma: an area without a description has its tag for one; a
        // description not UTF-8 (Latin-1) is left out; white space alone is
        // none; Unicode's letter case.
        { "enigma", {},
          "AREA NO.DESC\nAREA LATIN\nDESCRIPTION Caf\xE9\nAREA BOTH\nDESCRIPTION Caf\xE9\nDESCRIPTION "
              "\"Caf\xC3\xA9 too\"\nAREA BLANKS\nDESCRIPTION \"   \"\nAREA CR\nDESCRIPTION \"a\rb\"\nAREA CAF\xC9\n"
              "AREA NB\xC2\xA0SP\nAREA \xC3\x84RGER\nDESCRIPTION upper\nAREA \xC3\xA4rger\nDESCRIPTION lower\n"
              "AREA \xCE\x91\xCE\xA3\nAREA \xCE\xB1\xCF\x82\nAREA \xC4\xB0I\nAREA i\xCC\x87i\n",
          
          "NO.DESC NO.DESC\n"
          "LATIN LATIN\n"
          "BOTH Caf\xC3\xA9 too\n"
          "BLANKS BLANKS\n"
          "CR CR\n"
          "\xC3\x84RGER upper\n"
          "\xCE\x91\xCE\xA3 \xCE\x91\xCE\xA3\n"
          "\xC4\xB0I \xC4\xB0I\n",
          "quillet:@:3: warning: enigma: description of area LATIN left out: it reads the list as UTF-8, and the description is not UTF-8\n"
          "quillet:@:5: warning: enigma: description of area BOTH left out: it reads the list as UTF-8, and the description is not UTF-8\n"
          "quillet:@:10: warning: enigma: description of area CR left out: it ends a description at a CR and reads what follows as an area\n"
          "quillet:@:11: warning: enigma: area CAF\xC9 left out: it reads the list as UTF-8, and the tag is not UTF-8\n"
          "quillet:@:12: warning: enigma: area NB\xC2\xA0SP left out: it ends a tag at Unicode white space\n"
          "quillet:@:15: warning: enigma: area \xC3\xA4rger left out: an area of the same tag, in any case, is written already\n"
          "quillet:@:18: warning: enigma: area \xCE\xB1\xCF\x82 left out: an area of the same tag, in any case, is written already\n"
          "quillet:@:20: warning: enigma: area i\xCC\x87i left out: an area of the same tag, in any case, is written already\n" },
        { "enigma", { "NODESC" }, "AREA ONE\nDESCRIPTION one\nAREA TWO\nAREA two\n", 
          "ONE ONE\n"
          "TWO TWO\n",
          "quillet:@:4: warning: enigma: area two left out: an area of the same tag, in any case, is written already\n" },
        // The warnings of an area the run does not write are not said; the
        // form's come at the area's end, after its own.
        { "husky", { "GROUP", "A" },
          "AREA SKIPPED\nDESCRIPTION \"\\\"q\\\"\"\nGROUP B\nAREA KEPT\nDESCRIPTION \"\\\"q\\\"\"\n"
              "DESCRIPTION two words\nGROUP A\nAREA DEFAULT_X\nDESCRIPTION \"\\\"q\\\"\"\n",
          
          "KEPT two\n",
          "quillet:@:6: warning: DESCRIPTION line has more than one field: only the first is read (quote a description that has blanks)\n"
          "quillet:@:5: warning: husky: description of area KEPT left out: it shows \" as '\n" },
    };
    // Each case is a run of its own, so a tag written in one case must not count as a repeat in
    // the next, even for the same reader.
    for (const FormCase& c : cases) {
        std::vector<const char*> args = { "--for", c.reader };
        args.insert(args.end(), c.args.begin(), c.args.end());
        // All cases fail at the same two lines below; the trace adds the reader and the
        // configuration, which tell them apart.
        SCOPED_TRACE(std::string(c.reader) + ": " + c.configuration);
        const FormRun result = run_form(c.configuration, args);
        EXPECT_EQ(c.output, result.output);
        EXPECT_EQ(c.err, result.err);
    }
}

// Past the room of the tags written, one warning, and a second area of a tag
// not kept is written; each description left out of an area, up to as many
// as the default form's line holds, has its warning.
TEST(ForwardsForms, AtTheirRoom)
{
    std::string text;
    for (std::uint32_t i = 0; i <= TAG_SET_ROOM; ++i)
        text += "AREA E" + std::to_string(i) + "\n";
    // Serves twice: as the number of tags the set holds and as the number in the first tag past
    // them, since the tags count from 0.
    const std::string last = std::to_string(TAG_SET_ROOM);
    // Two repeats in small letters: e0 matches a tag that was kept and is left out, while the
    // other matches the one that was not kept and is written. Neither brings a second warning
    // about the room.
    text += "AREA e0\nAREA e" + last + "\n";
    FormRun full = run_form(text, { "--for", "sbbsecho" });
    EXPECT_EQ("quillet:@:" + std::to_string(TAG_SET_ROOM + 1) + ": warning: sbbsecho: more than " + last +
                  " tags written: from area E" + last + " on, a tag is not kept, and a second area of it is not looked for\n"
                  "quillet:@:" + std::to_string(TAG_SET_ROOM + 2) +
                  ": warning: sbbsecho: area e0 left out: an area of the same tag, in any case, is written already\n",
              full.err);
    // The last capital E in the output opens the first tag past the room, because the repeat after
    // it has a small e. The rest of the output from there must be those two lines alone, which
    // also shows that e0 was not written between them.
    EXPECT_EQ("E" + last + "\ne" + last + "\n", full.output.substr(full.output.rfind('E')));

    // A tag of one byte and 499 descriptions of one byte fill 999 bytes.
    text = "AREA M\n";
    for (int i = 0; i < 500; ++i)
        text += "DESCRIPTION \"\\\"\"\n";
    FormRun many = run_form(text, { "--for", "husky" });
    // The limit of 999 bytes is met on the default form's line, which is built alongside even when
    // a reader is named; husky's own line never grows past the tag.
    EXPECT_EQ("M\n", many.output);
    std::string err;
    err += "quillet:@:501: warning: description left out: the area's line would pass 999 bytes\n";
    for (int line = 2; line <= 500; ++line)
        err += "quillet:@:" + std::to_string(line) + ": warning: husky: description of area M left out: it shows \" as '\n";
    EXPECT_EQ(err, many.err);
}

}  // namespace
