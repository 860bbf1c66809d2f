#include "application/program.h"

#include <Os/ProcessEnd.h>

int main(int argc, char* argv[])
{
    // Everything the program keeps is written by now; the libraries' own
    // exit-time teardown is skipped (see Os::endProcess).
    Os::endProcess(Program::main(argc, argv));
}
