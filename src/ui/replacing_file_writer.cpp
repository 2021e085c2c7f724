#include "ui/replacing_file_writer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <future>
#include <unistd.h>

namespace limdet {

namespace {

FileWriteFailure failure(int error, const QString& qtReason)
{
    return {error, error != 0 ? qt_error_string(error) : qtReason};
}

QString tr(const char* text) { return QCoreApplication::translate("FileWriter", text); }

QString spanishReason(const FileWriteFailure& failure)
{
    switch (failure.systemError) {
    case ENOSPC:
    case EDQUOT:
        return tr("no queda espacio en el disco");
    case EFBIG:
        return tr("el archivo excede el tamaño máximo que el sistema permite");
    case EACCES:
    case EPERM:
        return tr("no hay permiso para escribir ahí");
    case EROFS:
        return tr("el disco es de sólo lectura");
    case ENOENT:
    case ENOTDIR:
        return tr("la carpeta no existe");
    case EISDIR:
        return tr("ese nombre es el de una carpeta");
    case ENAMETOOLONG:
        return tr("el nombre es demasiado largo");
    case EIO:
        return tr("error de lectura o escritura del disco");
    default:
        return tr("error del sistema (%1)").arg(failure.systemReason);
    }
}

// Writes every byte to `fd` and waits until they are on the disk.
std::optional<FileWriteFailure> writeAndSync(int fd, QByteArrayView bytes)
{
    const char* next = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return failure(written < 0 ? errno : ENOSPC, QString());
        next += written;
        left -= written;
    }
    // A disk that fills as the data reach it fails here.
    if (::fsync(fd) != 0)
        return failure(errno, QString());
    return std::nullopt;
}

} // namespace

std::optional<FileWriteFailure> writeFileReplacing(const QString& path, QByteArrayView bytes)
{
    return writeFileReplacing(path, bytes, {});
}

std::optional<FileWriteFailure> writeFileReplacing(const QString& path, QByteArrayView bytes,
                                                   const std::function<void()>& meanwhile)
{
    const QFileInfo existing(path);
    if (existing.isDir())
        return failure(EISDIR, QString());
    if (existing.exists() && !existing.isWritable())
        return failure(EACCES, QString());
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failure(errno, file.errorString());
    // Written to the descriptor itself, so that the system's reason for a
    // short write is the one reported.
    const int fd = file.handle();
    std::optional<FileWriteFailure> written;
    if (!meanwhile) {
        written = writeAndSync(fd, bytes);
    } else {
        // The other thread touches the descriptor alone.
        std::future<std::optional<FileWriteFailure>> writing =
            std::async(std::launch::async, [fd, bytes] { return writeAndSync(fd, bytes); });
        try {
            meanwhile();
        } catch (...) {
            writing.wait();
            file.cancelWriting();
            throw; // the new file is removed as `file` goes
        }
        written = writing.get();
    }
    if (written) {
        file.cancelWriting();
        return written;
    }
    errno = 0;
    if (!file.commit())
        return failure(errno, file.errorString());
    return std::nullopt;
}

QString fileWriteFailureMessage(const QString& kind, const QString& path, const FileWriteFailure& failure)
{
    return tr("No se pudo guardar el archivo %1 \"%2\": %3. %4")
        .arg(kind, path, spanishReason(failure),
             QFileInfo::exists(path) ? tr("El archivo que ya tenía ese nombre no ha cambiado.")
                                     : tr("No se ha creado ningún archivo."));
}

} // namespace limdet
