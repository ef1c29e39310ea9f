#include "streams.h"

#include <cstdarg>
#include <cstring>


std::int32_t write_error = 0;

// A handle opened for reading gets a read-ahead block while one is free: the
// line reader then takes the file from the runtime a block at a time and
// finds the line ends itself, instead of asking the runtime for every byte.
// The runtime's own buffer would only copy the bytes once more, so such a
// stream is unbuffered, and every read on the handle goes through the block.
namespace {

struct ReadAhead {
    FileHandle file;      // NULL while the block is free
    std::size_t start;    // the next byte not yet handed out
    std::size_t end;      // one past the last byte read from the file
    char bytes[READ_BLOCK_SIZE];
};

}  // namespace

static ReadAhead read_ahead[READ_AHEAD_STREAMS];
// The block found last: a run reads one file, line after line.
static ReadAhead* last_read_ahead = &read_ahead[0];

static ReadAhead* find_read_ahead(FileHandle file)
{
    if (last_read_ahead->file == file)
        return last_read_ahead;
    for (ReadAhead* ra = read_ahead; ra != read_ahead + READ_AHEAD_STREAMS; ++ra) {
        if (ra->file == file) {
            last_read_ahead = ra;
            return ra;
        }
    }
    return NULL;
}

static void attach_read_ahead(FileHandle file)
{
    ReadAhead* ra = find_read_ahead(NULL);
    if (ra == NULL || std::setvbuf(file, NULL, _IONBF, 0) != 0)
        return;
    ra->file = file;
    ra->start = 0;
    ra->end = 0;
}

static void release_read_ahead(FileHandle file)
{
    ReadAhead* ra = find_read_ahead(file);
    if (ra != NULL)
        ra->file = NULL;
}

// 0 at the end of the file or on a read failure.
static std::size_t refill(ReadAhead* ra)
{
    ra->start = 0;
    ra->end = std::fread(ra->bytes, 1, sizeof ra->bytes, ra->file);
    return ra->end;
}

// A stream without a read-ahead block is read a byte at a time; on POSIX the
// unlocked read skips a lock per byte, which this single-threaded program
// never needs.
#if defined(_WIN32)
#define stream_getc(f) std::getc(f)
#else
#define stream_getc(f) getc_unlocked(f)
#endif

int platform_init()
{
    return 1;
}

void platform_cleanup()
{
}

FileHandle file_open(const char* path, std::int32_t mode)
{
    if (mode == OPEN_WRITE)
        return std::fopen(path, "wb");
    if (mode == OPEN_READ) {
        FileHandle file = std::fopen(path, "rb");
        if (file != NULL) {
            // A stream closed behind the layer's back may leave its block
            // to a new stream at the same address.
            release_read_ahead(file);
            attach_read_ahead(file);
        }
        return file;
    }
    FileHandle file = std::fopen(path, "r+b");
    if (file == NULL)
        file = std::fopen(path, "w+b");
    return file;
}

void file_close(FileHandle file)
{
    release_read_ahead(file);
    std::fclose(file);
}

int file_write_through(FileHandle file)
{
    return std::setvbuf(file, NULL, _IONBF, 0) == 0;
}

int file_close_checked(FileHandle file)
{
    release_read_ahead(file);
    bool flushed = std::fflush(file) == 0;
    bool clean = std::ferror(file) == 0;
    bool closed = std::fclose(file) == 0;
    return flushed && clean && closed;
}

int file_read_failed(FileHandle file)
{
    return std::ferror(file) != 0;
}

void file_seek(FileHandle file, std::int32_t offset, std::int16_t origin)
{
    int result = -1;
    if (origin == SEEK_FROM_START)
        result = std::fseek(file, offset, SEEK_SET);
    else if (origin == SEEK_FROM_END)
        result = std::fseek(file, offset, SEEK_END);
    // Bytes read ahead belong to the old position; a failed seek keeps it.
    ReadAhead* ra = find_read_ahead(file);
    if (result == 0 && ra != NULL) {
        ra->start = 0;
        ra->end = 0;
    }
}

