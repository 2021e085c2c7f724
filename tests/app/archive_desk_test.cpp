// The lab archive as the analyst meets it in the program: setting it up,
// signing in (and the password again after the idle time), Save keeping
// every version with its changes and reason before the file is replaced,
// and Open saying whether a file is an archived version. Against SQLite and
// the PostgreSQL server of the test run (fixture archive_postgres).
#include "app/main_window.h"
#include "archive/archive.h"
#include "archive/archive_error.h"
#include "archive/archive_settings.h"
#include "entry/string_grid.h"
#include "entry/study_entry_window.h"
#include "ui/archive_dialogs.h"
#include "ui/archive_session.h"
#include "ui/error_guard.h"
#include "ui/study_document.h"

#include "archive_places.h"
#include "desk_archive.h"
#include "fake_interaction.h"
#include "file_bytes.h"
#include "main_window_fixture.h"
#include "worked_example_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace limdet;
using limdet::testing::adminPassword;
using limdet::testing::analystPassword;
using limdet::testing::DeskArchiveFixture;
using limdet::testing::Driver;
using limdet::testing::fillWorkedExample;
using limdet::testing::messageOf;
using limdet::testing::modifiedMark;
using limdet::testing::readBytes;
using limdet::testing::settingsFor;
using limdet::testing::writeChangedCopy;

namespace {

SignInAnswer answer(const QString& userId, const QString& password) { return {userId, password, QString()}; }

} // namespace

class ArchiveDeskTest : public QObject, public DeskArchiveFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void signInNamesTheUserAndRefusalsAreTheArchives_data();
    void signInNamesTheUserAndRefusalsAreTheArchives();
    void aLockedAccountAndAnArchiveOutOfReachAreRefused();
    void anIdleSessionLocksAndAsksThePasswordAgain();
    void saveKeepsEveryVersionWithItsChangesAndReason_data();
    void saveKeepsEveryVersionWithItsChangesAndReason();
    void aSaveThatFailsKeepsTheOldFileAndTheStudyModified();
    void openSaysWhetherTheFileIsAnArchivedVersion();
    void setupMakesALocalArchiveAndSignsItsAdministratorIn();
    void theDialogsAskForWhatTheyNeed();

private:
    QString userPanel() const { return main_->findChild<QLabel*>(QStringLiteral("usuario"))->text(); }
    void click(const char* button) { QVERIFY2(clickButton(button), button); }
};

void ArchiveDeskTest::initTestCase() { QVERIFY(useOwnSettingsFolder()); }

void ArchiveDeskTest::init() { QVERIFY(openDesk()); }

void ArchiveDeskTest::cleanup() { closeDesk(); }

void ArchiveDeskTest::signInNamesTheUserAndRefusalsAreTheArchives_data() { limdet::testing::addDriverRows(); }

// Once the main window is there the program asks who works; a wrong
// password gets the archive's message and the question again; the status
// bar then names the user and role.
void ArchiveDeskTest::signInNamesTheUserAndRefusalsAreTheArchives()
{
    QFETCH(Driver, driver);
    QVERIFY2(!main_->findChild<QLabel*>(QStringLiteral("usuario"))->isVisible(), "no archive, no user panel");
    QVERIFY(!main_->controlEnabled(QStringLiteral("ArchiveSignInItem")));

    startWith(driver,
              {answer(QStringLiteral("ana"), QStringLiteral("otra-clave")),
               answer(QStringLiteral("nadie"), analystPassword), answer(QStringLiteral("ana"), analystPassword)});
    QCOMPARE((*fake_)->texts("signin").size(), 3);
    QCOMPARE((*fake_)->texts("message"), QStringList({QStringLiteral("Usuario o contraseña incorrectos."),
                                                      QStringLiteral("Usuario o contraseña incorrectos.")}));
    // The server's password is asked once, until the server was reached.
    QCOMPARE((*fake_)->signInRequests.front().serverPassword, driver == Driver::Postgres);
    QVERIFY(!(*fake_)->signInRequests.back().serverPassword);
    QVERIFY(main_->findChild<QLabel*>(QStringLiteral("usuario"))->isVisible());
    QCOMPARE(userPanel(), QStringLiteral("Ana Pérez (analista)"));
    QCOMPARE(main_->archiveUserText(), QStringLiteral("Ana Pérez (analista)"));
    QVERIFY(main_->controlEnabled(QStringLiteral("ArchiveSignInItem")));

    // "Iniciar sesión…" again, cancelled: nobody is signed in.
    main_->archiveSignIn();
    QCOMPARE(userPanel(), QStringLiteral("Sin sesión"));
}

