#include "command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr std::uintptr_t GIVEN_SWITCH = 1;

// The two-path template with a string option and a switch; the tools' own
// templates have this form.
struct Template { ArgEntry entries[5]; };

Template fresh_template()
{
    return Template{ {
        { ARG_STRING, NULL, 0 },
        { ARG_STRING, NULL, 0 },
        { ARG_STRING, "GROUP", 0 },
        { ARG_SWITCH, "NODESC", 0 },
        { ARG_END, NULL, 0 },
    } };
}

// One parse: the arguments after the program name (NULL-ended), the result,
// what it prints, and the values it leaves ("-" for not given).
struct ParseCase {
    const char* name;
    const char* args[8];
    int result;
    const char* printed;
    const char* prefs;
    const char* out;
    const char* group;
    bool nodesc;
};

const ParseCase PARSE_CASES[] = {
    { "no arguments", { NULL }, 1, "", "-", "-", "-", false },
    { "two paths", { "p", "o", NULL }, 1, "", "p", "o", "-", false },
    { "keyword in any case, value after it", { "group", "AB", "p", "o", NULL }, 1, "", "p", "o", "AB", false },
    { "keywords between paths", { "p", "NoDesc", "o", "GROUP", "x", NULL }, 1, "", "p", "o", "x", true },
    { "value is never a keyword", { "GROUP", "NODESC", NULL }, 1, "", "-", "-", "NODESC", false },
    { "value may be ? or empty", { "GROUP", "?", "p", "", NULL }, 1, "", "p", "", "?", false },
    { "last string keyword wins", { "GROUP", "a", "GROUP", "b", NULL }, 1, "", "-", "-", "b", false },
    { "switch twice stays on", { "NODESC", "nodesc", NULL }, 1, "", "-", "-", "-", true },
    { "no prefixes, joins or abbreviations", { "-GROUP", "/NODESC", NULL }, 1, "", "-GROUP", "/NODESC", "-", false },
    { "longer words are positional", { "GROUPS", "GROUP=A", NULL }, 1, "", "GROUPS", "GROUP=A", "-", false },
    { "string keyword last", { "p", "group", NULL }, 0, "No argument for GROUP\n", "p", "-", "-", false },
    { "third positional", { "p", "o", "x", "GROUP", "a", NULL }, 0, "Too many arguments\n", "p", "o", "-", false },
    { NULL, { NULL }, 0, NULL, NULL, NULL, NULL, false }
};

std::string value_text(const ArgEntry& entry)
{
    const char* text = arg_text(entry);
    return text == NULL ? "-" : text;
}

TEST(ParseArgs, MatchesTheTemplate)
{
    for (const ParseCase* c = PARSE_CASES; c->name != NULL; ++c) {
        SCOPED_TRACE(c->name);
        const char* argv[10] = { "tool" };
        int argc = 1;
        for (const char* const* a = c->args; *a != NULL; ++a)
            argv[argc++] = *a;
        Template t = fresh_template();
        testing::internal::CaptureStdout();
        int result = parse_args(t.entries, argc, argv);
        EXPECT_EQ(c->printed, testing::internal::GetCapturedStdout());
        EXPECT_EQ(c->result, result);
        EXPECT_EQ(c->prefs, value_text(t.entries[0]));
        EXPECT_EQ(c->out, value_text(t.entries[1]));
        EXPECT_EQ(c->group, value_text(t.entries[2]));
        EXPECT_EQ(c->nodesc ? GIVEN_SWITCH : 0, t.entries[3].value);
    }
}

TEST(ParseArgs, ValuesPointIntoTheArguments)
{
    const char* argv[] = { "tool", "", "GROUP", "ab" };
    Template t = fresh_template();
    ASSERT_EQ(1, parse_args(t.entries, 4, argv));
    // An empty argument counts as given: its address, not zero.
    EXPECT_EQ(argv[1], arg_text(t.entries[0]));
    EXPECT_EQ(argv[3], arg_text(t.entries[2]));
    EXPECT_EQ(0u, t.entries[1].value);
}

TEST(ParseArgs, TemplatesWithoutNamedOrUnnamedEntries)
{
    ArgEntry positional_only[] = { { ARG_STRING, NULL, 0 }, { ARG_END, NULL, 0 } };
    const char* argv[] = { "tool", "GROUP", "x" };
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, parse_args(positional_only, 3, argv));
    EXPECT_EQ("Too many arguments\n", testing::internal::GetCapturedStdout());
    EXPECT_STREQ("GROUP", arg_text(positional_only[0]));

    ArgEntry named_only[] = { { ARG_SWITCH, "NODESC", 0 }, { ARG_END, NULL, 0 } };
    const char* argv2[] = { "tool", "nodesc", "path" };
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, parse_args(named_only, 3, argv2));
    EXPECT_EQ("Too many arguments\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(GIVEN_SWITCH, named_only[0].value);

    // Entries behind the end entry are never visited.
    ArgEntry behind_end[] = { { ARG_END, NULL, 0 }, { ARG_STRING, NULL, 0 } };
    const char* argv3[] = { "tool", "path" };
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, parse_args(behind_end, 2, argv3));
    EXPECT_EQ("Too many arguments\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(0u, behind_end[1].value);
}

