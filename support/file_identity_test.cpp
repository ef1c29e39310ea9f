/*
 * Checks is_same_file against real files: a scratch file is held open for reading while paths that
 * reach it, or reach something else, are compared with it. The links and folders are made on the
 * disk because the answer comes from file identity, not from text. Each test closes the handle it
 * opened once its checks are done.
 */
#include "file_identity.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "test_files.h"

namespace {

namespace fs = std::filesystem;

// The configuration, open for reading as a run holds it, and the file's
// own path.
struct OpenFile {
    std::string path;
    FileHandle file;
};

OpenFile open_scratch_file(const char* name)
{
    // EXPECT_TRUE only records a failed open and still returns, so callers assert the handle
    // before using it. The caller closes it.
    OpenFile open;
    open.path = scratch_path(name);
    write_bytes(open.path, "SYSOP Sam\n", 10);
    open.file = file_open(open.path.c_str(), OPEN_READ);
    EXPECT_TRUE(open.file != NULL);
    return open;
}

// The last part of `path`, and the folder before it with its separator.
std::string base_name(const std::string& path)
{
    return fs::path(path).filename().string();
}

std::string folder_of(const std::string& path)
{
    // Cutting by length keeps the separator as the path spells it: "/tmp/velmar.prefs" is 17
    // characters, less 12 for the name, which leaves "/tmp/".
    return path.substr(0, path.size() - base_name(path).size());
}

TEST(IsSameFile, TheFileHoweverItIsSpelt)
{
    // Links left by an earlier run go first: Windows removes no open file.
    std::string hard_link = scratch_path("hard.prefs");
    fs::remove(hard_link);
    std::string symbolic_link = scratch_path("link.prefs");
    fs::remove(symbolic_link);
    OpenFile open = open_scratch_file("velmar.prefs");
    ASSERT_TRUE(open.file != NULL);
    // create_hard_link throws when the link's name is already taken, hence the removal above.
    fs::create_hard_link(open.path, hard_link);
    std::string dotted = folder_of(open.path) + "./" + base_name(open.path);

    EXPECT_EQ(1, is_same_file(open.file, open.path.c_str()));
    EXPECT_EQ(1, is_same_file(open.file, dotted.c_str()));
    EXPECT_EQ(1, is_same_file(open.file, hard_link.c_str()));
#if defined(_WIN32)
    std::string upper = base_name(open.path);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string upper_path = folder_of(open.path) + upper;
    EXPECT_EQ(1, is_same_file(open.file, upper_path.c_str()));
#else
    fs::create_symlink(open.path, symbolic_link);
    EXPECT_EQ(1, is_same_file(open.file, symbolic_link.c_str()));
#endif
    file_close(open.file);
}

TEST(IsSameFile, NotAnotherFileOfTheSameName)
{
    OpenFile open = open_scratch_file("velmar.prefs");
    ASSERT_TRUE(open.file != NULL);
    // The same name, and the same bytes, in another folder.
    std::string folder = scratch_path("other");
    fs::create_directory(folder);
    std::string other = folder + "/" + base_name(open.path);
    write_bytes(other, "SYSOP Sam\n", 10);
    std::string missing = scratch_path("missing.prefs");

    // Name and contents both match here, so only the identity can tell the two files apart.
    EXPECT_EQ(0, is_same_file(open.file, other.c_str()));
    EXPECT_EQ(0, is_same_file(open.file, missing.c_str()));
    EXPECT_EQ(0, is_same_file(open.file, folder.c_str()));
    EXPECT_EQ(0, is_same_file(open.file, ""));
    file_close(open.file);
}

TEST(IsSameFile, NeverADevice)
{
#if defined(_WIN32)
    const char* device = "NUL";
#else
    const char* device = "/dev/null";
#endif
    FileHandle file = file_open(device, OPEN_READ);
    ASSERT_TRUE(file != NULL);
    // On POSIX both sides have the same device and inode numbers; only the regular-file check
    // makes this 0.
    EXPECT_EQ(0, is_same_file(file, device));
    file_close(file);
}

}  // namespace
