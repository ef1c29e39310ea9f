// The file layer over the runtime's streams, the line reader and its
// read-ahead block, and the process hooks of a platform without any.
#include "streams.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

std::int32_t write_error = 0;

#if !defined(_WIN32)
// Nothing to set up or undo; Windows has hooks of its own (console_win32.cpp).
int platform_init()
{
    return 1;
}

void platform_cleanup()
{
}
#endif

FileHandle file_open(const char* path, std::int32_t mode)
{
    if (mode == OPEN_WRITE)
        return std::fopen(path, "wb");
    if (mode == OPEN_READ) {
        // A line reader holds the bytes read ahead: a buffer of the
        // runtime's would only copy them once more, from the heap.
        FileHandle file = std::fopen(path, "rb");
        if (file != NULL)
            std::setvbuf(file, NULL, _IONBF, 0);
        return file;
    }
    FileHandle file = std::fopen(path, "r+b");
    if (file == NULL)
        file = std::fopen(path, "w+b");
    return file;
}

void file_close(FileHandle file)
{
    std::fclose(file);
}

int file_write_through(FileHandle file)
{
    return std::setvbuf(file, NULL, _IONBF, 0) == 0;
}

int file_close_checked(FileHandle file)
{
    bool flushed = std::fflush(file) == 0;
    bool clean = std::ferror(file) == 0;
    bool closed = std::fclose(file) == 0;
    return flushed && clean && closed;
}

int file_failed(FileHandle file)
{
    return std::ferror(file) != 0;
}

void file_seek(FileHandle file, std::int32_t offset, std::int16_t origin)
{
    if (origin == SEEK_FROM_START)
        std::fseek(file, offset, SEEK_SET);
    else if (origin == SEEK_FROM_END)
        std::fseek(file, offset, SEEK_END);
}

std::int32_t file_tell(FileHandle file)
{
    return static_cast<std::int32_t>(std::ftell(file));
}

int file_read_byte(FileHandle file)
{
    return std::fgetc(file);
}

std::int32_t file_read(FileHandle file, void* buffer, std::int32_t length)
{
    if (length <= 0)
        return 0;
    return static_cast<std::int32_t>(std::fread(buffer, 1, static_cast<std::size_t>(length), file));
}

void file_write_byte(FileHandle file, std::uint8_t value)
{
    if (std::fputc(value, file) == EOF)
        write_error = 1;
}

int file_write(FileHandle file, const void* data, std::int32_t length)
{
    if (length <= 0)
        return 1;
    std::size_t count = static_cast<std::size_t>(length);
    const std::size_t written = std::fwrite(data, 1, count, file);
    if (written != count) {
#if defined(_WIN32)
        // A write the system took only in part (the last room on a full
        // disk) the runtime fails with a reason of its own, EINVAL under
        // Wine; the rest, tried once more, fails with the system's (ENOSPC).
        if (errno == EINVAL)
            std::fwrite(static_cast<const char*>(data) + written, 1, count - written, file);
#endif
        write_error = 1;
        return 0;
    }
    return 1;
}

void file_write_text(FileHandle file, const char* text)
{
    if (std::fputs(text, file) == EOF)
        write_error = 1;
}

void file_printf(FileHandle file, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(file, format, args);
    va_end(args);
}

void line_reader_start(LineReader* reader, FileHandle file)
{
    reader->file = file;
    reader->start = 0;
    reader->end = 0;
    reader->block_offset = 0;
    reader->lines_ended = 0;
    reader->line = 0;
    reader->chunks_passed = 0;
    reader->overlong = false;
    reader->read_errno = 0;
    // What the slack holds never counts; it holds something all the same.
    std::memset(reader->block + READ_BLOCK_SIZE, 0, READ_BLOCK_SLACK);
}

// Fills the block behind its first `kept` bytes. Returns the number of bytes
// read: 0 at the end of the file or on a read failure, whose errno is kept.
static std::size_t fill_block(LineReader* reader, std::size_t kept)
{
    // The kept bytes are the block's last ones, moved to its start.
    reader->block_offset += reader->end - kept;
    reader->start = 0;
    errno = 0;
    const std::size_t got = std::fread(reader->block + kept, 1, READ_BLOCK_SIZE - kept, reader->file);
    reader->end = kept + got;
    if (got < READ_BLOCK_SIZE - kept && std::ferror(reader->file) && reader->read_errno == 0)
        reader->read_errno = errno;
    return got;
}

static std::size_t refill(LineReader* reader)
{
    return fill_block(reader, 0);
}

int line_reader_peek(LineReader* reader)
{
    if (reader->start == reader->end && refill(reader) == 0)
        return -1;
    return static_cast<unsigned char>(reader->block[reader->start]);
}

