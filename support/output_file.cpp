// The output's open, lock and replacement (output_file.h): the Windows way
// first (a named mutex, a new file marked for deletion until MoveFileExW
// puts it in the output's place), then the POSIX one (the output locked, a
// new file renamed over it), each with the handlers that remove the new
// file when the process is stopped.
#include "output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "file_identity.h"
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#endif

int output_unnamed_allowed = 1;

void output_none(OutputFile* out)
{
    out->stream = NULL;
    out->replaces = 0;
#if defined(_WIN32)
    out->lock.mutex = NULL;
#else
    out->lock.fd = -1;
#endif
    out->path = NULL;
}

void output_adopt(OutputFile* out, FileHandle stream, const char* path)
{
    output_none(out);
    out->stream = stream;
    out->path = path;
}

// The pause between two tries at an output another run holds.
constexpr int RETRY_PAUSE_MS = 20;

static void pause_before_retry()
{
#if defined(_WIN32)
    Sleep(RETRY_PAUSE_MS);
#else
    struct timespec pause = { 0, RETRY_PAUSE_MS * 1000000L };
    nanosleep(&pause, NULL);
#endif
}

// Milliseconds on a clock that only goes forward. (std::chrono's clock
// would make the tools load the C++ library at run time.)
static std::uint64_t clock_ms()
{
#if defined(_WIN32)
    return GetTickCount64();
#else
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec / 1000000);
#endif
}

static bool waited_out(std::uint64_t start, std::int32_t wait_ms)
{
    return clock_ms() - start >= static_cast<std::uint64_t>(wait_ms);
}

// The number's decimal digits at `to`, NUL-terminated; returns how many.
template <typename Char>
static std::size_t put_number(Char* to, std::uint32_t number)
{
    Char digits[10];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<Char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    for (std::size_t i = 0; i < count; ++i)
        to[i] = digits[count - 1 - i];
    to[count] = 0;
    return count;
}

#if defined(_WIN32)

// ---- Windows ----

// The output's path in the form the wide calls take any length in.
static wchar_t output_wide[WIDE_PATH_ROOM];
static wchar_t scratch_wide[WIDE_PATH_ROOM];
// The new file's name while it exists: the console handler reads it.
static wchar_t pending_wide[WIDE_PATH_ROOM + 64];
static volatile LONG pending_named = 0;
static HANDLE pending_handle = INVALID_HANDLE_VALUE;
static bool handler_installed = false;

// errno for the last failed call of the system.
static void set_errno_from_system()
{
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        errno = ENOENT;
        break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        errno = ENOSPC;
        break;
    case ERROR_FILENAME_EXCED_RANGE:
        errno = ENAMETOOLONG;
        break;
    default:
        errno = EACCES;
        break;
    }
}

// 64-bit FNV-1a of `text`'s letters in upper case.
static std::uint64_t folded_hash(const wchar_t* text, std::uint64_t hash)
{
    for (; *text != L'\0'; ++text) {
        wchar_t letter = *text;
        CharUpperBuffW(&letter, 1);
        hash = (hash ^ static_cast<std::uint16_t>(letter)) * 1099511628211u;
    }
    return hash;
}

static void put_hex(wchar_t* to, std::uint64_t value)
{
    for (int i = 15; i >= 0; --i) {
        to[i] = L"0123456789ABCDEF"[value & 15];
        value >>= 4;
    }
    to[16] = L'\0';
}

