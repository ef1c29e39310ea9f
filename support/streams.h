// File streams, configuration lines, and the process hooks.
//
// This module owns:
// - the file layer, a thin one over the runtime's streams: a FileHandle is
//   the runtime's stream itself, NULL when the open failed. Every file is
//   opened in binary mode, so no line ends are translated either way. A
//   stream opened with OPEN_READ is unbuffered: the runtime keeps no buffer
//   of its own for it, so every read of it is a read of the system (5,000
//   single bytes read with file_read_byte are 5,000 reads, and two more at
//   the end), and a reader that wants speed reads blocks;
// - the LineReader, which is such a reader: it reads its file ahead a block
//   at a time into a block of its own, finds the line ends there, and counts
//   the lines. The block belongs to the reader, and the reader to whoever
//   declares it; the bytes are copied once, from the file to the block. An
//   output whose writer gathers its bytes itself may write through in the
//   same way (file_write_through). The output's open, for one writer at a
//   time, and its replacement are output_file.h's;
// - the process hooks that bracket a run (platform_init, platform_cleanup),
//   and the sticky write flag `write_error`.
//
// What is reported, and how:
// - file_open returns NULL when the runtime opens no stream; it prints
//   nothing, and errno says why.
// - The unformatted writes (file_write_byte, file_write, file_write_text)
//   record a failure in the sticky flag `write_error`; file_write also
//   returns 0, with errno saying why.
// - file_printf, file_seek and file_close report nothing at all.
// - file_read_line and file_read_wanted_line return 0, file_read_byte and
//   line_reader_peek -1, at the end of the stream and on a read failure
//   alike; file_failed tells the two apart afterwards, for a reader's
//   file too, and a reader keeps the errno of its failed read.
// - file_close_checked is the close for an output whose failure matters: a
//   buffered write may fail only when the buffer is flushed, so the stream's
//   error flag and the close's own result are the only trustworthy record.
//
// No operation accepts a NULL handle, and the layer never prints or exits.
#ifndef SUPPORT_STREAMS_H
#define SUPPORT_STREAMS_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "tokens.h"

using FileHandle = std::FILE*;

constexpr std::int32_t OPEN_READ = 1005;   // "rb": an existing file, read only
constexpr std::int32_t OPEN_WRITE = 1006;  // "wb": created or emptied, write only
// Any other mode: "r+b", and if that opens nothing, "w+b".

constexpr std::size_t READ_BLOCK_SIZE = 65536;
// Bytes past a reader's block that a look at a line's first bytes
// (slip_may_open) may load with them; what they hold never counts.
constexpr std::size_t READ_BLOCK_SLACK = SLIP_LOOK;

constexpr std::int16_t SEEK_FROM_START = -1;
constexpr std::int16_t SEEK_FROM_END = 1;

// 0 at start; set to 1 by a failed unformatted write and never cleared.
extern std::int32_t write_error;

// Process hooks bracketing a run. platform_init returns nonzero on success.
// On Windows they give a console the UTF-8 output code page for the run, and
// its own back (console_win32.cpp); elsewhere they do nothing.
int platform_init();
void platform_cleanup();

FileHandle file_open(const char* path, std::int32_t mode);
void file_close(FileHandle file);

// Makes `file`, fresh from file_open and not yet used, write straight
// through: the runtime keeps no buffer for it (and allocates none), and
// every write goes to the file at once. For an output whose writer gathers
// its bytes in a block of its own. Returns nonzero on success; after 0 the
// stream stays as it was.
int file_write_through(FileHandle file);

// Flushes and closes `file`. Returns nonzero when every write to the stream
// and the close itself succeeded, 0 otherwise. The handle is gone either way.
int file_close_checked(FileHandle file);

// Nonzero when a read or write on `file` has failed (the stream's error
// flag). The end of the file is not a failure.
int file_failed(FileHandle file);

// Seeks from SEEK_FROM_START or SEEK_FROM_END; any other origin does nothing.
// The runtime's result is dropped: check with file_tell where it matters. A
// failed seek (on a pipe, say) leaves the position and the bytes to come as
// they were.
void file_seek(FileHandle file, std::int32_t offset, std::int16_t origin);

// The current byte position, or -1 on failure (a pipe, say).
std::int32_t file_tell(FileHandle file);

// file_read_byte, file_read, file_write_byte, file_write_text and
// file_printf are the layer's for its completeness: no tool calls them, and
// their tests are their only callers.

