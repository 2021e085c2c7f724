// The study file on disk, through the main window's buttons: a save beyond
// the file-size limit keeps the study, a save clears the copies that
// interrupted saves left, and Open reads only study files (regular, of a
// study's size, in Windows-1252 or UTF-8) and never waits.
#include "app/main_window.h"
#include "core/study_file.h"
#include "core/study_file_disk.h"
#include "entry/string_grid.h"
#include "entry/study_entry_window.h"
#include "entry/widget_study_view.h"
#include "fake_interaction.h"
#include "file_bytes.h"
#include "main_window_fixture.h"
#include "ui/error_guard.h"
#include "worked_example_window.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

using namespace limdet;
using limdet::testing::fillWorkedExample;
using limdet::testing::fixturePath;
using limdet::testing::MainWindowFixture;
using limdet::testing::modifiedMark;
using limdet::testing::readBytes;
using limdet::testing::ScopedFakeInteraction;
using limdet::testing::workedExampleFileTypedHere;
using limdet::testing::writeBytes;

namespace {

// Sets the time a file was last written, `hours` from now.
void setWritten(const QString& path, int hours)
{
    using namespace std::chrono;
    const auto when = duration_cast<nanoseconds>((system_clock::now() + std::chrono::hours(hours)).time_since_epoch());
    const timespec time{static_cast<time_t>(when.count() / 1000000000), static_cast<long>(when.count() % 1000000000)};
    const timespec times[2] = {time, time};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0);
}

QByteArray studyLines(const QList<QByteArray>& lines)
{
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

} // namespace

class StudyFileDiskTest : public QObject, private MainWindowFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saveBeyondTheFileSizeLimitKeepsTheStudy();
    void saveClearsOlderCopiesOfInterruptedSaves();
    void openRefusesWhatIsNoStudyFile_data();
    void openRefusesWhatIsNoStudyFile();
    void openShowsAStudySavedAgainAsUtf8();

private:
    void click(const char* button);
};

void StudyFileDiskTest::init() { QVERIFY(openMainWindow(QSize(1200, 900))); }

void StudyFileDiskTest::cleanup() { closeMainWindow(); }

void StudyFileDiskTest::click(const char* button)
{
    auto* b = main_->findChild<QToolButton*>(QString::fromLatin1(button));
    QVERIFY2(b, button);
    QVERIFY2(b->isEnabled(), button);
    QTest::mouseClick(b, Qt::LeftButton);
}

void StudyFileDiskTest::saveBeyondTheFileSizeLimitKeepsTheStudy()
{
    // This process keeps the default action (the program's end); only the
    // child below takes the program's policy.
    struct sigaction action {};
    QVERIFY(sigaction(SIGXFSZ, nullptr, &action) == 0);
    QVERIFY(action.sa_handler == SIG_DFL);

    const QString path = dir_->filePath("estudio.w8b");
    StudyEntryWindow* f = savedWorkedExample(path);
    QVERIFY(f);
    const QByteArray saved = readBytes(path);
    QCOMPARE(saved, workedExampleFileTypedHere());
    QVERIFY((*fake_)->texts("error").isEmpty());

    // An edit, then Save in a process whose files may not pass 64 bytes.
    f->responsesGrid->setCells(1, 9, QStringLiteral("0.308"));
    main_->setModified(true);
    int report[2];
    QVERIFY(pipe(report) == 0);
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        applyFileSignalPolicy();
        const rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        QTest::mouseClick(main_->findChild<QToolButton*>(QStringLiteral("spdguardar")), Qt::LeftButton);
        const QStringList state = {
            (*fake_)->texts("error").join('|'), main_->studyWindow() ? main_->studyWindow()->windowTitle() : QString(),
            main_->studyWindow() ? main_->studyWindow()->responsesGrid->cells(1, 9) : QString(), modifiedMark(*main_)};
        const QByteArray text = state.join('\n').toUtf8();
        [[maybe_unused]] ssize_t n = write(report[1], text.constData(), static_cast<size_t>(text.size()));
        _exit(0);
    }
    close(report[1]);
    QByteArray text;
    char buffer[512];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    close(report[0]);
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY2(!WIFSIGNALED(status), qPrintable(QStringLiteral("ended by signal %1").arg(WTERMSIG(status))));
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);

    // The error box said why; the study stayed open, unsaved, as edited.
    const QStringList state = QString::fromUtf8(text).split('\n');
    QCOMPARE(state.size(), 4);
    QCOMPARE(state[0], QString::fromLocal8Bit(std::strerror(EFBIG)) + '.'); // the system's description
    QCOMPARE(state[1], path);
    QCOMPARE(state[2], QString("0.308"));
    QCOMPARE(state[3], QString("Modificado"));
    // The saved study is intact and no partial copy is left.
    QCOMPARE(readBytes(path), saved);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"estudio.w8b"});
}

