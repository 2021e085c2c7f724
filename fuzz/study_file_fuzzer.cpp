// Fuzz target: the study-file reader and everything an accepted file goes
// through in the program. For any bytes:
//   - the reader accepts them or refuses them with a message (a
//     ConversionError or StudyError, nothing else);
//   - an accepted study passes or fails the completeness check; a study
//     that passes is printed (general page, both layouts, both printer
//     types) on a recording canvas, computed, shown as results and report
//     text, and its results page printed; every failure is one of the
//     program's own errors with a message, and every print job that begins
//     ends or is abandoned;
//   - a study the calculation accepts goes through the validation analysis
//     (which refuses only with a message) and its report is rendered as
//     text, JSON and CSV: the text holds every point, the JSON is well
//     formed, and every CSV row has as many fields as its table's header;
//   - the writer writes the accepted study back, and the reader reads that
//     as the same study (and writing it again gives the same bytes), or
//     the writer refuses it with a reason.
// Anything else aborts, which the fuzzer reports. Built for libFuzzer with
// -DLIMDET_FUZZ=ON (clang) and, with fuzz/replay_main.cpp, as a plain
// program that the test suite runs over fuzz/corpus.
#include "core/analysis_json.h"
#include "core/analysis_report.h"
#include "core/completeness.h"
#include "core/conversions.h"
#include "core/cp1252.h"
#include "core/detection.h"
#include "core/errors.h"
#include "core/print_layout.h"
#include "core/report_text.h"
#include "core/result_format.h"
#include "core/study.h"
#include "core/study_file.h"
#include "core/validation_analysis.h"
#include "recording_canvas.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

