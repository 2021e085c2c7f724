// The study file on disk: how Open and limdet-calc read it, and what the
// program does around a save. Paths are the system's own (bytes as the
// file system takes them).
#pragma once

#include "core/errors.h"
#include "core/study.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace limdet {

// The largest file that is read as a study. A study at the reader's full
// capacity (10 blanks, 10 levels, 100 data rows) with sensible texts takes
// a few KiB; a file of more than 1 MiB cannot be one.
constexpr std::int64_t kMaxStudyFileBytes = 1024 * 1024;

// A study file that the system cannot open or read: the message is the
// system's description of the failure, error() its number (errno).
class FileAccessError : public StudyError {
public:
    explicit FileAccessError(int error);
    int error() const { return error_; }

private:
    int error_;
};

// The failure of a FileAccessError in Spanish, for the analyst: "El archivo
// no existe", "Es una carpeta, no un archivo de estudio", ...
std::string fileAccessMessage(int error);

// The bytes of the file at `path`, links followed. Only a regular file is
// read, and only up to kMaxStudyFileBytes: a folder gives the system's
// description ("Is a directory"), a device, pipe or socket and a larger
// file a Spanish refusal, all before anything is read. Nothing waits on a
// pipe or device. A file that cannot be opened or read (a folder too) gives
// FileAccessError. All failures are StudyError.
std::string readStudyFileBytes(const std::string& path);
// The same into `bytes`, whose storage is used again (a run over many
// files); on a failure its content is unspecified.
void readStudyFileBytes(const std::string& path, std::string& bytes);

// The study in the file at `path` as Open leaves it (decodeStudyFile),
// named `documentName`.
StudyRecord readStudyFile(const std::string& path, const std::string& documentName);

// After a successful save of `savedFile` (its real path, links resolved):
// removes the complete copies that an interrupted earlier save left beside
// it, "<name>.XXXXXX" with six letters or digits in place of the X's, the
// names under which the file was being written. Only regular files in the
// same folder with exactly that form of name and last written before
// `saveStart` go; a name that itself holds "XXXXXX" is left alone, as are
// files that cannot be examined. Never fails.
void removeInterruptedSaveCopies(const std::string& savedFile, std::chrono::system_clock::time_point saveStart);

// The program's policy for signals about files: a write beyond the
// file-size limit fails with an error ("File too large") that the save
// reports, instead of ending the program (SIGXFSZ is ignored).
void applyFileSignalPolicy();

} // namespace limdet
