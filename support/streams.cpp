#include "streams.h"

#include <cstdarg>
#include <cstring>

std::int32_t write_error = 0;

// The line reader takes its bytes one at a time; on POSIX the unlocked read
// skips a lock per byte, which this single-threaded program never needs.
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
    if (mode == OPEN_READ)
        return std::fopen(path, "rb");
    FileHandle file = std::fopen(path, "r+b");
    if (file == NULL)
        file = std::fopen(path, "w+b");
    return file;
}

void file_close(FileHandle file)
{
    std::fclose(file);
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

std::int32_t file_read_line(FileHandle file, char* buffer, std::int32_t capacity)
{
    if (capacity <= 0)
        return 0;
    std::int32_t count = 0;
    while (count < capacity - 1) {
        int c = stream_getc(file);
        if (c == EOF)
            break;
        buffer[count++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    buffer[count] = '\0';
    // The fold looks only at the text before the first NUL: a line whose
    // text was cut short by a NUL does not end in its own LF.
    std::size_t text = std::strlen(buffer);
    if (text == static_cast<std::size_t>(count) && text >= 2
        && buffer[text - 2] == '\r' && buffer[text - 1] == '\n') {
        buffer[text - 2] = '\n';
        buffer[text - 1] = '\0';
        --count;
    }
    return count;
}