void ArchiveDeskTest::aLockedAccountAndAnArchiveOutOfReachAreRefused()
{
    startWith(Driver::Sqlite, {});
    QCOMPARE(userPanel(), QStringLiteral("Sin sesión"));
    // Five wrong passwords lock the account; the right one is refused then.
    std::deque<std::optional<SignInAnswer>> answers(5, answer(QStringLiteral("ana"), QStringLiteral("mal")));
    answers.push_back(answer(QStringLiteral("ana"), analystPassword));
    (*fake_)->signInAnswers = answers;
    (*fake_)->shown.clear();
    main_->archiveSignIn();
    const QString locked = QStringLiteral("La cuenta ana está bloqueada; solo un administrador puede desbloquearla.");
    const QStringList messages = (*fake_)->texts("message");
    QCOMPARE(messages.size(), 6);
    QCOMPARE(messages.at(4), QStringLiteral("Usuario o contraseña incorrectos. ") + locked);
    QCOMPARE(messages.at(5), locked);
    QCOMPARE(userPanel(), QStringLiteral("Sin sesión"));

    // An archive whose file is gone: the archive's own message, no session.
    const QString gone = place_->location().file + QStringLiteral(".fuera");
    QVERIFY(QFile::rename(place_->location().file, gone));
    setArchiveSession(nullptr);
    (*fake_)->shown.clear();
    (*fake_)->signInAnswers = {answer(QStringLiteral("ana"), analystPassword)};
    main_->startArchive();
    QCOMPARE((*fake_)->texts("message"),
             QStringList{messageOf([&] { Archive::open(ArchiveLocation::localFile(place_->location().file)); })});
    QVERIFY((*fake_)->texts("message").front().contains(place_->location().file));
    QCOMPARE(userPanel(), QStringLiteral("Sin sesión"));
}

// The idle time locks the session and asks the password of the same user
// again; while it asks, the status bar says so; cancelling ends the session.
void ArchiveDeskTest::anIdleSessionLocksAndAsksThePasswordAgain()
{
    startWith(Driver::Sqlite, {answer(QStringLiteral("ana"), analystPassword)});
    QCOMPARE(userPanel(), QStringLiteral("Ana Pérez (analista)"));
    QStringList shownWhileAsked;
    (*fake_)->whileShown = [&] { shownWhileAsked << userPanel(); };
    (*fake_)->signInAnswers = {answer(QStringLiteral("ana"), QStringLiteral("mal")),
                               answer(QStringLiteral("ana"), analystPassword)};
    archiveSession()->setIdleInterval(std::chrono::milliseconds(20));
    QTRY_COMPARE((*fake_)->texts("signin").size(), 3);
    const SignInRequest& request = (*fake_)->signInRequests.back();
    QVERIFY(request.fixedUser);
    QCOMPARE(request.userId, QStringLiteral("ana"));
    QCOMPARE(shownWhileAsked.first(), QStringLiteral("Sesión bloqueada"));
    QCOMPARE((*fake_)->texts("message"), QStringList{QStringLiteral("Usuario o contraseña incorrectos.")});
    QCOMPARE(userPanel(), QStringLiteral("Ana Pérez (analista)"));

    // Locked again and not answered: the session ends.
    archiveSession()->setIdleInterval(std::chrono::milliseconds(20));
    QTRY_COMPARE((*fake_)->texts("signin").size(), 4);
    QTRY_COMPARE(userPanel(), QStringLiteral("Sin sesión"));
    QVERIFY(!archiveSession()->user());
}

void ArchiveDeskTest::saveKeepsEveryVersionWithItsChangesAndReason_data()
{
    signInNamesTheUserAndRefusalsAreTheArchives_data();
}

