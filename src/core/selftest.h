// The program's verification of its own calculations: reference studies
// shipped inside the program (published data sets with their published
// results, and the program's worked example with its known results) are
// computed as any study is, and each published value is compared with the
// one obtained, within the rounding it was published with. The outcome is
// a page a laboratory files as evidence that the installed program
// calculates correctly; limdet-calc --selftest prints it and the window
// "Verificación del programa" shows, prints and saves the same page.
#pragma once

#include "core/validation_analysis.h"

#include <optional>
#include <string>
#include <vector>

namespace limdet {

// What a reference's values are taken from once it is computed: the
// validation analysis of its study (which holds the detection results), or
// Grubbs' test on its group of values.
struct ReferenceComputation {
    std::optional<ValidationAnalysis> analysis;
    std::optional<GrubbsTest> grubbs;
};

// One value to check: its name, the value as published (digits as
// printed, point for the decimals) and the tolerance. Without a stated
// tolerance it is the published rounding, half a unit of the last digit
// printed ("1.93": 0.005); where the source rounded its intermediate steps
// the tolerance is stated, one unit of the last digit. `obtain` reads the
// program's value, or nothing when the program gives none.
struct ReferenceCheck {
    std::string name;
    std::string expected;
    std::string tolerance = {};
    std::optional<double> (*obtain)(const ReferenceComputation&) = nullptr;
};

struct ReferenceStudy {
    std::string title;
    std::string source; // book or standard, table or example
    // A study file's bytes (.w8b), read as Open reads a file; or, when
    // empty, the group of values Grubbs' test is applied to.
    std::string studyFile;
    std::vector<double> group;
    std::vector<ReferenceCheck> checks;
};

// The reference studies shipped with the program.
const std::vector<ReferenceStudy>& referenceStudies();

// Where and when the verification ran.
struct SelfTestRun {
    std::string version;  // kProgramVersion
    std::string dateTime; // local, "dd/mm/aaaa hh:mm:ss" and the zone
    std::string machine;  // host name, system and processor
};
SelfTestRun currentSelfTestRun();

// One check as computed.
struct SelfTestValue {
    std::string name;
    std::string expected;  // with the decimal separator of the page
    std::string tolerance; // "± 0.005"
    std::string obtained;  // the program's value, 9 significant digits, or why there is none
    double expectedValue = 0;
    double toleranceValue = 0;
    std::optional<double> obtainedValue;
    bool passed = false;
};

struct SelfTestStudy {
    std::string title;
    std::string source;
    std::vector<SelfTestValue> values;
};

// The page: the run, each study with its values, and the verdict. Built
// once; the text, the JSON, the window and its PDF render it.
struct SelfTestReport {
    std::string title; // "Verificación del programa"
    SelfTestRun run;
    std::string decimalSeparator;
    std::vector<SelfTestStudy> studies;
    int checks = 0;
    int failures = 0;
    bool passed = false;
    std::string verdict; // "Veredicto: PASS. …" / "Veredicto: FAIL. …"
};

// The verification of `references` (referenceStudies() for the program's
// own), numbers written with `decimalSeparator`. A study the program
// refuses or cannot compute fails each of its values, with the reason as
// what was obtained.
SelfTestReport runSelfTest(const std::vector<ReferenceStudy>& references, const SelfTestRun& run,
                           const std::string& decimalSeparator);

// The page as lines of text in fixed columns.
std::vector<std::string> selfTestTextLines(const SelfTestReport& report);

// The page as one JSON object (pretty, one member a line), numbers as
// JSON numbers whatever the page's separator.
std::string selfTestJson(const SelfTestReport& report);

} // namespace limdet