// The fold looks only at the text before the first NUL, and a line's LF is
// always its last byte: a line whose text was cut short by a NUL does not end
// in its own LF. `count` bytes are stored, the last of them a LF.
static std::int32_t fold_line_end(char* buffer, std::size_t count)
{
    if (count >= 2 && buffer[count - 2] == '\r' && std::memchr(buffer, '\0', count - 2) == NULL) {
        buffer[count - 2] = '\n';
        buffer[count - 1] = '\0';
        --count;
    }
    return static_cast<std::int32_t>(count);
}

// Moves the reader over the line it stands in, a block's part at a time, up
// to and with its LF or over `room` bytes, and copies what it passes into
// `buffer` unless that is NULL. Returns the number of bytes passed (0 only at
// the end of the stream); *has_lf tells whether the last of them is the
// line's LF. The line count follows.
static std::size_t pass_line_across_blocks(LineReader* reader, char* buffer, std::size_t room, bool* has_lf)
{
    std::size_t count = 0;
    *has_lf = false;
    while (count < room && !*has_lf) {
        if (reader->start == reader->end && refill(reader) == 0)
            break;
        const char* from = reader->block + reader->start;
        std::size_t take = reader->end - reader->start;
        if (take > room - count)
            take = room - count;
        const char* lf = static_cast<const char*>(std::memchr(from, '\n', take));
        if (lf != NULL) {
            take = static_cast<std::size_t>(lf - from) + 1;
            *has_lf = true;
        }
        if (buffer != NULL)
            std::memcpy(buffer + count, from, take);
        reader->start += take;
        count += take;
    }
    if (*has_lf) {
        ++reader->lines_ended;
        reader->chunks_passed = 0;
    } else if (count != 0 && reader->chunks_passed < 2) {
        ++reader->chunks_passed;
    }
    return count;
}

// The LF of the line the reader stands in when it lies in the block within
// `room` bytes, as most lines do; else NULL.
static inline const char* line_end_in_block(const LineReader* reader, std::size_t room)
{
    const std::size_t available = reader->end - reader->start;
    return static_cast<const char*>(std::memchr(reader->block + reader->start, '\n', available < room ? available : room));
}

// The line_end_in_block of a line whose first byte is `first`: a LF alone,
// as a blank line is, needs no looking for.
static inline const char* line_end_after(const LineReader* reader, std::size_t room, int first)
{
    return first == '\n' ? reader->block + reader->start : line_end_in_block(reader, room);
}

// Passes over the line the reader stands in, or `room` bytes of it, as
// pass_line_across_blocks does; `lf` is its line_end_in_block.
static inline void pass_over_line(LineReader* reader, std::size_t room, const char* lf)
{
    if (lf == NULL) {
        bool has_lf;
        pass_line_across_blocks(reader, NULL, room, &has_lf);
        return;
    }
    reader->start = static_cast<std::size_t>(lf - reader->block) + 1;
    ++reader->lines_ended;
    reader->chunks_passed = 0;
}

// Whether the line the reader stands in goes on: its next bytes are neither
// the end of the stream, nor a LF, nor a CR LF. A CR at the block's end is
// kept at the block's start while the block is filled again behind it.
static bool line_goes_on(LineReader* reader)
{
    const int next = line_reader_peek(reader);
    if (next < 0 || next == '\n')
        return false;
    if (next != '\r')
        return true;
    if (reader->end - reader->start == 1) {
        reader->block[0] = '\r';
        fill_block(reader, 1);
    }
    return reader->end - reader->start == 1 || reader->block[reader->start + 1] != '\n';
}

// file_read_line for a line that does not lie whole in the block from its
// start: a long line's chunks, and a line across the block's edge.
static std::int32_t read_line_in_chunks(LineReader* reader, char* buffer, std::size_t room)
{
    const std::uint8_t chunks_before = reader->chunks_passed;
    bool has_lf;
    const std::size_t count = pass_line_across_blocks(reader, buffer, room, &has_lf);
    buffer[count] = '\0';
    if (count == 0)
        return 0;
    reader->line = reader->lines_ended + (has_lf ? 0 : 1);
    if (!has_lf) {
        reader->overlong = chunks_before != 0 || (count == room && line_goes_on(reader));
        return static_cast<std::int32_t>(count);
    }
    // A first chunk and a second that is only the line's end, a LF or a
    // CR LF, are a line within the room.
    const bool only_line_end = count == 1 || (count == 2 && buffer[0] == '\r');
    reader->overlong = chunks_before >= 2 || (chunks_before == 1 && !only_line_end);
    return fold_line_end(buffer, count);
}

// file_read_line for a capacity of at least 1, and the room it leaves.
// `lf` is the line's line_end_in_block.
static inline std::int32_t read_line(LineReader* reader, char* buffer, std::size_t room, const char* lf)
{
    const char* from = reader->block + reader->start;
    if (lf == NULL || reader->chunks_passed != 0)
        return read_line_in_chunks(reader, buffer, room);
    const std::size_t count = static_cast<std::size_t>(lf - from) + 1;
    std::memcpy(buffer, from, count);
    buffer[count] = '\0';
    reader->start += count;
    reader->line = ++reader->lines_ended;
    reader->overlong = false;
    if (count >= 2 && buffer[count - 2] == '\r')
        return fold_line_end(buffer, count);
    return static_cast<std::int32_t>(count);
}

