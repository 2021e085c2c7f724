#include "core/analysis_report.h"
#include "paper/analysis_report_pdf.h"
#include "study_builder.h"
#include <QFile>
#include <QGuiApplication>
using namespace limdet;
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    AnalysisHeading heading{"Valoración de cafeína", "Ana", "17/12/2026", "mg", "Absorbancia", "/datos/cafeina.w8b"};
    AnalysisReport r = buildAnalysisReport(AnalyseValidation(limdet::testing::workedExample(), "."), heading, ".");
    ReportPrinting p{"17/12/2026", std::nullopt};
    if (argc > 2) {
        ReportRecord rec{12, 3, "0123456789abcdef0123", {{"Realizado por", "Ana Pérez", "17/12/2026 10:31 (UTC+01:00)", true, ""}, {"Revisado por", "Luis Gómez", "17/12/2026 12:00 (UTC+01:00)", false, "la firma no corresponde a los bytes de la versión"}}, "Ana Pérez", "17/12/2026 13:05"};
        p.record = rec;
    }
    QFile f(argv[1]); f.open(QIODevice::WriteOnly); f.write(analysisReportPdf(r, p));
}
