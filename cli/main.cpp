/*
 * Hands the process arguments to runCli and returns its exit code.
 */
#include "cli/cliapp.h"

int main(int argc, char **argv)
{
    return marqen::cli::runCli(argc, argv);
}
