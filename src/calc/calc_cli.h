// limdet-calc: recomputes archived study files exactly as the desktop
// program would, for re-verification and for feeding a LIMS.
#pragma once

#include "core/selftest.h"

#include <ostream>
#include <string>
#include <vector>

namespace limdet {

struct CalcOutcome {
    int exitCode = 0; // 0 done, 1 a study was refused or the output lost, 2 bad usage
    std::string out;  // UTF-8
    std::string err;
};

// `args` excludes the program name. The results are written with
// `regionalSeparator` and each study is read with the separator its file
// uses (separatorOfStudy), unless --decimal-separator names one for both.
//
// One file: its output alone. Several files, in the order given: each
// output headed by a line "==> FILE <==" (a blank line between two
// outputs), or with --json one JSON object per line with a "file" key
// first. Every message on `err` is "limdet-calc: FILE: message": a refused
// file's (the rest go on), and after a file's output its notices (the
// separator it was read with when not the regional one, the notes of
// detectionNotes or analysisWarnings), which the JSON also carries as
// "decimalSeparator" and "warnings" when there are any. Returns the exit
// code: 1 when any file was refused or `out` could not be written or
// flushed (said on `err`), 2 for bad usage.
int runCalc(const std::vector<std::string>& args, const std::string& regionalSeparator, std::ostream& out,
            std::ostream& err);

// The same, with both streams collected.
CalcOutcome runCalc(const std::vector<std::string>& args, const std::string& regionalSeparator);

std::string calcUsage();

// --selftest: the verification of `references` (the program's own,
// referenceStudies(), from runCalc) as its page of text, or with `json` as
// one JSON object, numbers written with `separator`. Returns 0 when every
// value matches its reference, 1 when one does not or `out` could not be
// written.
int runSelfTestCommand(const std::vector<ReferenceStudy>& references, bool json, const std::string& separator,
                       std::ostream& out, std::ostream& err);

// Standard output that could not be written or flushed: what was meant for
// it is lost, which the run must not hide. Said on `err`; returns exit code 1.
inline int outputLost(std::ostream& err)
{
    err << "limdet-calc: salida estándar: no se pudo escribir; la salida está incompleta.\n";
    err.flush();
    return 1;
}

} // namespace limdet
