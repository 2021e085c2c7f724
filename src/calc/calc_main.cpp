// limdet-calc entry point: the decimal separator defaults to the system's
// regional setting, read the same way as the desktop program reads it.
#include "calc/calc_cli.h"
#include "core/regional_separator.h"

#include <cstdio>
#include <iostream>

int main(int argc, char* argv[])
{
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return limdet::runCalc(args, limdet::regionalDecimalSeparatorOfSystem(), std::cout, std::cerr);
}
