/*
 * Hands the process arguments to run_quillet and exits with its status.
 */
#include "quillet.h"

int main(int argc, char* argv[])
{
    return run_quillet(argc, argv);
}
