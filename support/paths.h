// Bounded copies and paths.
//
// Part of the support library for its completeness: no tool calls it; its
// tests are its only callers.
//
// Paths are NUL-terminated byte strings with no encoding. A directory
// component ends at a byte of PATH_SEPARATORS, and only there: a forward
// slash and a drive's colon are ordinary bytes. A buffer's size counts its
// bytes, the terminator's included; `dest` never overlaps the text copied
// into it.
#ifndef SUPPORT_PATHS_H
#define SUPPORT_PATHS_H

#include <cstddef>

// The bytes that end a directory component; join_path adds the first.
constexpr char PATH_SEPARATORS[] = "\\";

// Copies at most size - 1 bytes of `source` into `dest` and fills the rest of
// the `size` bytes with zeros, so `dest` is always terminated and a longer
// source is cut without notice. A size of 0 writes nothing.
void copy_bounded(char* dest, const char* source, std::size_t size);

// Writes `dir` cut to size - 1 bytes, a backslash unless `dir` is empty, ends
// in a separator or fills the buffer, then `file`, the whole cut to size - 2
// bytes once any of it goes in. Always terminated; size 0 writes nothing.
// So a joined path of L bytes needs a buffer of L + 2.
void join_path(const char* dir, const char* file, char* dest, std::size_t size);

// The file name in `path`: a pointer just behind its last separator, or
// `path` itself when it has none. Points into `path`; nothing is copied.
const char* file_part(const char* path);

#endif