std::int32_t file_read_line(LineReader* reader, char* buffer, std::int32_t capacity)
{
    if (capacity <= 0)
        return 0;
    const std::size_t room = static_cast<std::size_t>(capacity) - 1;
    return read_line(reader, buffer, room, line_end_in_block(reader, room));
}

// Whether the chunk the reader stands in may open with a slip of one of
// `slips`' words (slip_may_open), when the block holds fewer than SLIP_LOOK
// of its bytes or the room is shorter: a chunk that goes on past the block
// has its bytes there moved to the block's start, and the block filled
// behind them, first. `*lf` is its line_end_in_block, found again then.
static bool chunk_may_open_slip(LineReader* reader, std::size_t room, const char** lf, const SlipWords* slips)
{
    std::size_t available = reader->end - reader->start;
    if (*lf == NULL && available < SLIP_LOOK && available < room) {
        std::memmove(reader->block, reader->block + reader->start, available);
        fill_block(reader, available);
        *lf = line_end_in_block(reader, room);
        available = reader->end - reader->start;
    }
    const char* from = reader->block + reader->start;
    std::size_t count = available < room ? available : room;
    if (*lf != NULL)
        count = static_cast<std::size_t>(*lf - from) + 1;
    return slip_may_open_within(slips, from, count) != 0;
}

// One line of file_read_wanted_line with `slips`, looked at the careful
// way: where the block holds fewer than SLIP_LOOK bytes from the reader's
// position, or the room is shorter. Returns 1 when the line is to be read,
// with `*lf` its line_end_in_block; 0 after passing over it; -1 at the end
// of the stream.
static int sift_line_carefully(LineReader* reader, std::size_t room, const std::uint8_t* wanted, const SlipWords* slips,
                               const char** lf)
{
    const int first = line_reader_peek(reader);
    if (first < 0)
        return -1;
    const std::uint8_t opens = wanted[first];
    *lf = line_end_in_block(reader, room);
    if (opens == SLIP_OPENS_ANY || (opens != SLIP_OPENS_NOTHING && chunk_may_open_slip(reader, room, lf, slips)))
        return 1;
    pass_over_line(reader, room, *lf);
    return 0;
}

// file_read_wanted_line with `slips` for a room shorter than SLIP_LOOK:
// every line looked at the careful way.
static std::int32_t read_wanted_line_carefully(LineReader* reader, char* buffer, std::size_t room,
                                               const std::uint8_t* wanted, const SlipWords* slips)
{
    const char* lf;
    int sifted;
    while ((sifted = sift_line_carefully(reader, room, wanted, slips, &lf)) == 0)
        ;
    if (sifted > 0)
        return read_line(reader, buffer, room, lf);
    buffer[0] = '\0';
    return 0;
}

std::int32_t file_read_wanted_line(LineReader* reader, char* buffer, std::int32_t capacity, const std::uint8_t* wanted,
                                   const SlipWords* slips)
{
    // Without room for a byte no line is ever read, and none passed over.
    if (capacity <= 1)
        return file_read_line(reader, buffer, capacity);
    const std::size_t room = static_cast<std::size_t>(capacity) - 1;
    int first;
    if (slips == NULL) {
        while ((first = line_reader_peek(reader)) >= 0) {
            if (wanted[first] != 0)
                return read_line(reader, buffer, room, line_end_in_block(reader, room));
            pass_over_line(reader, room, line_end_after(reader, room, first));
        }
        buffer[0] = '\0';
        return 0;
    }
    if (room < SLIP_LOOK)
        return read_wanted_line_carefully(reader, buffer, room, wanted, slips);
    // Most lines are known before their end is looked for: the look reads
    // SLIP_LOOK bytes where they lie in the block.
    for (;;) {
        if (reader->end - reader->start < SLIP_LOOK) {
            const char* lf;
            const int sifted = sift_line_carefully(reader, room, wanted, slips, &lf);
            if (sifted > 0)
                return read_line(reader, buffer, room, lf);
            if (sifted < 0)
                break;
            continue;
        }
        const unsigned char* from = reinterpret_cast<const unsigned char*>(reader->block + reader->start);
        const std::uint8_t opens = wanted[from[0]];
        if (opens >= SLIP_OPENS_WORD) {
            if (slip_may_open_as(slips, opens, from))
                return read_line(reader, buffer, room, line_end_in_block(reader, room));
            pass_over_line(reader, room, line_end_in_block(reader, room));
        } else if (opens == SLIP_OPENS_ANY || (opens == SLIP_OPENS_OTHER && slips->seconds[from[1]] != 0)) {
            return read_line(reader, buffer, room, line_end_in_block(reader, room));
        } else {
            pass_over_line(reader, room, line_end_after(reader, room, from[0]));
        }
    }
    buffer[0] = '\0';
    return 0;
}
