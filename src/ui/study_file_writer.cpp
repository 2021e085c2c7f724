#include "ui/study_file_writer.h"

#include "core/errors.h"
#include "core/study_file_disk.h"
#include "ui/replacing_file_writer.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>

namespace limdet {

void writeStudyFileReplacing(const QString& path, const std::string& bytes, const std::function<void()>& meanwhile)
{
    const auto saveStart = std::chrono::system_clock::now();
    if (const std::optional<FileWriteFailure> failure = writeFileReplacing(path, bytes, meanwhile))
        throw StudyError(failure->systemReason.toStdString());
    // A save cut short by a crash leaves its complete copy beside the file
    // under a temporary name; those of earlier saves are cleared now. The
    // copies lie beside the real file when the path is a link.
    removeInterruptedSaveCopies(QFile::encodeName(QFileInfo(path).canonicalFilePath()).toStdString(), saveStart);
}

} // namespace limdet
