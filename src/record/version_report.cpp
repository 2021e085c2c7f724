#include "record/version_report.h"

#include "archive/archive_error.h"
#include "core/analysis_report.h"
#include "core/completeness.h"
#include "core/errors.h"
#include "core/file_separator.h"
#include "core/regional_separator.h"
#include "core/study_file.h"
#include "core/validation_analysis.h"

#include <QCoreApplication>

#include <exception>

namespace limdet {

std::vector<ReportSignature> reportSignatures(const std::vector<VersionSignature>& signatures)
{
    std::vector<ReportSignature> shown;
    shown.reserve(signatures.size());
    for (const VersionSignature& s : signatures)
        shown.push_back({signatureMeaningText(s.meaning), s.fullName,
                         signatureTimeText(s.signedUtc, s.utcOffsetSeconds), s.valid, s.problem});
    return shown;
}

QByteArray versionReportPdf(const VersionRecord& record, const QString& printedBy, const QDateTime& printedAt)
{
    AnalysisReport report;
    try {
        const std::string bytes = record.content.toStdString();
        const StudyFileView study(bytes, std::string());
        if (const auto failure = checkStudyCounts(study, LevelGridTest::Skip))
            throw StudyError(failure->message);
        const std::string shown = regionalDecimalSeparatorOfSystem();
        const std::string reading = separatorOfStudy(study, shown);
        AnalysisHeading heading{study.text(StudyField::MethodName),   study.text(StudyField::AnalystName),
                                study.text(StudyField::AnalysisDate), study.text(StudyField::QuantityUnits),
                                study.text(StudyField::PropertyName), std::string()};
        if (reading != shown) {
            heading.fileSeparator = reading;
            heading.readingNotice = separatorNotice(reading, shown);
        }
        report = buildAnalysisReport(AnalyseValidation(study, reading), std::move(heading), shown);
    } catch (const std::exception& e) {
        throw ArchiveError(QCoreApplication::translate("VersionReport",
                                                       "No se pudo hacer el informe de la versión %2 del estudio %1: "
                                                       "%3")
                               .arg(record.study)
                               .arg(record.version)
                               .arg(QString::fromUtf8(e.what())));
    }
    ReportRecord shownRecord;
    shownRecord.study = record.study;
    shownRecord.version = record.version;
    shownRecord.sha256 = record.sha256;
    shownRecord.signatures = reportSignatures(checkSignatures(record));
    shownRecord.printedBy = printedBy;
    shownRecord.printedAt = printedAt.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    return analysisReportPdf(report,
                             {printedAt.toString(QStringLiteral("dd/MM/yyyy")), std::optional(std::move(shownRecord))});
}

} // namespace limdet