void ArchiveDeskTest::saveKeepsEveryVersionWithItsChangesAndReason()
{
    QFETCH(Driver, driver);
    startWith(driver, {answer(QStringLiteral("ana"), analystPassword)});
    const QString path = dir_->filePath(QStringLiteral("estudio.w8b"));
    StudyEntryWindow* f = savedWorkedExample(path);
    QVERIFY(f);
    QCOMPARE((*fake_)->texts("error"), QStringList());
    // The file is exactly as without an archive, and it is version 1.
    QCOMPARE(readBytes(path), limdet::testing::workedExampleFileTypedHere());
    Archive& archive = *archiveSession()->archive();
    const SavedVersion first = *f->document().archivedVersion();
    QCOMPARE(first.number, 1);
    QCOMPARE(archive.version(first.study, 1).content, readBytes(path));
    QVERIFY2((*fake_)->reasonRequests.empty(), "the first version needs no reason");
    QCOMPARE(modifiedMark(*main_), QString());

    // An edit; the reason prompt cancelled cancels the save.
    const QString before = f->responsesGrid->cells(1, 9);
    f->responsesGrid->setCells(1, 9, QStringLiteral("0,308"));
    main_->setModified(true);
    click("spdguardar");
    QCOMPARE((*fake_)->reasonRequests.size(), size_t(1));
    QCOMPARE((*fake_)->reasonRequests.back().study, first.study);
    QCOMPARE((*fake_)->reasonRequests.back().version, qint64(2));
    QCOMPARE((*fake_)->reasonRequests.back().changes, 1);
    QCOMPARE(readBytes(path), limdet::testing::workedExampleFileTypedHere());
    QCOMPARE(modifiedMark(*main_), QStringLiteral("Modificado"));
    QCOMPARE(messageOf([&] { archive.version(first.study, 2); }),
             QStringLiteral("No existe la versión 2 del estudio %1 en el archivo del laboratorio.").arg(first.study));
    QCOMPARE((*fake_)->texts("error"), QStringList());

    // Given a reason, version 2 holds the file's bytes, the changed cell
    // and the reason.
    (*fake_)->reasonAnswers = {Reason{QStringLiteral("transcription"), QStringLiteral("dígito cambiado")}};
    click("spdguardar");
    QCOMPARE((*fake_)->texts("error"), QStringList());
    const ArchivedVersion second = archive.version(first.study, 2);
    QCOMPARE(second.content, readBytes(path));
    QVERIFY(second.content != limdet::testing::workedExampleFileTypedHere());
    QCOMPARE(second.reasonCode, std::optional<QString>(QStringLiteral("transcription")));
    QCOMPARE(second.reasonText, std::optional<QString>(QStringLiteral("dígito cambiado")));
    QCOMPARE(second.changes.size(), size_t(1));
    QCOMPARE(second.changes.front().kind, VersionChange::Kind::Cell);
    QCOMPARE(second.changes.front().field, QStringLiteral("response 9"));
    QCOMPARE(second.changes.front().oldValue, before);
    QCOMPARE(second.changes.front().newValue, QStringLiteral("0,308"));
    QCOMPARE(second.userId, QStringLiteral("ana"));
    QCOMPARE(modifiedMark(*main_), QString());
    QVERIFY(archive.verify().intact);
}

