#include "output_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "test_files.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using Names = std::vector<std::string>;

// This process's id, as a new file's name holds it.
std::string pid_text()
{
#if defined(_WIN32)
    return std::to_string(GetCurrentProcessId());
#else
    return std::to_string(getpid());
#endif
}

// Opens `path` as a run does, writes `text`, and ends with output_commit.
int write_whole(const std::string& path, const char* text)
{
    OutputFile out;
    int busy = -1;
    if (!output_open(&out, path.c_str(), "tester", 0, &busy))
        return -1;
    file_write_text(out.stream, text);
    return output_commit(&out, 0);
}

// Both ways a new file is made where the system has both (unnamed, named);
// elsewhere the one.
std::vector<int> ways()
{
#if defined(__linux__)
    return { 1, 0 };
#else
    return { 0 };
#endif
}

// An output that is a regular file: while a run writes, whoever reads it
// reads the old list whole; the new list takes its place only at the end,
// and nothing else is left in the folder, after the end or after a failed
// run alike.
TEST(OutputFile, OldListWholeUntilTheNewOneReplacesIt)
{
    for (int unnamed : ways()) {
        SCOPED_TRACE(unnamed ? "unnamed new file" : "named new file");
        output_unnamed_allowed = unnamed;
        const std::string path = scratch_path("areas.bbs");
        write_bytes(path, "old list\n", 9);
        OutputFile out;
        int busy = -1;
        ASSERT_TRUE(output_open(&out, path.c_str(), "tester", 0, &busy));
        EXPECT_EQ(0, busy);
        EXPECT_EQ(1, out.replaces);
        file_write_text(out.stream, "new list, first half\n");
        std::fflush(out.stream);
        EXPECT_EQ("old list\n", read_bytes(path));
        // A named new file says whose it is; an unnamed one is not seen.
        if (unnamed)
            EXPECT_EQ(Names{ "areas.bbs" }, scratch_names());
        else
            EXPECT_EQ((Names{ "areas.bbs", "areas.bbs.tester-" + pid_text() + ".tmp" }), scratch_names());
        file_write_text(out.stream, "second half\n");
        EXPECT_EQ(OUTPUT_WRITTEN, output_commit(&out, 0));
        EXPECT_TRUE(out.stream == NULL);
        EXPECT_EQ("new list, first half\nsecond half\n", read_bytes(path));
        EXPECT_EQ(Names{ "areas.bbs" }, scratch_names());

        // A failed run: the old output stays, the new file goes.
        ASSERT_TRUE(output_open(&out, path.c_str(), "tester", 0, &busy));
        file_write_text(out.stream, "never seen\n");
        output_discard(&out);
        EXPECT_EQ("new list, first half\nsecond half\n", read_bytes(path));
        EXPECT_EQ(Names{ "areas.bbs" }, scratch_names());

        // An output that does not exist yet is made whole at the end.
        const std::string fresh = scratch_path("fresh.bbs");
        ASSERT_TRUE(output_open(&out, fresh.c_str(), "tester", 0, &busy));
        EXPECT_EQ(1, out.replaces);
        EXPECT_FALSE(std::filesystem::exists(fresh));
        file_write_text(out.stream, "fresh\n");
        EXPECT_EQ(OUTPUT_WRITTEN, output_commit(&out, 0));
        EXPECT_EQ("fresh\n", read_bytes(fresh));
        ASSERT_TRUE(output_open(&out, scratch_path("never.bbs").c_str(), "tester", 0, &busy));
        output_discard(&out);
        EXPECT_EQ((Names{ "areas.bbs", "fresh.bbs" }), scratch_names());
        std::filesystem::remove(fresh);
    }
    output_unnamed_allowed = 1;
}

// Holds the lock of `path` on a thread of its own, as another run would (on
// Windows a mutex is its holding thread's, which may take it again), until
// `let_go` is set; before it lets go, it puts `replacement` in the file's
// place when that is not NULL, as a run that ends does.
struct Holder {
    std::atomic<int> state{ 0 };  // 1 while it holds, 2 once it has let go, -1 when it could not hold
    std::atomic<bool> let_go{ false };
    std::thread thread;
};