// The next byte, 0 to 255; -1 at the end of the file or on a read failure.
int file_read_byte(FileHandle file);

// Reads up to `length` bytes into `buffer`; returns how many it read, fewer
// than `length` only at the end of the file or on a failure.
std::int32_t file_read(FileHandle file, void* buffer, std::int32_t length);

void file_write_byte(FileHandle file, std::uint8_t byte);
// Returns nonzero when every byte was written (none to write is no failure),
// else 0 with errno set by the runtime.
int file_write(FileHandle file, const void* data, std::int32_t length);
void file_write_text(FileHandle file, const char* text);

// The runtime's formatted write. Data is never a format: write text with
// file_printf(file, "%s", text).
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void file_printf(FileHandle file, const char* format, ...);

// Reads the lines of `file` from its position when the reader starts. The
// bytes in `block` are the file's next ones, so while a reader reads a file,
// the file is for the reader alone: another read, a seek or file_tell on it
// would miss or lose them. After a seek the reader starts afresh.
//
// Lines are counted as the file has them: every LF ends one, and the chunks
// of a long line keep its number, whether they were read or passed over.
struct LineReader {
    FileHandle file;
    std::size_t start;          // the next byte not yet handed out
    std::size_t end;            // one past the last byte read into the block
    std::uint64_t block_offset; // where the block's first byte stands, counted from the start
    std::uint32_t lines_ended;  // the LFs passed so far
    std::uint32_t line;         // the number (from 1) of the line last read; 0 before the first
    std::uint8_t chunks_passed; // the chunks of the current line passed so far: 0, 1, or 2 for more
    bool overlong;              // the line last read does not fit the room it was read with (see file_read_line)
    int read_errno;             // errno of the read that failed; 0 while none has
    char block[READ_BLOCK_SIZE + READ_BLOCK_SLACK];
};

// Starts `reader` on `file` at the file's current position, with no bytes
// read ahead.
void line_reader_start(LineReader* reader, FileHandle file);

// The reader's next byte, 0 to 255, left for the next line; -1 at the end of
// the file or on a read failure. On a fresh reader of a fresh stream this is
// the file's first read, and file_failed then tells a file that cannot
// be read from an empty one.
int line_reader_peek(LineReader* reader);

// The number of bytes the reader has handed out or passed over since it
// started, CR bytes of folded line ends included.
inline std::uint64_t line_reader_offset(const LineReader* reader)
{
    return reader->block_offset + reader->start;
}

// Reads one configuration line into `buffer` (capacity bytes, at least 2):
// the bytes up to and including the next LF, at most capacity - 1 of them,
// NUL-terminated. A longer line comes back in consecutive chunks of
// capacity - 1 bytes. The line's text ends at its first NUL byte; when that
// text ends in CR LF, the pair is folded to a single LF (a CR anywhere else
// stays).
//
// Returns the number of bytes the line occupies in the buffer (after the
// fold, NUL bytes inside the line counted), so it is at least 1 for every
// line read, even one that begins with a NUL. Returns 0 only at the end of
// the stream or on a read failure, with an empty string in the buffer.
//
// After a line is read, `reader->line` is its number, and `reader->overlong`
// says whether it has more than capacity - 1 bytes before its LF (a CR
// directly before the LF not counted), so that this chunk or another is only
// part of it: set on every chunk of such a line.
std::int32_t file_read_line(LineReader* reader, char* buffer, std::int32_t capacity);

// Reads the next line, as file_read_line with `capacity` reads it, whose
// first byte in the file (before a CR LF fold) `wanted` (256 entries) maps to
// nonzero. With `slips` (else NULL), `wanted` is a sieve (a Keywords' one):
// a line is read when its first byte maps to SLIP_OPENS_ANY (1), or to
// another nonzero class of SlipWords::opens and slip_may_open_as says its
// keyword may be a slip (the line's bytes in the file; each chunk of a long
// line is a line of its own, as file_read_line gives it, ending where the
// room cuts it). The lines before it, a long line's chunks one by one, are
// passed over where they lie in the block, never copied, and counted.
// Returns what file_read_line returns; 0 when the stream ends before such a
// line.
std::int32_t file_read_wanted_line(LineReader* reader, char* buffer, std::int32_t capacity, const std::uint8_t* wanted,
                                   const SlipWords* slips);

#endif
