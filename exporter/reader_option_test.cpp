/*
 * Runs take_reader_option on argument lists for both tools and checks what it returns, which
 * arguments it leaves and what it prints on each stream. The parse gives a reader only as a row
 * number, so the tests turn it back into a name through the table of the tool that was passed in.
 * Accepted lists are compared by name and remaining arguments, refused ones by their message and
 * hint. The last test covers the limit on kept arguments, which applies only when the option is
 * present.
 */
#include "reader_option.h"

#include <string>

#include <gtest/gtest.h>

#include "forwards_forms.h"
#include "reader_forms.h"

namespace {

// The option as Tolvane takes it, with Tolvane's readers.
const ExportTool TOLVANE_TOOL = { "Tolvane",         "tolvane", "Usage: tolvane\n", "", "No areas.bbs file specified\n",
                                  "GROUP and --for", 1,         TOLVANE_READERS, "areas.bbs" };

// Each case is a whole command line after the tool's name; the expected name is in the table's
// lower case, whatever case was typed.
TEST(TakeReaderOption, AnywhereInTheArgumentsInAnyCase)
{
    struct OptionCase {
        // Six entries leave room for five arguments and the NULL that the loops below stop at; a
        // longer case needs this array and argv made larger.
        const char* args[6];  // after argv[0], ended by NULL
        int taken;
        const char* form;     // the reader's name, NULL for the default form
        const char* kept[6];  // after argv[0], ended by NULL
        const char* out;      // standard output
        const char* err;      // standard error
    };
    const char* const HINT = "Try 'tolvane --help' for more information.\n";
    const OptionCase cases[] = {
        { { "a", "b", NULL }, 1, NULL, { "a", "b", NULL }, "", "" },
        { { "--for", "golded", "a", "b", NULL }, 1, "golded", { "a", "b", NULL }, "", "" },
        { { "a", "--for", "MSGED", "b", NULL }, 1, "msged", { "a", "b", NULL }, "", "" },
        { { "a", "b", "GROUP", "x", "--for=Squish", NULL }, 1, "squish", { "a", "b", "GROUP", "x", NULL }, "", "" },
        { { "--for=golded", "a", "--for", "enigma", "b", NULL }, 1, "enigma", { "a", "b", NULL }, "", "" },
        // The value is the next argument whatever it says, as a keyword's is.
        { { "a", "--for", "GROUP", "b", NULL },
          0,
          NULL,
          { NULL },
          "Unknown reader GROUP: use golded, msged, gossiped, fidogate, enigma, squish or scfg\n",
          HINT },
        { { "a", "b", "--for", NULL }, 0, NULL, { NULL }, "No reader given after --for\n", HINT },
        { { "a", "b", "--for=", NULL }, 0, NULL, { NULL }, "No reader given after --for\n", HINT },
        { { "--for", "", "a", "b", NULL }, 0, NULL, { NULL }, "No reader given after --for\n", HINT },
        { { "a", "b", "--for=timed", NULL },
          0,
          NULL,
          { NULL },
          "Unknown reader timed: use golded, msged, gossiped, fidogate, enigma, squish or scfg\n",
          HINT },
        // Only the word itself is the option.
        { { "--FOR", "golded", "--forx", NULL }, 1, NULL, { "--FOR", "golded", "--forx", NULL }, "", "" },
    };
    for (const OptionCase& c : cases) {
        const char* argv[8] = { "tolvane" };
        int argc = 1;
        std::string trace;
        for (const char* const* a = c.args; *a != NULL; ++a) {
            argv[argc++] = *a;
            trace += std::string(" ") + *a;
        }
        SCOPED_TRACE(trace);
        // Left unset on purpose of the call: take_reader_option fills reader, argc and argv before
        // it looks at any argument.
        ReaderArgs args;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int taken = take_reader_option(&TOLVANE_TOOL, argc, argv, &args);
        // Both captures end before any assertion can leave the loop, because googletest allows one
        // capture of a stream at a time.
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.out, out);
        EXPECT_EQ(c.err, err);
        ASSERT_EQ(c.taken, taken);
        // A refused list has no reader or remaining arguments to compare.
        if (!taken)
            continue;
        // NO_READER is -1, so it must be turned into NULL before the row is used as an index.
        EXPECT_STREQ(c.form, args.reader == NO_READER ? NULL : TOLVANE_READERS[args.reader].name);
        ASSERT_GE(args.argc, 1);
        EXPECT_STREQ("tolvane", args.argv[0]);
        int i = 0;
        for (; c.kept[i] != NULL; ++i) {
            // Stops before reading past the arguments handed back when fewer were kept than
            // expected.
            ASSERT_LT(i + 1, args.argc);
            EXPECT_STREQ(c.kept[i], args.argv[i + 1]);
        }
        // Catches extra arguments: with "a" and "b" kept, i ends at 2 and argc must be 3, argv[0]
        // included.
        EXPECT_EQ(i + 1, args.argc);
    }
}

