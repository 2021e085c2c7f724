// Writing a file in place of the one of that name: the study's Save and the
// analysis window's exports write through here.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace limdet {

// Why a file could not be written.
struct FileWriteFailure {
    int systemError = 0;  // errno of the step that failed, 0 when unknown
    QString systemReason; // the system's own text for it (as Qt gives it)
};

// Writes `bytes` into a new file beside `path` and puts it in place of
// `path` only when every byte is written and on the disk, so a failure (a
// full disk, a size limit, a crash) never leaves a truncated file: the file
// that had the name stays as it was, and the new one is removed. Writes
// unbuffered: a buffered QSaveFile's commit() reports success after its
// final write failed. Returns the failure, or nothing when written.
std::optional<FileWriteFailure> writeFileReplacing(const QString& path, QByteArrayView bytes);

// The Spanish message of a failed write of the `kind` file ("PDF", "CSV")
// `path`: the reason, and whether a file of that name remains unchanged.
QString fileWriteFailureMessage(const QString& kind, const QString& path, const FileWriteFailure& failure);

} // namespace limdet