void StudyFileDiskTest::saveClearsOlderCopiesOfInterruptedSaves()
{
    // Saved through a link: the copies lie beside the real file.
    QVERIFY(QDir(dir_->path()).mkdir("real"));
    const QString real = dir_->filePath("real/estudio.w8b");
    QVERIFY(writeBytes(real, "previous study\r\n"));
    const QString link = dir_->filePath("enlace.w8b");
    QVERIFY(QFile::link(real, link));

    const struct {
        const char* name;
        int hours; // written this many hours from now
        bool removed;
    } files[] = {
        {"real/estudio.w8b.AbCdEf", -1, true}, {"real/estudio.w8b.Qw3rTy", -48, true},
        {"real/estudio.w8b.Futuro", 1, false},                                      // written after the save began
        {"real/estudio.w8b.AbCdE", -1, false},                                      // not the temporary name's form
        {"real/estudio.w8b.bak", -1, false},   {"real/otro.w8b.AbCdEf", -1, false}, // another study's
        {"enlace.w8b.AbCdEf", -1, false},                                           // beside the link, not the file
    };
    for (const auto& f : files) {
        QVERIFY(writeBytes(dir_->filePath(f.name), "copia\r\n"));
        setWritten(dir_->filePath(f.name), f.hours);
    }

    StudyEntryWindow* f = savedWorkedExample(link);
    QVERIFY(f);
    QVERIFY((*fake_)->texts("error").isEmpty());
    QCOMPARE(f->windowTitle(), link);
    QCOMPARE(readBytes(real), workedExampleFileTypedHere());
    for (const auto& file : files)
        QVERIFY2(QFile::exists(dir_->filePath(file.name)) != file.removed, file.name);

    // A later Save in place clears a copy left since.
    const QString later = dir_->filePath("real/estudio.w8b.LaTeR1");
    QVERIFY(writeBytes(later, "copia\r\n"));
    setWritten(later, -1);
    f->responsesGrid->setCells(1, 9, QStringLiteral("0.308"));
    click("spdguardar");
    QVERIFY(!QFile::exists(later));
    QVERIFY(readBytes(real).contains("0.308\r\n"));
}

void StudyFileDiskTest::openRefusesWhatIsNoStudyFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    const QString special =
        QStringLiteral("El archivo elegido es un dispositivo, una tubería o un socket, no un archivo de estudio.");
    QTest::newRow("pipe") << "fifo" << special;
    QTest::newRow("link to /dev/zero") << "/dev/zero" << special;
    QTest::newRow("link to /dev/urandom") << "/dev/urandom" << special;
    // The system's own description of the failure, in its language.
    QTest::newRow("folder") << "folder" << QString::fromLocal8Bit(std::strerror(EISDIR)) + '.';
    QTest::newRow("2 MiB of text")
        << "large"
        << "El archivo ocupa 2097152 bytes; un estudio ocupa unos pocos KiB y el programa sólo abre archivos de "
           "hasta 1 MiB (1048576 bytes).";
    QTest::newRow("one line of 1 GiB") << "sparse"
                                       << "El archivo ocupa 1073741824 bytes; un estudio ocupa unos pocos KiB y el "
                                          "programa sólo abre archivos de hasta 1 MiB (1048576 bytes).";
    QTest::newRow("largest replicate count")
        << "2147483647"
        << "La suma de las replicaciones de los niveles es 2147483648; la captura de datos admite a lo más 100 datos.";
    QTest::newRow("negative replicate counts") << "-2147483648"
                                               << "El número de replicaciones del nivel 1 no puede ser negativo.";
}

