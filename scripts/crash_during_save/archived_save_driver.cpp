// Saves a maximal study over and over as the program's Save does with a lab
// archive (StudyDocument with an ArchiveSession: the version is kept in the
// archive, then the file is replaced), for scripts/kill_during_archived_save.py,
// which kills it at random moments.
//
//   archived_save_driver --bytes A|B       the file of study A or B on standard output
//   archived_save_driver ARCHIVE USER FILE COUNT
//       signs USER in (the password is the first line of standard input),
//       saves A into FILE (a new study), writes "ready STUDY\n", then saves
//       B, A, B, ... COUNT times, each after the reason asked for, writing
//       one "." after every completed save.
#include "archive/archive_error.h"
#include "archived_save.h"
#include "core/study_file_disk.h"

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

using namespace limdet;

void say(const std::string& text) { (void)!::write(STDOUT_FILENO, text.data(), text.size()); }

} // namespace

int main(int argc, char* argv[])
{
    try {
        bench::AlternatingStudy study;
        if (argc == 3 && std::strcmp(argv[1], "--bytes") == 0) {
            const std::string& bytes = study.bytes(std::strcmp(argv[2], "B") == 0 ? 1 : 0);
            std::fwrite(bytes.data(), 1, bytes.size(), stdout);
            return 0;
        }
        if (argc != 5) {
            std::fprintf(stderr, "uso: archived_save_driver --bytes A|B | archived_save_driver ARCHIVO USUARIO "
                                 "ESTUDIO VECES\n");
            return 2;
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        applyFileSignalPolicy();
        std::string password;
        std::getline(std::cin, password);
        bench::startArchiveSession(QFile::decodeName(argv[1]), QString::fromUtf8(argv[2]),
                                   QString::fromStdString(password));
        setInteraction(std::make_unique<bench::ScriptedSaves>(QFile::decodeName(argv[3])));

        StudyDocument document(study);
        if (!document.save(nullptr))
            throw ArchiveError(QStringLiteral("no se guardó la primera versión"));
        say("ready " + std::to_string(document.archivedVersion()->study) + "\n");
        const int count = std::atoi(argv[4]);
        for (int i = 0; i < count; ++i) {
            study.change();
            if (!document.save(nullptr))
                throw ArchiveError(QStringLiteral("no se guardó la versión"));
            say(".");
        }
        setArchiveSession(nullptr);
    } catch (const ArchiveError& error) {
        std::fprintf(stderr, "archived_save_driver: %s\n", error.message().toUtf8().constData());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "archived_save_driver: %s\n", e.what());
        return 1;
    }
    return 0;
}
