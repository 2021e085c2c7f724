// Saves a maximal study over and over the way the program's Save does
// (the whole file made first, then written beside the old one with
// QSaveFile, unbuffered, and put in its place on commit; then the copies of
// interrupted saves are cleared), for scripts/crash_during_save.py, which
// kills it at random moments.
//
//   save_driver --bytes A|B      the file of study A or B on standard output
//   save_driver FILE COUNT       saves B, A, B, ... COUNT times into FILE;
//                                writes "ready\n" first and one "." after
//                                every completed save
#include "core/study.h"
#include "core/study_file.h"
#include "core/study_file_disk.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

using namespace limdet;

// 10 blanks, 10 levels of 10 replicates: the largest study a file holds.
// The two studies differ in every value.
StudyRecord maximalStudy(int variant)
{
    StudyRecord s = StudyRecord::newStudy();
    s.setText(StudyField::MethodName, variant ? "Valoración de cafeína, repetición" : "Valoración de cafeína");
    s.setText(StudyField::AnalystName, "Q. F. B. Ana López");
    s.setText(StudyField::AnalysisDate, "17/12/2026");
    s.setText(StudyField::QuantityUnits, "mg");
    s.setText(StudyField::PropertyName, "Absorbancia");
    s.setText(StudyField::BlankCount, "10");
    s.setRowCount(StudyGrid::Blanks, 11);
    for (int k = 1; k <= 10; ++k)
        s.setCell(StudyGrid::Blanks, 1, k, "0.01" + std::to_string((k + variant) % 10));
    s.setText(StudyField::LevelCount, "10");
    s.setColumnCount(StudyGrid::Levels, 11);
    s.setRowCount(StudyGrid::Data, 101);
    for (int i = 1; i <= 10; ++i) {
        s.setCell(StudyGrid::Levels, i, 1, std::to_string(i + variant));
        s.setCell(StudyGrid::Levels, i, 2, "10");
        for (int j = 1; j <= 10; ++j)
            s.setCell(StudyGrid::Data, 1, (i - 1) * 10 + j, "0." + std::to_string(100 * i + 3 * j + variant));
    }
    return s;
}

void save(const QString& path, const std::string& bytes)
{
    const auto saveStart = std::chrono::system_clock::now();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw std::runtime_error(file.errorString().toStdString());
    const char* next = bytes.data();
    qint64 left = static_cast<qint64>(bytes.size());
    while (left > 0) {
        const qint64 written = file.write(next, left);
        if (written <= 0) {
            const std::string reason = file.errorString().toStdString();
            file.cancelWriting();
            throw std::runtime_error(reason);
        }
        next += written;
        left -= written;
    }
    if (!file.commit())
        throw std::runtime_error(file.errorString().toStdString());
    removeInterruptedSaveCopies(QFile::encodeName(QFileInfo(path).canonicalFilePath()).toStdString(), saveStart);
}

void say(const char* text) { (void)!::write(STDOUT_FILENO, text, std::strlen(text)); }

} // namespace

int main(int argc, char* argv[])
{
    try {
        const std::string studies[2] = {encodeStudyFile(maximalStudy(0)), encodeStudyFile(maximalStudy(1))};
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
            save(path, studies[(i + 1) % 2]);
            say(".");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "save_driver: %s\n", e.what());
        return 1;
    }
    return 0;
}
