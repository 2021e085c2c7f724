// limdet-calc: recomputes archived study files exactly as the desktop
// program would, for re-verification and for feeding a LIMS.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace limdet {

struct CalcOutcome {
    int exitCode = 0; // 0 done, 1 a study was refused, 2 bad usage
    std::string out;  // UTF-8
    std::string err;
};

// `args` excludes the program name. `regionalSeparator` is used unless
// --decimal-separator names another one.
//
// One file: its output alone, or its refusal alone on `err`. Several files,
// in the order given: each output headed by a line "==> FILE <==" (a blank
// line between two outputs), or with --json one JSON object per line with
// a "file" key first; a refused file gives "FILE: message" on `err` and the
// rest go on. Returns the exit code: 1 when any file was refused.
int runCalc(const std::vector<std::string>& args, const std::string& regionalSeparator, std::ostream& out,
            std::ostream& err);

// The same, with both streams collected.
CalcOutcome runCalc(const std::vector<std::string>& args, const std::string& regionalSeparator);

std::string calcUsage();

} // namespace limdet