// Quillet's table through the same parse: its own names, its own message,
// and Tolvane's names unknown.
TEST(TakeReaderOption, EachToolKnowsOnlyItsOwnReaders)
{
    const ExportTool quillet_tool = { "Quillet",
                                      "quillet",
                                      "Usage: quillet\n",
                                      "",
                                      "No output forwards file specified\n",
                                      "GROUP, NODESC and --for",
                                      0,
                                      QUILLET_READERS,
                                      "the list" };
    struct NameCase {
        const ExportTool* tool;
        const char* name;
        const char* form;  // NULL: unknown
    };
    // Names that both tools know stand beside names only one of them knows, so a lookup in the
    // wrong table would fail here.
    const NameCase cases[] = {
        { &quillet_tool, "husky", "husky" },   { &quillet_tool, "SBBSecho", "sbbsecho" },
        { &quillet_tool, "scfg", "scfg" },     { &quillet_tool, "FidoGate", "fidogate" },
        { &quillet_tool, "enigma", "enigma" }, { &quillet_tool, "golded", NULL },
        { &quillet_tool, "squish", NULL },     { &TOLVANE_TOOL, "husky", NULL },
        { &TOLVANE_TOOL, "sbbsecho", NULL },   { &TOLVANE_TOOL, "fidogate", "fidogate" },
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(std::string(c.tool->command) + " --for " + c.name);
        // The option stands between two paths, so its removal has to close the gap.
        const char* argv[] = { c.tool->command, "a", "--for", c.name, "b" };
        ReaderArgs args;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int taken = take_reader_option(c.tool, 5, argv, &args);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.form == NULL) {
            EXPECT_EQ(0, taken);
            // The message repeats the name as typed and lists the readers of the tool that was
            // asked, in table order.
            EXPECT_EQ(std::string("Unknown reader ") + c.name + ": use "
                          + (c.tool == &quillet_tool ? "husky, sbbsecho, scfg, fidogate or enigma"
                                                     : "golded, msged, gossiped, fidogate, enigma, squish or scfg")
                          + "\n",
                      out);
            EXPECT_EQ(std::string("Try '") + c.tool->command + " --help' for more information.\n", err);
            continue;
        }
        ASSERT_EQ(1, taken);
        // The row means something only in its own table: scfg is row 2 for Quillet, while row 2
        // for Tolvane is gossiped.
        EXPECT_STREQ(c.form, (c.tool == &quillet_tool ? QUILLET_READERS : TOLVANE_READERS)[args.reader].name);
        // Five arguments less the option and its value leave the tool's name, "a" and "b".
        EXPECT_EQ(3, args.argc);
    }
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // An empty value after '=' is refused before any table is searched, and the hint still carries
    // the tool's own command.
    const char* missing[] = { "quillet", "a", "b", "--for=" };
    ReaderArgs args;
    EXPECT_EQ(0, take_reader_option(&quillet_tool, 4, missing, &args));
    EXPECT_EQ("No reader given after --for\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ("Try 'quillet --help' for more information.\n", testing::internal::GetCapturedStderr());
}

TEST(TakeReaderOption, WithoutTheOptionTheArgumentsAreHandedBackAsTheyAre)
{
    // More than the option's room: nothing is copied, nothing refused.
    const char* argv[READER_ARGS_MAX + 10];
    for (const char*& arg : argv)
        arg = "GROUP";
    ReaderArgs args;
    ASSERT_EQ(1, take_reader_option(&TOLVANE_TOOL, READER_ARGS_MAX + 10, argv, &args));
    // Compares addresses, not text: without the option the caller's own array comes back, not the
    // copy in args.kept.
    EXPECT_EQ(argv, args.argv);
    EXPECT_EQ(READER_ARGS_MAX + 10, args.argc);
    EXPECT_EQ(NO_READER, args.reader);

    // The last of the 74 entries becomes the option, which leaves 73 to keep, more than the 64
    // there is room for. The reader named is a known one, so only the count can cause the refusal.
    argv[READER_ARGS_MAX + 9] = "--for=golded";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, take_reader_option(&TOLVANE_TOOL, READER_ARGS_MAX + 10, argv, &args));
    EXPECT_EQ("Too many arguments\n", testing::internal::GetCapturedStdout());
    // Ends the capture and drops the hint, whose text the tests above compare.
    testing::internal::GetCapturedStderr();
}

}  // namespace
