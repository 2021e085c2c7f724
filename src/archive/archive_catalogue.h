// What the archive window asks of the lab archive: its studies with their
// method, analyst and typed date, a study's versions, the trail of a study
// or of the whole archive, and a method's limits of detection and
// quantification over its studies in time; and the Spanish words the
// window, its CSV and its PDF show the trail in. No widgets.
#pragma once

#include "archive/archive.h"

#include <QByteArray>
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace limdet {

// A study as the catalogue lists it: the texts of its latest version.
struct StudySummary {
    qint64 study = 0;
    QString method;
    QString analyst;
    QString typedDate;             // as typed in the study
    std::optional<QDate> typedDay; // the typed date when it reads as a date
    QString createdUtc;
    QString createdBy;
    qint64 versions = 0;
    QString latestSavedUtc;
    QString status;    // Spanish: "activo"
    QString searchKey; // what the search text is looked for in, case-folded
};

// What the study list shows: every condition given must hold. The dates
// are of the typed date, or of the study's creation when the typed date
// does not read as a date.
struct StudyFilter {
    QString text;    // in the method, analyst, typed date or study number, any case
    QString method;  // exactly; empty: any
    QString analyst; // exactly; empty: any
    std::optional<QDate> from;
    std::optional<QDate> to;
};

bool studyMatches(const StudySummary& study, const StudyFilter& filter);
// The positions in `studies` of those that match, in order.
std::vector<std::size_t> filterStudies(const std::vector<StudySummary>& studies, const StudyFilter& filter);

// A version as the catalogue lists it, without its bytes.
struct VersionSummary {
    qint64 number = 0;
    QString userId;
    QString savedUtc;
    qint64 utcOffsetSeconds = 0;
    QString workstation;
    std::optional<QString> reasonCode;
    std::optional<QString> reasonText;
    QString sha256;
    qint64 changes = 0;
};

// Which trail entries are shown: every condition given must hold; the
// dates are the entries' local dates (their UTC time and offset).
struct TrailFilter {
    std::optional<qint64> study;
    QString userId; // empty: anyone
    QString action; // a code; empty: any
    std::optional<QDate> from;
    std::optional<QDate> to;
};

bool trailEntryMatches(const TrailEntry& entry, const TrailFilter& filter);

// A study's limits, computed from its latest version.
struct LimitPoint {
    qint64 study = 0;
    qint64 version = 0;
    QDate day; // the typed date, else the day the version was saved
    double detection = 0;
    double quantification = 0;
};
// A study whose latest version does not compute, and why (Spanish).
struct SkippedStudy {
    qint64 study = 0;
    qint64 version = 0;
    QString why;
};
struct MethodLimits {
    std::vector<LimitPoint> points; // by day, then study
    std::vector<SkippedStudy> skipped;
};

class ArchiveCatalogue {
public:
    explicit ArchiveCatalogue(const Archive& archive);

    // Every study, by number. Throws ArchiveError.
    std::vector<StudySummary> studies() const;
    // A study's versions, by number. Throws ArchiveError.
    std::vector<VersionSummary> versions(qint64 study) const;
    // The trail entries that match, by sequence. Throws ArchiveError.
    std::vector<TrailEntry> trail(const TrailFilter& filter) const;
    // The user IDs that appear in the trail, sorted.
    QStringList trailUsers() const;
    // The limits of every study of `method` (exactly), from each one's
    // latest version as core computes them; a version that does not
    // compute is skipped and said. Throws ArchiveError.
    MethodLimits limitsOverTime(const QString& method) const;
    // Every text, count and cell in which two versions of a study differ,
    // `older`'s value first. Throws ArchiveError.
    std::vector<VersionChange> compare(qint64 study, qint64 older, qint64 newer) const;

private:
    const Archive& archive_;
};

// The method, analyst and typed date of a study file, and that date read
// as a day; empty texts when the file does not read.
struct StudyHeading {
    QString method;
    QString analyst;
    QString typedDate;
    std::optional<QDate> day;
};
StudyHeading studyHeading(const QByteArray& content);
// A date as analysts type it: 31/12/2024, 31-12-2024, 31.12.2024, 2024-12-31
// (day and month of one or two digits, years of two or four).
std::optional<QDate> parseTypedDate(const QString& text);

// Brings the summary of `study` up to its version `number` (whose bytes are
// `content`), inside the transaction that saves that version. Throws SqlFailure.
void keepStudySummary(const QSqlDatabase& database, qint64 study, qint64 number, const QByteArray& content,
                      const QString& savedUtc);

// The local time of a UTC time stamp with its offset: dd/MM/yyyy HH:mm:ss.
QString localTimeText(const QString& utc, qint64 utcOffsetSeconds);
// The local date of a UTC time stamp with its offset.
QDate localDay(const QString& utc, qint64 utcOffsetSeconds);

// A reason's Spanish label and text, as one line.
QString reasonText(const std::optional<QString>& code, const std::optional<QString>& text);

// A changed field's Spanish name: "Método", "Réplicas del nivel 3",
// "Respuesta 7"; an unknown one as it is.
QString changeFieldName(const QString& field);

// The columns of the trail as the window, the CSV and the PDF show them
// (the action's name and sentence from archive/trail_texts).
QStringList trailColumnTitles();
QStringList trailRow(const TrailEntry& entry);
// The trail as CSV: UTF-8 with its byte-order mark, ';' between fields,
// every field quoted, CR LF line ends; one line of titles first.
QByteArray trailCsv(const std::vector<TrailEntry>& entries);

} // namespace limdet