void hold(Holder* holder, const std::string& path, const char* replacement)
{
    holder->thread = std::thread([holder, path, replacement] {
        OutputLock lock;
        int busy;
        if (!output_lock(&lock, path.c_str(), 0, &busy)) {
            holder->state = -1;
            return;
        }
        holder->state = 1;
        while (!holder->let_go)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (replacement != NULL) {
            const std::string aside = path + ".holder";
            write_bytes(aside, replacement, std::strlen(replacement));
            std::filesystem::rename(aside, path);
        }
        output_unlock(&lock);
        holder->state = 2;
    });
    while (holder->state == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// One writer at a time: a run gives up after its wait while another holds
// the output, its file untouched; one that waits while the other replaces
// the output takes the new file's lock in its turn and writes its own list.
TEST(OutputFile, OneWriterAtATime)
{
    const std::string path = scratch_path("areas.bbs");
    write_bytes(path, "old list\n", 9);
    Holder holder;
    hold(&holder, path, "first run\n");
    ASSERT_EQ(1, holder.state.load());

    OutputFile out;
    int busy = -1;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(output_open(&out, path.c_str(), "tester", 300, &busy));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(1, busy);
    EXPECT_EQ("old list\n", read_bytes(path));
    EXPECT_EQ(Names{ "areas.bbs" }, scratch_names());

    // The holder lets go 300 ms into this run's wait, after it has replaced
    // the file.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder.let_go = true;
    });
    start = std::chrono::steady_clock::now();
    const int opened = output_open(&out, path.c_str(), "tester", 10000, &busy);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    releaser.join();
    holder.thread.join();
    ASSERT_TRUE(opened);
    EXPECT_EQ(2, holder.state.load());
    EXPECT_EQ("first run\n", read_bytes(path));
    file_write_text(out.stream, "second run\n");
    // While this run writes, the file it replaced is locked as the output.
    Holder late;
    late.let_go = true;
    hold(&late, path, NULL);
    EXPECT_EQ(-1, late.state.load());
    late.thread.join();
    EXPECT_EQ(OUTPUT_WRITTEN, output_commit(&out, 0));
    EXPECT_EQ("second run\n", read_bytes(path));
    EXPECT_EQ(Names{ "areas.bbs" }, scratch_names());
}

// An output that does not exist yet keeps a second run waiting too while
// the first makes it: one that gives up leaves nothing; one that waits
// writes its own list over the first's once that is whole.
TEST(OutputFile, OneWriterAtATimeOnANewOutput)
{
    const std::string path = scratch_path("new.bbs");
    OutputFile first;
    int busy = -1;
    ASSERT_TRUE(output_open(&first, path.c_str(), "tester", 0, &busy));
    file_write_text(first.stream, "first run\n");

    // A second run, on a thread of its own as another process would be:
    // whether it opened the output, and what it found there once it had.
    struct Second {
        int opened = -1;
        int busy = -1;
        std::string found;
    };
    auto second_run = [&path](Second* second, std::int32_t wait_ms) {
        OutputFile out;
        const auto start = std::chrono::steady_clock::now();
        second->opened = output_open(&out, path.c_str(), "tester", wait_ms, &second->busy);
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
        if (!second->opened)
            return;
        second->found = read_bytes(path);
        file_write_text(out.stream, "second run\n");
        EXPECT_EQ(OUTPUT_WRITTEN, output_commit(&out, 0));
    };
    Second gives_up;
    std::thread(second_run, &gives_up, 300).join();
    EXPECT_EQ(0, gives_up.opened);
    EXPECT_EQ(1, gives_up.busy);
    EXPECT_FALSE(std::filesystem::exists(path));

    Second waits;
    std::thread waiting(second_run, &waits, 10000);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(OUTPUT_WRITTEN, output_commit(&first, 0));
    waiting.join();
    EXPECT_EQ(1, waits.opened);
    EXPECT_EQ("first run\n", waits.found);
    EXPECT_EQ("second run\n", read_bytes(path));
    EXPECT_EQ(Names{ "new.bbs" }, scratch_names());
}

TEST(OutputFile, FailsToOpen)
{
    OutputFile out;
    int busy = -1;
    const std::string folder = scratch_path("folder");
    std::filesystem::create_directories(folder);
    EXPECT_FALSE(output_open(&out, folder.c_str(), "tester", 0, &busy));
    EXPECT_EQ(0, busy);
    EXPECT_FALSE(output_open(&out, scratch_path("no/such/folder/areas.bbs").c_str(), "tester", 0, &busy));
    EXPECT_EQ(0, busy);
    // An empty path names nothing, and no new file is made for it.
    EXPECT_FALSE(output_open(&out, "", "tester", 0, &busy));
    EXPECT_EQ(ENOENT, errno);
    EXPECT_EQ(Names{ "folder" }, scratch_names());
}

#if defined(_WIN32)

