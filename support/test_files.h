// Scratch files for the unit tests, in GoogleTest's temporary folder.
#ifndef SUPPORT_TEST_FILES_H
#define SUPPORT_TEST_FILES_H

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

// A path in the temporary folder, unique to the running test and `name`.
inline std::string scratch_path(const char* name)
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string path = testing::TempDir();
    path += info->test_suite_name();
    path += '.';
    path += info->name();
    path += '.';
    path += name;
    return path;
}

// Writes `size` bytes to a new file at `path`.
inline void write_bytes(const std::string& path, const char* bytes, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f != NULL) << path;
    ASSERT_EQ(size, std::fwrite(bytes, 1, size, f));
    ASSERT_EQ(0, std::fclose(f));
}

// The whole contents of the file at `path`; "<missing>" when it cannot be read.
inline std::string read_bytes(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == NULL)
        return "<missing>";
    std::string text;
    char block[4096];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0)
        text.append(block, n);
    std::fclose(f);
    return text;
}

#endif