// The lock's name for the output at `wide` (a long path): its folder's
// volume and file index, and its name's letters in any case, so that every
// spelling of one output meets at one lock, and the lock outlives the file
// it names being replaced.
static void lock_name(const wchar_t* wide, const wchar_t* space, wchar_t* name)
{
    const wchar_t* slash = std::wcsrchr(wide, L'\\');
    std::uint64_t hash = 14695981039346656037u;
    const std::size_t folder_length = slash == NULL ? 0 : static_cast<std::size_t>(slash - wide);
    if (folder_length > 0 && folder_length < WIDE_PATH_ROOM) {
        std::memcpy(scratch_wide, wide, folder_length * sizeof(wchar_t));
        // A drive's root keeps its backslash: "\\?\C:\".
        scratch_wide[folder_length] = L'\\';
        scratch_wide[folder_length + 1] = L'\0';
        HANDLE folder = CreateFileW(scratch_wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
        BY_HANDLE_FILE_INFORMATION info;
        if (folder != INVALID_HANDLE_VALUE && GetFileInformationByHandle(folder, &info)) {
            const std::uint64_t index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
            hash = (hash ^ info.dwVolumeSerialNumber) * 1099511628211u;
            hash = (hash ^ index) * 1099511628211u;
            hash = folded_hash(slash + 1, hash);
        } else {
            hash = folded_hash(wide, hash);
        }
        if (folder != INVALID_HANDLE_VALUE)
            CloseHandle(folder);
    } else {
        hash = folded_hash(wide, hash);
    }
    std::wcscpy(name, space);
    std::wcscat(name, L"TolvaneQuillet.output.");
    put_hex(name + std::wcslen(name), hash);
}

static int lock_wide(OutputLock* lock, const wchar_t* wide, std::int32_t wait_ms, int* busy)
{
    *busy = 0;
    lock->mutex = NULL;
    static wchar_t name[128];
    // Global\ so that a run of another session (a scheduled task) meets it.
    lock_name(wide, L"Global\\", name);
    const std::uint64_t start = clock_ms();
    for (;;) {
        HANDLE mutex = CreateMutexW(NULL, FALSE, name);
        if (mutex == NULL && GetLastError() != ERROR_ACCESS_DENIED) {
            lock_name(wide, L"Local\\", name);
            mutex = CreateMutexW(NULL, FALSE, name);
        }
        if (mutex == NULL) {
            // Another user's run holds it, and its mutex lets no other
            // user in: it lasts only while that run does.
            if (GetLastError() == ERROR_ACCESS_DENIED && !waited_out(start, wait_ms)) {
                pause_before_retry();
                continue;
            }
            if (GetLastError() == ERROR_ACCESS_DENIED) {
                *busy = 1;
                errno = EWOULDBLOCK;
                return 0;
            }
            // No lock to be had: the run goes on without.
            return 1;
        }
        const std::uint64_t waited = clock_ms() - start;
        const DWORD left = waited >= static_cast<std::uint64_t>(wait_ms)
            ? 0
            : static_cast<DWORD>(static_cast<std::uint64_t>(wait_ms) - waited);
        const DWORD result = WaitForSingleObject(mutex, left);
        // An abandoned mutex was a run that ended without letting go.
        if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) {
            lock->mutex = mutex;
            return 1;
        }
        CloseHandle(mutex);
        *busy = 1;
        errno = EWOULDBLOCK;
        return 0;
    }
}

int output_lock(OutputLock* lock, const char* path, std::int32_t wait_ms, int* busy)
{
    *busy = 0;
    lock->mutex = NULL;
    if (!windows_long_path(path, output_wide)) {
        errno = ENOENT;
        return 0;
    }
    return lock_wide(lock, output_wide, wait_ms, busy);
}

void output_unlock(OutputLock* lock)
{
    if (lock->mutex != NULL) {
        ReleaseMutex(static_cast<HANDLE>(lock->mutex));
        CloseHandle(static_cast<HANDLE>(lock->mutex));
    }
    lock->mutex = NULL;
}

// Removes the new file when the console ends the process (Ctrl-C,
// Ctrl-Break, the window closed, logging off), on a thread of its own.
// Returns FALSE so that the next handler still ends the process.
static BOOL WINAPI remove_on_console_event(DWORD)
{
    if (InterlockedExchange(&pending_named, 0) != 0)
        DeleteFileW(pending_wide);
    return FALSE;
}

