/*
 * Checks the program's arithmetic against known values on the machine it runs on. A fixed list of
 * reference studies, built once, holds either a study file's bytes or a bare group of values. Each
 * reference also holds checks made of a name, an expected text, a tolerance text and a function
 * that pulls one number out of the computed result. runSelfTest computes every reference the way
 * any study is computed, compares each obtained number with its expected value within the
 * tolerance, and counts checks and failures into a verdict. currentSelfTestRun supplies the
 * version, time and machine recorded with the run; selfTestTextLines and selfTestJson only render
 * a finished report.
 */
#include "core/selftest.h"

#include "core/analysis_json.h"
#include "core/program_version.h"
#include "core/result_format.h"
#include "core/study_file.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <ctime>
#include <exception>
#include <string>

namespace limdet {

namespace {

// A study file's lines, each ended by CR LF as the program writes them.
std::string studyFileLines(std::initializer_list<const char*> lines)
{
    std::string bytes;
    // Every line gets CR LF, the last one included, so the bytes always end with a line break.
    for (const char* line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

// The program's worked example exactly as its file is saved (Windows-1252).
std::string workedExampleFile()
{
    // The order is five header lines, then the blank count 5 and its five blanks, then the level
    // count 3 and three pairs of added quantity and replicate count (1/3, 2/3, 3/3). After that
    // comes the response count 9, which matches 3+3+3 replicates, and the nine responses; the
    // trailing empty lines fill out the remaining fields.
    return studyFileLines({"Valoraci\xF3n de cafe\xEDna", "Q. F. B. Ana L\xF3pez", "17/12/2026", "mg", "Absorbancia",
                           // the blanks
                           "5", "0.012", "0.010", "0.013", "0.011", "0.009",
                           // three levels: added quantity, replicates
                           "3", "1", "3", "2", "3", "3", "3",
                           // the responses and the data grid's hidden column
                           "9", "0.105", "0.103", "0.104", "0.203", "0.206", "0.201", "0.305", "0.302", "0.307", "", "",
                           "", "", "", "", "", "", ""});
}

// Miller & Miller's fluorescence calibration, one response per standard;
// the blanks are the program's own (the source has none, and no blank
// quantity is checked).
std::string fluorescenceFile()
{
    // Three of the header lines are empty. The blank count 3 is followed by three blanks, then
    // seven levels with added quantities 0 to 12, each with one replicate. The response count 7
    // matches the seven single replicates, and the seven responses follow it.
    return studyFileLines({"Calibraci\xF3n por fluorescencia",
                           "",
                           "",
                           "",
                           "Intensidad de fluorescencia",
                           "3",
                           "2.1",
                           "2.0",
                           "2.3",
                           "7",
                           "0",
                           "1",
                           "2",
                           "1",
                           "4",
                           "1",
                           "6",
                           "1",
                           "8",
                           "1",
                           "10",
                           "1",
                           "12",
                           "1",
                           "7",
                           "2.1",
                           "5.0",
                           "9.0",
                           "12.6",
                           "17.3",
                           "21.0",
                           "24.7"});
}

using Obtained = std::optional<double>;
using C = ReferenceComputation;

// The field is read through a pointer to member, so one helper serves every DetectionResult field.
// A computation that was refused or failed has no analysis, and its check then obtains no value.
Obtained detection(const C& c, double DetectionResult::*field)
{
    if (!c.analysis)
        return std::nullopt;
    return c.analysis->detection.*field;
}

// The critical value of Grubbs' two-sided test at α = 0.05 for n values.
Obtained grubbsCritical(int n)
{
    // A group of n−1 ones and a single two has some scatter for the test to run on; only the
    // critical value of the result is read, never G.
    std::vector<double> values(static_cast<std::size_t>(n), 1.0);
    values.back() = 2.0;
    const auto test = grubbsTest(values);
    return test ? Obtained(test->Gcrit) : std::nullopt;
}

// Expands to a lambda that reads one named field of the detection results from a computation.
#define DETECTION(field) [](const C& c) { return detection(c, &DetectionResult::field); }
// Expands to a lambda that evaluates `expression` over `a`, the validation analysis, and yields no
// value when there is no analysis. Optional sub-results are tested inside the expression itself,
// for example `a.mandel ? … : std::nullopt`.
#define ANALYSIS(expression)                                                                                           \
    [](const C& c) -> Obtained {                                                                                       \
        if (!c.analysis)                                                                                               \
            return std::nullopt;                                                                                       \
        const ValidationAnalysis& a = *c.analysis;                                                                     \
        return expression;                                                                                             \
    }

// Each reference is {title, source text, study file bytes or "", group of values or {}, checks}.
// Each check is {name, expected text written with a point, tolerance text, obtain function}; an
// empty tolerance means half a unit of the expected text's last digit.
std::vector<ReferenceStudy> buildReferences()
{
    std::vector<ReferenceStudy> references;
    // The expected texts carry the digits the program shows, 6 significant digits or 8 for the
    // slope values and the determination coefficient. The default tolerance is half a unit of that
    // last digit: for "0.011" it is 0.0005.
    references.push_back(
        {"Ejemplo resuelto del programa: resultados",
         "Ejemplo resuelto del laboratorio (Valoración de cafeína): los resultados conocidos de la ventana "
         "de resultados",
         workedExampleFile(),
         {},
         {
             {"Promedio de los blancos", "0.011", "", DETECTION(blankMean)},
             {"Desviación estándar de los blancos", "0.00158114", "", DETECTION(blankSD)},
             {"Pendiente", "0.10033333", "", DETECTION(slope)},
             {"Pendiente, límite superior (95 %)", "0.10230946", "", DETECTION(slopeUpper)},
             {"Pendiente, límite inferior (95 %)", "0.098357211", "", DETECTION(slopeLower)},
             {"t de la pendiente", "120.057", "", DETECTION(slopeT)},
             {"Ordenada al origen", "0.00333333", "", DETECTION(intercept)},
             {"Ordenada al origen, límite superior (95 %)", "0.00760224", "", DETECTION(interceptUpper)},
             {"Ordenada al origen, límite inferior (95 %)", "-0.000935578", "", DETECTION(interceptLower)},
             {"Desviación estándar de la ordenada al origen", "0.00180534", "", DETECTION(interceptSD)},
             {"Desviación estándar de regresión", "0.00204707", "", DETECTION(regressionSD)},
             {"Coeficiente de variación", "1.00346", "", DETECTION(variationCoeff)},
             {"Coeficiente de determinación", "0.99951459", "", DETECTION(determinationCoeff)},
             {"Límite de detección (blancos)", "0.0520042", "", DETECTION(detectionLimit)},
             {"Límite de cuantificación (blancos)", "0.157589", "", DETECTION(quantificationLimit)},
         }});
    // This reference reads the same worked example file. When a sub-result such as the lack-of-fit
    // test is absent, its check obtains no value and is reported as "sin valor".
    references.push_back(
        {"Ejemplo resuelto del programa: análisis de validación",
         "Ejemplo resuelto del laboratorio: valores calculados aparte en R (lm, anova, qt, qf)",
         workedExampleFile(),
         {},
         {
             {"LD, σ residual", "0.0673287", "", ANALYSIS(a.lod.residual)},
             {"LC, σ residual", "0.204026", "", ANALYSIS(a.loq.residual)},
             {"LD, σ de la ordenada al origen", "0.0593784", "", ANALYSIS(a.lod.intercept)},
             {"LC, σ de la ordenada al origen", "0.179934", "", ANALYSIS(a.loq.intercept)},
             {"DIN 32645, límite de decisión", "0.0815549", "", ANALYSIS(a.din32645.decisionLimit)},
             {"DIN 32645, límite de detección", "0.16311", "", ANALYSIS(a.din32645.detectionLimit)},
             {"DIN 32645, límite de cuantificación", "0.271696", "", ANALYSIS(a.din32645.quantificationLimit)},
             {"DIN 32645, límite de decisión por los blancos", "0.0646834", "",
              ANALYSIS(a.din32645.blankDecisionLimit)},
             {"Falta de ajuste, F", "0.439024", "", ANALYSIS(a.lackOfFit ? Obtained(a.lackOfFit->F) : std::nullopt)},
             {"Falta de ajuste, p", "0.532206", "", ANALYSIS(a.lackOfFit ? Obtained(a.lackOfFit->p) : std::nullopt)},
             {"Mandel, PW", "0.439024", "", ANALYSIS(a.mandel ? Obtained(a.mandel->PW) : std::nullopt)},
             {"Mandel, F crítico (99 %)", "13.745", "", ANALYSIS(a.mandel ? Obtained(a.mandel->Fcrit) : std::nullopt)},
             {"Grubbs de los blancos, G", "1.26491", "",
              ANALYSIS(a.grubbsBlanks ? Obtained(a.grubbsBlanks->G) : std::nullopt)},
             {"Grubbs de los blancos, G crítico (95 %)", "1.71504", "",
              ANALYSIS(a.grubbsBlanks ? Obtained(a.grubbsBlanks->Gcrit) : std::nullopt)},
         }});
    // Two checks carry an explicit tolerance of 0.0001, one unit of their last digit, which is
    // twice the default 0.00005 that a four-decimal text would get. The checks without one get
    // half a unit: 0.005 for "1.93".
    references.push_back(
        {"Calibración por fluorescencia",
         "Miller y Miller, Statistics and Chemometrics for Analytical Chemistry, sección 5.3 (el libro "
         "redondea sus pasos intermedios: tolerancia de una unidad de la última cifra donde se indica)",
         fluorescenceFile(),
         {},
         {
             {"Pendiente b", "1.93", "", DETECTION(slope)},
             {"Ordenada al origen a", "1.52", "", DETECTION(intercept)},
             {"Desviación estándar residual s(y/x)", "0.4329", "0.0001", DETECTION(regressionSD)},
             {"Desviación estándar de la ordenada s(a)", "0.2950", "0.0001", DETECTION(interceptSD)},
         }});
    // There is no study file but there is a group, so compute runs grubbsTest on the four values,
    // and the checks read its result from `c.grubbs`.
    references.push_back(
        {"Prueba de Grubbs: determinaciones de nitrito",
         "Miller y Miller, Statistics and Chemometrics for Analytical Chemistry, ejemplo de la "
         "prueba de Grubbs (0.403; 0.410; 0.401; 0.380): sin valor atípico",
         "",
         {0.403, 0.410, 0.401, 0.380},
         {
             {"G", "1.43", "", [](const C& c) { return c.grubbs ? Obtained(c.grubbs->G) : std::nullopt; }},
             {"G crítico (n = 4, 95 %)", "1.481", "",
              [](const C& c) { return c.grubbs ? Obtained(c.grubbs->Gcrit) : std::nullopt; }},
         }});
    // There is neither a file nor a group, so compute does nothing for this reference. Each check
    // ignores the computation and calls grubbsCritical for its own n; the tolerance of 0.001 is
    // one unit of the third decimal.
    references.push_back({"Valores críticos de la prueba de Grubbs",
                          "Tabla de valores críticos de Grubbs, bilateral, α = 0.05 (como en ISO 5725-2), tres "
                          "decimales; tolerancia de una unidad del tercer decimal: para n = 3 la tabla da 1.155, "
                          "el mayor G posible con tres valores (2/√3 = 1.1547)",
                          "",
                          {},
                          {
                              {"G crítico, n = 3", "1.155", "0.001", [](const C&) { return grubbsCritical(3); }},
                              {"G crítico, n = 4", "1.481", "0.001", [](const C&) { return grubbsCritical(4); }},
                              {"G crítico, n = 5", "1.715", "0.001", [](const C&) { return grubbsCritical(5); }},
                              {"G crítico, n = 6", "1.887", "0.001", [](const C&) { return grubbsCritical(6); }},
                              {"G crítico, n = 7", "2.020", "0.001", [](const C&) { return grubbsCritical(7); }},
                              {"G crítico, n = 8", "2.127", "0.001", [](const C&) { return grubbsCritical(8); }},
                              {"G crítico, n = 9", "2.215", "0.001", [](const C&) { return grubbsCritical(9); }},
                              {"G crítico, n = 10", "2.290", "0.001", [](const C&) { return grubbsCritical(10); }},
                          }});
    return references;
}

#undef DETECTION
#undef ANALYSIS

// Half a unit of the last digit of a published value: "1.93" -> "0.005".
std::string halfUnitOfLastDigit(const std::string& published)
{
    // Only the digits right after the first point are counted, so "0.10033333" gives 8 of them and
    // the result "0.000000005". A text with no point is a whole number, and its half unit is
    // "0.5".
    const std::size_t point = published.find('.');
    if (point == std::string::npos)
        return "0.5";
    std::size_t digits = 0;
    for (std::size_t i = point + 1; i < published.size() && published[i] >= '0' && published[i] <= '9'; ++i)
        ++digits;
    return "0." + std::string(digits, '0') + "5";
}

// A value as written in the references ("0.10033333"), whatever the C
// library's locale (the windows set it to the analyst's, where strtod
// would stop at the point).
double decimalValue(const std::string& text)
{
    // from_chars always reads a point, whatever the locale. On text it cannot parse it leaves
    // `value` untouched, so the result stays NaN; any comparison with NaN is false, and such a
    // check cannot pass.
    double value = std::nan("");
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string withSeparator(std::string text, const std::string& separator)
{
    // Only the first point is replaced: with "," the text "0.0001" becomes "0,0001", and a text
    // without a point is returned unchanged.
    const std::size_t point = text.find('.');
    if (point != std::string::npos)
        text.replace(point, 1, separator);
    return text;
}

// The reference computed as the program computes any study; a refusal or
// a fault is the reason no value was obtained.
ReferenceComputation compute(const ReferenceStudy& reference, std::string& failure)
{
    // A study file takes precedence over a group. With neither, nothing is computed and both
    // results stay empty. An exception leaves the computation empty and puts its message in
    // `failure`.
    ReferenceComputation computation;
    try {
        if (!reference.studyFile.empty()) {
            const StudyRecord study = decodeStudyFile(reference.studyFile, reference.title);
            // The reference files write their numbers with a point, so "." is the reading
            // separator whatever the analyst's setting.
            computation.analysis = AnalyseValidation(study, ".");
        } else if (!reference.group.empty()) {
            computation.grubbs = grubbsTest(reference.group);
        }
    } catch (const std::exception& e) {
        failure = e.what();
    }
    return computation;
}

// The width of a UTF-8 text in characters.
std::size_t characters(const std::string& text)
{
    // Continuation bytes (10xxxxxx) are skipped, so each UTF-8 character counts once: "ó" counts
    // 1, not 2, and "—" counts 1, not 3. This keeps columns of accented text aligned.
    std::size_t count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

std::string padded(const std::string& text, std::size_t width)
{
    const std::size_t have = characters(text);
    // A text at or over the width gets a single space, so columns never run together. Otherwise it
    // is filled to the width: "Equipo:" (7) at 22 gets 15 spaces.
    return have >= width ? text + " " : text + std::string(width - have, ' ');
}

// `text` after `lead` in lines of at most `width` characters, broken at
// spaces; the lines after the first are indented as far as `lead`.
void appendWrapped(std::vector<std::string>& lines, const std::string& lead, const std::string& text, std::size_t width)
{
    const std::string indent(characters(lead), ' ');
    std::string line = lead;
    std::size_t start = 0;
    bool first = true;
    // The `<=` lets the text after the last space, or the empty word of an empty text, be handled
    // exactly once; `start` then passes the size and the loop ends. An empty text yields just
    // `lead`.
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        // The test counts the joining space. The first word is never moved to a new line, so a
        // word longer than the width stays on an over-long line. Two spaces in a row give an empty
        // word.
        if (!first && characters(line) + 1 + characters(word) > width) {
            lines.push_back(line);
            line = indent + word;
        } else {
            line += (first ? "" : " ") + word;
        }
        first = false;
        start = end + 1;
    }
    lines.push_back(line);
}

const char* resultWord(bool passed) { return passed ? "PASS" : "FAIL"; }

} // namespace

const std::vector<ReferenceStudy>& referenceStudies()
{
    // Built on the first call only; every later call returns the same list.
    static const std::vector<ReferenceStudy> references = buildReferences();
    return references;
}

SelfTestRun currentSelfTestRun()
{
    SelfTestRun run;
    run.version = kProgramVersion;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char when[64];
    // If the formatted time does not fit, strftime returns 0 and the date and time are left empty.
    if (std::strftime(when, sizeof when, "%d/%m/%Y %H:%M:%S %Z", &local) > 0)
        run.dateTime = when;
    char host[256] = {};
    // Passing one byte less than the zero-filled buffer keeps a terminating zero even when the
    // name has to be cut.
    if (gethostname(host, sizeof host - 1) == 0)
        run.machine = host;
    utsname system{};
    if (uname(&system) == 0)
        run.machine += std::string(run.machine.empty() ? "" : " (") + system.sysname + " " + system.release + ", " +
                       system.machine + (run.machine.empty() ? "" : ")");
    return run;
}

SelfTestReport runSelfTest(const std::vector<ReferenceStudy>& references, const SelfTestRun& run,
                           const std::string& decimalSeparator)
{
    SelfTestReport report;
    report.title = "Verificación del programa";
    report.run = run;
    report.decimalSeparator = decimalSeparator;
    for (const ReferenceStudy& reference : references) {
        std::string failure;
        // Each reference is computed once, and all of its checks read that same computation.
        const ReferenceComputation computation = compute(reference, failure);
        SelfTestStudy study{reference.title, reference.source, {}};
        for (const ReferenceCheck& check : reference.checks) {
            SelfTestValue value;
            value.name = check.name;
            // The shown texts take the analyst's separator, while the numbers below are parsed
            // from the original texts written with a point, so a comma separator cannot break the
            // parsing.
            value.expected = withSeparator(check.expected, decimalSeparator);
            const std::string tolerance =
                check.tolerance.empty() ? halfUnitOfLastDigit(check.expected) : check.tolerance;
            value.tolerance = "± " + withSeparator(tolerance, decimalSeparator);
            value.expectedValue = decimalValue(check.expected);
            value.toleranceValue = decimalValue(tolerance);
            // After a failed computation no check obtains anything, and a check with no obtain
            // function obtains nothing either.
            if (failure.empty() && check.obtain)
                value.obtainedValue = check.obtain(computation);
            // Only a finite obtained value is compared. Taking the worked numbers, expected 1.93
            // with tolerance 0.005: 1.9346 differs by 0.0046 and passes, while 1.936 differs by
            // 0.006 and does not.
            if (value.obtainedValue && std::isfinite(*value.obtainedValue)) {
                // Nine significant digits are one more than any expected text carries, so a value
                // that differs shows where it does.
                value.obtained = formatResult(*value.obtainedValue, 9, decimalSeparator);
                // The published texts are decimals a double only approaches:
                // a value on the edge of the rounding still passes.
                value.passed =
                    std::fabs(*value.obtainedValue - value.expectedValue) <= value.toleranceValue * (1 + 1e-9);
            } else {
                // The reason is chosen in this order: the computation's error message, then a
                // non-finite value as formatResult writes it ("INF", "NAN"), then "sin valor".
                value.obtained = !failure.empty()      ? failure
                                 : value.obtainedValue ? formatResult(*value.obtainedValue, 9, decimalSeparator)
                                                       : std::string("sin valor");
            }
            // Every check counts, whether it passed or not; `failures` counts those that did not
            // pass.
            ++report.checks;
            if (!value.passed)
                ++report.failures;
            study.values.push_back(std::move(value));
        }
        report.studies.push_back(std::move(study));
    }
    // A run with no checks at all is never a pass, even though it has no failures.
    report.passed = report.failures == 0 && report.checks > 0;
    const std::string total = std::to_string(report.checks);
    report.verdict =
        report.passed
            ? "Veredicto: PASS. Los " + total +
                  " valores calculados coinciden con los de referencia dentro de su tolerancia."
            : "Veredicto: FAIL. " + std::to_string(report.failures) + " de " + total +
                  " valores no coinciden con los de referencia: el programa no calcula como debe en este equipo.";
    return report;
}

std::vector<std::string> selfTestTextLines(const SelfTestReport& report)
{
    // Column widths are counted in characters; kWidth is where the source lines, reasons and
    // verdict wrap.
    constexpr std::size_t kName = 46, kExpected = 14, kTolerance = 16, kObtained = 17, kWidth = 105;
    std::vector<std::string> lines;
    lines.push_back(report.title);
    // The underline has as many "=" as the title has characters, not bytes, so accents do not
    // lengthen it.
    lines.push_back(std::string(characters(report.title), '='));
    lines.push_back(padded("Versión del programa:", 22) + "limdet " + report.run.version);
    lines.push_back(padded("Fecha y hora:", 22) + report.run.dateTime);
    lines.push_back(padded("Equipo:", 22) + report.run.machine);
    lines.push_back(padded("Estudios de referencia:", 22) + std::to_string(report.studies.size()) + ", con " +
                    std::to_string(report.checks) + " valores");
    for (std::size_t i = 0; i < report.studies.size(); ++i) {
        const SelfTestStudy& study = report.studies[i];
        lines.push_back("");
        lines.push_back(std::to_string(i + 1) + ". " + study.title);
        appendWrapped(lines, "   Fuente: ", study.source, kWidth);
        lines.push_back("   " + padded("Valor", kName) + padded("Esperado", kExpected) +
                        padded("Tolerancia", kTolerance) + padded("Obtenido", kObtained) + "Resultado");
        for (const SelfTestValue& value : study.values) {
            // A reason in place of a number goes on a line of its own.
            const bool number = value.obtainedValue.has_value();
            lines.push_back("   " + padded(value.name, kName) + padded(value.expected, kExpected) +
                            padded(value.tolerance, kTolerance) + padded(number ? value.obtained : "—", kObtained) +
                            resultWord(value.passed));
            // A non-finite value still has a number, so "INF" or "NAN" stays in the column; only a
            // check with no value at all gets "—" and its reason on the line below.
            if (!number)
                appendWrapped(lines, "      Obtenido: ", value.obtained, kWidth);
        }
    }
    lines.push_back("");
    appendWrapped(lines, "", report.verdict, kWidth);
    return lines;
}

std::string selfTestJson(const SelfTestReport& report)
{
    // An absent obtained value becomes JSON null; the item then also carries a "reason" member
    // with the text that explains it.
    const auto number = [](const std::optional<double>& value) {
        return value ? shortestJsonNumber(*value) : std::string("null");
    };
    std::string json = "{\n";
    json += "  \"title\": " + jsonString(report.title) + ",\n";
    json += "  \"version\": " + jsonString(report.run.version) + ",\n";
    json += "  \"dateTime\": " + jsonString(report.run.dateTime) + ",\n";
    json += "  \"machine\": " + jsonString(report.run.machine) + ",\n";
    json += "  \"passed\": " + std::string(report.passed ? "true" : "false") + ",\n";
    json += "  \"checks\": " + std::to_string(report.checks) + ",\n";
    json += "  \"failures\": " + std::to_string(report.failures) + ",\n";
    json += "  \"verdict\": " + jsonString(report.verdict) + ",\n";
    json += "  \"studies\": [";
    for (std::size_t i = 0; i < report.studies.size(); ++i) {
        const SelfTestStudy& study = report.studies[i];
        // A comma goes before every study but the first, and the values do the same at 1118, so
        // both arrays stay valid JSON.
        json += std::string(i ? "," : "") + "\n    {\"title\": " + jsonString(study.title) +
                ", \"source\": " + jsonString(study.source) + ", \"values\": [";
        for (std::size_t j = 0; j < study.values.size(); ++j) {
            const SelfTestValue& value = study.values[j];
            // Expected and tolerance are written as the numbers parsed from the point-written
            // texts, not the shown texts with the analyst's separator.
            json += std::string(j ? "," : "") + "\n      {\"name\": " + jsonString(value.name) +
                    ", \"expected\": " + shortestJsonNumber(value.expectedValue) +
                    ", \"tolerance\": " + shortestJsonNumber(value.toleranceValue) +
                    ", \"obtained\": " + number(value.obtainedValue) +
                    (value.obtainedValue ? std::string() : ", \"reason\": " + jsonString(value.obtained)) +
                    ", \"result\": \"" + resultWord(value.passed) + "\"}";
        }
        json += "\n    ]}";
    }
    json += "\n  ]\n}\n";
    return json;
}

} // namespace limdet
