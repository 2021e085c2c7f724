#include "calc_cli.h"

#include "completeness.h"
#include "detection.h"
#include "errors.h"
#include "report_text.h"
#include "result_format.h"
#include "study_file_disk.h"

#include <cstdio>
#include <cstring>
#include <sstream>

namespace limdet {

namespace {

enum class Output { Results, Report, Json };

struct Options {
    Output output = Output::Results;
    std::string separator;
    std::string path;
};

// One UTF-8 character that cannot be mistaken for part of a number.
bool usableSeparator(const std::string& s)
{
    if (s.empty())
        return false;
    const auto lead = static_cast<unsigned char>(s[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || s.size() != length)
        return false;
    return std::string("0123456789+-eE ").find(s[0]) == std::string::npos;
}

bool parseArgs(const std::vector<std::string>& args, const std::string& regional, Options& options)
{
    options.separator = regional;
    bool outputChosen = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--report" || arg == "--json") {
            if (outputChosen)
                return false;
            outputChosen = true;
            options.output = arg == "--report" ? Output::Report : Output::Json;
        } else if (arg == "--decimal-separator" || arg.rfind("--decimal-separator=", 0) == 0) {
            std::string value;
            if (arg == "--decimal-separator") {
                if (++i == args.size())
                    return false;
                value = args[i];
            } else {
                value = arg.substr(std::strlen("--decimal-separator="));
            }
            if (!usableSeparator(value))
                return false;
            options.separator = value;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            return false;
        } else {
            if (!options.path.empty())
                return false;
            options.path = arg;
        }
    }
    return !options.path.empty();
}

std::string jsonNumber(double value)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

std::string json(const DetectionResult& r, const DetectionDetails& d)
{
    const std::pair<const char*, double> fields[] = {
        {"blankMean", r.blankMean},
        {"blankSD", r.blankSD},
        {"slope", r.slope},
        {"slopeUpper", r.slopeUpper},
        {"slopeLower", r.slopeLower},
        {"slopeT", r.slopeT},
        {"regressionSD", r.regressionSD},
        {"variationCoeff", r.variationCoeff},
        {"determinationCoeff", r.determinationCoeff},
        {"detectionLimit", r.detectionLimit},
        {"quantificationLimit", r.quantificationLimit},
        {"interceptSD", r.interceptSD},
        {"intercept", r.intercept},
        {"interceptUpper", r.interceptUpper},
        {"interceptLower", r.interceptLower},
    };
    std::ostringstream out;
    out << "{\n";
    for (const auto& [name, value] : fields)
        out << "  \"" << name << "\": " << jsonNumber(value) << ",\n";
    out << "  \"N\": " << d.dataPoints << ",\n";
    out << "  \"t\": " << jsonNumber(d.t) << "\n}\n";
    return out.str();
}

std::string joinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

} // namespace

std::string calcUsage()
{
    return "Uso: limdet-calc [--report | --json] [--decimal-separator C] ARCHIVO.w8b\n"
           "  (sin opción)  las 20 líneas de la ventana de resultados\n"
           "  --report      el texto del informe\n"
           "  --json        los quince resultados con 17 cifras, N y t\n"
           "  --decimal-separator C  separador decimal de los valores (por omisión, el de la\n"
           "                configuración regional)\n";
}

CalcOutcome runCalc(const std::vector<std::string>& args, const std::string& regionalSeparator)
{
    CalcOutcome outcome;
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        outcome.out = calcUsage();
        return outcome;
    }
    Options options;
    if (!parseArgs(args, regionalSeparator, options)) {
        outcome.exitCode = 2;
        outcome.err = calcUsage();
        return outcome;
    }
    try {
        const StudyRecord study = readStudyFile(options.path, options.path);
        if (const auto failure = checkStudyCounts(study, LevelGridTest::Skip))
            throw StudyError(failure->message);

        DetectionResult result;
        DetectionDetails details;
        switch (options.output) {
        case Output::Results:
            ComputeDetection(study, options.separator, result, &details);
            outcome.out = joinLines(
                resultsWindowLines(result, study.text(StudyField::QuantityUnits), options.separator));
            break;
        case Output::Report: {
            std::vector<std::string> lines;
            buildReport(study, options.separator, result, [&lines](const std::string& line) { lines.push_back(line); });
            outcome.out = joinLines(lines);
            break;
        }
        case Output::Json:
            ComputeDetection(study, options.separator, result, &details);
            outcome.out = json(result, details);
            break;
        }
    } catch (const std::exception& e) {
        outcome.exitCode = 1;
        outcome.out.clear();
        outcome.err = errorBoxText(e.what()) + "\n";
    }
    return outcome;
}

} // namespace limdet