// Sets or clears the new file's deletion at its last handle's close: set
// while the run writes, a killed run's file goes with its process.
static int set_delete_on_close(HANDLE file, bool remove)
{
    FILE_DISPOSITION_INFO disposition;
    disposition.DeleteFile = remove ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// The output at output_wide written in place, emptied once this run holds
// it; other writers are kept out while it does, as before.
static int open_in_place(OutputFile* out)
{
    HANDLE file = CreateFileW(output_wide, GENERIC_WRITE, FILE_SHARE_READ, NULL, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        set_errno_from_system();
        return 0;
    }
    if (GetFileType(file) == FILE_TYPE_DISK && !SetEndOfFile(file)) {
        set_errno_from_system();
        CloseHandle(file);
        return 0;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(file);
        return 0;
    }
    out->stream = _fdopen(fd, "wb");
    if (out->stream == NULL) {
        _close(fd);
        return 0;
    }
    return 1;
}

// The new file beside the output, for `owner`'s run; the attributes a
// sysop sets (hidden, system, archive, not indexed) come from `old`, when
// the output exists. Returns 1 with out->stream on it.
static int make_new_file(OutputFile* out, const char* owner, DWORD old_attributes)
{
    const std::size_t length = std::wcslen(output_wide);
    if (length + 2 + std::strlen(owner) + 12 > sizeof pending_wide / sizeof pending_wide[0])
        return 0;
    std::wcscpy(pending_wide, output_wide);
    wchar_t* at = pending_wide + length;
    *at++ = L'.';
    for (const char* letter = owner; *letter != '\0'; ++letter)
        *at++ = static_cast<wchar_t>(static_cast<unsigned char>(*letter));
    *at++ = L'-';
    at += put_number(at, static_cast<std::uint32_t>(GetCurrentProcessId()));
    std::wcscpy(at, L".tmp");

    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE
        | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD attributes = old_attributes == INVALID_FILE_ATTRIBUTES ? FILE_ATTRIBUTE_NORMAL
        : (old_attributes & kept) != 0                                 ? (old_attributes & kept)
                                                                       : FILE_ATTRIBUTE_NORMAL;
    if (!handler_installed) {
        if (!SetConsoleCtrlHandler(remove_on_console_event, TRUE))
            return 0;
        handler_installed = true;
    }
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 2 && file == INVALID_HANDLE_VALUE; ++attempt) {
        file = CreateFileW(pending_wide, GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, NULL,
                           CREATE_NEW, attributes, NULL);
        // A file of this name is a killed run's of this tool that had
        // this process id.
        if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS)
            DeleteFileW(pending_wide);
    }
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    InterlockedExchange(&pending_named, 1);
    set_delete_on_close(file, true);
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    FileHandle stream = fd < 0 ? NULL : _fdopen(fd, "wb");
    if (stream == NULL) {
        if (fd >= 0)
            _close(fd);
        else
            CloseHandle(file);
        if (InterlockedExchange(&pending_named, 0) != 0)
            DeleteFileW(pending_wide);
        return 0;
    }
    pending_handle = file;
    out->stream = stream;
    out->replaces = 1;
    return 1;
}

int output_open(OutputFile* out, const char* path, const char* owner, std::int32_t wait_ms, int* busy)
{
    *busy = 0;
    out->stream = NULL;
    out->replaces = 0;
    out->lock.mutex = NULL;
    out->path = path;
    if (!windows_long_path(path, output_wide)) {
        // No way to the file but the runtime's: written in place.
        out->stream = std::fopen(path, "wb");
        return out->stream != NULL;
    }
    const bool device = output_wide[2] == L'.';
    if (!device && !lock_wide(&out->lock, output_wide, wait_ms, busy))
        return 0;
    bool in_place = device;
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    if (!device) {
        attributes = GetFileAttributesW(output_wide);
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const DWORD error = GetLastError();
            // Anything but a file that is not there yet: the open says what.
            in_place = error != ERROR_FILE_NOT_FOUND;
        } else if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY))
                   != 0) {
            in_place = true;
        } else {
            // A file with more names than one, or one the run may not
            // write (the open says so), is written in place.
            HANDLE file = CreateFileW(output_wide, FILE_WRITE_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
            BY_HANDLE_FILE_INFORMATION info;
            if (file == INVALID_HANDLE_VALUE)
                in_place = GetLastError() != ERROR_SHARING_VIOLATION;
            else
                in_place = GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info)
                    || info.nNumberOfLinks != 1;
            if (file != INVALID_HANDLE_VALUE)
                CloseHandle(file);
        }
    }
    if ((!in_place && make_new_file(out, owner, attributes)) || open_in_place(out))
        return 1;
    const int error = errno;
    output_unlock(&out->lock);
    errno = error;
    return 0;
}

