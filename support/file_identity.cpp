// Whether two paths name one file, a file's stamp, and the open of a
// regular file only: the POSIX way first, then the Windows one.
#include "file_identity.h"

#if defined(_WIN32)

#include <cerrno>
#include <cstring>

#include <io.h>
#include <windows.h>

// The identity of a regular file on a disk, through its handle.
static int regular_file_identity(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info)
{
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, info))
        return 0;
    return (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The path being converted, before it is made whole.
static wchar_t given_wide[WIDE_PATH_ROOM];

int windows_long_path(const char* path, wchar_t* to)
{
    if (MultiByteToWideChar(CP_ACP, 0, path, -1, given_wide, static_cast<int>(WIDE_PATH_ROOM)) == 0)
        return 0;
    // Room for the prefix "\\?\UNC\" in front of what comes back.
    constexpr DWORD PREFIX_ROOM = 8;
    wchar_t* full = to + PREFIX_ROOM;
    const DWORD length = GetFullPathNameW(given_wide, WIDE_PATH_ROOM - PREFIX_ROOM, full, NULL);
    if (length == 0 || length >= WIDE_PATH_ROOM - PREFIX_ROOM)
        return 0;
    if (full[0] == L'\\' && full[1] == L'\\') {
        if (full[2] == L'?' || full[2] == L'.') {
            std::memmove(to, full, (length + 1) * sizeof(wchar_t));
            return 1;
        }
        // \\server\share\... becomes \\?\UNC\server\share\...
        std::memmove(to + 8, full + 2, (length - 1) * sizeof(wchar_t));
        std::memcpy(to, L"\\\\?\\UNC\\", 8 * sizeof(wchar_t));
        return 1;
    }
    std::memmove(to + 4, full, (length + 1) * sizeof(wchar_t));
    std::memcpy(to, L"\\\\?\\", 4 * sizeof(wchar_t));
    return 1;
}

static wchar_t compared_wide[WIDE_PATH_ROOM];

int is_same_file(FileHandle open_file, const char* path)
{
    HANDLE open_handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(open_file)));
    BY_HANDLE_FILE_INFORMATION open_info;
    if (open_handle == INVALID_HANDLE_VALUE || !regular_file_identity(open_handle, &open_info))
        return 0;
    // An empty path names nothing.
    if (path[0] == '\0')
        return 0;
    if (!windows_long_path(path, compared_wide)) {
        errno = ENOENT;
        return SAME_FILE_UNKNOWN;
    }
    // A device is no regular file.
    if (compared_wide[2] == L'.')
        return 0;
    // No access asked for: the handle only reads the file's attributes, and
    // every share mode lets it open whoever else holds the file. A folder
    // opens too, and is told apart below.
    HANDLE other = CreateFileW(compared_wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (other == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return 0;
        errno = error == ERROR_FILENAME_EXCED_RANGE ? ENAMETOOLONG : EACCES;
        return SAME_FILE_UNKNOWN;
    }
    BY_HANDLE_FILE_INFORMATION other_info;
    const int same = regular_file_identity(other, &other_info)
        && open_info.dwVolumeSerialNumber == other_info.dwVolumeSerialNumber
        && open_info.nFileIndexHigh == other_info.nFileIndexHigh
        && open_info.nFileIndexLow == other_info.nFileIndexLow;
    CloseHandle(other);
    return same;
}

FileHandle open_regular_file(const char* path)
{
    // Opening for reading blocks on no kind of file here: a device or a
    // pipe is opened, looked at, and closed.
    FileHandle file = file_open(path, OPEN_READ);
    if (file == NULL)
        return NULL;
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    BY_HANDLE_FILE_INFORMATION info;
    if (handle == INVALID_HANDLE_VALUE || !regular_file_identity(handle, &info)) {
        file_close(file);
        return NULL;
    }
    return file;
}

int file_stamp(FileHandle open_file, FileStamp* stamp)
{
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(open_file)));
    BY_HANDLE_FILE_INFORMATION info;
    if (handle == INVALID_HANDLE_VALUE || !regular_file_identity(handle, &info))
        return 0;
    stamp->size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
    stamp->seconds = static_cast<std::int64_t>(ticks / 10000000u);
    stamp->fraction = static_cast<std::int64_t>(ticks % 10000000u);
    return 1;
}

#else

#include <cerrno>

#include <stdio.h>
#include <sys/stat.h>

int is_same_file(FileHandle open_file, const char* path)
{
    struct stat open_info;
    struct stat path_info;
    if (fstat(fileno(open_file), &open_info) != 0 || !S_ISREG(open_info.st_mode))
        return 0;
    // stat follows a symbolic link to the file that an open would reach.
    if (stat(path, &path_info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? 0 : SAME_FILE_UNKNOWN;
    return S_ISREG(path_info.st_mode) && open_info.st_dev == path_info.st_dev && open_info.st_ino == path_info.st_ino;
}

FileHandle open_regular_file(const char* path)
{
    // Looked at before it is opened: opening a FIFO would wait for a writer.
    struct stat path_info;
    if (stat(path, &path_info) != 0 || !S_ISREG(path_info.st_mode))
        return NULL;
    FileHandle file = file_open(path, OPEN_READ);
    if (file == NULL)
        return NULL;
    struct stat open_info;
    if (fstat(fileno(file), &open_info) != 0 || !S_ISREG(open_info.st_mode)) {
        file_close(file);
        return NULL;
    }
    return file;
}

int file_stamp(FileHandle open_file, FileStamp* stamp)
{
    struct stat info;
    if (fstat(fileno(open_file), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    stamp->size = static_cast<std::uint64_t>(info.st_size);
    stamp->seconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    stamp->fraction = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    return 1;
}

#endif
