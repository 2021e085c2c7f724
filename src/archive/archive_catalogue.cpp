#include "archive/archive_catalogue.h"
#include "archive/trail_texts.h"

#include "archive/archive_error.h"
#include "archive/sql_statement.h"
#include "archive/study_changes.h"
#include "archive/verification.h"
#include "core/detection.h"
#include "core/errors.h"
#include "core/file_separator.h"
#include "core/regional_separator.h"
#include "core/study_file.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>

namespace limdet {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("ArchiveCatalogue", text); }

const QString kUtcFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ");

QDateTime utcTime(const QString& utc)
{
    QDateTime time = QDateTime::fromString(utc, kUtcFormat);
    time.setTimeSpec(Qt::UTC);
    return time;
}

QString folded(const QString& text) { return text.toCaseFolded(); }

void fillSearchKey(StudySummary& summary)
{
    summary.searchKey = folded(
        QStringLiteral("%1\n%2\n%3\n%4").arg(summary.method, summary.analyst, summary.typedDate).arg(summary.study));
}

bool inDays(const std::optional<QDate>& day, const std::optional<QDate>& from, const std::optional<QDate>& to)
{
    if (!from && !to)
        return true;
    if (!day || !day->isValid())
        return false;
    return (!from || *day >= *from) && (!to || *day <= *to);
}

QString activeStatus() { return tr("activo"); }

} // namespace

// ---- the study list ----

namespace {

// The filter's conditions but the search text, which `text` holds folded.
bool matchesFolded(const StudySummary& study, const StudyFilter& filter, const QString& text)
{
    if (!text.isEmpty() && !study.searchKey.contains(text))
        return false;
    if (!filter.method.isEmpty() && study.method != filter.method)
        return false;
    if (!filter.analyst.isEmpty() && study.analyst != filter.analyst)
        return false;
    if (!filter.from && !filter.to)
        return true;
    return inDays(study.typedDay ? study.typedDay : std::optional(utcTime(study.createdUtc).date()), filter.from,
                  filter.to);
}

} // namespace

bool studyMatches(const StudySummary& study, const StudyFilter& filter)
{
    return matchesFolded(study, filter, folded(filter.text.trimmed()));
}

std::vector<std::size_t> filterStudies(const std::vector<StudySummary>& studies, const StudyFilter& filter)
{
    // The search text is folded once, not once a study.
    const QString text = folded(filter.text.trimmed());
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < studies.size(); ++i)
        if (matchesFolded(studies[i], filter, text))
            shown.push_back(i);
    return shown;
}

std::optional<QDate> parseTypedDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    static const QStringList dayFirst{
        QStringLiteral("d/M/yyyy"), QStringLiteral("d-M-yyyy"), QStringLiteral("d.M.yyyy"), QStringLiteral("d/M/yy"),
        QStringLiteral("d-M-yy"),   QStringLiteral("d.M.yy"),   QStringLiteral("yyyy-M-d")};
    for (const QString& format : dayFirst) {
        QDate day = QDate::fromString(trimmed, format);
        if (!day.isValid())
            continue;
        // Two-digit years are of this century.
        if (format.endsWith(QLatin1String("yy")) && !format.endsWith(QLatin1String("yyyy")) && day.year() < 2000)
            day = day.addYears(100);
        return day;
    }
    return std::nullopt;
}

StudyHeading studyHeading(const QByteArray& content)
{
    StudyHeading heading;
    try {
        const StudyFileView study(content.toStdString(), std::string());
        heading.method = QString::fromStdString(study.text(StudyField::MethodName));
        heading.analyst = QString::fromStdString(study.text(StudyField::AnalystName));
        heading.typedDate = QString::fromStdString(study.text(StudyField::AnalysisDate));
    } catch (const std::exception&) {
        return heading;
    }
    heading.day = parseTypedDate(heading.typedDate);
    return heading;
}