// A reader that holds the output open without delete sharing keeps it from
// being replaced: the run tries again for its wait, then fails with the old
// output kept and its own file gone; never written in place.
TEST(OutputFile, HeldByAReader)
{
    const std::string path = scratch_path("areas.bbs");
    write_bytes(path, "old list\n", 9);
    OutputFile out;
    int busy = -1;
    ASSERT_TRUE(output_open(&out, path.c_str(), "tester", 0, &busy));
    file_write_text(out.stream, "new list\n");
    HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, NULL);
    ASSERT_TRUE(reader != INVALID_HANDLE_VALUE);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(OUTPUT_HELD, output_commit(&out, 300));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    CloseHandle(reader);
    EXPECT_EQ("old list\n", read_bytes(path));
    EXPECT_EQ(Names{ "areas.bbs" }, scratch_names());
    // Let go within the wait, the output is replaced.
    ASSERT_TRUE(output_open(&out, path.c_str(), "tester", 0, &busy));
    file_write_text(out.stream, "new list\n");
    reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, NULL);
    ASSERT_TRUE(reader != INVALID_HANDLE_VALUE);
    std::thread closer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        CloseHandle(reader);
    });
    EXPECT_EQ(OUTPUT_WRITTEN, output_commit(&out, 5000));
    closer.join();
    EXPECT_EQ("new list\n", read_bytes(path));
}