namespace {

using namespace limdet;

[[noreturn]] void fault(const std::string& what)
{
    std::fprintf(stderr, "study_file_fuzzer: %s\n", what.c_str());
    std::abort();
}

void require(bool condition, const std::string& what)
{
    if (!condition)
        fault(what);
}

// Runs `step`; the program's own refusals (with a message) are expected,
// anything else is a fault. Returns whether the step finished.
template <typename Step>
bool refusedOrDone(const char* name, Step&& step)
{
    try {
        step();
        return true;
    } catch (const ConversionError& e) {
        require(*e.what() != '\0', std::string(name) + ": conversion error without a message");
    } catch (const FloatingPointError& e) {
        require(*e.what() != '\0', std::string(name) + ": floating-point error without a message");
    } catch (const StudyError& e) {
        require(*e.what() != '\0', std::string(name) + ": study error without a message");
    }
    return false;
}

int toCount(const std::string& text)
{
    try {
        return toWholeNumber(text);
    } catch (...) {
        return 0;
    }
}

// Every print job that begins ends or is abandoned, once.
void checkJobs(const testing::RecordingCanvas& canvas, const char* page)
{
    int open = 0;
    for (const testing::CanvasCall& call : canvas.calls) {
        if (call.kind == testing::CanvasCall::Kind::Begin) {
            require(open == 0, std::string(page) + ": a job begun inside another");
            ++open;
        } else if (call.kind == testing::CanvasCall::Kind::End || call.kind == testing::CanvasCall::Kind::Abort) {
            require(open == 1, std::string(page) + ": a job ended that was not begun");
            --open;
        } else {
            require(open == 1, std::string(page) + ": drawing outside a job");
        }
    }
    require(open == 0, std::string(page) + ": a job left open");
}

// What a study file holds of a study: the five texts and two counts as
// written, the blanks and level pairs within their counts, and both data
// columns of the rows the replicate counts give. Labels and grid sizes are
// derived on reading; data rows beyond the replicate counts belong to no
// level and are not written back.
std::vector<std::string> fileContent(const StudyRecord& study)
{
    std::vector<std::string> content;
    for (StudyField field :
         {StudyField::MethodName, StudyField::AnalystName, StudyField::AnalysisDate, StudyField::QuantityUnits,
          StudyField::PropertyName, StudyField::BlankCount, StudyField::LevelCount})
        content.push_back(study.text(field));
    const int blanks = toCount(study.text(StudyField::BlankCount));
    for (int k = 1; k <= blanks; ++k)
        content.push_back(study.cell(StudyGrid::Blanks, 1, k));
    const int levels = toCount(study.text(StudyField::LevelCount));
    long long rows = 0;
    for (int j = 1; j <= levels; ++j) {
        content.push_back(study.cell(StudyGrid::Levels, j, 1));
        content.push_back(study.cell(StudyGrid::Levels, j, 2));
        rows += toCount(study.cell(StudyGrid::Levels, j, 2));
    }
    for (long long k = 1; k <= rows && k <= kMaxDataRows; ++k) {
        content.push_back(study.cell(StudyGrid::Data, 1, static_cast<int>(k)));
        content.push_back(study.cell(StudyGrid::Data, kHiddenDataColumn, static_cast<int>(k)));
    }
    return content;
}

// LIMDET_FUZZ_TOLERATE names known faults, separated by commas.
bool tolerated(const std::string& fault)
{
    const char* list = std::getenv("LIMDET_FUZZ_TOLERATE");
    return list && ("," + std::string(list) + ",").find("," + fault + ",") != std::string::npos;
}

void roundTrip(const StudyRecord& study)
{
    std::string written;
    if (!refusedOrDone("writer", [&] { written = encodeStudyFile(study); }))
        return;
    StudyRecord reread;
    if (!refusedOrDone("reader of a written study", [&] { reread = decodeStudyFile(written, "reread.w8b"); }))
        fault("the reader refuses a study the writer wrote");
    if (fileContent(reread) != fileContent(study)) {
        // Faults already reported and awaiting their mend in the reader can
        // be passed over while fuzzing on for others (never in the tests):
        // Windows-1252 bytes that also form UTF-8 read back as UTF-8, and a
        // method name that begins with the bytes of a byte-order mark
        // ("ï»¿" in Windows-1252) loses them.
        if (tolerated("cp1252-read-as-utf8") && isValidUtf8(written))
            return;
        if (tolerated("method-starting-with-bom-bytes") && written.rfind("\xEF\xBB\xBF", 0) == 0)
            return;
        fault("a written study reads back otherwise");
    }
    std::string again;
    if (!refusedOrDone("writer of a reread study", [&] { again = encodeStudyFile(reread); }))
        fault("the writer refuses a study it wrote itself");
    require(again == written, "writing a reread study gives other bytes");
}

// JSON as the renderer must write it: strings closed, braces and brackets
// nested and closed, nothing after the object.
bool wellFormedJson(const std::string& text)
{
    std::string open;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            else if (static_cast<unsigned char>(c) < 0x20)
                return false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{' || c == '[')
            open += c;
        else if (c == '}' || c == ']') {
            if (open.empty() || open.back() != (c == '}' ? '{' : '['))
                return false;
            open.pop_back();
            if (open.empty() && text.find_first_not_of(" \n", i + 1) != std::string::npos)
                return false;
        }
    }
    return !inString && open.empty();
}

// The CSV's records, read as a spreadsheet reads them: fields split at the
// separator outside quotes, records at "\r\n" outside quotes.
std::vector<std::vector<std::string>> csvRecords(const std::string& csv, char separator)
{
    std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
    bool quoted = false;
    for (std::size_t i = 0; i < csv.size(); ++i) {
        const char c = csv[i];
        if (quoted) {
            if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"')
                records.back().back() += csv[++i];
            else if (c == '"')
                quoted = false;
            else
                records.back().back() += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == separator) {
            records.back().emplace_back();
        } else if (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') {
            records.emplace_back(1);
            ++i;
        } else {
            records.back().back() += c;
        }
    }
    require(!quoted, "CSV: a quoted field left open");
    require(records.back() == std::vector<std::string>(1), "CSV: the last record without its line end");
    records.pop_back();
    return records;
}

// The validation analysis of a study the calculation accepted, and each
// rendering of its report.
void analysis(const StudyRecord& study, const std::string& separator)
{
    ValidationAnalysis analysed;
    if (!refusedOrDone("validation analysis", [&] { analysed = AnalyseValidation(study, separator); }))
        return;
    AnalysisHeading heading;
    heading.method = study.text(StudyField::MethodName);
    heading.analyst = study.text(StudyField::AnalystName);
    heading.date = study.text(StudyField::AnalysisDate);
    heading.units = study.text(StudyField::QuantityUnits);
    heading.property = study.text(StudyField::PropertyName);
    const std::size_t points = analysed.points.size();
    const AnalysisReport report = buildAnalysisReport(std::move(analysed), heading, separator);

    const std::vector<std::string> text = reportTextLines(report);
    const ReportTable* table = findTable(report, "points");
    require(table && table->rows.size() == points, "the report's points are not the analysis' points");
    for (const ReportRow& row : table->rows) {
        std::string line;
        for (const ReportCell& cell : row.cells)
            line += (line.empty() ? "" : "; ") + cell.text;
        require(std::find(text.begin(), text.end(), line) != text.end(), "the text leaves out a point");
    }

    require(wellFormedJson("{" + analysisJsonMembers(report) + "}"), "the analysis JSON is not well formed");

    const std::string csv = reportCsv(report);
    require(csv.rfind("\xEF\xBB\xBF", 0) == 0, "the CSV has no byte-order mark");
    // Each table: its title, its header, its rows, a blank record between.
    const auto records = csvRecords(csv.substr(3), csvFieldSeparator(separator));
    std::size_t at = 0;
    for (const ReportSection& section : report.sections)
        for (const ReportBlock& block : section.blocks) {
            const auto* t = std::get_if<ReportTable>(&block);
            if (!t || !shownInDocuments(t->medium))
                continue;
            if (at > 0) {
                require(at < records.size() && records[at] == std::vector<std::string>(1), "CSV: no blank record");
                ++at;
            }
            require(at + 2 + t->rows.size() <= records.size(), "CSV: a table cut short");
            require(records[at] == std::vector<std::string>{t->title}, "CSV: a table without its title");
            const std::size_t fields = records[at + 1].size();
            require(fields == t->columns.size(), "CSV: a header of other than the table's columns");
            for (std::size_t r = 0; r < t->rows.size(); ++r)
                require(records[at + 2 + r].size() == fields, "CSV: a row of other than the header's fields");
            at += 2 + t->rows.size();
        }
    require(at == records.size(), "CSV: records beyond the tables");
}

void downstream(const StudyRecord& study)
{
    if (checkStudyCounts(study, LevelGridTest::Include))
        return;

    // The print dialogs open once the check passes; the general page
    // converts the counts as it draws.
    for (PrinterType type : {PrinterType::DeskJet, PrinterType::LaserJet}) {
        testing::RecordingCanvas canvas;
        DeskJetPrintout printout;
        refusedOrDone("DeskJet general page", [&] { printout.DeskJetGeneralPage(canvas, study, type); });
        checkJobs(canvas, "DeskJet general page");
    }
    {
        testing::RecordingCanvas canvas;
        LaserPrintout printout;
        refusedOrDone("laser general page", [&] { printout.LaserGeneralPage(canvas, study); });
        checkJobs(canvas, "laser general page");
    }

    for (const std::string separator : {".", ","}) {
        DetectionResult result;
        const bool computed = refusedOrDone("calculation", [&] { ComputeDetection(study, separator, result); });

        DetectionResult reportResult;
        std::vector<std::string> report;
        const bool reported = refusedOrDone("report", [&] {
            buildReport(study, separator, reportResult, [&](const std::string& line) { report.push_back(line); });
        });
        require(computed == reported, "the report and the calculation disagree about a study");
        if (!computed)
            continue;
        require(std::memcmp(&result, &reportResult, sizeof result) == 0, "the report computes other results");
        const std::vector<std::string> lines =
            resultsWindowLines(result, study.text(StudyField::QuantityUnits), separator);
        require(lines.size() == 20, "the results window has other than 20 lines");

        for (PrinterType type : {PrinterType::DeskJet, PrinterType::LaserJet}) {
            testing::RecordingCanvas canvas;
            DeskJetPrintout printout;
            refusedOrDone("DeskJet results page",
                          [&] { printout.DeskJetResultsPage(canvas, study, result, separator, type); });
            checkJobs(canvas, "DeskJet results page");
        }
        testing::RecordingCanvas canvas;
        LaserPrintout printout;
        refusedOrDone("laser results page", [&] { printout.LaserResultsPage(canvas, study, result, separator); });
        checkJobs(canvas, "laser results page");

        analysis(study, separator);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    StudyRecord study;
    if (!refusedOrDone("reader", [&] { study = decodeStudyFile(bytes, "fuzz.w8b"); }))
        return 0;
    roundTrip(study);
    downstream(study);
    return 0;
}