void keepStudySummary(const QSqlDatabase& database, qint64 study, qint64 number, const QByteArray& content,
                      const QString& savedUtc)
{
    const StudyHeading heading = studyHeading(content);
    SqlStatement(database,
                 QStringLiteral("INSERT INTO study_summaries (study_id, latest_version, version_count, "
                                "latest_saved_utc, method, analyst, typed_date, typed_day) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (study_id) DO UPDATE SET "
                                "latest_version = excluded.latest_version, version_count = excluded.version_count, "
                                "latest_saved_utc = excluded.latest_saved_utc, method = excluded.method, "
                                "analyst = excluded.analyst, typed_date = excluded.typed_date, "
                                "typed_day = excluded.typed_day"))
        .bind(study)
        .bind(number)
        .bind(number)
        .bind(savedUtc)
        .bind(heading.method)
        .bind(heading.analyst)
        .bind(heading.typedDate)
        .bind(heading.day ? heading.day->toString(Qt::ISODate) : QString())
        .exec();
}

// ---- the catalogue ----

ArchiveCatalogue::ArchiveCatalogue(const Archive& archive) : archive_(archive) {}

std::vector<StudySummary> ArchiveCatalogue::studies() const
{
    const QSqlDatabase db = archive_.connection().database();
    std::vector<StudySummary> studies;
    std::vector<std::size_t> unsummarised;
    try {
        SqlStatement rows(db, QStringLiteral("SELECT s.id, s.created_utc, s.created_by, ss.version_count, "
                                             "ss.latest_saved_utc, ss.method, ss.analyst, ss.typed_date, ss.typed_day "
                                             "FROM studies s LEFT JOIN study_summaries ss ON ss.study_id = s.id "
                                             "ORDER BY s.id"));
        rows.exec();
        while (rows.next()) {
            StudySummary study;
            study.study = rows.integer(0);
            study.createdUtc = rows.text(1);
            study.createdBy = rows.text(2);
            study.status = activeStatus();
            if (const std::optional<qint64> count = rows.optionalInteger(3)) {
                study.versions = *count;
                study.latestSavedUtc = rows.text(4);
                study.method = rows.text(5);
                study.analyst = rows.text(6);
                study.typedDate = rows.text(7);
                const QDate day = QDate::fromString(rows.text(8), Qt::ISODate);
                if (day.isValid())
                    study.typedDay = day;
            } else {
                unsummarised.push_back(studies.size());
            }
            studies.push_back(std::move(study));
        }
        rows.finish();
        // Studies saved before the summaries existed are read from their
        // latest version.
        for (const std::size_t at : unsummarised) {
            StudySummary& study = studies[at];
            SqlStatement latest(db, QStringLiteral("SELECT number, saved_utc, content FROM versions WHERE study_id = ? "
                                                   "ORDER BY number DESC"));
            latest.bind(study.study).exec();
            if (latest.next()) {
                study.versions = latest.integer(0);
                study.latestSavedUtc = latest.text(1);
                const StudyHeading heading = studyHeading(latest.value(2).toByteArray());
                study.method = heading.method;
                study.analyst = heading.analyst;
                study.typedDate = heading.typedDate;
                study.typedDay = heading.day;
            }
            latest.finish();
        }
    } catch (const SqlFailure& failure) {
        throw ArchiveError(tr("No se pudo leer la lista de estudios del archivo: %1.").arg(failure.message()));
    }
    for (StudySummary& study : studies)
        fillSearchKey(study);
    return studies;
}

std::vector<VersionSummary> ArchiveCatalogue::versions(qint64 study) const
{
    std::vector<VersionSummary> versions;
    try {
        SqlStatement rows(
            archive_.connection().database(),
            QStringLiteral("SELECT v.number, v.user_id, v.saved_utc, v.utc_offset_seconds, v.workstation, "
                           "v.reason_code, v.reason_text, v.sha256, "
                           "(SELECT COUNT(*) FROM version_changes c WHERE c.version_id = v.id) "
                           "FROM versions v WHERE v.study_id = ? ORDER BY v.number"));
        rows.bind(study).exec();
        while (rows.next())
            versions.push_back({rows.integer(0), rows.text(1), rows.text(2), rows.integer(3), rows.text(4),
                                rows.optionalText(5), rows.optionalText(6), rows.text(7), rows.integer(8)});
    } catch (const SqlFailure& failure) {
        throw ArchiveError(
            tr("No se pudieron leer las versiones del estudio %1: %2.").arg(study).arg(failure.message()));
    }
    return versions;
}

