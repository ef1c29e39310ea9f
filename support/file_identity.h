// What the run knows of its files beyond their bytes: whether a path names
// a file that is already open, the same file on the disk however the path
// spells it (another folder's way to it, a symbolic or hard link, or on
// Windows other letter case); whether a path names a regular file, opened
// for reading only then; and a file's size and time of its last change, to
// tell whether it changed while it was read. Files are compared by
// identity, never by name: on POSIX the device and inode numbers, on Windows
// the volume serial number and the file index.
//
// Only regular files count: a device, a pipe or a folder is never the same
// file as anything, so /dev/null given twice, say, is no match.
#ifndef SUPPORT_FILE_IDENTITY_H
#define SUPPORT_FILE_IDENTITY_H

#include <cstdint>

#include "streams.h"

// is_same_file's answer when the identity of what `path` names cannot be
// learned, though something may be there: the caller must not take it for
// another file.
constexpr int SAME_FILE_UNKNOWN = -1;

// 1 when `path` names the regular file that `open_file` is open on; 0 when
// it names another file, a file that is not regular, or nothing (no such
// file or folder), and when `open_file` is not a regular file; else
// SAME_FILE_UNKNOWN, with errno saying why. On Windows the path is read
// through the wide calls with the long-path prefix, so that any path the
// runtime's fopen opens is looked at. Opens nothing for writing and
// changes nothing on the disk.
int is_same_file(FileHandle open_file, const char* path);

#if defined(_WIN32)
// Room for a path as windows_long_path gives it, in wide characters.
constexpr unsigned WIDE_PATH_ROOM = 32768;

// `path`, in the process's code page as the runtime's fopen reads it, made
// whole and given the long-path prefix ("\\?\C:\...", "\\?\UNC\..."), into
// `to` (WIDE_PATH_ROOM characters), for the wide calls that then take any
// length. A device (NUL, CON, \\.\...) comes back as the system names it,
// "\\.\NUL". Returns 1, or 0 for a path that does not convert.
int windows_long_path(const char* path, wchar_t* to);
#endif

// Opens `path` with OPEN_READ when it names an existing regular file that
// this process may read; NULL otherwise (no such file, no read permission, a
// folder, a device, a pipe). A FIFO is never opened, so it cannot block.
FileHandle open_regular_file(const char* path);

// A regular file's size and the time of its last change, as finely as the
// platform keeps it (nanoseconds on POSIX, 100 ns on Windows).
struct FileStamp {
    std::uint64_t size;
    std::int64_t seconds;
    std::int64_t fraction;
};

// Reads the stamp of the regular file that `open_file` is open on. Returns
// 1, or 0 when the file is not regular or the stamp cannot be read.
int file_stamp(FileHandle open_file, FileStamp* stamp);

inline bool same_stamp(const FileStamp& a, const FileStamp& b)
{
    return a.size == b.size && a.seconds == b.seconds && a.fraction == b.fraction;
}

#endif