std::int32_t file_tell(FileHandle file)
{
    long position = std::ftell(file);
    ReadAhead* ra = find_read_ahead(file);
    if (position >= 0 && ra != NULL)
        position -= static_cast<long>(ra->end - ra->start);
    return static_cast<std::int32_t>(position);
}

int file_read_byte(FileHandle file)
{
    ReadAhead* ra = find_read_ahead(file);
    if (ra == NULL)
        return std::fgetc(file);
    if (ra->start == ra->end && refill(ra) == 0)
        return -1;
    return static_cast<unsigned char>(ra->bytes[ra->start++]);
}

int file_peek_byte(FileHandle file)
{
    ReadAhead* ra = find_read_ahead(file);
    if (ra == NULL) {
        int c = std::fgetc(file);
        if (c != EOF)
            std::ungetc(c, file);
        return c;
    }
    if (ra->start == ra->end && refill(ra) == 0)
        return -1;
    return static_cast<unsigned char>(ra->bytes[ra->start]);
}

std::int32_t file_read(FileHandle file, void* buffer, std::int32_t length)
{
    if (length <= 0)
        return 0;
    std::size_t wanted = static_cast<std::size_t>(length);
    ReadAhead* ra = find_read_ahead(file);
    if (ra == NULL)
        return static_cast<std::int32_t>(std::fread(buffer, 1, wanted, file));
    char* to = static_cast<char*>(buffer);
    std::size_t got = 0;
    while (got < wanted) {
        if (ra->start == ra->end) {
            // A read of a block or more goes to the caller's buffer directly.
            if (wanted - got >= sizeof ra->bytes) {
                got += std::fread(to + got, 1, wanted - got, file);
                break;
            }
            if (refill(ra) == 0)
                break;
        }
        std::size_t take = ra->end - ra->start;
        if (take > wanted - got)
            take = wanted - got;
        std::memcpy(to + got, ra->bytes + ra->start, take);
        ra->start += take;
        got += take;
    }
    return static_cast<std::int32_t>(got);
}

void file_write_byte(FileHandle file, std::uint8_t byte)
{
    if (std::fputc(byte, file) == EOF)
        write_error = 1;
}

