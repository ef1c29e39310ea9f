// Scratch files for the unit tests, and the pieces of the configurations
// they generate.
//
// A test that asks for a scratch path gets a folder of its own in the
// system's temporary folder (TMPDIR, else /tmp; on Windows the folder the
// system names), made at its first scratch_path and removed, with all it
// holds, when the test ends. Two test runs at once never share a folder, and
// a run leaves nothing behind but the folder of a test it crashed in.
#ifndef SUPPORT_TEST_FILES_H
#define SUPPORT_TEST_FILES_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// A path in the running test's scratch folder: the folder, a separator and
// `name`.
std::string scratch_path(const char* name);

// The names in the running test's scratch folder, sorted: what a run left
// beside the files a test made.
std::vector<std::string> scratch_names();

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

// A configuration field that stands for exactly `text`: quoted, with every
// backslash and double quote escaped.
inline std::string config_field(const std::string& text)
{
    std::string field = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            field += '\\';
        field += c;
    }
    return field + "\"";
}

// The next of a plain linear congruential sequence, 24 bits: a seed gives
// the same generated configuration on every platform.
inline std::uint32_t next_random(std::uint32_t* state)
{
    *state = *state * 1103515245u + 12345u;
    return (*state >> 8) & 0xffffffu;
}

#endif
