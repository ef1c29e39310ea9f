// The process hooks on Windows: the console's output code page while a run
// prints. Built into the Windows support library only, in place of the
// empty hooks of other systems.
//
// A program whose manifest asks for the UTF-8 code page (Windows 10 1903
// and later) gets its command line, and so every path its messages name, in
// UTF-8. The console it prints to keeps its own output code page (437, 850,
// 866, ...: the OEM one), in which those bytes show as other letters. So
// while a run may print, the console's output code page is UTF-8, and the
// one it had comes back when the run ends: at platform_cleanup, which every
// end of a run goes through; at exit; and when the console ends the process
// (Ctrl-C, Ctrl-Break, the window closed, the user logging off). Only a
// process killed outright (TerminateProcess) cannot set it back.
//
// The runtime's printf hands a stream its text a byte at a time, and a
// console whose code page is UTF-8 may show a letter split over two writes
// as two wrong ones (Wine's does, as consoles of earlier Windows 10 releases
// did). Text mode cuts the text into pieces too, and Wine's runtime converts
// it on its way to a console as if it were Latin-1. So while the console
// shows UTF-8, standard output and standard error, where they are the
// console, are in binary mode (the console starts a new line at a LF by
// itself, unless a program has switched that off: then the stream keeps
// text mode) and gather their text in a block of their own, written whole
// when the run ends (standard error first: its warnings come before the
// message that ends a run) or when the block is full.
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "streams.h"

// The output code page to give back to the console; 0 when there is none.
// The console's handler reads it on a thread of its own.
static volatile LONG saved_output_code_page = 0;
static bool hooks_installed = false;

// The blocks of standard output and standard error, once they have them,
// and which of the two are consoles in binary mode for the run.
static char stdout_block[4096];
static char stderr_block[4096];
static bool streams_gathered = false;
static bool stderr_gathered = false;
static bool stdout_binary = false;
static bool stderr_binary = false;

static void restore_output_code_page()
{
    const LONG code_page = InterlockedExchange(&saved_output_code_page, 0);
    if (code_page != 0)
        SetConsoleOutputCP(static_cast<UINT>(code_page));
}

// What the streams hold is shown in the code page it was written for.
static void flush_and_restore()
{
    if (saved_output_code_page == 0)
        return;
    std::fflush(stderr);
    std::fflush(stdout);
    if (stderr_binary)
        _setmode(_fileno(stderr), _O_TEXT);
    if (stdout_binary)
        _setmode(_fileno(stdout), _O_TEXT);
    stderr_binary = false;
    stdout_binary = false;
    restore_output_code_page();
}

// The runtime flushes its streams only after the functions of atexit.
static void restore_at_exit()
{
    flush_and_restore();
}

// On a thread of its own, while the run's thread may hold a stream: the
// streams are left alone, for a flush could wait on the run for ever.
// Returns FALSE so that the next handler, the system's, still ends the
// process.
static BOOL WINAPI restore_on_console_event(DWORD)
{
    restore_output_code_page();
    return FALSE;
}

static bool is_console(DWORD which)
{
    HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    return handle != NULL && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// 1 when the console behind `which` starts a new line at a LF alone, as it
// does unless a program has told it otherwise: only then may a stream write
// to it in binary mode.
static bool starts_lines_at_lf(DWORD which)
{
    DWORD mode = 0;
    if (!GetConsoleMode(GetStdHandle(which), &mode))
        return false;
    return (mode & ENABLE_PROCESSED_OUTPUT) != 0 && (mode & DISABLE_NEWLINE_AUTO_RETURN) == 0;
}

int platform_init()
{
    // Standard error that is no console (a file, a pipe, NUL) gets a block
    // too, before anything is written there: the runtime writes an
    // unbuffered stream a byte at a time, and to NUL, a device, that made
    // Quillet's 4,000 warnings on a 40,000-area file take 13 s under Wine
    // (0.1 s with the block). The run flushes it whenever its own block
    // goes out, so the two streams keep their order.
    if (!stderr_gathered && !is_console(STD_ERROR_HANDLE)) {
        std::setvbuf(stderr, stderr_block, _IOFBF, sizeof stderr_block);
        stderr_gathered = true;
    }
    if (GetACP() != CP_UTF8 || (!is_console(STD_OUTPUT_HANDLE) && !is_console(STD_ERROR_HANDLE)))
        return 1;
    const UINT current = GetConsoleOutputCP();
    if (current == 0 || current == CP_UTF8)
        return 1;
    // The way back is in place before the change: a Ctrl-C at any moment
    // after it finds the code page to restore.
    if (!hooks_installed) {
        if (!SetConsoleCtrlHandler(restore_on_console_event, TRUE))
            return 1;
        std::atexit(restore_at_exit);
        hooks_installed = true;
    }
    InterlockedExchange(&saved_output_code_page, static_cast<LONG>(current));
    if (!SetConsoleOutputCP(CP_UTF8)) {
        InterlockedExchange(&saved_output_code_page, 0);
        return 1;
    }
    // Before anything is printed: a stream takes a buffer only then.
    const bool stdout_console = is_console(STD_OUTPUT_HANDLE);
    const bool stderr_console = is_console(STD_ERROR_HANDLE);
    if (!streams_gathered) {
        if (stdout_console)
            std::setvbuf(stdout, stdout_block, _IOFBF, sizeof stdout_block);
        if (stderr_console && !stderr_gathered)
            std::setvbuf(stderr, stderr_block, _IOFBF, sizeof stderr_block);
        streams_gathered = true;
    }
    stdout_binary = stdout_console && starts_lines_at_lf(STD_OUTPUT_HANDLE)
        && _setmode(_fileno(stdout), _O_BINARY) != -1;
    stderr_binary = stderr_console && starts_lines_at_lf(STD_ERROR_HANDLE)
        && _setmode(_fileno(stderr), _O_BINARY) != -1;
    return 1;
}

void platform_cleanup()
{
    flush_and_restore();
}
