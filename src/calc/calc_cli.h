// limdet-calc: recomputes an archived study file exactly as the desktop
// program would, for re-verification and for feeding a LIMS.
#pragma once

#include <string>
#include <vector>

namespace limdet {

struct CalcOutcome {
    int exitCode = 0; // 0 done, 1 the study was refused, 2 bad usage
    std::string out;  // UTF-8
    std::string err;
};

// `args` excludes the program name. `regionalSeparator` is used unless
// --decimal-separator names another one.
CalcOutcome runCalc(const std::vector<std::string>& args, const std::string& regionalSeparator);

std::string calcUsage();

} // namespace limdet
