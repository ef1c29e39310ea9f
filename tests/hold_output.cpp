// Holds a file as a run that writes it holds it, for the tests of runs that
// meet at one output:
//
//   hold_output PATH SECONDS MARK
//
// writes "held by another run" and a LF into PATH, takes the output's lock
// as the tools take it (output_lock), creates the file MARK once it holds
// the lock, and lets go after SECONDS seconds. Exits 0, or 1 when PATH
// cannot be written or locked.
#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "output_file.h"
#include "streams.h"

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: hold_output PATH SECONDS MARK\n");
        return 2;
    }
    FileHandle held = file_open(argv[1], OPEN_WRITE);
    if (held == NULL || (file_write_text(held, "held by another run\n"), !file_close_checked(held))) {
        std::fprintf(stderr, "hold_output: cannot write %s\n", argv[1]);
        return 1;
    }
    int busy;
    OutputLock lock;
    if (!output_lock(&lock, argv[1], 0, &busy)) {
        std::fprintf(stderr, "hold_output: cannot hold %s\n", argv[1]);
        return 1;
    }
    FileHandle mark = file_open(argv[3], OPEN_WRITE);
    if (mark != NULL)
        file_close(mark);
    const unsigned seconds = static_cast<unsigned>(std::atoi(argv[2]));
#if defined(_WIN32)
    Sleep(seconds * 1000u);
#else
    sleep(seconds);
#endif
    output_unlock(&lock);
    return 0;
}
