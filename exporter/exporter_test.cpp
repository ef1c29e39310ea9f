#include "exporter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>

#include "test_files.h"

namespace {

// A run with a guard right behind its output block: a byte stored past the
// block lands in the guard.
struct GuardedRun {
    ExportRun run;
    char guard[16];
};
static_assert(offsetof(GuardedRun, guard) == sizeof(ExportRun), "the guard follows the block");
static_assert(offsetof(ExportRun, out_block) + OUT_BLOCK_SIZE == sizeof(ExportRun), "the block ends the run");

// A run by hand, its output open on `out` and no configuration.
void start_output_run(GuardedRun* guarded, const std::string& out)
{
    std::memset(guarded, 0, sizeof *guarded);
    std::memset(guarded->guard, 'G', sizeof guarded->guard);
    guarded->run.out_path = out.c_str();
    guarded->run.out = file_open(out.c_str(), OPEN_WRITE);
    ASSERT_TRUE(guarded->run.out != NULL);
    ASSERT_TRUE(file_write_through(guarded->run.out));
}

bool guard_intact(const GuardedRun& guarded)
{
    for (char c : guarded.guard) {
        if (c != 'G')
            return false;
    }
    return true;
}

// A configuration that is open and reads without a failure.
FileHandle open_configuration(const std::string& path)
{
    write_bytes(path, "AREA ONE\n", 9);
    return file_open(path.c_str(), OPEN_READ);
}

// An area line that ends just before, exactly at, and just past the end of
// the output block: the LF then goes last into the block, first into the
// next one, or into the next one after part of the line.
TEST(WriteAreaLine, AtTheEndOfTheBlock)
{
    const std::size_t LINE = 40;
    const std::size_t fills[] = { OUT_BLOCK_SIZE - LINE - 1, OUT_BLOCK_SIZE - LINE, OUT_BLOCK_SIZE - LINE + 1 };
    std::string prefs = scratch_path("velmar.prefs");
    std::string out = scratch_path("areas.bbs");
    static GuardedRun guarded;
    for (std::size_t fill : fills) {
        SCOPED_TRACE(fill);
        start_output_run(&guarded, out);
        guarded.run.prefs = open_configuration(prefs);
        ASSERT_TRUE(guarded.run.prefs != NULL);
        std::string before(fill, 'f');
        std::string line(LINE, 'l');
        write_output(&guarded.run, before.data(), before.size());
        write_area_line(&guarded.run, line.data(), line.size());
        write_area_line(&guarded.run, "next", 4);
        EXPECT_TRUE(guard_intact(guarded));
        testing::internal::CaptureStdout();
        EXPECT_EQ(0, end_export(&guarded.run));
        EXPECT_EQ("", testing::internal::GetCapturedStdout());
        EXPECT_EQ(before + line + "\nnext\n", read_bytes(out));
    }
}

// A failure in the middle of a run, with the output open: what was written
// reaches the file, both files are closed, and the run's message and status
// are the failure's.
TEST(FailExport, WithTheOutputOpen)
{
    std::string prefs = scratch_path("velmar.prefs");
    std::string out = scratch_path("areas.bbs");
    static GuardedRun guarded;
    start_output_run(&guarded, out);
    guarded.run.prefs_path = prefs.c_str();
    guarded.run.prefs = open_configuration(prefs);
    ASSERT_TRUE(guarded.run.prefs != NULL);
    write_area_line(&guarded.run, "first", 5);
    testing::internal::CaptureStdout();
    EXPECT_EQ(10, fail_export(&guarded.run, "Failed to read", prefs.c_str()));
    EXPECT_EQ("Failed to read " + prefs + "\n", testing::internal::GetCapturedStdout());
    EXPECT_TRUE(guarded.run.out == NULL);
    EXPECT_TRUE(guarded.run.prefs == NULL);
    EXPECT_EQ("first\n", read_bytes(out));
    // Closed: the file can go at once, on Windows too.
    EXPECT_TRUE(std::filesystem::remove(out));
}

#if !defined(_WIN32)
// A configuration whose reads fail (a folder, on POSIX) ends the run with
// "Failed to read" even when every write succeeded.
TEST(EndExport, ReadFailure)
{
    std::string folder = scratch_path("folder.prefs");
    std::filesystem::create_directories(folder);
    std::string out = scratch_path("areas.bbs");
    static GuardedRun guarded;
    start_output_run(&guarded, out);
    guarded.run.prefs_path = folder.c_str();
    guarded.run.prefs = file_open(folder.c_str(), OPEN_READ);
    ASSERT_TRUE(guarded.run.prefs != NULL);
    line_reader_start(&guarded.run.lines, guarded.run.prefs);
    EXPECT_EQ(-1, line_reader_peek(&guarded.run.lines));
    write_area_line(&guarded.run, "written", 7);
    testing::internal::CaptureStdout();
    EXPECT_EQ(10, end_export(&guarded.run));
    EXPECT_EQ("Failed to read " + folder + "\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ("written\n", read_bytes(out));
}
#endif

#if defined(__GLIBC__)
// A stream whose one write that would cross `fail_from` bytes fails, and
// every other write succeeds: a disk that was full for a moment in the
// middle of the run.
struct FlakyDisk {
    std::size_t fail_from;
    bool failed;
    std::string bytes;
};

ssize_t flaky_write(void* cookie, const char* data, std::size_t size)
{
    FlakyDisk* disk = static_cast<FlakyDisk*>(cookie);
    if (!disk->failed && disk->bytes.size() + size > disk->fail_from) {
        disk->failed = true;
        errno = ENOSPC;
        return -1;
    }
    disk->bytes.append(data, size);
    return static_cast<ssize_t>(size);
}

// Only the block flushed in the middle of the run fails; the last block and
// the close succeed. The run still fails, on the stream's sticky error.
TEST(EndExport, WriteFailureAfterTheFirstBlock)
{
    std::string prefs = scratch_path("velmar.prefs");
    static GuardedRun guarded;
    std::memset(&guarded, 0, sizeof guarded);
    FlakyDisk disk = { OUT_BLOCK_SIZE + 1, false, std::string() };
    cookie_io_functions_t io = { NULL, flaky_write, NULL, NULL };
    guarded.run.out_path = "flaky";
    guarded.run.out = fopencookie(&disk, "wb", io);
    ASSERT_TRUE(guarded.run.out != NULL);
    ASSERT_TRUE(file_write_through(guarded.run.out));
    guarded.run.prefs = open_configuration(prefs);
    ASSERT_TRUE(guarded.run.prefs != NULL);
    std::string line(99, 'x');
    // Three blocks' worth: the first block reaches the disk, the second
    // fails, the last reaches it again.
    for (std::size_t total = 0; total < 2 * OUT_BLOCK_SIZE + 1000; total += line.size() + 1)
        write_area_line(&guarded.run, line.data(), line.size());
    testing::internal::CaptureStdout();
    EXPECT_EQ(10, end_export(&guarded.run));
    EXPECT_EQ("Failed to write flaky\n", testing::internal::GetCapturedStdout());
    // The scene was as meant: one write failed in the middle, and bytes
    // written after it reached the disk.
    EXPECT_TRUE(disk.failed);
    EXPECT_GT(disk.bytes.size(), OUT_BLOCK_SIZE);
}
#endif

}  // namespace
