// limdet-calc --selftest: the verification page on standard output, as
// text or JSON, and an exit code a script can rely on.
#include "calc/calc_cli.h"
#include "core/program_version.h"
#include "core/selftest.h"
#include "run_command.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace limdet;
using limdet::testing::CommandOutput;
using limdet::testing::runCommand;

namespace {

CommandOutput runExecutable(const std::string& environment, const std::string& args)
{
    return runCommand(environment + " " + std::string(LIMDET_CALC_EXE) + " " + args);
}

int countLinesEndingWith(const std::string& text, const std::string& end)
{
    int count = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.size() >= end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0)
            ++count;
    return count;
}

int referenceValues()
{
    int count = 0;
    for (const ReferenceStudy& reference : referenceStudies())
        count += static_cast<int>(reference.checks.size());
    return count;
}

QJsonObject parseObject(const std::string& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << text;
    return document.object();
}

} // namespace

TEST(LimdetCalcSelfTest, PrintsThePageAndExitsZeroWhenEveryValuePasses)
{
    const struct {
        const char* environment;
        const char* mean; // the blanks' mean as the page writes it
    } cases[] = {{"LC_ALL=C", "0.011"}, {"LC_ALL=es_ES.UTF-8", "0,011"}};
    for (const auto& c : cases) {
        const CommandOutput run = runExecutable(c.environment, "--selftest");
        EXPECT_EQ(run.exitCode, 0) << c.environment << "\n" << run.out;
        EXPECT_EQ(run.err, "") << c.environment;
        EXPECT_EQ(run.out.rfind("Verificación del programa\n", 0), 0u) << c.environment;
        EXPECT_NE(run.out.find("Versión del programa: limdet " + std::string(kProgramVersion) + "\n"),
                  std::string::npos);
        EXPECT_NE(run.out.find("   Promedio de los blancos"), std::string::npos);
        EXPECT_NE(run.out.find(std::string(" ") + c.mean + " "), std::string::npos) << c.environment;
        EXPECT_EQ(countLinesEndingWith(run.out, " PASS"), referenceValues()) << c.environment;
        EXPECT_EQ(countLinesEndingWith(run.out, " FAIL"), 0) << c.environment;
        EXPECT_NE(run.out.find("\nVeredicto: PASS. Los " + std::to_string(referenceValues()) + " valores"),
                  std::string::npos);
    }
}

TEST(LimdetCalcSelfTest, JsonHoldsEveryValueAndTheVerdict)
{
    const CommandOutput run = runExecutable("LC_ALL=es_ES.UTF-8", "--selftest --json");
    EXPECT_EQ(run.exitCode, 0);
    const QJsonObject page = parseObject(run.out);
    EXPECT_TRUE(page["passed"].toBool());
    EXPECT_EQ(page["version"].toString().toStdString(), std::string(kProgramVersion));
    EXPECT_EQ(page["checks"].toInt(), referenceValues());
    EXPECT_EQ(page["failures"].toInt(), 0);
    EXPECT_FALSE(page["machine"].toString().isEmpty());
    EXPECT_FALSE(page["dateTime"].toString().isEmpty());
    const QJsonArray studies = page["studies"].toArray();
    ASSERT_EQ(studies.size(), qsizetype(referenceStudies().size()));
    const QJsonObject first = studies[0].toObject()["values"].toArray()[0].toObject();
    EXPECT_EQ(first["name"].toString(), QStringLiteral("Promedio de los blancos"));
    EXPECT_EQ(first["expected"].toDouble(), 0.011); // a number, whatever the regional separator
    EXPECT_EQ(first["tolerance"].toDouble(), 0.0005);
    EXPECT_EQ(first["result"].toString(), QStringLiteral("PASS"));
}

// A value that does not match its reference: the page says FAIL and the
// command exits 1, in text and in JSON.
TEST(LimdetCalcSelfTest, AFailureExitsOne)
{
    std::vector<ReferenceStudy> references = referenceStudies();
    references[2].checks[0].expected = "1.95"; // the fluorescence slope, 1.93 published
    for (const bool json : {false, true}) {
        std::ostringstream out, err;
        EXPECT_EQ(runSelfTestCommand(references, json, ".", out, err), 1);
        EXPECT_EQ(err.str(), "");
        if (json) {
            const QJsonObject page = parseObject(out.str());
            EXPECT_FALSE(page["passed"].toBool());
            EXPECT_EQ(page["failures"].toInt(), 1);
        } else {
            EXPECT_EQ(countLinesEndingWith(out.str(), " FAIL"), 1);
            EXPECT_NE(out.str().find("\nVeredicto: FAIL. 1 de "), std::string::npos);
        }
    }
    std::ostringstream out, err;
    EXPECT_EQ(runSelfTestCommand(referenceStudies(), false, ".", out, err), 0);
}

TEST(LimdetCalcSelfTest, TakesNoFilesNorOtherOutputs)
{
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"--selftest", "estudio.w8b"},
                                                                                      {"--selftest", "--report"},
                                                                                      {"--selftest", "--analysis"},
                                                                                      {"--selftest", "--selftest"}}) {
        const CalcOutcome outcome = runCalc(args, ".");
        EXPECT_EQ(outcome.exitCode, 2) << args[1];
        EXPECT_EQ(outcome.out, "");
        EXPECT_NE(outcome.err.find("limdet-calc --selftest [--json]"), std::string::npos);
    }
    const CommandOutput full = runExecutable("LC_ALL=C", "--selftest >/dev/full");
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_EQ(full.err, "limdet-calc: salida estándar: no se pudo escribir; la salida está incompleta.\n");
}
