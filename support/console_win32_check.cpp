// Checks, in a console, that a tool shows a path of any letters readably
// and gives the console its output code page back: after a run that ends
// with a message, and after a Ctrl-C that ends it in the middle; and, for
// Quillet (which reads a pipe), that a Ctrl-C while it writes leaves the old
// output as it was and no new file beside it.
//
//   console_check TOOL
//
// Runs where standard output is a console (under Wine: a terminal). The
// console is set to code page 437, as a Western one is; each run is TOOL
// started on that console. Prints one line for each thing that is wrong
// and exits 1 when there is one, 0 when all is well.
#include <cstdio>
#include <cstring>
#include <cwchar>

#include <windows.h>

// A configuration that does not exist, named in four scripts.
static const wchar_t MISSING_PREFS[] = L"\x0416\x0443\x043a\x20ac \x0395\x03bb\x03bb\x03ac\x03b4\x03b1 "
                                       L"\x6f22\x5b57.prefs";
static const UINT WESTERN_CODE_PAGE = 437;

static int failures = 0;

static void fail(const char* what)
{
    std::printf("console_check: %s\n", what);
    ++failures;
}

// 1 when a line of the console's screen holds `text`.
static int screen_shows(HANDLE console, const wchar_t* text)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(console, &info))
        return 0;
    static wchar_t row[1024];
    const SHORT width = info.dwSize.X < 1023 ? info.dwSize.X : 1023;
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        DWORD read = 0;
        COORD at = { 0, y };
        if (!ReadConsoleOutputCharacterW(console, row, static_cast<DWORD>(width), at, &read))
            continue;
        row[read] = L'\0';
        if (std::wcsstr(row, text) != NULL)
            return 1;
    }
    return 0;
}

static int start_tool(const wchar_t* tool, const wchar_t* prefs, DWORD flags, PROCESS_INFORMATION* process)
{
    static wchar_t command[2048];
    std::swprintf(command, sizeof command / sizeof command[0], L"\"%ls\" \"%ls\" out.txt", tool, prefs);
    STARTUPINFOW startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    return CreateProcessW(NULL, command, NULL, NULL, FALSE, flags, NULL, NULL, &startup, process) != 0;
}

// The run that names a path it cannot open: the message shows as typed,
// and the console has its code page back afterwards.
static void check_message(const wchar_t* tool, HANDLE console)
{
    PROCESS_INFORMATION process;
    if (!start_tool(tool, MISSING_PREFS, 0, &process)) {
        fail("cannot start the tool");
        return;
    }
    WaitForSingleObject(process.hProcess, 30000);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (status != 10)
        fail("the run on a missing configuration did not end with status 10");
    static wchar_t message[512];
    std::swprintf(message, sizeof message / sizeof message[0], L"Failed to open %ls for reading", MISSING_PREFS);
    if (!screen_shows(console, message))
        fail("the console does not show the message with the path as typed");
    if (GetConsoleOutputCP() != WESTERN_CODE_PAGE)
        fail("after the message the console keeps another code page");
}

// The run stopped by Ctrl-C while it waits for its configuration (a pipe
// that never delivers): the system's handler still ends it, and the console
// has its code page back. The Ctrl-C goes to every process of the console,
// as a key pressed does; this one passes over it.
static void check_interrupt(const wchar_t* tool)
{
    static wchar_t pipe_name[100];
    std::swprintf(pipe_name, sizeof pipe_name / sizeof pipe_name[0], L"\\\\.\\pipe\\console_check_%lu",
                  GetCurrentProcessId());
    HANDLE pipe = CreateNamedPipeW(pipe_name, PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE, 1,
                                   4096, 4096, 0, NULL);
    if (pipe == INVALID_HANDLE_VALUE) {
        fail("cannot make the pipe");
        return;
    }
    OVERLAPPED connected;
    ZeroMemory(&connected, sizeof connected);
    connected.hEvent = CreateEventW(NULL, TRUE, FALSE, NULL);
    ConnectNamedPipe(pipe, &connected);

    PROCESS_INFORMATION process;
    if (!start_tool(tool, pipe_name, 0, &process)) {
        fail("cannot start the tool");
        CloseHandle(pipe);
        return;
    }
    // Once the tool holds the pipe it waits in its first read.
    if (WaitForSingleObject(connected.hEvent, 30000) != WAIT_OBJECT_0)
        fail("the tool did not open its configuration");
    else if (GetConsoleOutputCP() != CP_UTF8)
        fail("while the tool runs the console's code page is not UTF-8");

    // The check passes over the Ctrl-C for the rest of its run: the event
    // may reach it only after the tool has ended (under Wine on a busy
    // machine it does), and would then end the check itself, unreported.
    SetConsoleCtrlHandler(NULL, TRUE);
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
        fail("Ctrl-C did not end the tool");
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 30000);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(connected.hEvent);
    CloseHandle(pipe);
    if (GetConsoleOutputCP() != WESTERN_CODE_PAGE)
        fail("after Ctrl-C the console keeps another code page");
}

