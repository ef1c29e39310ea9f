#include "quillet.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