void file_write(FileHandle file, const void* data, std::int32_t length)
{
    if (length <= 0)
        return;
    std::size_t count = static_cast<std::size_t>(length);
    if (std::fwrite(data, 1, count, file) != count)
        write_error = 1;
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

static std::int32_t read_line_bytewise(FileHandle file, char* buffer, std::size_t room)
{
    std::size_t count = 0;
    while (count < room) {
        int c = stream_getc(file);
        if (c == EOF)
            break;
        buffer[count++] = static_cast<char>(c);
        if (c == '\n') {
            buffer[count] = '\0';
            return fold_line_end(buffer, count);
        }
    }
    buffer[count] = '\0';
    return static_cast<std::int32_t>(count);
}

// A line that does not lie whole in the block read ahead: it is copied a
// block's part at a time, up to and with its LF or to the capacity.
static std::int32_t read_line_across_blocks(ReadAhead* ra, char* buffer, std::size_t room)
{
    std::size_t count = 0;
    while (count < room) {
        if (ra->start == ra->end && refill(ra) == 0)
            break;
        const char* from = ra->bytes + ra->start;
        std::size_t take = ra->end - ra->start;
        if (take > room - count)
            take = room - count;
        const char* lf = static_cast<const char*>(std::memchr(from, '\n', take));
        if (lf != NULL)
            take = static_cast<std::size_t>(lf - from) + 1;
        std::memcpy(buffer + count, from, take);
        ra->start += take;
        count += take;
        if (lf != NULL) {
            buffer[count] = '\0';
            return fold_line_end(buffer, count);
        }
    }
    buffer[count] = '\0';
    return static_cast<std::int32_t>(count);
}

static std::int32_t read_line_slowly(FileHandle file, char* buffer, std::int32_t capacity)
{
    if (capacity <= 0)
        return 0;
    std::size_t room = static_cast<std::size_t>(capacity) - 1;
    ReadAhead* ra = find_read_ahead(file);
    if (ra == NULL)
        return read_line_bytewise(file, buffer, room);
    return read_line_across_blocks(ra, buffer, room);
}

// Takes the line [from, lf] that lies whole in the block into `buffer`.
static std::int32_t take_line(ReadAhead* ra, std::size_t start, const char* from, const char* lf,
                              char* buffer)
{
    std::size_t count = static_cast<std::size_t>(lf - from) + 1;
    std::memcpy(buffer, from, count);
    buffer[count] = '\0';
    ra->start = start + count;
    if (count >= 2 && buffer[count - 2] == '\r')
        return fold_line_end(buffer, count);
    return static_cast<std::int32_t>(count);
}

std::int32_t file_read_line(FileHandle file, char* buffer, std::int32_t capacity)
{
    // Most lines lie whole in the block of the file read last.
    ReadAhead* ra = last_read_ahead;
    if (ra->file != file || capacity <= 0)
        return read_line_slowly(file, buffer, capacity);
    std::size_t room = static_cast<std::size_t>(capacity) - 1;
    std::size_t available = ra->end - ra->start;
    const char* from = ra->bytes + ra->start;
    const char* lf = static_cast<const char*>(std::memchr(from, '\n', available < room ? available : room));
    if (lf == NULL)
        return read_line_slowly(file, buffer, capacity);
    return take_line(ra, ra->start, from, lf, buffer);
}

static void skip_lines_bytewise(FileHandle file, std::size_t room, const std::uint8_t* wanted)
{
    for (;;) {
        int c = stream_getc(file);
        if (c == EOF)
            return;
        if (wanted[c] != 0) {
            std::ungetc(c, file);
            return;
        }
        for (std::size_t count = 1; c != '\n' && count < room; ++count) {
            c = stream_getc(file);
            if (c == EOF)
                return;
        }
    }
}

// Passes over one line that does not lie whole in the block: its chunk goes
// on into the next block, or fills the room. 0 at the end of the stream.
static int skip_line_across_blocks(ReadAhead* ra, std::size_t room)
{
    std::size_t count = 0;
    while (count < room) {
        if (ra->start == ra->end && refill(ra) == 0)
            return 0;
        const char* from = ra->bytes + ra->start;
        std::size_t take = ra->end - ra->start;
        if (take > room - count)
            take = room - count;
        const char* lf = static_cast<const char*>(std::memchr(from, '\n', take));
        if (lf != NULL) {
            ra->start += static_cast<std::size_t>(lf - from) + 1;
            return 1;
        }
        ra->start += take;
        count += take;
    }
    return 1;
}

std::int32_t file_read_wanted_line(FileHandle file, char* buffer, std::int32_t capacity,
                                   const std::uint8_t* wanted)
{
    // Without room for a byte no line is ever read, and none passed over.
    if (capacity <= 1)
        return file_read_line(file, buffer, capacity);
    std::size_t room = static_cast<std::size_t>(capacity) - 1;
    ReadAhead* ra = find_read_ahead(file);
    if (ra == NULL) {
        skip_lines_bytewise(file, room, wanted);
        return read_line_bytewise(file, buffer, room);
    }
    // The block's bounds stay in locals while the lines lie whole in it.
    std::size_t start = ra->start;
    std::size_t end = ra->end;
    for (;;) {
        if (start == end) {
            if (refill(ra) == 0)
                break;
            start = ra->start;
            end = ra->end;
        }
        const char* from = ra->bytes + start;
        std::size_t available = end - start;
        const char* lf = static_cast<const char*>(std::memchr(from, '\n', available < room ? available : room));
        if (wanted[static_cast<unsigned char>(*from)] != 0) {
            if (lf != NULL)
                return take_line(ra, start, from, lf, buffer);
            ra->start = start;
            return read_line_across_blocks(ra, buffer, room);
        }
        if (lf != NULL) {
            start += static_cast<std::size_t>(lf - from) + 1;
        } else {
            ra->start = start;
            if (!skip_line_across_blocks(ra, room))
                break;
            start = ra->start;
            end = ra->end;
        }
    }
    buffer[0] = '\0';
    return 0;
}