// Removes the new file, whatever the run did with it.
static void remove_new_file()
{
    if (InterlockedExchange(&pending_named, 0) != 0)
        DeleteFileW(pending_wide);
    pending_handle = INVALID_HANDLE_VALUE;
}

void output_discard(OutputFile* out)
{
    if (out->stream != NULL) {
        std::fclose(out->stream);
        out->stream = NULL;
    }
    if (out->replaces)
        remove_new_file();
    output_unlock(&out->lock);
}

// The new file put in the output's place. A reader that holds the output
// open without letting it be deleted keeps it from being replaced: tried
// again for the lock's wait, and never written in place instead. Returns
// OUTPUT_WRITTEN, else OUTPUT_HELD or OUTPUT_FAILED with `*error` set.
static int replace_output(std::int32_t wait_ms, int* error)
{
    const std::uint64_t start = clock_ms();
    while (!MoveFileExW(pending_wide, output_wide, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD failure = GetLastError();
        const bool held = failure == ERROR_SHARING_VIOLATION || failure == ERROR_ACCESS_DENIED
            || failure == ERROR_LOCK_VIOLATION;
        if (held && !waited_out(start, wait_ms)) {
            pause_before_retry();
            continue;
        }
        set_errno_from_system();
        *error = errno;
        return held ? OUTPUT_HELD : OUTPUT_FAILED;
    }
    InterlockedExchange(&pending_named, 0);
    return OUTPUT_WRITTEN;
}

int output_commit(OutputFile* out, std::int32_t wait_ms)
{
    FileHandle stream = out->stream;
    out->stream = NULL;
    if (!out->replaces) {
        const int written = file_close_checked(stream);
        const int error = errno;
        output_unlock(&out->lock);
        errno = error;
        return written ? OUTPUT_WRITTEN : OUTPUT_FAILED;
    }
    // A failed write may show only in the stream's flag; the bytes reach
    // the disk before the file takes the output's name, so that a power cut
    // after the replacement finds them there.
    int error = 0;
    bool ready = std::fflush(stream) == 0 && std::ferror(stream) == 0;
    if (!ready)
        error = errno != 0 ? errno : EIO;
    if (ready && !FlushFileBuffers(pending_handle)) {
        set_errno_from_system();
        error = errno;
        ready = false;
    }
    if (ready && !set_delete_on_close(pending_handle, false)) {
        set_errno_from_system();
        error = errno;
        ready = false;
    }
    if (std::fclose(stream) != 0 && ready) {
        error = errno != 0 ? errno : EIO;
        ready = false;
    }
    pending_handle = INVALID_HANDLE_VALUE;
    const int result = ready ? replace_output(wait_ms, &error) : OUTPUT_FAILED;
    remove_new_file();
    output_unlock(&out->lock);
    errno = error;
    return result;
}

#else

// ---- POSIX ----

// The longest path a new file's name is made from; a longer output path is
// written in place (where its open fails as the system says).
constexpr std::size_t PATH_ROOM = 4096;

// The new file's name once it has one, for the signal handlers. Set before
// the file is made, so that a signal at any moment finds it; removing a
// name that does not exist yet does no harm, and no other file has it.
static char pending_path[PATH_ROOM + 64];
static volatile sig_atomic_t pending_named = 0;

// The signals whose default ends the process, whose handlers here remove
// the new file first, and the dispositions they had before the run.
static const int ENDING_SIGNALS[] = { SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, 0 };
static struct sigaction saved_actions[sizeof ENDING_SIGNALS / sizeof ENDING_SIGNALS[0]];
static bool handlers_installed = false;

static void remove_and_end(int signal_number)
{
    if (pending_named != 0)
        unlink(pending_path);
    // The handler was set to go with its first call: the signal ends the
    // process as it would have, once the handler returns.
    raise(signal_number);
}

// Handlers for the signals that end a process, where the process had the
// default (a signal the run was started to pass over stays passed over).
static void install_handlers()
{
    if (handlers_installed)
        return;
    for (std::size_t i = 0; ENDING_SIGNALS[i] != 0; ++i) {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = remove_and_end;
        action.sa_flags = static_cast<int>(SA_RESETHAND);
        sigemptyset(&action.sa_mask);
        sigaction(ENDING_SIGNALS[i], NULL, &saved_actions[i]);
        if (saved_actions[i].sa_handler == SIG_DFL && (saved_actions[i].sa_flags & SA_SIGINFO) == 0)
            sigaction(ENDING_SIGNALS[i], &action, NULL);
    }
    handlers_installed = true;
}

static void restore_handlers()
{
    if (!handlers_installed)
        return;
    for (std::size_t i = 0; ENDING_SIGNALS[i] != 0; ++i)
        sigaction(ENDING_SIGNALS[i], &saved_actions[i], NULL);
    handlers_installed = false;
}

static void remove_named_file()
{
    if (pending_named != 0)
        unlink(pending_path);
    pending_named = 0;
}

// Keeps errno across what a failure path closes and removes.
static void close_keeping_errno(int fd)
{
    const int error = errno;
    close(fd);
    errno = error;
}

// Takes the flock of `fd` for this run alone, waiting until `wait_ms` from
// `start` have passed while another run holds it. Returns 1 when it is
// taken, 0 where the file system cannot lock, and -1 (errno EWOULDBLOCK)
// when the wait ran out.
static int wait_for_lock(int fd, std::uint64_t start, std::int32_t wait_ms)
{
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return 0;
        if (waited_out(start, wait_ms))
            return -1;
        pause_before_retry();
    }
    return 1;
}

