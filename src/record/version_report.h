// The validation report of an archived version made from the version's
// own bytes, the same wherever it is made: the program's "Exportar
// registro…" and limdet-calc --export-record put it into the record's
// bundle. Qt Gui alone (a process without windows needs a QGuiApplication,
// on the offscreen platform when it has no screen).
#pragma once

#include "archive/signatures.h"
#include "archive/signed_record.h"
#include "paper/analysis_report_pdf.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <vector>

namespace limdet {

// The signatures as the report shows them: meaning, name, time at the
// signer's offset, valid or what is wrong.
std::vector<ReportSignature> reportSignatures(const std::vector<VersionSignature>& signatures);

// The report's PDF of the record's version: the study decoded from the
// version's bytes (read with the separator its numbers use, shown with the
// regional one), analysed, with the record (study, version, short hash and
// the signatures as checked now) in its title block, signature block and
// footer, printed by `printedBy` at `printedAt` (local time). Throws
// ArchiveError with the reason when the version's bytes give no report.
QByteArray versionReportPdf(const VersionRecord& record, const QString& printedBy, const QDateTime& printedAt);

} // namespace limdet
