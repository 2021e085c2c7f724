// Writing a file in place of the one of that name: the study's Save and the
// analysis window's exports write through here.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>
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

// The same, while `meanwhile` runs on the calling thread: the new file is
// written and put on the disk by another thread at the same time, and it
// takes the place of `path` only after `meanwhile` returned. When
// `meanwhile` throws, the new file is removed and the exception goes on.
// A file that cannot be created fails before `meanwhile` runs.
std::optional<FileWriteFailure> writeFileReplacing(const QString& path, QByteArrayView bytes,
                                                   const std::function<void()>& meanwhile);

// The Spanish message of a failed write of the `kind` file ("PDF", "CSV")
// `path`: the reason, and whether a file of that name remains unchanged.
QString fileWriteFailureMessage(const QString& kind, const QString& path, const FileWriteFailure& failure);

} // namespace limdet