// Opens `path` for writing (`flags` O_CREAT or 0) and locks it for this
// run alone, waiting for up to `wait_ms` for another run's lock, until the
// file locked is still the one the path names: a run that waited while
// another replaced the output locks the new file in its turn. Returns the
// descriptor, or -1 with errno set (*busy 1 when the wait ran out). A file
// that is not regular, or on a file system that cannot lock, is not
// locked.
static int open_and_lock(const char* path, int flags, std::int32_t wait_ms, int* busy)
{
    *busy = 0;
    const std::uint64_t start = clock_ms();
    for (;;) {
        const int fd = open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC | flags, 0666);
        if (fd < 0)
            return -1;
        struct stat info;
        if (fstat(fd, &info) != 0) {
            close_keeping_errno(fd);
            return -1;
        }
        if (!S_ISREG(info.st_mode))
            return fd;
        const int locked = wait_for_lock(fd, start, wait_ms);
        if (locked < 0) {
            *busy = 1;
            close_keeping_errno(fd);
            return -1;
        }
        struct stat now;
        if (!locked || (stat(path, &now) == 0 && now.st_dev == info.st_dev && now.st_ino == info.st_ino))
            return fd;
        close(fd);
        if (waited_out(start, wait_ms)) {
            *busy = 1;
            errno = EWOULDBLOCK;
            return -1;
        }
    }
}

int output_lock(OutputLock* lock, const char* path, std::int32_t wait_ms, int* busy)
{
    lock->fd = open_and_lock(path, 0, wait_ms, busy);
    return lock->fd >= 0;
}

void output_unlock(OutputLock* lock)
{
    if (lock->fd >= 0)
        close(lock->fd);
    lock->fd = -1;
}

// For an output that does not exist yet, its folder, opened and locked:
// nothing else there is sure to outlast the run that makes the output, and
// a killed run leaves nothing of the lock behind. Returns the descriptor;
// -1 with *busy 1 when the wait ran out, or with *busy 0 where the folder
// cannot be opened or locked (the output is then made without a lock).
static int lock_folder_of(const char* path, std::int32_t wait_ms, int* busy)
{
    char folder[PATH_ROOM];
    const char* slash = std::strrchr(path, '/');
    const std::size_t length = slash == NULL ? 0 : slash == path ? 1 : static_cast<std::size_t>(slash - path);
    if (length >= sizeof folder)
        return -1;
    if (length == 0) {
        std::memcpy(folder, ".", 2);
    } else {
        std::memcpy(folder, path, length);
        folder[length] = '\0';
    }
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int locked = wait_for_lock(fd, clock_ms(), wait_ms);
    if (locked > 0)
        return fd;
    *busy = locked < 0;
    close_keeping_errno(fd);
    return -1;
}

