// The study document: typed or opened, read-only, the separator of its
// file, the modified mark, and Save, Save As and the closing question,
// with a failed write keeping the file, the path and the mark.
#include "archive/archive.h"
#include "archive/archive_error.h"
#include "archive/archive_settings.h"
#include "core/errors.h"
#include "core/regional_separator.h"
#include "fake_interaction.h"
#include "file_bytes.h"
#include "small_filesystem.h"
#include "ui/archive_session.h"
#include "ui/replacing_file_writer.h"
#include "ui/study_document.h"

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <optional>

using namespace limdet;
using limdet::testing::readBytes;
using limdet::testing::ScopedFakeInteraction;
using limdet::testing::writeBytes;

namespace {

// The study as a window would hand it over: its bytes, or a refusal to be
// written in that form, behind the completeness gate.
class ScriptedContents : public StudyContents {
public:
    bool complete = true;
    std::string bytes = "estudio\r\n";
    std::optional<std::string> refusal; // fileBytes throws StudyError with it
    int gateRuns = 0;

    bool readyToWrite() override
    {
        ++gateRuns;
        return complete;
    }
    std::string fileBytes() const override
    {
        if (refusal)
            throw StudyError(*refusal);
        return bytes;
    }
};

// The versions the signed-in session's archive has kept.
int versionsSaved()
{
    int saved = 0;
    for (const TrailEntry& entry : archiveSession()->archive()->trail())
        saved += entry.action == QLatin1String("version.saved");
    return saved;
}

QString otherSeparator() { return regionalDecimalSeparatorOfSystem() == "," ? "." : ","; }

} // namespace

class StudyDocumentTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void typedAndOpenedStudies_data();
    void typedAndOpenedStudies();
    void saveAsksForANameOnceThenWritesInPlace();
    void failedWritesKeepTheFileThePathAndTheMark_data();
    void failedWritesKeepTheFileThePathAndTheMark();
    void closingQuestion_data();
    void closingQuestion();
    void readOnlyStudiesAreNeverWrittenNorAsked();
    void replacingWaitsForWhatRunsMeanwhile();
    void archivedSaveOnAFullDisk_data();
    void archivedSaveOnAFullDisk();

private:
    std::unique_ptr<ScopedFakeInteraction> fake_;
    std::unique_ptr<QTemporaryDir> dir_;
    ScriptedContents contents_;
};

void StudyDocumentTest::init()
{
    fake_ = std::make_unique<ScopedFakeInteraction>();
    dir_ = std::make_unique<QTemporaryDir>();
    contents_ = ScriptedContents();
}

void StudyDocumentTest::cleanup()
{
    fake_.reset();
    dir_.reset();
}

void StudyDocumentTest::typedAndOpenedStudies_data()
{
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("separator"); // of the opened file
    QTest::newRow("typed here") << false << QString();
    QTest::newRow("opened, the regional separator")
        << true << QString::fromStdString(regionalDecimalSeparatorOfSystem());
    QTest::newRow("opened, the other separator") << true << otherSeparator();
}

// "Is it new?" and "may it be written?" come from how the study was made,
// never from its caption; an opened study keeps its file's separator.
void StudyDocumentTest::typedAndOpenedStudies()
{
    QFETCH(bool, opened);
    QFETCH(QString, separator);
    StudyDocument document(contents_);
    QSignalSpy captions(&document, &StudyDocument::captionChanged);
    QSignalSpy readOnly(&document, &StudyDocument::readOnlyChanged);
    const QString path = dir_->filePath("Nuevo");
    if (opened)
        document.setOpened(path, separator.toStdString());

    QCOMPARE(document.origin(), opened ? StudyDocument::Origin::Opened : StudyDocument::Origin::Typed);
    QCOMPARE(document.isNew(), !opened);
    QCOMPARE(document.path(), opened ? path : QString());
    QCOMPARE(document.caption(), opened ? path : QString("Nuevo"));
    QCOMPARE(captions.size(), opened ? 1 : 0);
    QCOMPARE(document.isReadOnly(), opened);
    QCOMPARE(readOnly.size(), opened ? 1 : 0);
    QCOMPARE(document.isModified(), false);
    QCOMPARE(QString::fromStdString(document.decimalSeparator()),
             opened ? separator : QString::fromStdString(regionalDecimalSeparatorOfSystem()));
    QCOMPARE(document.mayWrite(), !opened);
}

