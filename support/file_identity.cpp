#include "file_identity.h"

#if defined(_WIN32)

#include <io.h>
#include <windows.h>

// The identity of a regular file on a disk, through its handle.
static int regular_file_identity(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info)
{
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, info))
        return 0;
    return (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

int is_same_file(FileHandle open_file, const char* path)
{
    HANDLE open_handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(open_file)));
    BY_HANDLE_FILE_INFORMATION open_info;
    if (open_handle == INVALID_HANDLE_VALUE || !regular_file_identity(open_handle, &open_info))
        return 0;
    // No access asked for: the handle only reads the file's attributes, and
    // every share mode lets it open whoever else holds the file.
    HANDLE other = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (other == INVALID_HANDLE_VALUE)
        return 0;
    BY_HANDLE_FILE_INFORMATION other_info;
    int same = regular_file_identity(other, &other_info)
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

#include <stdio.h>
#include <sys/stat.h>

int is_same_file(FileHandle open_file, const char* path)
{
    struct stat open_info;
    struct stat path_info;
    // stat follows a symbolic link to the file that an open would reach.
    if (fstat(fileno(open_file), &open_info) != 0 || stat(path, &path_info) != 0)
        return 0;
    return S_ISREG(open_info.st_mode) && S_ISREG(path_info.st_mode) && open_info.st_dev == path_info.st_dev
        && open_info.st_ino == path_info.st_ino;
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