static int file_holds(const wchar_t* path, const char* text)
{
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    static char bytes[256];
    DWORD read = 0;
    const BOOL done = ReadFile(file, bytes, sizeof bytes, &read, NULL);
    CloseHandle(file);
    return done && read == std::strlen(text) && std::memcmp(bytes, text, read) == 0;
}

// Whether a new file of the tool's, out.txt.<tool>-<pid>.tmp, is there.
static int new_file_there()
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(L"out.txt.*.tmp", &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    FindClose(search);
    return 1;
}

// Quillet stopped by Ctrl-C in the middle of its list: its configuration
// is a pipe that has delivered some areas and then waits, so the run is
// writing its new file when the Ctrl-C comes.
static void check_interrupt_while_writing(const wchar_t* tool)
{
    const char old_list[] = "OLD.ECHO The old list\r\n";
    HANDLE old = CreateFileW(L"out.txt", GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    DWORD written = 0;
    if (old == INVALID_HANDLE_VALUE || !WriteFile(old, old_list, sizeof old_list - 1, &written, NULL)) {
        fail("cannot write the old list");
        return;
    }
    CloseHandle(old);
    static wchar_t pipe_name[100];
    std::swprintf(pipe_name, sizeof pipe_name / sizeof pipe_name[0], L"\\\\.\\pipe\\console_check_w%lu",
                  GetCurrentProcessId());
    HANDLE pipe = CreateNamedPipeW(pipe_name, PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 65536, 65536, 0, NULL);
    if (pipe == INVALID_HANDLE_VALUE) {
        fail("cannot make the pipe");
        return;
    }
    // The tool must not inherit the passing over of Ctrl-C that the check
    // took on before.
    SetConsoleCtrlHandler(NULL, FALSE);
    PROCESS_INFORMATION process;
    const BOOL started = start_tool(tool, pipe_name, 0, &process);
    SetConsoleCtrlHandler(NULL, TRUE);
    if (!started) {
        fail("cannot start the tool");
        CloseHandle(pipe);
        return;
    }
    ConnectNamedPipe(pipe, NULL);
    static char areas[200000];
    std::size_t used = 0;
    for (int i = 0; used + 64 < sizeof areas; ++i)
        used += static_cast<std::size_t>(std::snprintf(areas + used, sizeof areas - used,
                                                       "AREA ECHO.%d\nDESCRIPTION \"Echo %d\"\n", i, i));
    WriteFile(pipe, areas, static_cast<DWORD>(used), &written, NULL);
    for (int i = 0; i < 300 && !new_file_there(); ++i)
        Sleep(100);
    if (!new_file_there())
        fail("no new file while the tool writes");
    SetConsoleCtrlHandler(NULL, TRUE);
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
        fail("Ctrl-C did not end the tool while it wrote");
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 30000);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(pipe);
    if (!file_holds(L"out.txt", old_list))
        fail("after Ctrl-C while the tool wrote, the old list is not as it was");
    for (int i = 0; i < 50 && new_file_there(); ++i)
        Sleep(100);
    if (new_file_there())
        fail("after Ctrl-C while the tool wrote, its new file is left");
    DeleteFileW(L"out.txt");
}

int wmain(int argc, wchar_t* argv[])
{
    if (argc != 2) {
        std::printf("usage: console_check TOOL\n");
        return 2;
    }
    HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(console, &mode)) {
        std::printf("console_check: standard output is no console\n");
        return 2;
    }
    if (!SetConsoleOutputCP(WESTERN_CODE_PAGE)) {
        std::printf("console_check: cannot set the console's code page\n");
        return 2;
    }
    check_message(argv[1], console);
    check_interrupt(argv[1]);
    if (std::wcsstr(argv[1], L"quillet") != NULL)
        check_interrupt_while_writing(argv[1]);
    return failures == 0 ? 0 : 1;
}
