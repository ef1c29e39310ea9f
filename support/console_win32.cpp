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
// Nothing changes when neither standard output nor standard error is a
// console (a file, a pipe: they get the path's bytes as they are), when the
// process's code page is not UTF-8 (an older Windows, where the paths are in
// the ANSI code page as in every other program), or when the console shows
// UTF-8 already. The console's input code page is never touched, and no
// byte of a configuration is ever converted.
#include <cstdlib>

#include <windows.h>

#include "streams.h"

// The output code page to give back to the console; 0 when there is none.
// The console's handler reads it on a thread of its own.
static volatile LONG saved_output_code_page = 0;
static bool hooks_installed = false;

static void restore_output_code_page()
{
    const LONG code_page = InterlockedExchange(&saved_output_code_page, 0);
    if (code_page != 0)
        SetConsoleOutputCP(static_cast<UINT>(code_page));
}

static void restore_at_exit()
{
    restore_output_code_page();
}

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

int platform_init()
{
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
    if (!SetConsoleOutputCP(CP_UTF8))
        InterlockedExchange(&saved_output_code_page, 0);
    return 1;
}

void platform_cleanup()
{
    restore_output_code_page();
}