// Every way a save can fail leaves the file as it was, the archive
// consistent, the study modified, and says why in Spanish.
void ArchiveDeskTest::aSaveThatFailsKeepsTheOldFileAndTheStudyModified()
{
    startWith(Driver::Sqlite, {});
    const QString path = dir_->filePath(QStringLiteral("estudio.w8b"));
    // Nobody signed in: nothing is written anywhere.
    click("spdnuevo");
    StudyEntryWindow* f = main_->studyWindow();
    QVERIFY(f);
    fillWorkedExample(f);
    f->responsesGrid->setFocus();
    main_->setModified(true);
    (*fake_)->fileAnswers = {path};
    click("spdguardar");
    QVERIFY(!QFile::exists(path));
    QCOMPARE((*fake_)->texts("error").size(), 1);
    QVERIFY((*fake_)->texts("error").front().startsWith(
        QStringLiteral("Inicie sesión en el archivo del laboratorio para guardar")));
    QCOMPARE(modifiedMark(*main_), QStringLiteral("Modificado"));

    // An administrator may not save studies: the archive's refusal.
    (*fake_)->signInAnswers = {answer(QStringLiteral("admin"), adminPassword)};
    main_->archiveSignIn();
    (*fake_)->fileAnswers = {path};
    click("spdguardar");
    QCOMPARE((*fake_)->texts("error").size(), 2);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(modifiedMark(*main_), QStringLiteral("Modificado"));

    // The file cannot be written after the archive kept the version: the
    // message says so, and the next save continues from that version.
    (*fake_)->signInAnswers = {answer(QStringLiteral("ana"), analystPassword)};
    main_->archiveSignIn();
    const QString nowhere = dir_->filePath(QStringLiteral("no-existe/estudio.w8b"));
    (*fake_)->fileAnswers = {nowhere};
    click("spdguardar");
    QCOMPARE((*fake_)->texts("error").size(), 3);
    QVERIFY2((*fake_)->texts("error").back().contains(
                 QStringLiteral("El archivo del laboratorio ya guarda esta versión (estudio 1, versión 1)")),
             qPrintable((*fake_)->texts("error").back()));
    QCOMPARE(modifiedMark(*main_), QStringLiteral("Modificado"));
    QVERIFY(f->document().isNew());
    QVERIFY(archiveSession()->archive()->verify().intact);

    (*fake_)->fileAnswers = {path};
    (*fake_)->reasonAnswers = {Reason{QStringLiteral("other"), QStringLiteral("guardado de nuevo")}};
    click("spdguardar");
    QCOMPARE((*fake_)->texts("error").size(), 3);
    QCOMPARE(f->document().archivedVersion()->number, qint64(2));
    QCOMPARE((*fake_)->reasonRequests.back().changes, 0);
    QCOMPARE(readBytes(path), archiveSession()->archive()->version(1, 2).content);
}

void ArchiveDeskTest::openSaysWhetherTheFileIsAnArchivedVersion()
{
    startWith(Driver::Sqlite, {answer(QStringLiteral("ana"), analystPassword)});
    const QString path = dir_->filePath(QStringLiteral("estudio.w8b"));
    QVERIFY(savedWorkedExample(path));
    QVERIFY(QFile::exists(path));
    main_->closeWindowCommand();
    QVERIFY(!main_->studyWindow());

    (*fake_)->fileAnswers = {path};
    main_->openStudy();
    QVERIFY(main_->studyWindow());
    QCOMPARE((*fake_)->texts("message").back(),
             QStringLiteral("Este archivo es una versión archivada: estudio 1, versión 1."));
    main_->closeWindowCommand();

    // The same study with one byte changed outside limdet.
    const QString changed = dir_->filePath(QStringLiteral("cambiado.w8b"));
    QVERIFY(!writeChangedCopy(path, changed).isEmpty());
    (*fake_)->fileAnswers = {changed};
    main_->openStudy();
    QVERIFY(main_->studyWindow());
    QCOMPARE((*fake_)->texts("message").back(),
             QStringLiteral("Este archivo no está en el archivo del laboratorio: nunca se guardó en él, o se cambió "
                            "fuera de limdet."));
}

// "Configurar…" makes a new local archive with its first administrator,
// keeps it in the settings and asks who signs in; it refuses while a study
// is open, and an archive that cannot be made changes no setting.
void ArchiveDeskTest::setupMakesALocalArchiveAndSignsItsAdministratorIn()
{
    const QString file = dir_->filePath(QStringLiteral("laboratorio.sqlite"));
    ArchiveSetup setup;
    setup.settings.file = file;
    setup.settings.idleMinutes = 9;
    setup.createNew = true;
    setup.adminId = QStringLiteral("jefa");
    setup.adminFullName = QStringLiteral("Marta Ruiz");
    setup.adminPassword = adminPassword;
    (*fake_)->setupAnswers = {setup};
    (*fake_)->signInAnswers = {answer(QStringLiteral("jefa"), adminPassword)};
    QVERIFY2(runGuarded(main_.get(), [this] { main_->archiveSetup(); }),
             qPrintable((*fake_)->texts("error").join('|')));
    QVERIFY(QFile::exists(file));
    QSettings settings;
    QCOMPARE(loadArchiveSettings(settings), std::optional<ArchiveSettings>(setup.settings));
    QCOMPARE(userPanel(), QStringLiteral("Marta Ruiz (administrador)"));

    // The same file again: the archive refuses, the settings stay.
    const ArchiveSettings kept = setup.settings;
    setup.settings.idleMinutes = 30;
    (*fake_)->setupAnswers = {setup};
    QVERIFY(!runGuarded(main_.get(), [this] { main_->archiveSetup(); }));
    QCOMPARE((*fake_)->texts("error").size(), 1);
    QCOMPARE(loadArchiveSettings(settings), std::optional<ArchiveSettings>(kept));

    click("spdnuevo");
    (*fake_)->shown.clear();
    main_->archiveSetup();
    QCOMPARE((*fake_)->texts("message"),
             QStringList{QStringLiteral("Cierre el estudio antes de cambiar el archivo del laboratorio.")});
    QVERIFY((*fake_)->texts("setup").isEmpty());
}

