// Fuzzes file_read_line over a file of arbitrary bytes, read to its end with
// one capacity, and checks each line against the bytes it came from.
//
// Input: byte 0 gives the capacity (255: the tools' 4000; else 2 to 65), the
// rest is the file.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "streams.h"

static std::string file_path;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    file_path = std::string(scratch_dir()) + "/lines";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::int32_t capacity = data[0] == 0xFF ? 4000 : 2 + data[0] % 64;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const std::size_t total = size - 1;
    FUZZ_CHECK(write_whole_file(file_path.c_str(), bytes, total));

    FileHandle file = file_open(file_path.c_str(), OPEN_READ);
    FUZZ_CHECK(file != NULL);
    // Exactly `capacity` bytes, none of them a NUL: a byte written past the
    // capacity shows, and so does a missing terminator.
    std::vector<char> buffer(static_cast<std::size_t>(capacity));
    std::size_t consumed = 0;
    for (;;) {
        std::memset(buffer.data(), 0xAA, buffer.size());
        std::int32_t length = file_read_line(file, buffer.data(), capacity);
        FUZZ_CHECK(length >= 0 && length <= capacity - 1);
        FUZZ_CHECK(buffer[static_cast<std::size_t>(length)] == '\0');
        if (length == 0) {
            // Reading never stops before the end, and the end stays the end.
            FUZZ_CHECK(consumed == total);
            FUZZ_CHECK(file_read_line(file, buffer.data(), capacity) == 0);
            FUZZ_CHECK(buffer[0] == '\0');
            break;
        }
        const std::size_t n = static_cast<std::size_t>(length);
        const char* line = buffer.data();
        const char* source = bytes + consumed;
        const std::size_t left = total - consumed;
        FUZZ_CHECK(n <= left);

        // The line is its bytes as they stand, or with the CR LF that ends
        // them folded to a LF.
        std::size_t raw;
        if (std::memcmp(line, source, n) == 0) {
            raw = n;
        } else {
            FUZZ_CHECK(n + 1 <= left);
            FUZZ_CHECK(std::memcmp(line, source, n - 1) == 0);
            FUZZ_CHECK(line[n - 1] == '\n');
            FUZZ_CHECK(source[n - 1] == '\r' && source[n] == '\n');
            raw = n + 1;
        }
        FUZZ_CHECK(raw <= static_cast<std::size_t>(capacity - 1));

        // A line ends after its first LF, when the capacity is full, or at
        // the end of the file.
        const void* lf = std::memchr(source, '\n', raw);
        FUZZ_CHECK(lf == NULL || lf == source + raw - 1);
        FUZZ_CHECK(lf != NULL || raw == static_cast<std::size_t>(capacity - 1) || raw == left);

        // The fold is for a CR LF that ends the line's text, and only there:
        // a NUL before it ends the text first.
        bool text_reaches_lf = std::memchr(source, '\0', raw) == NULL;
        bool ends_in_cr_lf = raw >= 2 && source[raw - 2] == '\r' && source[raw - 1] == '\n';
        FUZZ_CHECK((raw == n + 1) == (text_reaches_lf && ends_in_cr_lf));

        consumed += raw;
    }
    FUZZ_CHECK(!file_read_failed(file));
    file_close(file);
    return 0;
}
