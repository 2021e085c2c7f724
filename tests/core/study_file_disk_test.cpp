#include "core/study_file_disk.h"

#include "core/errors.h"
#include "scratch_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

using namespace limdet;
namespace fs = std::filesystem;
using limdet::testing::fileBytes;
using limdet::testing::fixturePath;
using limdet::testing::ScratchFolder;
using limdet::testing::writeFileBytes;

namespace {

const std::string kWorked = fixturePath("worked_example.w8b");

// The error text of reading `path`, or "" when it was read.
std::string readFailure(const std::string& path)
{
    try {
        readStudyFileBytes(path);
        return "";
    } catch (const StudyError& e) {
        return e.what();
    }
}

void setModified(const fs::path& path, std::chrono::system_clock::time_point when)
{
    using namespace std::chrono;
    const auto since = duration_cast<nanoseconds>(when.time_since_epoch()).count();
    const timespec time{static_cast<time_t>(since / 1000000000), static_cast<long>(since % 1000000000)};
    const timespec times[2] = {time, time};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

} // namespace

TEST(StudyFileDisk, ReadsOnlyRegularFilesAndNeverWaits)
{
    ScratchFolder folder;
    fs::create_symlink(kWorked, folder / "link.w8b");
    fs::create_symlink("/dev/zero", folder / "zero.w8b");
    fs::create_symlink("/dev/urandom", folder / "urandom.w8b");
    fs::create_symlink(folder / "missing.w8b", folder / "dangling.w8b");
    ASSERT_EQ(::mkfifo((folder / "fifo.w8b").c_str(), 0600), 0);
    fs::create_symlink(folder / "fifo.w8b", folder / "fifo_link.w8b");
    fs::create_directory(folder / "folder.w8b");

    // A link to a regular file is read like the file.
    EXPECT_EQ(readStudyFileBytes((folder / "link.w8b").string()), fileBytes(kWorked));
    EXPECT_EQ(readStudyFile((folder / "link.w8b").string(), "C:\\estudio.w8b").text(StudyField::DocumentName),
              "C:\\estudio.w8b");

    const std::string special =
        "El archivo elegido es un dispositivo, una tubería o un socket, no un archivo de estudio";
    const struct {
        const char* name;
        std::string message;
    } cases[] = {
        {"zero.w8b", special},
        {"urandom.w8b", special},
        {"fifo.w8b", special}, // nobody writes to it: opening it would wait for ever
        {"fifo_link.w8b", special},
        {"dangling.w8b", "No such file or directory"},
        {"missing.w8b", "No such file or directory"},
        {"folder.w8b", "Is a directory"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readFailure((folder / c.name).string()), c.message) << c.name;
    EXPECT_EQ(readFailure("/dev/null"), special);
}

TEST(StudyFileDisk, RefusesAFileLargerThanAnyStudyBeforeReadingIt)
{
    ScratchFolder folder;
    const std::string largest(static_cast<std::size_t>(kMaxStudyFileBytes), 'x');
    writeFileBytes(folder / "largest.w8b", largest);
    writeFileBytes(folder / "one_more.w8b", largest + "x");
    // A sparse gigabyte on one line: refused by its size, with nothing read.
    writeFileBytes(folder / "gigabyte.w8b", "");
    fs::resize_file(folder / "gigabyte.w8b", std::uintmax_t(1) << 30);

    EXPECT_EQ(readStudyFileBytes((folder / "largest.w8b").string()), largest);
    EXPECT_EQ(readFailure((folder / "one_more.w8b").string()),
              "El archivo ocupa 1048577 bytes; un estudio ocupa unos pocos KiB y el programa sólo abre archivos de "
              "hasta 1 MiB (1048576 bytes)");
    EXPECT_NE(readFailure((folder / "gigabyte.w8b").string()).find("1073741824 bytes"), std::string::npos);
}

TEST(StudyFileDisk, RemovesOnlyOlderCopiesOfInterruptedSavesOfTheSameFile)
{
    ScratchFolder folder;
    const auto saveStart = std::chrono::system_clock::now();
    const auto before = saveStart - std::chrono::hours(1);
    const auto after = saveStart + std::chrono::hours(1);
    writeFileBytes(folder / "estudio.w8b", "estudio\r\n");
    writeFileBytes(folder / "ajeno.txt", "no es del programa\r\n");

    const struct {
        const char* name;
        bool old;
        bool removed;
    } files[] = {
        {"estudio.w8b.AbCdEf", true, true},
        {"estudio.w8b.xyz123", true, true},
        {"estudio.w8b.Nuevo0", false, false}, // written after the save began
        {"estudio.w8b.AbCdE", true, false},   // five characters
        {"estudio.w8b.AbCdEfG", true, false}, // seven
        {"estudio.w8b.AbC-Ef", true, false},  // not a letter or digit
        {"estudio.w8b.AbCdE\xC3\xA9", true, false},
        {"estudio.w8bXAbCdEf", true, false}, // no dot
        {"estudio.w8b~", true, false},
        {"otro.w8b.AbCdEf", true, false}, // another study's copy
        {"Xestudio.w8b.AbCdEf", true, false},
        {"estudio.w8", true, false},
    };
    for (const auto& f : files) {
        writeFileBytes(folder / f.name, "copia\r\n");
        setModified(folder / f.name, f.old ? before : after);
    }
    // Not regular files: a folder, and a link to an old file elsewhere.
    fs::create_directory(folder / "estudio.w8b.Carpet");
    setModified(folder / "estudio.w8b.Carpet", before);
    fs::create_directory(folder / "otra");
    writeFileBytes(folder / "otra" / "victima", "ajeno\r\n");
    setModified(folder / "otra" / "victima", before);
    fs::create_symlink(folder / "otra" / "victima", folder / "estudio.w8b.Enlace");
    setModified(folder / "estudio.w8b.Enlace", before);
    // Copies in another folder are another file's.
    writeFileBytes(folder / "otra" / "estudio.w8b.AbCdEf", "copia\r\n");
    setModified(folder / "otra" / "estudio.w8b.AbCdEf", before);

    removeInterruptedSaveCopies((folder / "estudio.w8b").string(), saveStart);

    for (const auto& f : files)
        EXPECT_EQ(!fs::exists(fs::symlink_status(folder / f.name)), f.removed) << f.name;
    for (const char* kept : {"estudio.w8b", "ajeno.txt", "estudio.w8b.Carpet", "estudio.w8b.Enlace", "otra/victima",
                             "otra/estudio.w8b.AbCdEf"})
        EXPECT_TRUE(fs::exists(fs::symlink_status(folder / kept))) << kept;
    EXPECT_EQ(fileBytes((folder / "estudio.w8b").string()), "estudio\r\n");

    // A file whose own name holds six X's is saved under other names: nothing goes.
    writeFileBytes(folder / "lote_XXXXXX.w8b", "estudio\r\n");
    writeFileBytes(folder / "lote_XXXXXX.w8b.AbCdEf", "copia\r\n");
    setModified(folder / "lote_XXXXXX.w8b.AbCdEf", before);
    removeInterruptedSaveCopies((folder / "lote_XXXXXX.w8b").string(), saveStart);
    EXPECT_TRUE(fs::exists(folder / "lote_XXXXXX.w8b.AbCdEf"));

    // A folder that cannot be listed is no failure.
    removeInterruptedSaveCopies((folder / "no_existe" / "estudio.w8b").string(), saveStart);
}

// The size seen before reading is no promise: a file may grow between the
// look and the read. The system's own files show it every time, saying 0
// bytes and holding more: what they hold is read whole, and one that holds
// more than any study is refused once the bound is passed.
TEST(StudyFileDisk, ReadsWhatTheFileHoldsNotTheSizeItFirstShowed)
{
    ASSERT_EQ(fs::file_size("/proc/self/cmdline"), 0u);
    EXPECT_EQ(readStudyFileBytes("/proc/self/cmdline"), fileBytes("/proc/self/cmdline"));

    const std::string large = "/proc/kallsyms"; // the kernel's symbols: some MiB
    ASSERT_EQ(fs::file_size(large), 0u);
    std::ifstream in(large, std::ios::binary);
    in.ignore(kMaxStudyFileBytes + 1);
    ASSERT_EQ(in.gcount(), kMaxStudyFileBytes + 1);
    EXPECT_EQ(readFailure(large),
              "El archivo ocupa más de 1 MiB; un estudio ocupa unos pocos KiB y el programa sólo abre archivos de "
              "hasta 1 MiB (1048576 bytes)");
}
