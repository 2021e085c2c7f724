#include "core/study_file_disk.h"

#include "core/errors.h"
#include "core/study_file.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace limdet {

namespace {

[[noreturn]] void systemFailure(int error) { throw FileAccessError(error); }

[[noreturn]] void tooLarge(std::optional<std::int64_t> size)
{
    const std::string how = size ? "ocupa " + std::to_string(*size) + " bytes" : "ocupa más de 1 MiB";
    throw StudyError("El archivo " + how +
                     "; un estudio ocupa unos pocos KiB y el programa sólo abre archivos de "
                     "hasta 1 MiB (" +
                     std::to_string(kMaxStudyFileBytes) + " bytes)");
}

// Refuses what is not a regular file of a study's size, by its status.
void checkReadable(const struct stat& status)
{
    if (S_ISDIR(status.st_mode))
        systemFailure(EISDIR);
    if (!S_ISREG(status.st_mode))
        throw StudyError("El archivo elegido es un dispositivo, una tubería o un socket, no un archivo de estudio");
    if (status.st_size > kMaxStudyFileBytes)
        tooLarge(static_cast<std::int64_t>(status.st_size));
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { ::close(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

bool isAsciiLetterOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// "<name>.XXXXXX" with six letters or digits.
bool isSaveCopyName(const std::string& candidate, const std::string& name)
{
    if (candidate.size() != name.size() + 7 || candidate.compare(0, name.size(), name) != 0 ||
        candidate[name.size()] != '.')
        return false;
    for (std::size_t i = name.size() + 1; i < candidate.size(); ++i)
        if (!isAsciiLetterOrDigit(candidate[i]))
            return false;
    return true;
}

std::chrono::system_clock::time_point modificationTime(const struct stat& status)
{
    using namespace std::chrono;
    return system_clock::time_point(
        duration_cast<system_clock::duration>(seconds(status.st_mtim.tv_sec) + nanoseconds(status.st_mtim.tv_nsec)));
}

} // namespace

FileAccessError::FileAccessError(int error) : StudyError(std::strerror(error)), error_(error) {}

std::string fileAccessMessage(int error)
{
    switch (error) {
    case ENOENT:
        return "El archivo no existe";
    case ENOTDIR:
        return "La ruta no lleva a un archivo: una de sus carpetas no es una carpeta";
    case EISDIR:
        return "Es una carpeta, no un archivo de estudio";
    case EACCES:
    case EPERM:
        return "No hay permiso para leer el archivo";
    case ELOOP:
        return "La ruta tiene demasiados enlaces simbólicos (quizá un ciclo)";
    case ENAMETOOLONG:
        return "El nombre del archivo es demasiado largo";
    case EIO:
        return "Error de entrada y salida al leer el archivo: el disco o el medio puede estar dañado";
    default:
        return "El archivo no se pudo leer (error del sistema " + std::to_string(error) + ")";
    }
}

std::string readStudyFileBytes(const std::string& path)
{
    std::string bytes;
    readStudyFileBytes(path, bytes);
    return bytes;
}

void readStudyFileBytes(const std::string& path, std::string& bytes)
{
    // The type and size are checked before the file is opened, so that a
    // device is never opened at all, and again on the opened file, which
    // may have been replaced in between. O_NONBLOCK keeps even that case
    // from waiting on a pipe.
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
        systemFailure(errno);
    checkReadable(status);

    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        systemFailure(errno);
    const Descriptor file(fd);
    if (::fstat(file.get(), &status) != 0)
        systemFailure(errno);
    checkReadable(status);

    // A file that grows while it is read is cut off one byte past the
    // bound and refused. The bytes are read straight into the string, with
    // room for one byte more than the file had: a read that gives the size
    // the file had and stops short of that room has found the end, so that
    // a file that has not changed takes one read. Any other read is followed
    // by the next, until one finds nothing.
    const std::size_t bound = static_cast<std::size_t>(kMaxStudyFileBytes) + 1;
    const auto statusSize = static_cast<std::size_t>(status.st_size);
    bytes.resize(std::min(statusSize + 1, bound));
    std::size_t size = 0;
    for (;;) {
        if (size == bytes.size())
            bytes.resize(std::min(2 * bytes.size(), bound));
        const ssize_t n = ::read(file.get(), bytes.data() + size, bytes.size() - size);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            systemFailure(errno);
        }
        size += static_cast<std::size_t>(n);
        if (size > static_cast<std::size_t>(kMaxStudyFileBytes))
            tooLarge(std::nullopt);
        if (size == statusSize && size < bytes.size())
            break;
    }
    bytes.resize(size);
}

StudyRecord readStudyFile(const std::string& path, const std::string& documentName)
{
    return decodeStudyFile(readStudyFileBytes(path), documentName);
}

void removeInterruptedSaveCopies(const std::string& savedFile, std::chrono::system_clock::time_point saveStart)
{
    namespace fs = std::filesystem;
    try {
        const fs::path saved(savedFile);
        const std::string name = saved.filename().string();
        // With six X's in its own name the copies would be named otherwise.
        if (name.empty() || name.find("XXXXXX") != std::string::npos)
            return;
        const fs::path folder = saved.parent_path().empty() ? fs::path(".") : saved.parent_path();
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            const fs::path candidate = it->path();
            if (!isSaveCopyName(candidate.filename().string(), name))
                continue;
            struct stat status;
            if (::lstat(candidate.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
                continue;
            if (modificationTime(status) < saveStart)
                ::unlink(candidate.c_str());
        }
    } catch (...) {
        // The study is saved; a copy that stays is only clutter.
    }
}

void applyFileSignalPolicy() { std::signal(SIGXFSZ, SIG_IGN); }

} // namespace limdet