void StudyFileDiskTest::openRefusesWhatIsNoStudyFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const QString path = dir_->filePath("estudio.w8b");
    const QByteArray native = QFile::encodeName(path);
    if (kind == "fifo") {
        // Nobody writes to it: reading it would wait for ever.
        QVERIFY(::mkfifo(native.constData(), 0600) == 0);
    } else if (kind.startsWith("/dev/")) {
        QVERIFY(QFile::link(kind, path));
    } else if (kind == "folder") {
        QVERIFY(QDir(dir_->path()).mkdir("estudio.w8b"));
    } else if (kind == "large") {
        QVERIFY(writeBytes(path, QByteArray(2 * 1024 * 1024, '1')));
    } else if (kind == "sparse") {
        QVERIFY(writeBytes(path, QByteArray()));
        QVERIFY(QFile::resize(path, qint64(1) << 30));
    } else {
        const QByteArray second = kind.startsWith('-') ? "-1" : "1";
        QVERIFY(writeBytes(path, studyLines({"M", "A", "F", "u", "P", "2", "1", "2", "2", "1", kind.toLatin1(), "2",
                                             second, "0", "0", "0"})));
    }

    (*fake_)->fileAnswers = {path};
    QVERIFY(!runGuarded(main_.get(), [this] { main_->openStudy(); }));
    QCOMPARE((*fake_)->texts("error"), QStringList{message});
    QVERIFY(main_->mdiArea()->subWindowList().isEmpty());
    QVERIFY(main_->findChild<QToolButton*>("spdnuevo")->isEnabled()); // still the start-up states
    QVERIFY(!main_->findChild<QToolButton*>("spdclose")->isEnabled());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void StudyFileDiskTest::openShowsAStudySavedAgainAsUtf8()
{
    // The worked example saved as UTF-8 (with a byte-order mark) by a text
    // editor shows its accents: the window holds the worked example itself,
    // and the file stays as it is.
    const QString path = dir_->filePath("cafeina.w8b");
    QVERIFY(QFile::copy(fixturePath("worked_example_utf8_bom.w8b"), path));
    (*fake_)->fileAnswers = {path};
    QVERIFY(runGuarded(main_.get(), [this] { main_->openStudy(); }));
    StudyEntryWindow* f = main_->studyWindow();
    QVERIFY(f);
    QCOMPARE(f->methodEdit->text(), QString("Valoración de cafeína"));
    QCOMPARE(f->analystEdit->text(), QString("Q. F. B. Ana López"));
    QCOMPARE(QByteArray::fromStdString(encodeStudyFile(WidgetStudyView(*f))),
             readBytes(fixturePath("worked_example.w8b")));
    click("spdclose");
    QVERIFY(!main_->studyWindow());
    QCOMPARE(readBytes(path), readBytes(fixturePath("worked_example_utf8_bom.w8b")));

    // A character Windows-1252 cannot hold is shown as it is; the study is
    // never written back, so nothing is lost.
    QByteArray utf8 = readBytes(fixturePath("worked_example_utf8.w8b"));
    utf8.replace("Valoraci\xC3\xB3n de cafe\xC3\xADna", "\xCE\xB1-amilasa");
    QVERIFY(writeBytes(path, utf8));
    (*fake_)->fileAnswers = {path};
    QVERIFY(runGuarded(main_.get(), [this] { main_->openStudy(); }));
    f = main_->studyWindow();
    QVERIFY(f);
    QCOMPARE(f->methodEdit->text(), QString("α-amilasa"));
    QVERIFY(!main_->saveStudy());
    click("spdclose");
    QVERIFY((*fake_)->texts("error").isEmpty());
    QCOMPARE(readBytes(path), utf8);
}

int main(int argc, char* argv[])
{
    GuardedApplication app(argc, argv);
    StudyFileDiskTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "study_file_disk_test.moc"
