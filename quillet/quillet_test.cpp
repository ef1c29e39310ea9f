#include "quillet.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "exporter.h"
#include "test_files.h"

namespace {

// A run leaves nothing behind for the next one in the same process: not the
// options, not the pending area.
TEST(RunQuillet, EachRunStartsAfresh)
{
    std::string prefs = scratch_path("velmar.prefs");
    std::string out = scratch_path("forwards");
    const char text[] = "AREA ONE\nGROUP A\nDESCRIPTION first\nAREA TWO\nDESCRIPTION second\n";
    write_bytes(prefs, text, sizeof text - 1);

    // TWO has no GROUP line, so ONE's group A must not carry over to it; "a" matches A despite the
    // case.
    const char* filtered[] = { "quillet", prefs.c_str(), out.c_str(), "GROUP", "a", "NODESC" };
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, run_quillet(6, filtered));
    EXPECT_EQ("ONE\n", read_bytes(out));

    const char* plain[] = { "quillet", prefs.c_str(), out.c_str() };
    EXPECT_EQ(0, run_quillet(3, plain));
    EXPECT_EQ("ONE first\nTWO second\n", read_bytes(out));

    const char* missing[] = { "quillet", prefs.c_str() };
    EXPECT_EQ(10, run_quillet(2, missing));
    // One capture spans all three runs, so the two successful ones must have printed nothing.
    EXPECT_EQ("No output forwards file specified\n", testing::internal::GetCapturedStdout());
}

// Tags built from pieces that open an AREA line in the look before writing,
// or nearly, with a description and without: no line of the forwards list
// is one the look takes for an AREA line. Such an echo's line is its tag
// alone where that is enough, and the echo is left out where it is not,
// each with a warning; every other line is as before.
TEST(RunQuillet, NoOutputLineReadsAsAnAreaLine)
{
    const char* const befores[] = { "", " ", "\\", "\"", "\"\\" };
    const char* const words[] = { "AREA", "Area", "AREAS", "ARE\\A", "AREA\\" };
    const char* const afters[] = { "", " ", " Y", "\tY", "\"", "\" Y", "\\ Y", "\\" };
    std::string text;
    std::vector<std::string> tags;
    for (const char* before : befores) {
        for (const char* word : words) {
            for (const char* after : afters) {
                const std::string tag = std::string(before) + word + after;
                std::string field = "\"";
                for (char c : tag) {
                    if (c == '\\' || c == '"')
                        field += '\\';
                    field += c;
                }
                text += "AREA " + field + "\" 2:5020/1\nDESCRIPTION Areas\n";
                tags.push_back(tag);
            }
        }
    }
    const std::string prefs = scratch_path("velmar.prefs");
    const std::string out = scratch_path("forwards");
    write_bytes(prefs, text.data(), text.size());
    int alone = 0, left_out = 0;
    for (bool nodesc : { false, true }) {
        SCOPED_TRACE(nodesc ? "NODESC" : "with descriptions");
        std::vector<const char*> argv = { "quillet", prefs.c_str(), out.c_str() };
        if (nodesc)
            argv.push_back("NODESC");
        testing::internal::CaptureStderr();
        ASSERT_EQ(0, run_quillet(static_cast<int>(argv.size()), argv.data()));
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string written = read_bytes(out);
        EXPECT_EQ(0, output_holds_configuration(out.c_str()));
        std::string expected, warnings;
        for (std::size_t i = 0; i < tags.size(); ++i) {
            const std::string line = nodesc ? tags[i] : tags[i] + " Areas";
            const std::string head = "quillet:" + prefs + ":" + std::to_string(2 * i + 1) + ": warning: area ";
            // A tab of the tag is shown as ^I there.
            std::string tag = tags[i];
            for (std::size_t at = tag.find('\t'); at != std::string::npos; at = tag.find('\t'))
                tag.replace(at, 1, "^I");
            if (!reads_as_area_line(line.c_str())) {
                expected += line + "\n";
            } else if (!nodesc && !reads_as_area_line(tags[i].c_str())) {
                expected += tags[i] + "\n";
                warnings += head + tag + " written as its tag alone, without its descriptions: the line would "
                            "read as a configuration's AREA line\n";
                ++alone;
            } else {
                warnings += head + tag + " left out: its tag reads as a configuration's AREA line\n";
                ++left_out;
            }
        }
        EXPECT_EQ(expected, written);
        EXPECT_EQ(warnings, err);
    }
    // The pieces made echoes of each kind.
    EXPECT_GT(alone, 10);
    EXPECT_GT(left_out, 10);
    // Each reader's form leaves every such echo out, with or without its
    // descriptions (as enigma's tag for a missing one).
    for (const char* reader : { "husky", "sbbsecho", "scfg", "fidogate", "enigma" }) {
        for (bool nodesc : { false, true }) {
            SCOPED_TRACE(std::string(reader) + (nodesc ? ", NODESC" : ""));
            std::vector<const char*> argv = { "quillet", prefs.c_str(), out.c_str(), "--for", reader };
            if (nodesc)
                argv.push_back("NODESC");
            testing::internal::CaptureStderr();
            ASSERT_EQ(0, run_quillet(static_cast<int>(argv.size()), argv.data()));
            testing::internal::GetCapturedStderr();
            EXPECT_EQ(0, output_holds_configuration(out.c_str()));
            const std::string written = read_bytes(out);
            for (const std::string& tag : tags) {
                const std::string with_value = tag + " x";
                if (!reads_as_area_line(with_value.c_str()))
                    continue;
                EXPECT_FALSE(written.compare(0, tag.size() + 1, tag + " ") == 0 ||
                             written.find("\n" + tag + " ") != std::string::npos)
                    << tag;
            }
        }
    }
}

// The configuration truncated or appended to while the pass reads it: the
// run ends with 10, whatever the list holds by then.
bool append_instead;

void change_configuration(ExportRun* run)
{
    namespace fs = std::filesystem;
    if (append_instead) {
        std::FILE* f = std::fopen(run->prefs_path, "ab");
        std::fputs("AREA NEW.ECHO\n", f);
        // Closing flushes the added line, so the file has grown before the run goes on.
        std::fclose(f);
    } else {
        fs::resize_file(run->prefs_path, fs::file_size(run->prefs_path) / 2);
    }
}

TEST(RunQuillet, ConfigurationChangedWhileRead)
{
    std::string prefs = scratch_path("velmar.prefs");
    std::string out = scratch_path("forwards");
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "AREA ECHO." + std::to_string(i) + "\nDESCRIPTION \"Echo " + std::to_string(i) + "\"\n";
    export_pass_hook = change_configuration;
    for (bool append : { false, true }) {
        SCOPED_TRACE(append ? "appended" : "truncated");
        append_instead = append;
        write_bytes(prefs, text.data(), text.size());
        write_bytes(out, "OLD.ECHO Old\n", 13);
        const char* args[] = { "quillet", prefs.c_str(), out.c_str() };
        testing::internal::CaptureStdout();
        EXPECT_EQ(10, run_quillet(3, args));
        EXPECT_EQ("Failed to read " + prefs + ": it changed while it was read\n",
                  testing::internal::GetCapturedStdout());
        // The old list as it was, and nothing of the run's beside it.
        EXPECT_EQ("OLD.ECHO Old\n", read_bytes(out));
        EXPECT_EQ((std::vector<std::string>{ "forwards", "velmar.prefs" }), scratch_names());
    }
    export_pass_hook = NULL;
}

}  // namespace
