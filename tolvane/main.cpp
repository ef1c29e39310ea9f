/*
 * Passes the command line to run_tolvane and exits with its result.
 */
#include "tolvane.h"

int main(int argc, char* argv[])
{
    return run_tolvane(argc, argv);
}
