/*
 * Table-driven tests of the two parsers of the reader forms: the node address shorthand and the
 * taking of --for out of the arguments. Each row holds an input and what must come back, and a
 * trace names the failing row. Both parsers return 1 or 0 and fill a struct, so the tests check
 * the return first and read the results that belong to it. The form writer itself is not run here.
 */
#include "reader_forms.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(ReadNodeAddress, CompletesShorthandFromTheAddressBefore)
{
    // The point is 1, not 0, so that one wrongly carried over shows: "77" must give 2:5020/77 with
    // point 0, while ".2" takes zone, net and node from here and gives 2:5020/1042.2.
    const NodeAddress base = { 2, 5020, 1042, 1 };
    struct AddressCase {
        const char* text;
        int has_base;
        int read;             // 1: an address, 0: none
        NodeAddress address;  // when read
        // Compared only for refused rows; the 0 in accepted rows is filler.
        int needs_base;       // when not read
    };
    const AddressCase cases[] = {
        { "2:5020/1", 0, 1, { 2, 5020, 1, 0 }, 0 },
        { "1:2/3.4", 0, 1, { 1, 2, 3, 4 }, 0 },
        { "65535:65535/65535.65535", 0, 1, { 65535, 65535, 65535, 65535 }, 0 },
        { "77", 1, 1, { 2, 5020, 77, 0 }, 0 },          // the point is never taken from before
        { "77.3", 1, 1, { 2, 5020, 77, 3 }, 0 },
        { ".2", 1, 1, { 2, 5020, 1042, 2 }, 0 },
        { "463/1", 1, 1, { 2, 463, 1, 0 }, 0 },
        { "2:5020/1.0", 0, 1, { 2, 5020, 1, 0 }, 0 },
        { "77", 0, 0, {}, 1 },
        { ".1", 0, 0, {}, 1 },
        { "5020/1", 0, 0, {}, 1 },
        { "", 1, 0, {}, 0 },
        { ";", 1, 0, {}, 0 },
        { "uplink", 1, 0, {}, 0 },
        { "2:5020", 1, 0, {}, 0 },                      // no node
        { "2:5020/", 1, 0, {}, 0 },
        { "2:5020/1.", 1, 0, {}, 0 },
        { "2:5020/1x", 1, 0, {}, 0 },
        { "2:5020/1@fidonet", 1, 0, {}, 0 },
        { "65536", 1, 0, {}, 0 },
        { "000001", 1, 0, {}, 0 },                      // six digits
        { "-1", 1, 0, {}, 0 },
        { "2::5020/1", 1, 0, {}, 0 },
        { "..1", 1, 0, {}, 0 },
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.text);
        // No row expects a 9, so a part left unfilled on success cannot pass for a right one.
        NodeAddress address = { 9, 9, 9, 9 };
        // Neither 0 nor 1, so a refusal that leaves it unset fails.
        int needs_base = -1;
        // The base is passed even when has_base is 0: the flag, not the pointer, must decide, so
        // "77" is then refused with needs_base 1.
        ASSERT_EQ(c.read, read_node_address(c.text, &base, c.has_base, &address, &needs_base));
        if (c.read) {
            EXPECT_EQ(c.address.zone, address.zone);
            EXPECT_EQ(c.address.net, address.net);
            EXPECT_EQ(c.address.node, address.node);
            EXPECT_EQ(c.address.point, address.point);
        } else {
            EXPECT_EQ(c.needs_base, needs_base);
            EXPECT_EQ(9u, address.zone);  // untouched
        }
    }
}

TEST(TakeReaderOption, AnywhereInTheArgumentsInAnyCase)
{
    struct OptionCase {
        // Room for five arguments and the NULL that ends the loops over them.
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
        { { "a", "--for", "GROUP", "b", NULL }, 0, NULL, { NULL },
          "Unknown reader GROUP: use golded, msged, gossiped, fidogate, enigma or squish\n", HINT },
        { { "a", "b", "--for", NULL }, 0, NULL, { NULL }, "No reader given after --for\n", HINT },
        { { "a", "b", "--for=", NULL }, 0, NULL, { NULL }, "No reader given after --for\n", HINT },
        { { "--for", "", "a", "b", NULL }, 0, NULL, { NULL }, "No reader given after --for\n", HINT },
        { { "a", "b", "--for=timed", NULL }, 0, NULL, { NULL },
          "Unknown reader timed: use golded, msged, gossiped, fidogate, enigma or squish\n", HINT },
        // Only the word itself is the option.
        { { "--FOR", "golded", "--forx", NULL }, 1, NULL, { "--FOR", "golded", "--forx", NULL }, "", "" },
    };
    for (const OptionCase& c : cases) {
        // argv[0] and at most five arguments fill six of the eight slots.
        const char* argv[8] = { "tolvane" };
        int argc = 1;
        std::string trace;
        for (const char* const* a = c.args; *a != NULL; ++a) {
            argv[argc++] = *a;
            trace += std::string(" ") + *a;
        }
        SCOPED_TRACE(trace);
        ReaderArgs args;
        // Both captures end before the first assertion that can leave the test, since googletest
        // allows only one capture of a stream at a time.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int taken = take_reader_option(argc, argv, &args);
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.out, out);
        EXPECT_EQ(c.err, err);
        ASSERT_EQ(c.taken, taken);
        if (!taken)
            continue;
        // EXPECT_STREQ takes two NULLs as equal, which covers the default form.
        EXPECT_STREQ(c.form, args.form == NULL ? NULL : args.form->name);
        ASSERT_GE(args.argc, 1);
        EXPECT_STREQ("tolvane", args.argv[0]);
        int i = 0;
        for (; c.kept[i] != NULL; ++i) {
            // Stops the test before a read past the arguments handed back.
            ASSERT_LT(i + 1, args.argc);
            EXPECT_STREQ(c.kept[i], args.argv[i + 1]);
        }
        // The loop above would miss surplus arguments; this count, argv[0] included, catches them.
        EXPECT_EQ(i + 1, args.argc);
    }
}

TEST(TakeReaderOption, WithoutTheOptionTheArgumentsAreHandedBackAsTheyAre)
{
    // More than the option's room: nothing is copied, nothing refused.
    const char* argv[READER_ARGS_MAX + 10];
    for (const char*& arg : argv)
        arg = "GROUP";
    ReaderArgs args;
    ASSERT_EQ(1, take_reader_option(READER_ARGS_MAX + 10, argv, &args));
    // Compares the pointers, not the strings: the caller's own array must come back.
    EXPECT_EQ(argv, args.argv);
    EXPECT_EQ(READER_ARGS_MAX + 10, args.argc);
    EXPECT_TRUE(args.form == NULL);

    // Taking the option out of the 74 arguments leaves 73, still more than the 64 that `kept`
    // holds.
    argv[READER_ARGS_MAX + 9] = "--for=golded";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, take_reader_option(READER_ARGS_MAX + 10, argv, &args));
    EXPECT_EQ("Too many arguments\n", testing::internal::GetCapturedStdout());
    // Ends the capture; the text is not compared here.
    testing::internal::GetCapturedStderr();
}

}  // namespace
