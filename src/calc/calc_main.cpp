// limdet-calc entry point: the decimal separator defaults to the system's
// regional setting, read the same way as the desktop program reads it.
#include "calc_cli.h"

#include <QLocale>

#include <cstdio>
#include <iostream>

int main(int argc, char* argv[])
{
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::string regional = QLocale::system().decimalPoint().toStdString();
    const limdet::CalcOutcome outcome = limdet::runCalc(args, regional);
    std::cout << outcome.out << std::flush;
    std::cerr << outcome.err << std::flush;
    return outcome.exitCode;
}
