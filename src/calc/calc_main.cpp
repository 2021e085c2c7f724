// limdet-calc entry point: the decimal separator defaults to the system's
// regional setting, read the same way as the desktop program reads it. The
// archive commands are handed to their module (calc/archive_loader.h).
#include "calc/archive_loader.h"
#include "calc/calc_cli.h"
#include "core/regional_separator.h"

#include <cstdio>
#include <iostream>

int main(int argc, char* argv[])
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (limdet::wantsArchiveModule(args))
        return limdet::runArchiveModule(argc, argv, std::cerr);
    std::ios::sync_with_stdio(false);
    return limdet::runCalc(args, limdet::regionalDecimalSeparatorOfSystem(), std::cout, std::cerr);
}
