#include "app/study_file_writer.h"

#include "core/errors.h"
#include "core/study_file_disk.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <chrono>

namespace limdet {

void writeStudyFileReplacing(const QString& path, const std::string& bytes)
{
    const auto saveStart = std::chrono::system_clock::now();
    QSaveFile file(path);
    // Unbuffered, so that a short write (a full disk, a size limit) is seen
    // here rather than lost in a final flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw StudyError(file.errorString().toStdString());
    const char* next = bytes.data();
    qint64 left = static_cast<qint64>(bytes.size());
    while (left > 0) {
        const qint64 written = file.write(next, left);
        if (written <= 0) {
            const std::string reason = file.errorString().toStdString();
            file.cancelWriting();
            throw StudyError(reason);
        }
        next += written;
        left -= written;
    }
    if (!file.commit())
        throw StudyError(file.errorString().toStdString());
    // A save cut short by a crash leaves its complete copy beside the file
    // under a temporary name; those of earlier saves are cleared now. The
    // copies lie beside the real file when the path is a link.
    removeInterruptedSaveCopies(QFile::encodeName(QFileInfo(path).canonicalFilePath()).toStdString(), saveStart);
}

} // namespace limdet
