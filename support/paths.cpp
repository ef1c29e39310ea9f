// Bounded copies and path joining: a part of the library for its
// completeness, called by its tests alone.
#include "paths.h"

#include <cstring>

// Never asked about the terminator, which strchr would find in the set too.
static bool is_separator(char c)
{
    return std::strchr(PATH_SEPARATORS, c) != NULL;
}

void copy_bounded(char* dest, const char* source, std::size_t size)
{
    if (size == 0)
        return;
    std::strncpy(dest, source, size - 1);
    dest[size - 1] = '\0';
}

void join_path(const char* dir, const char* file, char* dest, std::size_t size)
{
    if (size == 0)
        return;
    copy_bounded(dest, dir, size);
    std::size_t length = std::strlen(dest);

    // A directory that fills size - 1 bytes (or was cut to them) has no room
    // for a separator and keeps its last byte instead.
    if (length != 0 && !is_separator(dest[length - 1]) && length + 1 < size) {
        dest[length] = PATH_SEPARATORS[0];
        dest[length + 1] = '\0';
        ++length;
    }
    if (size - length == 1)
        return;

    // One byte less than the room behind the directory: the file name ends by
    // size - 2, and the last byte keeps the zero the first copy stored.
    copy_bounded(dest + length, file, size - length - 1);
}

const char* file_part(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (is_separator(*p))
            name = p + 1;
    }
    return name;
}