// The attributes a sysop sets are kept.
TEST(OutputFile, AttributesKept)
{
    const std::string path = scratch_path("areas.bbs");
    write_bytes(path, "old list\n", 9);
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(OUTPUT_WRITTEN, write_whole(path, "new list\n"));
    EXPECT_EQ("new list\n", read_bytes(path));
    EXPECT_NE(0u, GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(Names{ "areas.bbs" }, scratch_names());
}

// A path longer than the old 260-character limit, a folder deep.
TEST(OutputFile, LongPath)
{
    const std::string folder = scratch_path(std::string(200, 'f').c_str());
    const std::wstring long_folder = L"\\\\?\\" + std::filesystem::path(folder).wstring();
    ASSERT_TRUE(CreateDirectoryW(long_folder.c_str(), NULL));
    const std::string path = folder + "\\" + std::string(120, 'a') + ".bbs";
    EXPECT_EQ(OUTPUT_WRITTEN, write_whole(path, "long\n"));
    EXPECT_EQ(OUTPUT_WRITTEN, write_whole(path, "longer\n"));
    FILE* read_back = _wfopen((long_folder + L"\\" + std::wstring(120, L'a') + L".bbs").c_str(), L"rb");
    ASSERT_TRUE(read_back != NULL);
    char text[16] = {};
    EXPECT_EQ(7u, std::fread(text, 1, sizeof text, read_back));
    std::fclose(read_back);
    EXPECT_STREQ("longer\n", text);
}

#else

mode_t current_umask()
{
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// The new file keeps the old one's permission bits; a new output gets what
// any new file gets.
TEST(OutputFile, PermissionsKept)
{
    for (int unnamed : ways()) {
        SCOPED_TRACE(unnamed ? "unnamed new file" : "named new file");
        output_unnamed_allowed = unnamed;
        const std::string path = scratch_path("areas.bbs");
        for (mode_t mode : { 0640u, 0604u, 0200u, 0755u }) {
            SCOPED_TRACE(mode);
            write_bytes(path, "old\n", 4);
            ASSERT_EQ(0, chmod(path.c_str(), mode));
            struct stat before;
            ASSERT_EQ(0, stat(path.c_str(), &before));
            EXPECT_EQ(OUTPUT_WRITTEN, write_whole(path, "new\n"));
            struct stat after;
            ASSERT_EQ(0, stat(path.c_str(), &after));
            EXPECT_EQ(mode, after.st_mode & 07777);
            EXPECT_NE(before.st_ino, after.st_ino);
            chmod(path.c_str(), 0644);
            EXPECT_EQ("new\n", read_bytes(path));
        }
        std::filesystem::remove(path);
        EXPECT_EQ(OUTPUT_WRITTEN, write_whole(path, "made\n"));
        struct stat made;
        ASSERT_EQ(0, stat(path.c_str(), &made));
        EXPECT_EQ(0666 & ~current_umask(), made.st_mode & 07777);
        std::filesystem::remove(path);
    }
    output_unnamed_allowed = 1;
}

// What replacing would change is written in place, as before: a symbolic
// link (through it, the link kept), a file of two names (both see the new
// list), a device.
TEST(OutputFile, WrittenInPlace)
{
    const std::string target = scratch_path("target.bbs");
    const std::string link = scratch_path("link.bbs");
    write_bytes(target, "old\n", 4);
    ASSERT_EQ(0, symlink("target.bbs", link.c_str()));
    struct stat before;
    ASSERT_EQ(0, stat(target.c_str(), &before));
    EXPECT_EQ(OUTPUT_WRITTEN, write_whole(link, "through the link\n"));
    struct stat after;
    ASSERT_EQ(0, lstat(link.c_str(), &after));
    EXPECT_TRUE(S_ISLNK(after.st_mode));
    ASSERT_EQ(0, stat(target.c_str(), &after));
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ("through the link\n", read_bytes(target));
    std::filesystem::remove(link);

    const std::string second = scratch_path("second-name.bbs");
    ASSERT_EQ(0, ::link(target.c_str(), second.c_str()));
    EXPECT_EQ(OUTPUT_WRITTEN, write_whole(second, "both names\n"));
    EXPECT_EQ("both names\n", read_bytes(target));
    ASSERT_EQ(0, stat(second.c_str(), &after));
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(2u, after.st_nlink);

    OutputFile out;
    int busy = -1;
    ASSERT_TRUE(output_open(&out, "/dev/null", "tester", 0, &busy));
    EXPECT_EQ(0, out.replaces);
    file_write_text(out.stream, "gone\n");
    EXPECT_EQ(OUTPUT_WRITTEN, output_commit(&out, 0));

    // A FIFO: its reader gets the list as it is written.
    const std::string fifo = scratch_path("fifo");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    std::string read_from_fifo;
    std::thread reader([&] { read_from_fifo = read_bytes(fifo); });
    EXPECT_EQ(OUTPUT_WRITTEN, write_whole(fifo, "through the pipe\n"));
    reader.join();
    EXPECT_EQ("through the pipe\n", read_from_fifo);
    EXPECT_EQ((Names{ "fifo", "second-name.bbs", "target.bbs" }), scratch_names());
}

// Sets or clears the immutable flag of `path`; 0 where the file system or
// the user cannot.
int set_immutable(const std::string& path, bool immutable)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return 0;
    int flags = 0;
    int done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return done;
}

// A folder where no new file can be made, though its file may be written:
// written in place. (Root may make files anywhere but in a folder marked
// immutable.)
TEST(OutputFile, FolderWithoutRoomForANewFile)
{
    const std::string folder = scratch_path("folder");
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/areas.bbs";
    write_bytes(path, "old\n", 4);
    const bool root = geteuid() == 0;
    if (root) {
        if (!set_immutable(folder, true))
            GTEST_SKIP() << "no immutable folders here";
    } else {
        ASSERT_EQ(0, chmod(folder.c_str(), 0555));
    }
    struct stat before;
    ASSERT_EQ(0, stat(path.c_str(), &before));
    const int written = write_whole(path, "in place\n");
    struct stat after;
    const int stated = stat(path.c_str(), &after);
    if (root)
        set_immutable(folder, false);
    else
        chmod(folder.c_str(), 0755);
    EXPECT_EQ(OUTPUT_WRITTEN, written);
    ASSERT_EQ(0, stated);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ("in place\n", read_bytes(path));
}

// A replacement that the system refuses (the old output marked immutable):
// the run fails, the old output as it was, the new file gone.
TEST(OutputFile, ReplacementFails)
{
    const std::string path = scratch_path("areas.bbs");
    write_bytes(path, "old\n", 4);
    for (int unnamed : ways()) {
        SCOPED_TRACE(unnamed ? "unnamed new file" : "named new file");
        output_unnamed_allowed = unnamed;
        OutputFile out;
        int busy = -1;
        ASSERT_TRUE(output_open(&out, path.c_str(), "tester", 0, &busy));
        file_write_text(out.stream, "new\n");
        if (!set_immutable(path, true)) {
            output_discard(&out);
            output_unnamed_allowed = 1;
            GTEST_SKIP() << "no immutable files here";
        }
        const int result = output_commit(&out, 0);
        set_immutable(path, false);
        EXPECT_EQ(OUTPUT_FAILED, result);
        EXPECT_EQ("old\n", read_bytes(path));
        EXPECT_EQ(Names{ "areas.bbs" }, scratch_names());
    }
    output_unnamed_allowed = 1;
}

// A write that fails (past the file size limit), and a close that fails: the
// old output as it was, and nothing else left.
TEST(OutputFile, WriteOrCloseFails)
{
    const std::string path = scratch_path("areas.bbs");
    write_bytes(path, "old\n", 4);
    ASSERT_EQ(0, chmod(path.c_str(), 0640));
    for (int unnamed : ways()) {
        SCOPED_TRACE(unnamed ? "unnamed new file" : "named new file");
        output_unnamed_allowed = unnamed;
        OutputFile out;
        int busy = -1;
        ASSERT_TRUE(output_open(&out, path.c_str(), "tester", 0, &busy));
        // The stream's descriptor closed under it: its write and close fail.
        file_write(out.stream, "new\n", 4);
        close(fileno(out.stream));
        EXPECT_EQ(OUTPUT_FAILED, output_commit(&out, 0));
        EXPECT_EQ("old\n", read_bytes(path));
        EXPECT_EQ(Names{ "areas.bbs" }, scratch_names());
        struct stat info;
        ASSERT_EQ(0, stat(path.c_str(), &info));
        EXPECT_EQ(0640u, info.st_mode & 07777);
    }
    output_unnamed_allowed = 1;
}

// Runs `body` in a child process and returns what it returns (0 to 127),
// or -1 when the child ended without saying. The child ends by SIGKILL, so
// no exit handler or leak check (valgrind's) runs on the test's heap in it.
template <typename Body>
int in_child(Body body)
{
    int result_pipe[2];
    if (pipe(result_pipe) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(result_pipe[0]);
        const unsigned char result = static_cast<unsigned char>(body());
        if (write(result_pipe[1], &result, 1) != 1)
            _exit(1);
        kill(getpid(), SIGKILL);
    }
    close(result_pipe[1]);
    // A byte of 0 to 127, whatever the signedness of char on the target.
    unsigned char result = 0;
    const bool said = child >= 0 && read(result_pipe[0], &result, 1) == 1;
    close(result_pipe[0]);
    if (child > 0)
        waitpid(child, NULL, 0);
    return said ? result : -1;
}

// A run ended by a signal in the middle of its writing (Ctrl-C, a hang-up,
// a kill of the default kind) leaves the old output and nothing else; a run
// started to pass over SIGINT keeps passing over it.
TEST(OutputFile, EndedBySignal)
{
    const std::string path = scratch_path("areas.bbs");
    for (int unnamed : ways()) {
        for (int signal_number : { SIGINT, SIGTERM, SIGHUP }) {
            SCOPED_TRACE(std::string(unnamed ? "unnamed, " : "named, ") + strsignal(signal_number));
            write_bytes(path, "old\n", 4);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                output_unnamed_allowed = unnamed;
                OutputFile out;
                int busy;
                if (!output_open(&out, path.c_str(), "tester", 0, &busy))
                    _exit(3);
                file_write_text(out.stream, "half a list\n");
                std::fflush(out.stream);
                raise(signal_number);
                _exit(4);
            }
            int status = 0;
            ASSERT_EQ(child, waitpid(child, &status, 0));
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
            EXPECT_EQ("old\n", read_bytes(path));
            EXPECT_EQ(Names{ "areas.bbs" }, scratch_names());
        }
    }
    EXPECT_EQ(0, in_child([&] {
        signal(SIGINT, SIG_IGN);
        OutputFile out;
        int busy;
        if (!output_open(&out, path.c_str(), "tester", 0, &busy))
            return 3;
        raise(SIGINT);
        file_write_text(out.stream, "new\n");
        return output_commit(&out, 0) == OUTPUT_WRITTEN ? 0 : 5;
    }));
    EXPECT_EQ("new\n", read_bytes(path));
}

// An owner or group the run cannot give the new file: written in place.
// (Only root can make such a scene: a file of root's, writable by all, in a
// folder of the user nobody, written by nobody.)
TEST(OutputFile, OwnerThatCannotBeKept)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make a file of another user's";
    const std::string folder = scratch_path("folder");
    std::filesystem::create_directories(folder);
    const uid_t nobody = 65534;
    ASSERT_EQ(0, chown(folder.c_str(), nobody, nobody));
    const std::string path = folder + "/areas.bbs";
    write_bytes(path, "old\n", 4);
    ASSERT_EQ(0, chmod(path.c_str(), 0666));
    struct stat before;
    ASSERT_EQ(0, stat(path.c_str(), &before));
    EXPECT_EQ(0, in_child([&] {
        // From within the folder: the folders above it may be root's alone.
        if (chdir(folder.c_str()) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
            return 3;
        return write_whole("areas.bbs", "in place\n") == OUTPUT_WRITTEN ? 0 : 4;
    }));
    struct stat after;
    ASSERT_EQ(0, stat(path.c_str(), &after));
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(0u, after.st_uid);
    EXPECT_EQ("in place\n", read_bytes(path));
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(1u, entries);
}

#endif

}  // namespace