// A new study asks for a name, proposing "Nuevo"; once written it has its
// file, and Save writes there without asking. The mark follows each write.
void StudyDocumentTest::saveAsksForANameOnceThenWritesInPlace()
{
    StudyDocument document(contents_);
    QSignalSpy marks(&document, &StudyDocument::modifiedChanged);
    QSignalSpy captions(&document, &StudyDocument::captionChanged);
    document.setModified(true);
    document.setModified(true);
    QCOMPARE(marks.size(), 1); // a mark already set is not news

    (*fake_)->fileAnswers = {dir_->filePath("estudio")};
    QVERIFY(document.save(nullptr));
    QCOMPARE((*fake_)->texts("save"), QStringList{"Guardar como"});
    const FileDialogOptions& options = (*fake_)->shown.front().fileOptions;
    QCOMPARE(options.initialName, QString("Nuevo"));
    QCOMPARE(options.filter, QString("Nolvir v.w. 3.0 (*.w8b)"));
    QVERIFY(options.overwritePrompt);
    const QString path = QDir::toNativeSeparators(dir_->filePath("estudio.w8b"));
    QCOMPARE(readBytes(path), QByteArray("estudio\r\n"));
    QCOMPARE(document.path(), path);
    QVERIFY(!document.isNew());
    QCOMPARE(captions.size(), 1);
    QCOMPARE(captions.last().first().toString(), path);
    QVERIFY(!document.isModified());
    QCOMPARE(marks.size(), 2);
    QCOMPARE(document.origin(), StudyDocument::Origin::Typed); // saved, still the analyst's own

    (*fake_)->shown.clear();
    contents_.bytes = "estudio corregido\r\n";
    document.setModified(true);
    QVERIFY(document.save(nullptr));
    QVERIFY((*fake_)->shown.empty());
    QCOMPARE(readBytes(path), QByteArray("estudio corregido\r\n"));
    QVERIFY(!document.isModified());
    QCOMPARE(captions.size(), 1);

    // Save As proposes the name it is given; cancelled, nothing changes.
    document.setModified(true);
    QVERIFY(!document.saveAs(nullptr, QStringLiteral("propuesto")));
    QCOMPARE((*fake_)->shown.back().fileOptions.initialName, QString("propuesto"));
    QVERIFY(document.isModified());
    QCOMPARE(document.path(), path);

    // The completeness gate stops Save before any dialog.
    (*fake_)->shown.clear();
    contents_.complete = false;
    QVERIFY(!document.save(nullptr));
    QVERIFY(!document.saveAs(nullptr, path));
    QVERIFY((*fake_)->shown.empty());
    QCOMPARE(readBytes(path), QByteArray("estudio corregido\r\n"));
}

void StudyDocumentTest::failedWritesKeepTheFileThePathAndTheMark_data()
{
    QTest::addColumn<bool>("saveAs");
    QTest::addColumn<QString>("target"); // Save As: the chosen file, under the scratch folder
    QTest::addColumn<bool>("refused");   // the study cannot be written in the file's form
    QTest::newRow("Save, study refused") << false << QString() << true;
    QTest::newRow("Save As, study refused") << true << "otro.w8b" << true;
    QTest::newRow("Save As, missing folder") << true << "no/existe/otro.w8b" << false;
}

// A failed write says why (it throws to the command's error box) and
// leaves the old file, the document's path and caption and its mark as
// they were: the next Save still writes to the study's own file.
void StudyDocumentTest::failedWritesKeepTheFileThePathAndTheMark()
{
    QFETCH(bool, saveAs);
    QFETCH(QString, target);
    QFETCH(bool, refused);
    StudyDocument document(contents_);
    const QString path = QDir::toNativeSeparators(dir_->filePath("estudio.w8b"));
    (*fake_)->fileAnswers = {path};
    QVERIFY(document.save(nullptr));
    QSignalSpy captions(&document, &StudyDocument::captionChanged);
    document.setModified(true);
    if (refused)
        contents_.refusal = "No se puede guardar";
    contents_.bytes = "estudio nuevo\r\n";
    (*fake_)->fileAnswers = {dir_->filePath(target)};

    QVERIFY_THROWS_EXCEPTION(StudyError, saveAs ? document.saveAs(nullptr, path) : document.save(nullptr));
    QCOMPARE(readBytes(path), QByteArray("estudio\r\n"));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{"estudio.w8b"});
    QCOMPARE(document.path(), path);
    QCOMPARE(captions.size(), 0);
    QVERIFY(document.isModified());
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    contents_.refusal.reset();
    (*fake_)->shown.clear();
    QVERIFY(document.save(nullptr));
    QVERIFY((*fake_)->shown.empty());
    QCOMPARE(readBytes(path), QByteArray("estudio nuevo\r\n"));
    QVERIFY(!document.isModified());
}

