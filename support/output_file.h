// The run's output file, from its open to its replacement. This module owns:
// - the choice between the two ways an output is written. An output that is
//   a regular file with one name, or that does not exist yet, is replaced:
//   the run writes a new file in the same folder, and only once every byte
//   of it is written, flushed to the disk and closed does the new file take
//   the output's name, in one step (rename on POSIX, MoveFileExW on
//   Windows). Whoever reads the output meanwhile reads the old file whole,
//   and a run that fails or is stopped leaves it as it was. Every other
//   output is written in place, emptied first, as it always was: a symbolic
//   link, a file with more than one name, a device or a pipe, a file whose
//   owner or group the run could not give the new one, an output in a
//   folder where no new file can be made;
// - the new file while the run writes it: on Linux, where the folder's file
//   system allows it, a file with no name (O_TMPFILE), named only at the
//   end; else one named "<output>.<tool>-<process id>.tmp" beside the
//   output. It gets the old output's permission bits, and on POSIX its owner
//   and group; a new output the permissions any new file gets (the umask).
//   The name the new file has (one output a process at a time) lives here,
//   so that the handlers of Ctrl-C and of the signals that end a process,
//   and on Windows of the console's close, remove the file before the
//   process ends; on Windows a killed run's file goes with its last handle
//   too. Only a kill in the moment between the new file's naming and its
//   replacing the output (and on POSIX any kill of a run that writes a named
//   file) leaves it behind;
// - the lock that keeps two runs from writing one output at once. On POSIX
//   it is the old output's own flock, taken again whenever the file it was
//   taken on is no longer the output's (another run has replaced it in the
//   meantime); for an output that does not exist yet it is the flock of its
//   folder, so that a second run waits while the first makes it, then
//   locks and replaces the file the first made. On Windows it is
//   a named mutex for the output's folder and name, never a handle on the
//   file that is replaced, and it goes with the process that holds it.
//
// Nothing here prints; a failure is told by the result, errno and *busy.
#ifndef SUPPORT_OUTPUT_FILE_H
#define SUPPORT_OUTPUT_FILE_H

#include <cstdint>

#include "streams.h"

struct OutputLock {
#if defined(_WIN32)
    void* mutex; // NULL when none is held
#else
    int fd;      // the locked output's descriptor; -1 when none is held
#endif
};

struct OutputFile {
    FileHandle stream;    // where the run writes; NULL when none is open
    int replaces;         // nonzero: a new file, which output_commit puts in the output's place
    OutputLock lock;      // for an output written in place on POSIX, the stream's own descriptor
    const char* path;     // the output's path as given
};

// Sets `out` to no output at all: nothing open, no lock.
void output_none(OutputFile* out);

// Makes `stream`, opened by other means, the output `out` writes in place,
// with no lock (a test's way to hand a run a stream of its own).
void output_adopt(OutputFile* out, FileHandle stream, const char* path);

// The results of output_commit.
constexpr int OUTPUT_WRITTEN = 1;
constexpr int OUTPUT_FAILED = 0;  // errno says why
constexpr int OUTPUT_HELD = 2;    // Windows: another program held the output open the whole wait

// Opens the output at `path` for a run of `owner` (the tool's command name,
// which names a new file that has to have a name), as the module's head
// says, once no other run writes it: while another run holds the lock, it
// tries again for up to `wait_ms` milliseconds. Returns 1 with out->stream
// ready for writing; 0 when it opened nothing, with *busy set to 1 when the
// lock was still held after the wait (errno EWOULDBLOCK) and to 0 for any
// other failure (errno from the failed call). Where the file system cannot
// lock, the output is written without a lock.
int output_open(OutputFile* out, const char* path, const char* owner, std::int32_t wait_ms, int* busy);

// Ends the writing: a new file is flushed, synced to the disk, closed, and
// put in the output's place (on Windows tried again for up to `wait_ms`
// while another program holds the output open); an output written in place
// is flushed and closed. Every failed step is a failure, after which the
// new file is gone and the old output is as it was. Returns OUTPUT_WRITTEN,
// OUTPUT_FAILED or OUTPUT_HELD; the stream is closed and the lock let go
// either way.
int output_commit(OutputFile* out, std::int32_t wait_ms);

// Ends a failed run's writing: the stream closed, a new file removed, the
// old output as it was, the lock let go. An output written in place keeps
// what was written to it.
void output_discard(OutputFile* out);

// The lock alone, as output_open takes it for `path` (for a test's holder
// of an output): 1 with *lock held, 0 as output_open fails. Held locks are
// let go with output_unlock, or when the process ends.
int output_lock(OutputLock* lock, const char* path, std::int32_t wait_ms, int* busy);
void output_unlock(OutputLock* lock);

// A test's switch: 0 makes every new file a named one, as on a file system
// without unnamed files. 1 in the tools.
extern int output_unnamed_allowed;

#endif