bool trailEntryMatches(const TrailEntry& entry, const TrailFilter& filter)
{
    if (filter.study && entry.study != filter.study)
        return false;
    if (!filter.userId.isEmpty() && entry.userId != filter.userId)
        return false;
    if (!filter.action.isEmpty() && entry.action != filter.action)
        return false;
    return inDays(localDay(entry.utc, entry.utcOffsetSeconds), filter.from, filter.to);
}

std::vector<TrailEntry> ArchiveCatalogue::trail(const TrailFilter& filter) const
{
    std::vector<TrailEntry> entries;
    try {
        readTrail(archive_.connection().database(), [&](const TrailEntry& entry) {
            if (trailEntryMatches(entry, filter))
                entries.push_back(entry);
            return true;
        });
    } catch (const SqlFailure& failure) {
        throw ArchiveError(tr("No se pudo leer el registro de auditoría: %1.").arg(failure.message()));
    }
    return entries;
}

QStringList ArchiveCatalogue::trailUsers() const
{
    QStringList users;
    try {
        SqlStatement rows(archive_.connection().database(),
                          QStringLiteral("SELECT DISTINCT user_id FROM trail ORDER BY user_id"));
        rows.exec();
        while (rows.next())
            users << rows.text(0);
    } catch (const SqlFailure& failure) {
        throw ArchiveError(tr("No se pudo leer el registro de auditoría: %1.").arg(failure.message()));
    }
    return users;
}

MethodLimits ArchiveCatalogue::limitsOverTime(const QString& method) const
{
    MethodLimits limits;
    const std::string regional = regionalDecimalSeparatorOfSystem();
    for (const StudySummary& study : studies()) {
        if (study.method != method)
            continue;
        const ArchivedVersion latest = archive_.version(study.study, study.versions);
        try {
            const StudyFileView view(latest.content.toStdString(), std::string());
            DetectionResult result;
            ComputeDetection(view, separatorOfStudy(view, regional), result);
            if (!std::isfinite(result.detectionLimit) || !std::isfinite(result.quantificationLimit))
                throw StudyError("los límites no son números finitos");
            const QDate day = study.typedDay ? *study.typedDay : localDay(latest.savedUtc, latest.utcOffsetSeconds);
            limits.points.push_back(
                {study.study, latest.number, day, result.detectionLimit, result.quantificationLimit});
        } catch (const std::exception& error) {
            limits.skipped.push_back({study.study, latest.number, QString::fromStdString(error.what())});
        }
    }
    std::stable_sort(limits.points.begin(), limits.points.end(),
                     [](const LimitPoint& a, const LimitPoint& b) { return a.day < b.day; });
    return limits;
}

std::vector<VersionChange> ArchiveCatalogue::compare(qint64 study, qint64 older, qint64 newer) const
{
    const ArchivedVersion before = archive_.version(study, older);
    const ArchivedVersion after = archive_.version(study, newer);
    try {
        return studyChanges(StudyFileView(before.content.toStdString(), std::string()),
                            StudyFileView(after.content.toStdString(), std::string()));
    } catch (const std::exception& error) {
        throw ArchiveError(tr("No se pueden comparar las versiones %1 y %2 del estudio %3: %4.")
                               .arg(older)
                               .arg(newer)
                               .arg(study)
                               .arg(QString::fromStdString(error.what())));
    }
}