void StudyDocumentTest::closingQuestion_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("answer"); // to "Guardar archivo?": "Sí", "No", or "" dismissed
    QTest::addColumn<bool>("written");   // what saving the study gives
    QTest::addColumn<bool>("mayClose");
    QTest::addColumn<bool>("stillModified");
    QTest::newRow("no changes: nothing asked") << false << "" << false << true << false;
    QTest::newRow("dismissed: the window stays") << true << "" << false << false << true;
    QTest::newRow("No: changes dropped") << true << "No" << false << true << false;
    QTest::newRow("Yes, written") << true << "Sí" << true << true << false;
    QTest::newRow("Yes, not written: the window stays") << true << "Sí" << false << false << true;
}

void StudyDocumentTest::closingQuestion()
{
    QFETCH(bool, modified);
    QFETCH(QString, answer);
    QFETCH(bool, written);
    QFETCH(bool, mayClose);
    QFETCH(bool, stillModified);
    StudyDocument document(contents_);
    document.setModified(modified);
    (*fake_)->yesNoAnswers = {answer.isEmpty() ? std::optional<bool>() : std::optional<bool>(answer == "Sí")};
    int saves = 0;
    const auto save = [&] {
        ++saves;
        if (written)
            document.setModified(false);
        return written;
    };

    QCOMPARE(document.maybeSave(nullptr, save), mayClose);
    QCOMPARE((*fake_)->texts("question"),
             modified ? QStringList{"Se realizaron cambios!\nQuiere guardar su información?"} : QStringList());
    if (modified)
        QCOMPARE((*fake_)->shown.front().caption, QString("Guardar archivo?"));
    QCOMPARE(saves, answer == "Sí" ? 1 : 0);
    QCOMPARE(document.isModified(), stillModified);
}

// An opened study is only looked at: Save and Save As write nothing and
// show nothing, and closing it asks nothing, whatever its mark says.
void StudyDocumentTest::readOnlyStudiesAreNeverWrittenNorAsked()
{
    const QString path = dir_->filePath("abierto.w8b");
    QVERIFY(writeBytes(path, "archivo\r\n"));
    StudyDocument document(contents_);
    document.setOpened(path, regionalDecimalSeparatorOfSystem());
    document.setModified(true);
    (*fake_)->fileAnswers = {path, path};
    (*fake_)->yesNoAnswers = {true};
    QVERIFY(!document.save(nullptr));
    QVERIFY(!document.saveAs(nullptr, path));
    QVERIFY(document.maybeSave(nullptr, [] { return false; }));
    QVERIFY((*fake_)->shown.empty());
    QCOMPARE(contents_.gateRuns, 0); // not even checked: nothing to write
    QCOMPARE(readBytes(path), QByteArray("archivo\r\n"));
}

// The new file is written while the archive commits, and takes the old
// one's place only after the commit: never a file the archive lacks.
void StudyDocumentTest::replacingWaitsForWhatRunsMeanwhile()
{
    const QString path = dir_->filePath("estudio.w8b");
    QVERIFY(writeBytes(path, "antes\r\n"));
    QByteArray seenMeanwhile;
    const auto written = writeFileReplacing(path, QByteArrayView("después\r\n"), [&] {
        QThread::msleep(100); // the new file's writing is over by now
        seenMeanwhile = readBytes(path);
    });
    QVERIFY(!written);
    QCOMPARE(seenMeanwhile, QByteArray("antes\r\n"));
    QCOMPARE(readBytes(path), QByteArray("después\r\n"));

    QVERIFY_THROWS_EXCEPTION(ArchiveError, writeFileReplacing(path, QByteArrayView("otro\r\n"), [] {
                                 throw ArchiveError(QStringLiteral("No se guardó la versión."));
                             }));
    QCOMPARE(readBytes(path), QByteArray("después\r\n"));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{"estudio.w8b"});

    // A file that cannot be made fails before anything runs meanwhile.
    bool ran = false;
    QVERIFY(writeFileReplacing(dir_->filePath("no-existe/estudio.w8b"), QByteArrayView("x"), [&] { ran = true; }));
    QVERIFY(!ran);
}

void StudyDocumentTest::archivedSaveOnAFullDisk_data()
{
    QTest::addColumn<bool>("archiveDiskFull"); // else the study file's disk is full
    QTest::newRow("the study file's disk") << false;
    QTest::newRow("the archive's disk") << true;
}

