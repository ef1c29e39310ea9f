// Holds a file as a run that writes it holds it, for the tests of runs that
// meet at one output:
//
//   hold_output PATH SECONDS MARK
//
// opens PATH as the tools open their output, writes "held by another run"
// and a LF into it, creates the file MARK once it holds PATH, and lets go
// after SECONDS seconds. Exits 0, or 1 when PATH cannot be opened.
#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "streams.h"

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: hold_output PATH SECONDS MARK\n");
        return 2;
    }
    int busy;
    FileHandle held = file_open_locked(argv[1], 0, &busy);
    if (held == NULL) {
        std::fprintf(stderr, "hold_output: cannot hold %s\n", argv[1]);
        return 1;
    }
    file_write_text(held, "held by another run\n");
    std::fflush(held);
    FileHandle mark = file_open(argv[3], OPEN_WRITE);
    if (mark != NULL)
        file_close(mark);
    const unsigned seconds = static_cast<unsigned>(std::atoi(argv[2]));
#if defined(_WIN32)
    Sleep(seconds * 1000u);
#else
    sleep(seconds);
#endif
    file_close(held);
    return 0;
}
