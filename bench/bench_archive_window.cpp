// The archive window's study list on a SQLite archive of 100,000 archived
// versions (100,000 studies of one version each: the longest list those
// versions make): reading the list when the window opens, and one
// keystroke in its search box, which filters the list read (the table
// view then asks only for the rows it shows). The goal: a keystroke in at
// most 50 ms, median. The archive is filled once, straight through SQL with
// the summaries a save keeps (keepStudySummary), in a temporary folder.
#include "archive/archive.h"
#include "archive/archive_catalogue.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace limdet;

constexpr int kVersions = 100000;

// A study file of its method, analyst and date, with a few numbers.
QByteArray studyText(const QString& method, const QString& analyst, const QString& date)
{
    return (method + QStringLiteral("\r\n") + analyst + QStringLiteral("\r\n") + date +
            QStringLiteral("\r\nmg/L\r\nÁrea\r\n3\r\n0.011\r\n0.012\r\n0.010\r\n2\r\n1\r\n2\r\n2\r\n2\r\n4\r\n"
                           "0.21\r\n0.22\r\n0.41\r\n0.43\r\n\r\n\r\n\r\n\r\n"))
        .toLatin1();
}

struct FilledArchive {
    QTemporaryDir folder;
    std::unique_ptr<Archive> archive;
    std::vector<StudySummary> studies;

    FilledArchive()
    {
        const ArchiveLocation location = ArchiveLocation::localFile(folder.filePath(QStringLiteral("lab.sqlite")));
        archive = Archive::create(location, QStringLiteral("admin"), QStringLiteral("Administradora"),
                                  QStringLiteral("clave-del-admin"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
            db.setDatabaseName(location.file);
            db.open();
            db.transaction();
            QSqlQuery study(db), version(db);
            study.prepare(QStringLiteral("INSERT INTO studies (id, created_utc, created_by) VALUES (?, ?, 'admin')"));
            version.prepare(QStringLiteral("INSERT INTO versions (study_id, number, content, sha256, user_id, "
                                           "saved_utc, utc_offset_seconds, workstation) "
                                           "VALUES (?, 1, ?, ?, 'admin', ?, 3600, 'banco')"));
            for (int i = 1; i <= kVersions; ++i) {
                const QString utc = QStringLiteral("2026-%1-%2T10:00:00.000Z")
                                        .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                        .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
                const QByteArray content = studyText(QStringLiteral("Valoración de principio %1 por HPLC").arg(i % 250),
                                                     QStringLiteral("Q. F. B. Analista %1").arg(i % 40),
                                                     QStringLiteral("%1/%2/2026").arg(1 + i % 28).arg(1 + i % 12));
                study.addBindValue(i);
                study.addBindValue(utc);
                study.exec();
                version.addBindValue(i);
                version.addBindValue(content);
                version.addBindValue(QString::number(i, 16).rightJustified(64, QLatin1Char('0')));
                version.addBindValue(utc);
                version.exec();
                keepStudySummary(db, i, 1, content, utc);
            }
            db.commit();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fill"));
        studies = ArchiveCatalogue(*archive).studies();
    }
};

FilledArchive& filled()
{
    static FilledArchive archive;
    return archive;
}

// The list read when the window opens or is brought up to date.
void BM_ReadStudyList(benchmark::State& state)
{
    const ArchiveCatalogue catalogue(*filled().archive);
    for (auto _ : state) {
        std::vector<StudySummary> studies = catalogue.studies();
        benchmark::DoNotOptimize(studies.data());
    }
    state.counters["estudios"] = double(filled().studies.size());
}
BENCHMARK(BM_ReadStudyList)->Unit(benchmark::kMillisecond)->Iterations(3);

// One keystroke: the search text typed so far, the list filtered again.
void BM_FilterKeystroke(benchmark::State& state)
{
    const std::vector<StudySummary>& studies = filled().studies;
    const QString typed = QStringLiteral("principio 17 por");
    int length = 0;
    std::size_t shown = 0;
    for (auto _ : state) {
        length = length % typed.size() + 1;
        StudyFilter filter;
        filter.text = typed.left(length);
        const std::vector<std::size_t> rows = filterStudies(studies, filter);
        shown = rows.size();
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["filas"] = double(shown);
}
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

// A keystroke with a method and an analyst chosen and a date range.
void BM_FilterKeystrokeWithChoices(benchmark::State& state)
{
    const std::vector<StudySummary>& studies = filled().studies;
    StudyFilter filter;
    filter.method = QStringLiteral("Valoración de principio 17 por HPLC");
    filter.from = QDate(2026, 3, 1);
    filter.to = QDate(2026, 9, 30);
    for (auto _ : state) {
        filter.text = filter.text.size() < 8 ? filter.text + QLatin1Char('q') : QString();
        const std::vector<std::size_t> rows = filterStudies(studies, filter);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_FilterKeystrokeWithChoices)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::fprintf(stderr, "Llenando un archivo SQLite con %d versiones…\n", kVersions);
    filled();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
