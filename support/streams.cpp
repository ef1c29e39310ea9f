#include "streams.h"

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

int file_read_failed(FileHandle file)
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

void line_reader_start(LineReader* reader, FileHandle file)
{
    reader->file = file;
    reader->start = 0;
    reader->end = 0;
}

// 0 at the end of the file or on a read failure.
static std::size_t refill(LineReader* reader)
{
    reader->start = 0;
    reader->end = std::fread(reader->block, 1, sizeof reader->block, reader->file);
    return reader->end;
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

// Moves the reader over a line that does not lie whole in the block, a
// block's part at a time, up to and with its LF or over `room` bytes, and
// copies it into `buffer` unless that is NULL. Returns the number of bytes
// passed (0 only at the end of the stream); *has_lf tells whether the last
// of them is the line's LF.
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
    return count;
}

static std::int32_t read_line_across_blocks(LineReader* reader, char* buffer, std::size_t room)
{
    bool has_lf;
    std::size_t count = pass_line_across_blocks(reader, buffer, room, &has_lf);
    buffer[count] = '\0';
    return has_lf ? fold_line_end(buffer, count) : static_cast<std::int32_t>(count);
}

// Takes the line [from, lf] that lies whole in the block, at `start`.
static std::int32_t take_line(LineReader* reader, std::size_t start, const char* from, const char* lf,
                              char* buffer)
{
    std::size_t count = static_cast<std::size_t>(lf - from) + 1;
    std::memcpy(buffer, from, count);
    buffer[count] = '\0';
    reader->start = start + count;
    if (count >= 2 && buffer[count - 2] == '\r')
        return fold_line_end(buffer, count);
    return static_cast<std::int32_t>(count);
}

std::int32_t file_read_line(LineReader* reader, char* buffer, std::int32_t capacity)
{
    if (capacity <= 0)
        return 0;
    // Most lines lie whole in the block.
    const std::size_t room = static_cast<std::size_t>(capacity) - 1;
    const std::size_t available = reader->end - reader->start;
    const char* from = reader->block + reader->start;
    const char* lf = static_cast<const char*>(std::memchr(from, '\n', available < room ? available : room));
    if (lf == NULL)
        return read_line_across_blocks(reader, buffer, room);
    return take_line(reader, reader->start, from, lf, buffer);
}

std::int32_t file_read_wanted_line(LineReader* reader, char* buffer, std::int32_t capacity,
                                   const std::uint8_t* wanted)
{
    // Without room for a byte no line is ever read, and none passed over.
    if (capacity <= 1)
        return file_read_line(reader, buffer, capacity);
    const std::size_t room = static_cast<std::size_t>(capacity) - 1;
    // The block's bounds stay in locals while the lines lie whole in it.
    std::size_t start = reader->start;
    std::size_t end = reader->end;
    for (;;) {
        if (start == end) {
            if (refill(reader) == 0)
                break;
            start = reader->start;
            end = reader->end;
        }
        const char* from = reader->block + start;
        const std::size_t available = end - start;
        const char* lf = static_cast<const char*>(std::memchr(from, '\n', available < room ? available : room));
        if (wanted[static_cast<unsigned char>(*from)] != 0) {
            if (lf != NULL)
                return take_line(reader, start, from, lf, buffer);
            reader->start = start;
            return read_line_across_blocks(reader, buffer, room);
        }
        if (lf != NULL) {
            start += static_cast<std::size_t>(lf - from) + 1;
        } else {
            reader->start = start;
            bool has_lf;
            if (pass_line_across_blocks(reader, NULL, room, &has_lf) == 0)
                break;
            start = reader->start;
            end = reader->end;
        }
    }
    buffer[0] = '\0';
    return 0;
}