// The new file's name beside `path`: "<path>.<owner>-<pid>.tmp" in
// pending_path. 0 when it does not fit.
static int name_new_file(const char* path, const char* owner)
{
    const std::size_t length = std::strlen(path);
    if (length >= PATH_ROOM || std::strlen(owner) > 20)
        return 0;
    std::memcpy(pending_path, path, length);
    char* at = pending_path + length;
    *at++ = '.';
    at = std::strcpy(at, owner) + std::strlen(owner);
    *at++ = '-';
    at += put_number(at, static_cast<std::uint32_t>(getpid()));
    std::strcpy(at, ".tmp");
    return 1;
}

#if defined(O_TMPFILE)
// A file with no name in `path`'s folder, or -1 where its file system has
// none, or the file cannot be named at the end (no /proc to name it by).
static int make_unnamed_file(const char* path)
{
    if (!output_unnamed_allowed)
        return -1;
    char folder[PATH_ROOM];
    const char* slash = std::strrchr(path, '/');
    if (slash == NULL) {
        std::strcpy(folder, ".");
    } else {
        const std::size_t length = slash == path ? 1 : static_cast<std::size_t>(slash - path);
        std::memcpy(folder, path, length);
        folder[length] = '\0';
    }
    const int fd = open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    char link_path[64];
    char target[8];
    std::snprintf(link_path, sizeof link_path, "/proc/self/fd/%d", fd);
    if (readlink(link_path, target, sizeof target) < 0) {
        close(fd);
        return -1;
    }
    return fd;
}
#endif

// Whether the descriptor of the new file has no name yet.
static bool new_file_unnamed = false;

// The new file beside `path` for `owner`'s run, given `old`'s permission
// bits, owner and group when the output exists. Returns its descriptor,
// or -1 when none can be made or the old one's owner or group cannot be
// kept (the output is then written in place), with nothing left behind.
static int make_new_file(const char* path, const char* owner, const struct stat* old)
{
    if (!name_new_file(path, owner))
        return -1;
    int fd = -1;
    new_file_unnamed = false;
#if defined(O_TMPFILE)
    fd = make_unnamed_file(path);
    new_file_unnamed = fd >= 0;
#endif
    if (fd < 0) {
        pending_named = 1;
        for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
            fd = open(pending_path, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
            // A file of this name is a killed run's of this tool that had
            // this process id.
            if (fd < 0 && errno == EEXIST)
                unlink(pending_path);
        }
        if (fd < 0) {
            pending_named = 0;
            return -1;
        }
    }
    if (old != NULL) {
        struct stat mine;
        bool kept = fstat(fd, &mine) == 0;
        if (kept && (mine.st_uid != old->st_uid || mine.st_gid != old->st_gid))
            kept = fchown(fd, old->st_uid, old->st_gid) == 0;
        // After the owner: a change of owner drops the set-id bits.
        kept = kept && fchmod(fd, old->st_mode & 07777) == 0;
        if (!kept) {
            close(fd);
            remove_named_file();
            return -1;
        }
    }
    return fd;
}

// An output that is a regular file of one link: locked, then a new file
// made to replace it, or, where none can be made, the file itself emptied
// to be written in place on the descriptor that holds the lock. `*fd`
// becomes the descriptor to write, or stays -1 when neither was opened (the
// file went meanwhile, say). Returns 0 when the open must fail: another run
// holds the lock (`*busy`), or the emptying failed.
static int open_over_regular(OutputFile* out, const char* path, const char* owner, std::int32_t wait_ms, int* busy,
                             int* fd)
{
    out->lock.fd = open_and_lock(path, 0, wait_ms, busy);
    if (out->lock.fd < 0 && *busy)
        return 0;
    // The file locked is the one the new file replaces; one that went in
    // the meantime is made anew.
    struct stat locked;
    if (out->lock.fd < 0) {
        if (errno == ENOENT)
            *fd = make_new_file(path, owner, NULL);
    } else if (fstat(out->lock.fd, &locked) == 0 && S_ISREG(locked.st_mode) && locked.st_nlink == 1) {
        *fd = make_new_file(path, owner, &locked);
    }
    out->replaces = *fd >= 0;
    if (*fd < 0 && out->lock.fd >= 0) {
        if (ftruncate(out->lock.fd, 0) != 0) {
            close_keeping_errno(out->lock.fd);
            out->lock.fd = -1;
            return 0;
        }
        *fd = out->lock.fd;
    }
    return 1;
}

