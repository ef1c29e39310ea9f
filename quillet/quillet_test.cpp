#include "quillet.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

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

    const char* filtered[] = { "quillet", prefs.c_str(), out.c_str(), "GROUP", "a", "NODESC" };
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, run_quillet(6, filtered));
    EXPECT_EQ("ONE\n", read_bytes(out));

    const char* plain[] = { "quillet", prefs.c_str(), out.c_str() };
    EXPECT_EQ(0, run_quillet(3, plain));
    EXPECT_EQ("ONE first\nTWO second\n", read_bytes(out));

    const char* missing[] = { "quillet", prefs.c_str() };
    EXPECT_EQ(10, run_quillet(2, missing));
    EXPECT_EQ("No output forwards file specified\n", testing::internal::GetCapturedStdout());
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