// A full disk under either the study file or the archive: the file before
// stays, the archive stays consistent, and the message says which.
void StudyDocumentTest::archivedSaveOnAFullDisk()
{
    QFETCH(bool, archiveDiskFull);
    // An archive with an analyst, made once here and copied where the case needs it.
    const QString madeArchive = dir_->filePath("hecho.sqlite");
    {
        auto archive =
            Archive::create(ArchiveLocation::localFile(madeArchive), "admin", "Administradora", "clave-del-admin");
        archive->signIn("admin", "clave-del-admin");
        archive->createAccount("ana", "Ana Pérez", Role::Analyst, "inicial-123");
        archive->signOut();
        archive->signIn("ana", "inicial-123");
        archive->changeOwnPassword("inicial-123", "clave-de-ana");
    }
    const QString small = dir_->filePath("pequeño");
    const QString other = dir_->filePath("otro");
    QVERIFY(QDir().mkpath(small) && QDir().mkpath(other));
    const QString archiveFile = QDir(archiveDiskFull ? small : other).filePath("lab.sqlite");
    const QString studyFile = QDir(archiveDiskFull ? other : small).filePath("estudio.w8b");
    contents_.bytes = readBytes(limdet::testing::fixturePath("worked_example.w8b")).toStdString();
    (*fake_)->fileAnswers = {studyFile, studyFile};

    QString why;
    const std::optional<QVariantMap> found = limdet::testing::runOnSmallFilesystem(
        small, 1024,
        [&] {
            QVariantMap seen;
            QFile::copy(madeArchive, archiveFile);
            if (!writeBytes(studyFile, "antes\r\n"))
                return seen;
            ArchiveSettings settings;
            settings.file = archiveFile;
            auto archive = Archive::open(settings.location());
            archive->signIn("ana", "clave-de-ana");
            auto session = std::make_unique<ArchiveSession>(settings);
            session->adoptArchive(std::move(archive));
            setArchiveSession(std::move(session));
            limdet::testing::fillFilesystem(small, 0);

            StudyDocument document(contents_);
            document.setModified(true);
            try {
                document.save(nullptr);
                seen["outcome"] = "saved";
            } catch (const StudyError& error) {
                seen["outcome"] = QString::fromStdString(error.what());
            } catch (const ArchiveError& error) {
                seen["outcome"] = error.message();
            }
            seen["fileAfterFailure"] = readBytes(studyFile);
            seen["filesAfterFailure"] = QDir(QFileInfo(studyFile).path()).entryList(QDir::Files);
            seen["modified"] = document.isModified();
            seen["archivedVersion"] = document.archivedVersion() ? document.archivedVersion()->number : 0;
            seen["versionsKept"] = versionsSaved();

            // Room again: the same save goes on from where the archive is.
            QFile::remove(QDir(small).filePath("relleno"));
            (*fake_)->reasonAnswers = {Reason{"other", "disco lleno"}};
            seen["savedAgain"] = document.save(nullptr);
            seen["fileAfter"] = readBytes(studyFile);
            seen["intact"] = archiveSession()->archive()->verify().intact;
            seen["versionsAfter"] = versionsSaved();
            setArchiveSession(nullptr);
            return seen;
        },
        &why);
    if (!found)
        QSKIP(qPrintable("no small filesystem here: " + why));
    const QVariantMap& seen = *found;
    const QByteArray newBytes = QByteArray::fromStdString(contents_.bytes);
    QCOMPARE(seen["fileAfterFailure"].toByteArray(), QByteArray("antes\r\n"));
    const QStringList filesLeft = archiveDiskFull ? QStringList{"estudio.w8b"} : QStringList{"estudio.w8b", "relleno"};
    QCOMPARE(seen["filesAfterFailure"].toStringList(), filesLeft);
    QVERIFY(seen["modified"].toBool());
    const QString outcome = seen["outcome"].toString();
    if (archiveDiskFull) {
        // Nothing kept: the archive says why.
        QVERIFY2(outcome.contains("no queda espacio en el disco del archivo del laboratorio"), qPrintable(outcome));
        QCOMPARE(seen["archivedVersion"].toLongLong(), 0);
    } else {
        // The archive kept the version the file could not take.
        QVERIFY2(outcome.contains("El archivo del laboratorio ya guarda esta versión (estudio 1, versión 1); el "
                                  "archivo anterior no se cambió."),
                 qPrintable(outcome));
        QCOMPARE(seen["archivedVersion"].toLongLong(), 1);
        QCOMPARE(seen["versionsKept"].toInt(), 1);
    }
    QVERIFY(seen["savedAgain"].toBool());
    QCOMPARE(seen["fileAfter"].toByteArray(), newBytes);
    QVERIFY(seen["intact"].toBool());
    QCOMPARE(seen["versionsAfter"].toInt(), archiveDiskFull ? 1 : 2);
}

QTEST_MAIN(StudyDocumentTest)
#include "study_document_test.moc"