QString changeFieldName(const QString& field)
{
    static const std::vector<std::pair<const char*, const char*>> texts{
        {"method", QT_TRANSLATE_NOOP("ArchiveCatalogue", "Método")},
        {"analyst", QT_TRANSLATE_NOOP("ArchiveCatalogue", "Analista")},
        {"date", QT_TRANSLATE_NOOP("ArchiveCatalogue", "Fecha")},
        {"property", QT_TRANSLATE_NOOP("ArchiveCatalogue", "Propiedad")},
        {"units", QT_TRANSLATE_NOOP("ArchiveCatalogue", "Unidades")},
        {"blanks", QT_TRANSLATE_NOOP("ArchiveCatalogue", "Número de blancos")},
        {"levels", QT_TRANSLATE_NOOP("ArchiveCatalogue", "Número de niveles")},
    };
    for (const auto& [code, text] : texts)
        if (field == QLatin1String(code))
            return QCoreApplication::translate("ArchiveCatalogue", text);
    // Numbered fields: "level 3 replicates", "blank 2", "level 3", "response 7", "response 7 note".
    const QStringList words = field.split(QLatin1Char(' '));
    bool numbered = false;
    if (words.size() >= 2)
        words[1].toInt(&numbered);
    if (!numbered)
        return field;
    const QString n = words[1];
    const QString shape =
        words[0] + (words.size() > 2 ? QLatin1Char(' ') + words.mid(2).join(QLatin1Char(' ')) : QString());
    if (shape == QLatin1String("blank"))
        return tr("Blanco %1").arg(n);
    if (shape == QLatin1String("level"))
        return tr("Cantidad añadida del nivel %1").arg(n);
    if (shape == QLatin1String("level replicates"))
        return tr("Réplicas del nivel %1").arg(n);
    if (shape == QLatin1String("response"))
        return tr("Respuesta %1").arg(n);
    if (shape == QLatin1String("response note"))
        return tr("Nota de la respuesta %1").arg(n);
    return field;
}

// ---- times ----

QString localTimeText(const QString& utc, qint64 utcOffsetSeconds)
{
    const QDateTime time = utcTime(utc);
    if (!time.isValid())
        return utc;
    return time.toOffsetFromUtc(static_cast<int>(utcOffsetSeconds)).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QDate localDay(const QString& utc, qint64 utcOffsetSeconds)
{
    return utcTime(utc).toOffsetFromUtc(static_cast<int>(utcOffsetSeconds)).date();
}

// ---- the trail in Spanish ----

QString reasonText(const std::optional<QString>& code, const std::optional<QString>& text)
{
    QString label;
    if (code) {
        label = *code;
        for (const ReasonChoice& choice : reasonChoices())
            if (choice.code == *code)
                label = choice.label;
    }
    const QString free = text.value_or(QString()).trimmed();
    if (free.isEmpty())
        return label;
    return label.isEmpty() ? free : QStringLiteral("%1: %2").arg(label, free);
}

QStringList trailColumnTitles()
{
    return {tr("N.º"),    tr("Fecha y hora"), tr("Usuario"), tr("Nombre"),   tr("Rol"),
            tr("Acción"), tr("Estudio"),      tr("Versión"), tr("Detalles"), tr("Motivo")};
}

QStringList trailRow(const TrailEntry& entry)
{
    const auto number = [](const std::optional<qint64>& value) { return value ? QString::number(*value) : QString(); };
    return {QString::number(entry.sequence),
            localTimeText(entry.utc, entry.utcOffsetSeconds),
            entry.userId,
            entry.fullName,
            trailRoleName(entry.role),
            trailActionName(entry.action),
            number(entry.study),
            number(entry.version),
            trailActionText(entry),
            reasonText(entry.reasonCode, entry.reasonText)};
}

QByteArray trailCsv(const std::vector<TrailEntry>& entries)
{
    const auto line = [](const QStringList& fields) {
        QStringList quoted;
        for (QString field : fields)
            quoted << QLatin1Char('"') + field.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
        return quoted.join(QLatin1Char(';')).toUtf8() + "\r\n";
    };
    QByteArray csv("\xEF\xBB\xBF");
    csv += line(trailColumnTitles());
    for (const TrailEntry& entry : entries)
        csv += line(trailRow(entry));
    return csv;
}

} // namespace limdet
