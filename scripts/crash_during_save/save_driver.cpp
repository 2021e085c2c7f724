// Saves a maximal study over and over with the program's own Save
// (writeStudyFileReplacing), for scripts/crash_during_save.py, which kills
// it at random moments.
//
//   save_driver --bytes A|B      the file of study A or B on standard output
//   save_driver FILE COUNT       saves B, A, B, ... COUNT times into FILE;
//                                writes "ready\n" first and one "." after
//                                every completed save
#include "archived_save.h"
#include "core/study.h"
#include "core/study_file.h"
#include "core/study_file_disk.h"
#include "ui/study_file_writer.h"

#include <QFile>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

using namespace limdet;

void say(const char* text) { (void)!::write(STDOUT_FILENO, text, std::strlen(text)); }

} // namespace

int main(int argc, char* argv[])
{
    try {
        const std::string studies[2] = {encodeStudyFile(bench::namedMaximalStudy(0)),
                                        encodeStudyFile(bench::namedMaximalStudy(1))};
        if (argc == 3 && std::strcmp(argv[1], "--bytes") == 0) {
            const std::string& bytes = studies[std::strcmp(argv[2], "B") == 0 ? 1 : 0];
            std::fwrite(bytes.data(), 1, bytes.size(), stdout);
            return 0;
        }
        if (argc != 3) {
            std::fprintf(stderr, "uso: save_driver --bytes A|B | save_driver ARCHIVO VECES\n");
            return 2;
        }
        applyFileSignalPolicy();
        const QString path = QFile::decodeName(argv[1]);
        const int count = std::atoi(argv[2]);
        say("ready\n");
        for (int i = 0; i < count; ++i) {
            writeStudyFileReplacing(path, studies[(i + 1) % 2]);
            say(".");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "save_driver: %s\n", e.what());
        return 1;
    }
    return 0;
}
