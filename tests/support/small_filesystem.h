// A small filesystem that fills up, for the tests of what a write leaves
// when the disk is full: a tmpfs of a few KiB mounted over a folder by a
// child process, in a mount namespace of its own (and a user namespace
// when the tests do not run as root), so that nothing outside the child
// sees it. The child runs the test's body there and sends back what it
// found.
#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QString>
#include <QVariantMap>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>

namespace limdet::testing {

namespace detail {

inline bool writeProcFile(const char* path, const QByteArray& text)
{
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.constData(), static_cast<size_t>(text.size())) == text.size();
    ::close(fd);
    return written;
}

// In the child: a private mount namespace with a tmpfs over `folder`.
inline QString mountSmallFilesystem(const QByteArray& folder, int kib)
{
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (uid != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return QStringLiteral("unshare: %1").arg(qt_error_string(errno));
        writeProcFile("/proc/self/setgroups", "deny");
        if (!writeProcFile("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1") ||
            !writeProcFile("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1"))
            return QStringLiteral("uid_map: %1").arg(qt_error_string(errno));
    } else if (::unshare(CLONE_NEWNS) != 0) {
        return QStringLiteral("unshare: %1").arg(qt_error_string(errno));
    }
    // Nothing mounted here reaches the tests' own namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return QStringLiteral("mount --make-rprivate /: %1").arg(qt_error_string(errno));
    const QByteArray options = "size=" + QByteArray::number(kib) + "k";
    if (::mount("limdet-test", folder.constData(), "tmpfs", 0, options.constData()) != 0)
        return QStringLiteral("mount tmpfs: %1").arg(qt_error_string(errno));
    return QString();
}

} // namespace detail

// Runs `body` in a child process with a tmpfs of `kib` KiB mounted over
// `folder` and returns what it found; nothing, with the reason in `*why`,
// when the system lets no process mount one (the test then skips).
inline std::optional<QVariantMap> runOnSmallFilesystem(const QString& folder, int kib,
                                                       const std::function<QVariantMap()>& body, QString* why)
{
    int report[2];
    if (::pipe(report) != 0) {
        *why = QStringLiteral("pipe");
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        const QString failed = detail::mountSmallFilesystem(QFile::encodeName(folder), kib);
        out << failed;
        if (failed.isEmpty())
            out << body();
        for (const char* next = bytes.constData(); next < bytes.constData() + bytes.size();) {
            const ssize_t n = ::write(report[1], next, static_cast<size_t>(bytes.constData() + bytes.size() - next));
            if (n <= 0)
                break;
            next += n;
        }
        ::_exit(0);
    }
    ::close(report[1]);
    QByteArray bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, n);
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    QDataStream in(bytes);
    QString failed;
    QVariantMap found;
    in >> failed >> found;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || in.status() != QDataStream::Ok) {
        *why = QStringLiteral("the child process ended without a report (status %1)").arg(status);
        return std::nullopt;
    }
    if (!failed.isEmpty()) {
        *why = failed;
        return std::nullopt;
    }
    return found;
}

// The bytes a new file may still take on the filesystem of `folder`; -1
// when it cannot be read.
inline qint64 freeBytes(const QString& folder)
{
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return -1;
    return static_cast<qint64>(fs.f_bavail) * static_cast<qint64>(fs.f_frsize);
}

// Fills the filesystem of `folder` with a file "relleno" until `leave`
// bytes are free for other files (a multiple of the page size on a tmpfs);
// returns the bytes free after it.
inline qint64 fillFilesystem(const QString& folder, qint64 leave)
{
    QFile filler(QDir(folder).filePath(QStringLiteral("relleno")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return -1;
    const QByteArray block(4096, 'x');
    for (qint64 left = freeBytes(folder) - leave; left > 0; left -= block.size())
        if (filler.write(block.constData(), std::min<qint64>(left, block.size())) <= 0)
            break;
    filler.close();
    return freeBytes(folder);
}

} // namespace limdet::testing