TEST(PrintArgHelp, ListsNamedEntriesOnly)
{
    Template t = fresh_template();
    testing::internal::CaptureStdout();
    print_arg_help(t.entries);
    EXPECT_EQ("\nAvailable arguments:\n\nGROUP <string>\nNODESC\n\n", testing::internal::GetCapturedStdout());

    ArgEntry none_named[] = { { ARG_STRING, NULL, 0 }, { ARG_END, NULL, 0 } };
    testing::internal::CaptureStdout();
    print_arg_help(none_named);
    EXPECT_EQ("\nAvailable arguments:\n\n\n", testing::internal::GetCapturedStdout());
}

// The command line as Windows hands it over, before the runtime splits it
// and expands its wildcards.
TEST(TypedAlone, TheWordAloneAfterTheProgramName)
{
    struct TypedCase { const char* command_line; int alone; };
    const TypedCase cases[] = {
        { "tolvane /?", 1 },
        { "tolvane.exe\t/?  \t", 1 },
        { "\"C:\\Program Files\\tolvane.exe\" /?", 1 },
        { "\"C:\\sys op\\tolvane.exe\"/?", 1 },
        { "tolvane", 0 },
        { "tolvane /? areas.bbs", 0 },
        { "tolvane velmar.prefs /?", 0 },
        { "tolvane /?x", 0 },
        { "tolvane \"/?\"", 0 },
        { "\"tolvane /?", 0 },
        { "/?", 0 },
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.command_line);
        EXPECT_EQ(c.alone, typed_alone(c.command_line, "/?"));
    }
}

// Whether an argument main got is one the user typed, or one the runtime's
// wildcard expansion made, on the runtime's rules for quotes and
// backslashes.
TEST(TypedArgument, OneOfTheArgumentsAsTheRuntimeSplitsThem)
{
    struct TypedCase { const char* command_line; const char* arg; int typed; };
    const TypedCase cases[] = {
        { "tolvane velmar.prefs areas.bbs", "areas.bbs", 1 },
        { "tolvane velmar.prefs areas.bbs", "velmar.prefs", 1 },
        { "tolvane\tvelmar.prefs \t areas.bbs \t", "areas.bbs", 1 },
        // Made by the expansion: a name nobody typed, a pattern's match.
        { "tolvane *.prefs", "velmar.prefs", 0 },
        { "tolvane velmar.prefs *.bbs", "areas.bbs", 0 },
        { "tolvane ? GROUP A", "b", 0 },
        { "tolvane velmar.prefs areas.bbs", "areas", 0 },
        { "tolvane velmar.prefs areas", "areas.bbs", 0 },
        // The program's name is not an argument, quoted or not.
        { "tolvane velmar.prefs", "tolvane", 0 },
        { "\"C:\\sys op\\tolvane.exe\" velmar.prefs", "C:\\sys op\\tolvane.exe", 0 },
        { "\"C:\\sys op\\tolvane.exe\"areas.bbs", "areas.bbs", 1 },
        { "\"tolvane areas.bbs", "areas.bbs", 0 },
        // Quotes part nothing and are removed, in the middle of a word too.
        { "tolvane \"C:\\FIDO\\my areas.bbs\"", "C:\\FIDO\\my areas.bbs", 1 },
        { "tolvane \"C:\\FIDO\\my areas.bbs\"", "C:\\FIDO\\my", 0 },
        { "tolvane C:\\FIDO\" files\"\\areas.bbs", "C:\\FIDO files\\areas.bbs", 1 },
        { "tolvane \"\" areas.bbs", "", 1 },
        { "tolvane \"open to the end", "open to the end", 1 },
        // Backslashes are literal but before a quote: 2n and a quote give n
        // and open or close a part, 2n+1 give n and a literal quote.
        { "tolvane C:\\\\FIDO\\\\", "C:\\\\FIDO\\\\", 1 },
        { "tolvane \"C:\\FIDO\\\\\" areas.bbs", "C:\\FIDO\\", 1 },
        { "tolvane a\\\"b", "a\"b", 1 },
        { "tolvane a\\\\\\\"b", "a\\\"b", 1 },
        { "tolvane a\\\\\"b c\"", "a\\b c", 1 },
        // Two quotes inside a quoted part stand for one.
        { "tolvane \"a\"\"b\"", "a\"b", 1 },
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.command_line);
        EXPECT_EQ(c.typed, typed_argument(c.command_line, c.arg)) << c.arg;
    }
}

}  // namespace