// The real dialogs: OK only with what is needed; texts from the archive
// are shown as plain text.
void ArchiveDeskTest::theDialogsAskForWhatTheyNeed()
{
    SignInDialog signIn({QStringLiteral("<b>lab</b>.sqlite"), QString(), false, true});
    QPushButton* ok = signIn.buttons->button(QDialogButtonBox::Ok);
    QVERIFY(!ok->isEnabled());
    signIn.userIdEdit->setText(QStringLiteral(" ana "));
    QVERIFY(!ok->isEnabled());
    signIn.passwordEdit->setText(QStringLiteral("x"));
    QVERIFY(ok->isEnabled());
    QCOMPARE(signIn.passwordEdit->echoMode(), QLineEdit::Password);
    QCOMPARE(signIn.answer().userId, QStringLiteral("ana"));
    QVERIFY(!signIn.serverPasswordEdit->isHidden());
    bool placeShownPlain = false;
    for (const QLabel* label : signIn.findChildren<QLabel*>())
        placeShownPlain = placeShownPlain || (label->text().contains(QStringLiteral("<b>lab</b>.sqlite")) &&
                                              label->textFormat() == Qt::PlainText);
    QVERIFY(placeShownPlain);

    ReasonDialog reason({12, 3, 2});
    ok = reason.buttons->button(QDialogButtonBox::Ok);
    QCOMPARE(reason.reasonCombo->count(), int(reasonChoices().size()) + 1);
    QVERIFY(!ok->isEnabled());
    reason.reasonCombo->setCurrentIndex(reason.reasonCombo->findData(QStringLiteral("review")));
    QVERIFY(ok->isEnabled());
    reason.reasonCombo->setCurrentIndex(reason.reasonCombo->findData(QStringLiteral("other")));
    QVERIFY2(!ok->isEnabled(), "another reason must be explained");
    reason.reasonTextEdit->setText(QStringLiteral("repetida"));
    QVERIFY(ok->isEnabled());
    QCOMPARE(reason.answer().code, QStringLiteral("other"));
    QCOMPARE(reason.answer().text, QStringLiteral("repetida"));

    ArchiveSetupDialog setup(std::nullopt);
    QVERIFY(setup.localRadio->isChecked());
    QVERIFY(setup.createCheck->isChecked());
    setup.fileEdit->setText(QStringLiteral("/tmp/lab.sqlite"));
    setup.adminIdEdit->setText(QStringLiteral("jefa"));
    setup.adminNameEdit->setText(QStringLiteral("Marta Ruiz"));
    setup.adminPasswordEdit->setText(adminPassword);
    setup.adminPasswordRepeatEdit->setText(adminPassword + QStringLiteral("x"));
    setup.accept();
    QCOMPARE(setup.result(), int(QDialog::Rejected));
    QCOMPARE((*fake_)->texts("message"), QStringList{QStringLiteral("Las dos contraseñas no coinciden.")});
    setup.adminPasswordRepeatEdit->setText(adminPassword);
    setup.accept();
    QCOMPARE(setup.result(), int(QDialog::Accepted));
    QCOMPARE(setup.answer().adminPassword, adminPassword);
    setup.serverRadio->setChecked(true);
    QVERIFY(!setup.adminIdEdit->isEnabled());
    QCOMPARE(setup.answer().settings.kind, ArchiveLocation::Kind::Server);
    QCOMPARE(setup.answer().settings.database, QStringLiteral("limdet"));
}

QTEST_MAIN(ArchiveDeskTest)
#include "archive_desk_test.moc"
