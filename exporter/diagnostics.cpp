// Standard error's block and the lines a run says there: every warning,
// reason and hint goes through add_diagnostic, a block at a time.
#include "diagnostics.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

// Standard error's block, one for the process as standard error is: what a
// run says there goes out a block at a time (a configuration may hold a
// warning on every tenth line, and an unbuffered standard error would write
// each alone), and whenever standard output is about to speak and when the
// run ends, so that the two keep their order where they go to one file.
// 64 KiB: Quillet's 51,282 warnings on a 500,000-area hub, sent to a file,
// took 3 to 5 % of its run more in blocks of 8 KiB.
static char diagnostics_block[65536];
static std::size_t diagnostics_used = 0;

void flush_diagnostics()
{
    if (diagnostics_used != 0) {
        std::fwrite(diagnostics_block, 1, diagnostics_used, stderr);
        // Where the runtime gives standard error a buffer (Windows, see
        // console_win32.cpp), the bytes leave it now too.
        std::fflush(stderr);
    }
    diagnostics_used = 0;
}

static void add_diagnostic(const char* bytes, std::size_t length)
{
    if (length > sizeof diagnostics_block - diagnostics_used) {
        flush_diagnostics();
        if (length > sizeof diagnostics_block) {
            std::fwrite(bytes, 1, length, stderr);
            std::fflush(stderr);
            return;
        }
    }
    std::memcpy(diagnostics_block + diagnostics_used, bytes, length);
    diagnostics_used += length;
}

void add_diagnostic_text(const char* text)
{
    add_diagnostic(text, std::strlen(text));
}

// Whether one of the eight bytes of `word` is a control byte, below 0x20 or
// 0x7F: a byte below n (at most 0x80) borrows into its top bit when n is
// taken from it, and no byte at or above 0x80 counts.
static bool has_control_byte(std::uint64_t word)
{
    constexpr std::uint64_t ONES = 0x0101010101010101u;
    constexpr std::uint64_t TOPS = 0x8080808080808080u;
    const std::uint64_t del = word ^ (0x7F * ONES);
    return ((((word - 0x20 * ONES) & ~word) | ((del - ONES) & ~del)) & TOPS) != 0;
}

// Bytes quoted from a file or an argument: a control byte goes out as `cat
// -v` shows it, ^ and a letter, so that no escape sequence, bell or
// carriage return of the configuration's reaches a terminal. The bytes are
// looked at eight at a time up to the first word with a control byte (the
// warnings of a large configuration cost a tenth of Quillet's instructions
// looked at one at a time), and from there one at a time.
static void add_diagnostic_shown(const char* bytes, std::size_t length)
{
    std::size_t plain = 0;
    for (; length - plain >= 8; plain += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + plain, 8);
        if (has_control_byte(word))
            break;
    }
    std::size_t from = 0;
    for (std::size_t i = plain; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c != 0x7F)
            continue;
        add_diagnostic(bytes + from, i - from);
        const char shown[2] = { '^', c == 0x7F ? '?' : static_cast<char>(c + 0x40) };
        add_diagnostic(shown, 2);
        from = i + 1;
    }
    add_diagnostic(bytes + from, length - from);
}

bool holds_control_byte(const char* text)
{
    for (const char* p = text; *p != '\0'; ++p) {
        if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F)
            return true;
    }
    return false;
}

void add_diagnostic_shown_text(const char* text)
{
    add_diagnostic_shown(text, std::strlen(text));
}

void add_diagnostic_number(std::uint32_t number)
{
    char digits[10];
    const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    add_diagnostic(digits, static_cast<std::size_t>(end - digits));
}

const char* system_reason(int error_number)
{
    return std::strerror(error_number != 0 ? error_number : EIO);
}

void print_reason(const ExportTool* tool, const char* path, const char* reason)
{
    std::fflush(stdout);
    add_diagnostic_text(tool->command);
    add_diagnostic_text(": ");
    add_diagnostic_shown_text(path);
    add_diagnostic_text(": ");
    add_diagnostic_shown_text(reason);
    add_diagnostic_text("\n");
    flush_diagnostics();
}

void print_third_path_reason(const ExportTool* tool, const char* path)
{
    std::fflush(stdout);
    add_diagnostic_text(tool->command);
    add_diagnostic_text(": ");
    add_diagnostic_shown_text(path);
    add_diagnostic_text(" was taken for a third path: ");
    add_diagnostic_text(tool->option_names);
    add_diagnostic_text(" are written as shown in --help\n");
}

void print_usage_hint(const ExportTool* tool)
{
    std::fflush(stdout);
    add_diagnostic_text("Try '");
    add_diagnostic_text(tool->command);
    add_diagnostic_text(" --help' for more information.\n");
    flush_diagnostics();
}

void warn_line(const ExportRun* run, std::uint32_t line, const char* text)
{
    const char* command = run->tool->command;
    const std::size_t command_length = std::strlen(command);
    const std::size_t path_length = std::strlen(run->prefs_path);
    const std::size_t text_length = std::strlen(text);
    static constexpr char WARNING[] = ": warning: ";
    constexpr std::size_t WARNING_LENGTH = sizeof WARNING - 1;
    // A warning goes out whole, in one write, when the block can hold it:
    // "<tool>:<path>:", the line's ten digits at most, ": warning: ", the
    // text and its LF, the path and the text shown in at most two bytes a
    // byte.
    const std::size_t most = command_length + 2 * path_length + 2 + 10 + WARNING_LENGTH + 2 * text_length + 1;
    if (most > sizeof diagnostics_block - diagnostics_used)
        flush_diagnostics();
    add_diagnostic(command, command_length);
    add_diagnostic(":", 1);
    if (run->prefs_path_plain)
        add_diagnostic(run->prefs_path, path_length);
    else
        add_diagnostic_shown(run->prefs_path, path_length);
    add_diagnostic(":", 1);
    add_diagnostic_number(line);
    add_diagnostic(WARNING, WARNING_LENGTH);
    add_diagnostic_shown(text, text_length);
    add_diagnostic("\n", 1);
}