int output_open(OutputFile* out, const char* path, const char* owner, std::int32_t wait_ms, int* busy)
{
    *busy = 0;
    out->stream = NULL;
    out->replaces = 0;
    out->lock.fd = -1;
    out->path = path;
    install_handlers();
    struct stat info;
    int fd = -1;
    bool found = lstat(path, &info) == 0;
    // An empty path names no file, not the folder of one.
    if (!found && errno == ENOENT && path[0] != '\0') {
        // A new output: its folder's lock keeps a second run waiting while
        // this one makes it, and the run it waited for may have made it.
        const int folder = lock_folder_of(path, wait_ms, busy);
        if (folder < 0 && *busy) {
            restore_handlers();
            return 0;
        }
        found = lstat(path, &info) == 0;
        if (!found && errno == ENOENT)
            fd = make_new_file(path, owner, NULL);
        out->replaces = fd >= 0;
        if (fd >= 0)
            out->lock.fd = folder;
        else if (folder >= 0)
            close(folder);
    }
    if (found && S_ISREG(info.st_mode) && info.st_nlink == 1) {
        if (!open_over_regular(out, path, owner, wait_ms, busy, &fd)) {
            restore_handlers();
            return 0;
        }
    }
    if (fd < 0) {
        fd = open_and_lock(path, O_CREAT, wait_ms, busy);
        if (fd < 0) {
            restore_handlers();
            return 0;
        }
        out->lock.fd = fd;
        struct stat written;
        if (fstat(fd, &written) == 0 && S_ISREG(written.st_mode) && ftruncate(fd, 0) != 0) {
            close_keeping_errno(fd);
            out->lock.fd = -1;
            restore_handlers();
            return 0;
        }
    }
    out->stream = fdopen(fd, "wb");
    if (out->stream == NULL) {
        const int error = errno;
        if (fd != out->lock.fd)
            close(fd);
        output_discard(out);
        errno = error;
        return 0;
    }
    // The descriptor written in place is the stream's, closed with it.
    if (!out->replaces)
        out->lock.fd = -1;
    return 1;
}

void output_discard(OutputFile* out)
{
    if (out->stream != NULL) {
        std::fclose(out->stream);
        out->stream = NULL;
    }
    if (out->replaces)
        remove_named_file();
    output_unlock(&out->lock);
    restore_handlers();
}

// Gives the unnamed file at `fd` its name, pending_path.
static int name_unnamed_file(int fd)
{
    char link_path[64];
    std::snprintf(link_path, sizeof link_path, "/proc/self/fd/%d", fd);
    pending_named = 1;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (linkat(AT_FDCWD, link_path, AT_FDCWD, pending_path, AT_SYMLINK_FOLLOW) == 0)
            return 1;
        if (errno != EEXIST)
            break;
        unlink(pending_path);
    }
    const int error = errno;
    pending_named = 0;
    errno = error;
    return 0;
}

int output_commit(OutputFile* out, std::int32_t)
{
    FileHandle stream = out->stream;
    out->stream = NULL;
    if (!out->replaces) {
        const int written = file_close_checked(stream);
        const int error = errno;
        restore_handlers();
        errno = error;
        return written ? OUTPUT_WRITTEN : OUTPUT_FAILED;
    }
    // A failed write may show only in the stream's flag. The bytes reach
    // the disk before the file takes the output's name: a file system that
    // allocates late could else leave an empty output after a power cut.
    int error = 0;
    bool ready = std::fflush(stream) == 0 && std::ferror(stream) == 0;
    if (!ready)
        error = errno != 0 ? errno : EIO;
    if (ready && fsync(fileno(stream)) != 0) {
        error = errno;
        ready = false;
    }
    if (ready && new_file_unnamed && !name_unnamed_file(fileno(stream))) {
        error = errno;
        ready = false;
    }
    if (std::fclose(stream) != 0 && ready) {
        error = errno != 0 ? errno : EIO;
        ready = false;
    }
    if (ready && rename(pending_path, out->path) != 0) {
        error = errno;
        ready = false;
    }
    if (ready)
        pending_named = 0;
    remove_named_file();
    output_unlock(&out->lock);
    restore_handlers();
    errno = error;
    return ready ? OUTPUT_WRITTEN : OUTPUT_FAILED;
}

#endif
