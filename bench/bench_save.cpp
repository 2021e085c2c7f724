// An archived Save against a plain Save of a maximal study, on the same
// disk: the program's StudyDocument::save, with the lab archive's session
// (a SQLite archive: the version and its trail entry committed, then the
// file replaced) and without one (the file replaced alone). The two are
// run in interleaved rounds of SAVES saves each; the medians of the time a
// save takes are compared, goal: the archived one at most 1.5 times the plain one.
//
//   bench_save FOLDER [ROUNDS] [SAVES]      (FOLDER on the disk to measure; 15 rounds of 20)
#include "archive/archive.h"
#include "archive/archive_error.h"
#include "archived_save.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

using namespace limdet;

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double processCpuMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

struct SaveTimes {
    double wall = 0; // microseconds a save takes
    double cpu = 0;  // microseconds of processor time (every thread) a save takes
};

// The times a save of `document` takes, over `saves` saves.
SaveTimes timePerSave(StudyDocument& document, bench::AlternatingStudy& study, int saves)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = processCpuMicroseconds();
    for (int i = 0; i < saves; ++i) {
        study.change();
        if (!document.save(nullptr))
            throw ArchiveError(QStringLiteral("no se guardó"));
    }
    return {std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / saves,
            (processCpuMicroseconds() - cpuStart) / saves};
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "uso: bench_save CARPETA [RONDAS] [GUARDADOS]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDir folder(QFile::decodeName(argv[1]));
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 15;
    const int saves = argc > 3 ? std::atoi(argv[3]) : 20;
    try {
        const QString archiveFile = folder.filePath(QStringLiteral("lab.sqlite"));
        QFile::remove(archiveFile);
        {
            auto archive = Archive::create(ArchiveLocation::localFile(archiveFile), QStringLiteral("admin"),
                                           QStringLiteral("Administradora"), QStringLiteral("clave-del-admin"));
            archive->signIn(QStringLiteral("admin"), QStringLiteral("clave-del-admin"));
            archive->createAccount(QStringLiteral("ana"), QStringLiteral("Ana Pérez"), Role::Analyst,
                                   QStringLiteral("inicial-123"));
            archive->signOut();
            archive->signIn(QStringLiteral("ana"), QStringLiteral("inicial-123"));
            archive->changeOwnPassword(QStringLiteral("inicial-123"), QStringLiteral("clave-de-ana"));
        }
        bench::AlternatingStudy plainStudy;
        bench::AlternatingStudy archivedStudy;
        StudyDocument plain(plainStudy);
        StudyDocument archived(archivedStudy);
        auto scripted = std::make_unique<bench::ScriptedSaves>(folder.filePath(QStringLiteral("simple.w8b")));
        setInteraction(std::move(scripted));
        plain.save(nullptr);
        bench::startArchiveSession(archiveFile, QStringLiteral("ana"), QStringLiteral("clave-de-ana"));
        setInteraction(std::make_unique<bench::ScriptedSaves>(folder.filePath(QStringLiteral("archivado.w8b"))));
        archived.save(nullptr);
        auto session = setArchiveSession(nullptr);

        std::vector<double> plainTimes, archivedTimes, plainCpu, archivedCpu;
        for (int round = 0; round < rounds; ++round) {
            const SaveTimes plainRound = timePerSave(plain, plainStudy, saves);
            setArchiveSession(std::move(session));
            const SaveTimes archivedRound = timePerSave(archived, archivedStudy, saves);
            session = setArchiveSession(nullptr);
            plainTimes.push_back(plainRound.wall);
            plainCpu.push_back(plainRound.cpu);
            archivedTimes.push_back(archivedRound.wall);
            archivedCpu.push_back(archivedRound.cpu);
        }
        const double plainMedian = median(plainTimes);
        const double archivedMedian = median(archivedTimes);
        const double ratio = archivedMedian / plainMedian;
        std::printf("Guardar un estudio máximo, medianas de %d rondas de %d guardados\n", rounds, saves);
        std::printf("    sin archivo del laboratorio %9.2f ms  (procesador %.2f ms)\n", plainMedian / 1000,
                    median(plainCpu) / 1000);
        std::printf("    con archivo (SQLite)        %9.2f ms  (procesador %.2f ms)   %5.2f×  (máximo 1,5×)  %s\n",
                    archivedMedian / 1000, median(archivedCpu) / 1000, ratio, ratio <= 1.5 ? "cumple" : "NO CUMPLE");
        return ratio <= 1.5 ? 0 : 1;
    } catch (const ArchiveError& error) {
        std::fprintf(stderr, "bench_save: %s\n", error.message().toUtf8().constData());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_save: %s\n", error.what());
    }
    return 1;
}
