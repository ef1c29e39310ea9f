/*
 * Ends a fuzz run with a message and an abort when a check fails, keeps a temporary folder, and
 * records what the code under test prints. An init call sets up the descriptors once; after that
 * each begin empties its recording and each end flushes the stream and reads the recording back.
 * The static descriptors and one flag carry this state, so init has to come before begin, and
 * begin before end. A failing check puts standard error back first, or its message would land in
 * the recording.
 */
#include "fuzz_support.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__has_include)
#if __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#define HAVE_SANITIZER_REPORT_FD 1
#endif
#endif

// Empty until the folder exists, so it also tells scratch_dir whether a call is the first.
static char scratch_path[4096];
static int capture_fd = -1;
static int stderr_capture_fd = -1;
static int fuzzer_stderr_fd = -1;
static int full_fd = -1;
static bool capturing_stderr = false;

// Standard error back at the fuzzer's own, so that what follows is seen.
static void release_stderr()
{
    // Without a capture this does nothing, which also covers a check that fails before
    // capture_stderr_init, while fuzzer_stderr_fd is still -1.
    if (capturing_stderr) {
        dup2(fuzzer_stderr_fd, STDERR_FILENO);
        capturing_stderr = false;
    }
}

void fuzz_fail(const char* file, int line, const char* condition)
{
    release_stderr();
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
    std::abort();
}

// The text with every byte outside printable ASCII as \xNN, and a LF as \n.
static std::string escaped(const std::string& text)
{
    std::string out;
    for (char byte : text) {
        // Where char is signed, byte 0xE9 would be negative and print as ffffffe9; unsigned, it
        // gives \xe9.
        const unsigned char c = static_cast<unsigned char>(byte);
        if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c >= 0x7f || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void fuzz_check_same(const char* what, const std::string& expected, const std::string& actual)
{
    if (expected == actual)
        return;
    // From a little before the first byte that differs.
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    // A difference at byte 200 shows bytes 40 to 519, one at byte 100 starts from 0. When one text
    // is a prefix of the other, `at` is the shorter length, so `from` stays within both.
    const std::size_t from = at > 160 ? at - 160 : 0;
    release_stderr();
    std::fprintf(stderr, "%s differs at byte %zu of %zu (expected %zu)\nexpected: %s\nactual:   %s\n", what, at,
                 actual.size(), expected.size(), escaped(expected.substr(from, 480)).c_str(),
                 escaped(actual.substr(from, 480)).c_str());
    fuzz_fail(__FILE__, __LINE__, what);
}

// Removes everything the folder holds, the folders in it included.
static void remove_dir_contents(const char* dir)
{
    DIR* d = opendir(dir);
    if (d == NULL)
        return;
    for (struct dirent* entry = readdir(d); entry != NULL; entry = readdir(d)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        std::string path = std::string(dir) + "/" + entry->d_name;
        // unlink refuses a folder, and that failure is what leads into the recursion; a symbolic
        // link is removed itself, not followed.
        if (unlink(path.c_str()) != 0) {
            remove_dir_contents(path.c_str());
            rmdir(path.c_str());
        }
    }
    closedir(d);
}

static void remove_scratch_dir()
{
    remove_dir_contents(scratch_path);
    rmdir(scratch_path);
}

const char* scratch_dir()
{
    if (scratch_path[0] != '\0')
        return scratch_path;
    const char* base = std::getenv("TMPDIR");
    if (base == NULL || base[0] == '\0')
        base = "/tmp";
    // A base too long for the buffer cuts into the XXXXXX, and mkdtemp then fails.
    std::snprintf(scratch_path, sizeof scratch_path, "%s/fuzz.XXXXXX", base);
    if (mkdtemp(scratch_path) == NULL) {
        std::perror("mkdtemp");
        std::abort();
    }
    std::atexit(remove_scratch_dir);
    return scratch_path;
}

void capture_stdout_init()
{
    std::string path = std::string(scratch_dir()) + "/stdout";
    std::fflush(stdout);
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) {
        std::perror(path.c_str());
        std::abort();
    }
    close(fd);
    // Standard output itself now refers to the file, so the descriptor from open is no longer
    // needed.
    capture_fd = STDOUT_FILENO;
}

void capture_stdout_begin()
{
    // Flushed before the truncation, or text still buffered would turn up in the new recording.
    std::fflush(stdout);
    FUZZ_CHECK(ftruncate(capture_fd, 0) == 0);
    // Truncating leaves the file offset where it was: after 20 bytes of earlier output, the next
    // write would follow 20 NUL bytes.
    std::fseek(stdout, 0, SEEK_SET);
}

// Everything a capture file holds, read from its start.
static std::string captured_text(int fd)
{
    std::string text;
    char block[4096];
    off_t offset = 0;
    for (;;) {
        // pread leaves the offset that standard output writes at unmoved.
        ssize_t n = pread(fd, block, sizeof block, offset);
        FUZZ_CHECK(n >= 0);
        if (n == 0)
            break;
        text.append(block, static_cast<std::size_t>(n));
        offset += n;
    }
    return text;
}

std::string capture_stdout_end()
{
    std::fflush(stdout);
    return captured_text(capture_fd);
}

void capture_stderr_init()
{
    std::string path = std::string(scratch_dir()) + "/stderr";
    // With O_APPEND every write goes to the current end, so begin needs no seek after truncating.
    stderr_capture_fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_APPEND, 0600);
    fuzzer_stderr_fd = dup(STDERR_FILENO);
    full_fd = open("/dev/full", O_WRONLY);
    if (stderr_capture_fd < 0 || fuzzer_stderr_fd < 0 || full_fd < 0) {
        std::perror(path.c_str());
        std::abort();
    }
#if defined(HAVE_SANITIZER_REPORT_FD)
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(fuzzer_stderr_fd)));
#endif
}

void capture_stderr_begin(int unwritable)
{
    std::fflush(stderr);
    FUZZ_CHECK(ftruncate(stderr_capture_fd, 0) == 0);
    FUZZ_CHECK(dup2(unwritable ? full_fd : stderr_capture_fd, STDERR_FILENO) >= 0);
    capturing_stderr = true;
}

std::string capture_stderr_end()
{
    std::fflush(stderr);
    release_stderr();
    // A write that failed while standard error was unwritable leaves the
    // stream's error flag set.
    std::clearerr(stderr);
    return captured_text(stderr_capture_fd);
}

int read_whole_file(const char* path, std::string* text)
{
    std::FILE* f = std::fopen(path, "rb");
    if (f == NULL)
        return 0;
    text->clear();
    char block[4096];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0)
        text->append(block, n);
    // fread gives 0 at the end and on an error alike; only ferror tells them apart, and it must be
    // asked before the close.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    return failed ? 0 : 1;
}

int write_whole_file(const char* path, const void* data, std::size_t size)
{
    std::FILE* f = std::fopen(path, "wb");
    if (f == NULL)
        return 0;
    bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
    // Buffered bytes may reach the disk only here, so a full disk can show up as a failed close.
    bool closed = std::fclose(f) == 0;
    return written && closed;
}

int next_descriptor()
{
    // dup takes the lowest free number: with 0 to 6 open it gives 7, and closing it frees 7 again.
    int fd = dup(STDERR_FILENO);
    FUZZ_CHECK(fd >= 0);
    close(fd);
    return fd;
}
