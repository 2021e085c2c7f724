// The validation analysis report as a document a lab files, on any paged
// device (a PDF file, a printer) with Qt Gui alone, so that a process
// without widgets (on the offscreen platform) writes the same pages.
//
// The first page opens with the title block: the study's identification,
// the record and its version when the report is of an archived version,
// the program and its version, the print date and the settings the
// calculation used; then the warnings, the regression statistics, the
// report's sections in their order (tables with their units, the
// calibration and residual plots drawn as vector graphics, the verdicts),
// and the signature block. Every page carries a header naming the study and
// a footer with "Página i de n"; for an archived version the footer also
// names the record, its signatures and who printed it and when. Tables
// longer than a page go on over the next with their header repeated.
#pragma once

#include "core/analysis_report.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

class QPagedPaintDevice;

namespace limdet {

// A signature of the version, as the report shows it.
struct ReportSignature {
    QString meaning;  // "Realizado por", "Revisado por", "Aprobado por"
    QString fullName; // the signer's full name
    QString signedAt; // date and time as shown (signatureTimeText)
    bool valid = false;
    QString problem; // what is wrong when not valid (Spanish)
};

// "dd/MM/yyyy HH:mm (UTC±hh:mm)": an ISO 8601 UTC time as it was at the
// signing PC's offset; the text given when it is not a time.
QString signatureTimeText(const QString& signedUtc, int utcOffsetSeconds);

// The archived version a report is of.
struct ReportRecord {
    qint64 study = 0;
    qint64 version = 0;
    QString sha256; // of the version's bytes, hexadecimal
    // The study shown had changes not saved yet: its numbers are not
    // those of the version.
    bool modified = false;
    std::vector<ReportSignature> signatures;
    QString printedBy; // the signed-in user's full name
    QString printedAt; // "dd/MM/yyyy HH:mm"
};

// The first 12 hexadecimal digits of a SHA-256.
QString shortHash(const QString& sha256);

// What the pages say about their printing.
struct ReportPrinting {
    QString printDate; // "dd/MM/yyyy"
    // With a record: its identification in the title block, its signatures
    // in the signature block and the record's footer on every page.
    // Without: empty lines to sign by hand and "Página i de n" alone.
    std::optional<ReportRecord> record;
};

// "Análisis de validación", the documents' title.
QString analysisReportTitle();

// The report on `device`. Returns the number of pages.
int paintAnalysisReport(QPagedPaintDevice& device, const AnalysisReport& report, const ReportPrinting& printing);

// The report as a PDF/A-1b document (A4, 600 dpi).
QByteArray analysisReportPdf(const AnalysisReport& report, const ReportPrinting& printing);

} // namespace limdet
