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
#include "expected_command_states.h"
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
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace limdet;
using limdet::testing::adminPassword;
using limdet::testing::analystPassword;
using limdet::testing::DeskArchiveFixture;
using limdet::testing::Driver;
using limdet::testing::fillWorkedExample;
using limdet::testing::makeArchive;
using limdet::testing::messageOf;
using limdet::testing::modifiedMark;
using limdet::testing::readBytes;
using limdet::testing::realEnabled;
using limdet::testing::ScratchPlace;
using limdet::testing::settingsFor;
using limdet::testing::writeBytes;
using limdet::testing::writeChangedCopy;

namespace {

// A sign-in answer for the fake prompt with the given user and password and the third member left
// as an empty QString, so each test can list its queued answers on one line.
SignInAnswer answer(const QString& userId, const QString& password) { return {userId, password, QString()}; }

// The action code of each entry, in the order archive.trail() gives them; the password test reads
// back() of this list to see which action the archive recorded after its last step.
QStringList actionsOf(const Archive& archive)
{
    QStringList codes;
    for (const TrailEntry& entry : archive.trail())
        codes << entry.action;
    return codes;
}

} // namespace

// A QtTest class: QtTest runs each private slot as a test, with initTestCase once before all of
// them and init and cleanup around each one. DeskArchiveFixture supplies the main window (main_),
// the fake prompts (fake_), the archive place (place_), the scratch folder (dir_) and the start-up
// helpers the tests use.
class ArchiveDeskTest : public QObject, public DeskArchiveFixture {
    Q_OBJECT

private slots:
    // Runs once, before any test; if it fails, QtTest runs no test function.
    void initTestCase();
    // Runs before every test function and before every data row of a data-driven test.
    void init();
    // Runs after every test function, including one that failed, so each test's desk is closed
    // before the next opens its own.
    void cleanup();

    // Each slot ending in _data fills the rows that its namesake reads with QFETCH; that test then
    // runs once per row.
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
    void theAccountItemsFollowWhoIsSignedIn();
    void anAdministratorManagesAccountsInTheirDialog();
    void aProvisionalPasswordIsChangedBeforeAnyWork();
    void theReasonPromptEndedByAnErrorLetsTheSessionLockAgain();
    void aServerThatGoesAwayDuringASaveKeepsTheStudyAndIsReachedAgain();
    void aServerAwayWhileTheSessionIsLockedIsAskedAgain();
    void thePasswordAccountAndTlsDialogsAskForWhatTheyNeed();

private:
    // Text of the status-bar label whose object name is "usuario". The tests compare it with "Full
    // name (role)" while someone is signed in, and with "Sin sesión" or "Sesión bloqueada"
    // otherwise.
    QString userPanel() const { return main_->findChild<QLabel*>(QStringLiteral("usuario"))->text(); }
    // Whether the analyst can use "Cambiar contraseña…" and "Cuentas…".
    std::pair<bool, bool> accountItems() const
    {
        // First the password item, then the accounts item, so a test can compare both at once with
        // a std::pair<bool, bool>.
        return {realEnabled(*main_, QStringLiteral("ArchivePasswordItem")),
                realEnabled(*main_, QStringLiteral("ArchiveAccountsItem"))};
    }
    // Clicks the toolbar button with that object name through the fixture; if the click cannot be
    // made, the button name becomes the failure text.
    void click(const char* button) { QVERIFY2(clickButton(button), button); }
};

// Settings are read and written in a folder of this run's own, so loadArchiveSettings in the setup
// test sees only what that test stored.
void ArchiveDeskTest::initTestCase() { QVERIFY(useOwnSettingsFolder()); }

// A failing openDesk fails the current test before its body runs.
void ArchiveDeskTest::init() { QVERIFY(openDesk()); }

// Undoes what init opened, even after a failed test.
void ArchiveDeskTest::cleanup() { closeDesk(); }

// One row per archive driver; the save test reuses these rows, so both tests run against SQLite
// and against the PostgreSQL server.
void ArchiveDeskTest::signInNamesTheUserAndRefusalsAreTheArchives_data() { limdet::testing::addDriverRows(); }

// Once the main window is there the program asks who works; a wrong
// password gets the archive's message and the question again; the status
// bar then names the user and role.
void ArchiveDeskTest::signInNamesTheUserAndRefusalsAreTheArchives()
{
    // The driver column that addDriverRows fills, so this body runs once per driver.
    QFETCH(Driver, driver);
    // Checked before startWith: with no archive open, the user panel is hidden and the sign-in
    // command is off.
    QVERIFY2(!main_->findChild<QLabel*>(QStringLiteral("usuario"))->isVisible(), "no archive, no user panel");
    QVERIFY(!main_->controlEnabled(QStringLiteral("ArchiveSignInItem")));

    // Three queued answers: a wrong password, an unknown user and then the right pair. This should
    // give three prompts and two messages.
    startWith(driver,
              {answer(QStringLiteral("ana"), QStringLiteral("otra-clave")),
               answer(QStringLiteral("nadie"), analystPassword), answer(QStringLiteral("ana"), analystPassword)});
    // Three prompts, one per answer; the third succeeds, so no fourth prompt is shown.
    QCOMPARE((*fake_)->texts("signin").size(), 3);
    // The wrong password and the unknown user get the same text, so the message does not tell
    // which of the two was wrong.
    QCOMPARE((*fake_)->texts("message"), QStringList({QStringLiteral("Usuario o contraseña incorrectos."),
                                                      QStringLiteral("Usuario o contraseña incorrectos.")}));
    // The server's password is asked once, until the server was reached.
    QCOMPARE((*fake_)->signInRequests.front().serverPassword, driver == Driver::Postgres);
    // The last request, the one that succeeded, comes after the server was reached, so it asks no
    // server password on either driver.
    QVERIFY(!(*fake_)->signInRequests.back().serverPassword);
    QVERIFY(main_->findChild<QLabel*>(QStringLiteral("usuario"))->isVisible());
    QCOMPARE(userPanel(), QStringLiteral("Ana Pérez (analista)"));
    QCOMPARE(main_->archiveUserText(), QStringLiteral("Ana Pérez (analista)"));
    QVERIFY(main_->controlEnabled(QStringLiteral("ArchiveSignInItem")));

    // "Iniciar sesión…" again, cancelled: nobody is signed in.
    main_->archiveSignIn();
    // No answer is queued, so this sign-in is cancelled; the panel drops Ana even though she was
    // signed in a moment before.
    QCOMPARE(userPanel(), QStringLiteral("Sin sesión"));
}

void ArchiveDeskTest::aLockedAccountAndAnArchiveOutOfReachAreRefused()
{
    // An empty answer list: the start-up prompt is cancelled and nobody is signed in.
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
    // One message per answer. Index 4 (the fifth wrong password) has the wrong-password text
    // followed by a space and the lock notice. Index 5 (the right password) has the lock notice
    // alone.
    QCOMPARE(messages.size(), 6);
    QCOMPARE(messages.at(4), QStringLiteral("Usuario o contraseña incorrectos. ") + locked);
    QCOMPARE(messages.at(5), locked);
    QCOMPARE(userPanel(), QStringLiteral("Sin sesión"));

    // An archive whose file is gone: the archive's own message, no session.
    const QString gone = place_->location().file + QStringLiteral(".fuera");
    QVERIFY(QFile::rename(place_->location().file, gone));
    // Drops the current session so that startArchive opens the archive again rather than reusing
    // the open one.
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
    // Ana signs in with the first queued answer. The next two answers are kept for the prompt that
    // comes after the lock.
    startWith(Driver::Sqlite, {answer(QStringLiteral("ana"), analystPassword)});
    QCOMPARE(userPanel(), QStringLiteral("Ana Pérez (analista)"));
    // Called by the fake each time it shows something, so this list records the panel as the
    // analyst would see it during each prompt or message.
    QStringList shownWhileAsked;
    (*fake_)->whileShown = [&] { shownWhileAsked << userPanel(); };
    (*fake_)->signInAnswers = {answer(QStringLiteral("ana"), QStringLiteral("mal")),
                               answer(QStringLiteral("ana"), analystPassword)};
    // A 20 ms idle time makes the lock fire while QTRY_COMPARE is polling; QTRY_COMPARE processes
    // events and waits up to its default timeout of five seconds.
    archiveSession()->setIdleInterval(std::chrono::milliseconds(20));
    // Three prompts: the start-up one, then after the lock the wrong password and the right one.
    QTRY_COMPARE((*fake_)->texts("signin").size(), 3);
    const SignInRequest& request = (*fake_)->signInRequests.back();
    // The lock prompt fixes the user to the one who was signed in, so the password cannot be used
    // to sign in as someone else.
    QVERIFY(request.fixedUser);
    QCOMPARE(request.userId, QStringLiteral("ana"));
    // The first prompt after the lock is shown while the panel reads "Sesión bloqueada"; once the
    // password is accepted, the panel shows Ana again.
    QCOMPARE(shownWhileAsked.first(), QStringLiteral("Sesión bloqueada"));
    // Only the wrong password gave a message; the successful unlock adds none.
    QCOMPARE((*fake_)->texts("message"), QStringList{QStringLiteral("Usuario o contraseña incorrectos.")});
    QCOMPARE(userPanel(), QStringLiteral("Ana Pérez (analista)"));

    // Locked again and not answered: the session ends.
    archiveSession()->setIdleInterval(std::chrono::milliseconds(20));
    // A fourth prompt with no answer queued, so it is cancelled.
    QTRY_COMPARE((*fake_)->texts("signin").size(), 4);
    // Polled as well, because the session may end after the prompt count has already changed.
    QTRY_COMPARE(userPanel(), QStringLiteral("Sin sesión"));
    // Cancelling the lock prompt leaves the session with no user at all, not only with the panel
    // changed.
    QVERIFY(!archiveSession()->user());
}

void ArchiveDeskTest::saveKeepsEveryVersionWithItsChangesAndReason_data()
{
    // The same driver rows, so saving is checked against both databases.
    signInNamesTheUserAndRefusalsAreTheArchives_data();
}

void ArchiveDeskTest::saveKeepsEveryVersionWithItsChangesAndReason()
{
    QFETCH(Driver, driver);
    startWith(driver, {answer(QStringLiteral("ana"), analystPassword)});
    // Inside the test's scratch folder, so every test starts without this file.
    const QString path = dir_->filePath(QStringLiteral("estudio.w8b"));
    // Fills the worked example, saves it to `path` and returns its study window, or null if that
    // failed.
    StudyEntryWindow* f = savedWorkedExample(path);
    QVERIFY(f);
    QCOMPARE((*fake_)->texts("error"), QStringList());
    // The file is exactly as without an archive, and it is version 1.
    QCOMPARE(readBytes(path), limdet::testing::workedExampleFileTypedHere());
    Archive& archive = *archiveSession()->archive();
    // archivedVersion is empty until a save has been archived; here it is set, and the first save
    // is number 1.
    const SavedVersion first = *f->document().archivedVersion();
    QCOMPARE(first.number, 1);
    // The archive keeps the very bytes that were written to the file.
    QCOMPARE(archive.version(first.study, 1).content, readBytes(path));
    // The reason is asked for only from version 2 on.
    QVERIFY2((*fake_)->reasonRequests.empty(), "the first version needs no reason");
    // An empty mark means the study counts as saved.
    QCOMPARE(modifiedMark(*main_), QString());

    // An edit; the reason prompt cancelled cancels the save.
    const QString before = f->responsesGrid->cells(1, 9);
    f->responsesGrid->setCells(1, 9, QStringLiteral("0,308"));
    main_->setModified(true);
    // No reason answer is queued, so the prompt is cancelled, and that cancels the whole save.
    click("spdguardar");
    // The prompt was still shown once, naming the study, the version the save would make (2) and
    // the single cell that changed.
    QCOMPARE((*fake_)->reasonRequests.size(), size_t(1));
    QCOMPARE((*fake_)->reasonRequests.back().study, first.study);
    QCOMPARE((*fake_)->reasonRequests.back().version, qint64(2));
    QCOMPARE((*fake_)->reasonRequests.back().changes, 1);
    // The cancelled save leaves the file as version 1, the study modified and no version 2 in the
    // archive.
    QCOMPARE(readBytes(path), limdet::testing::workedExampleFileTypedHere());
    QCOMPARE(modifiedMark(*main_), QStringLiteral("Modificado"));
    // The expected refusal is built with the study number, so the check does not depend on which
    // number the archive gave the study.
    QCOMPARE(messageOf([&] { archive.version(first.study, 2); }),
             QStringLiteral("No existe la versión 2 del estudio %1 en el archivo del laboratorio.").arg(first.study));
    QCOMPARE((*fake_)->texts("error"), QStringList());

    // Given a reason, version 2 holds the file's bytes, the changed cell
    // and the reason.
    (*fake_)->reasonAnswers = {Reason{QStringLiteral("transcription"), QStringLiteral("dígito cambiado")}};
    click("spdguardar");
    QCOMPARE((*fake_)->texts("error"), QStringList());
    // Version 2 exists now and is read back to see what it holds.
    const ArchivedVersion second = archive.version(first.study, 2);
    QCOMPARE(second.content, readBytes(path));
    // Version 2 differs from version 1's bytes, so its content comes from the edited file and not
    // from a copy of version 1.
    QVERIFY(second.content != limdet::testing::workedExampleFileTypedHere());
    QCOMPARE(second.reasonCode, std::optional<QString>(QStringLiteral("transcription")));
    QCOMPARE(second.reasonText, std::optional<QString>(QStringLiteral("dígito cambiado")));
    QCOMPARE(second.changes.size(), size_t(1));
    QCOMPARE(second.changes.front().kind, VersionChange::Kind::Cell);
    // Cell (1, 9) of the responses grid is recorded under the field name "response 9", with its
    // value before and after.
    QCOMPARE(second.changes.front().field, QStringLiteral("response 9"));
    QCOMPARE(second.changes.front().oldValue, before);
    QCOMPARE(second.changes.front().newValue, QStringLiteral("0,308"));
    QCOMPARE(second.userId, QStringLiteral("ana"));
    QCOMPARE(modifiedMark(*main_), QString());
    // The archive's own check of everything it has stored passes after two versions.
    QVERIFY(archive.verify().intact);
}

// Every way a save can fail leaves the file as it was, the archive
// consistent, the study modified, and says why in Spanish.
void ArchiveDeskTest::aSaveThatFailsKeepsTheOldFileAndTheStudyModified()
{
    // No answer is queued, so the start-up prompt is cancelled and the first save is tried with
    // nobody signed in.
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
    // Refused before anything is written: no file, one error asking the user to sign in, and the
    // study still modified.
    QVERIFY(!QFile::exists(path));
    QCOMPARE((*fake_)->texts("error").size(), 1);
    QVERIFY((*fake_)->texts("error").front().startsWith(
        QStringLiteral("Inicie sesión en el archivo del laboratorio para guardar")));
    QCOMPARE(modifiedMark(*main_), QStringLiteral("Modificado"));

    // An administrator may not save studies: the archive's refusal.
    (*fake_)->signInAnswers = {answer(QStringLiteral("admin"), adminPassword)};
    // An administrator session; the next save gets a second error, the archive's refusal, and
    // still no file.
    main_->archiveSignIn();
    (*fake_)->fileAnswers = {path};
    click("spdguardar");
    QCOMPARE((*fake_)->texts("error").size(), 2);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(modifiedMark(*main_), QStringLiteral("Modificado"));

    // A file that cannot be made (its folder is missing) is found before
    // the archive keeps anything: the next save is still the first version.
    (*fake_)->signInAnswers = {answer(QStringLiteral("ana"), analystPassword)};
    main_->archiveSignIn();
    // The folder no-existe is never created, so writing there fails.
    const QString nowhere = dir_->filePath(QStringLiteral("no-existe/estudio.w8b"));
    (*fake_)->fileAnswers = {nowhere};
    click("spdguardar");
    // A third error, and it does not say that the archive already keeps a version. Together with
    // isNew and the empty archivedVersion, this shows the archive stored nothing for this save.
    QCOMPARE((*fake_)->texts("error").size(), 3);
    QVERIFY2(!(*fake_)->texts("error").back().contains(QStringLiteral("El archivo del laboratorio ya guarda")),
             qPrintable((*fake_)->texts("error").back()));
    QCOMPARE(modifiedMark(*main_), QStringLiteral("Modificado"));
    QVERIFY(f->document().isNew());
    QVERIFY(!f->document().archivedVersion());

    (*fake_)->fileAnswers = {path};
    // Now to a path that can be written; the error count stays at 3.
    click("spdguardar");
    QCOMPARE((*fake_)->texts("error").size(), 3);
    // The save becomes version 1, and no reason is asked, which confirms the failed attempt left
    // no version behind.
    QCOMPARE(f->document().archivedVersion()->number, qint64(1));
    QVERIFY((*fake_)->reasonRequests.empty());
    // Study 1, version 1: the first study this test's archive holds.
    QCOMPARE(readBytes(path), archiveSession()->archive()->version(1, 1).content);
    // The archive's own check passes after the failed attempts and the good save.
    QVERIFY(archiveSession()->archive()->verify().intact);
}

void ArchiveDeskTest::openSaysWhetherTheFileIsAnArchivedVersion()
{
    // Ana signs in so that the worked example is saved as an archived version.
    startWith(Driver::Sqlite, {answer(QStringLiteral("ana"), analystPassword)});
    const QString path = dir_->filePath(QStringLiteral("estudio.w8b"));
    QVERIFY(savedWorkedExample(path));
    QVERIFY(QFile::exists(path));
    // Closes the study window, so the next Open starts without a study.
    main_->closeWindowCommand();
    QVERIFY(!main_->studyWindow());

    (*fake_)->fileAnswers = {path};
    // The fake file dialog gives back the saved path; the last message names the study and version
    // that match its bytes.
    main_->openStudy();
    QVERIFY(main_->studyWindow());
    QCOMPARE((*fake_)->texts("message").back(),
             QStringLiteral("Este archivo es una versión archivada: estudio 1, versión 1."));
    main_->closeWindowCommand();

    // The same study with one byte changed outside limdet.
    const QString changed = dir_->filePath(QStringLiteral("cambiado.w8b"));
    // Writes a copy of the saved file with one byte changed, and checks that it wrote something.
    QVERIFY(!writeChangedCopy(path, changed).isEmpty());
    (*fake_)->fileAnswers = {changed};
    // The changed bytes match no archived version, so Open says the file is not in the archive.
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
    // Inside the scratch folder, so the archive file does not exist yet and can be created.
    const QString file = dir_->filePath(QStringLiteral("laboratorio.sqlite"));
    // The answer the fake setup dialog returns: a new local archive at `file`, a 9-minute idle
    // time, and the first administrator's id, full name and password.
    ArchiveSetup setup;
    setup.settings.file = file;
    setup.settings.idleMinutes = 9;
    setup.createNew = true;
    setup.adminId = QStringLiteral("jefa");
    setup.adminFullName = QStringLiteral("Marta Ruiz");
    setup.adminPassword = adminPassword;
    (*fake_)->setupAnswers = {setup};
    (*fake_)->signInAnswers = {answer(QStringLiteral("jefa"), adminPassword)};
    // runGuarded reports whether the command ended without an error. On failure, the errors the
    // fake collected, joined by "|", become the failure text.
    QVERIFY2(runGuarded(main_.get(), [this] { main_->archiveSetup(); }),
             qPrintable((*fake_)->texts("error").join('|')));
    // The file was created, the settings now hold exactly setup.settings, and the new
    // administrator is signed in through the queued answer.
    QVERIFY(QFile::exists(file));
    QSettings settings;
    QCOMPARE(loadArchiveSettings(settings), std::optional<ArchiveSettings>(setup.settings));
    QCOMPARE(userPanel(), QStringLiteral("Marta Ruiz (administrador)"));

    // The same file again: the archive refuses, the settings stay.
    const ArchiveSettings kept = setup.settings;
    setup.settings.idleMinutes = 30;
    (*fake_)->setupAnswers = {setup};
    // createNew on a file that already exists is refused, and the command ends in an error.
    QVERIFY(!runGuarded(main_.get(), [this] { main_->archiveSetup(); }));
    // One error, the archive's refusal, and the stored settings still hold 9 minutes.
    QCOMPARE((*fake_)->texts("error").size(), 1);
    QCOMPARE(loadArchiveSettings(settings), std::optional<ArchiveSettings>(kept));

    // With a study open, setup is refused with a message before any setup dialog is shown.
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
    // A real dialog, not the fake one. The place contains markup, so it can be checked that the
    // place is shown as plain text and not rendered as markup.
    SignInDialog signIn({QStringLiteral("<b>lab</b>.sqlite"), QString(), false, true});
    // OK stays off until both the user id and the password have text.
    QPushButton* ok = signIn.buttons->button(QDialogButtonBox::Ok);
    QVERIFY(!ok->isEnabled());
    signIn.userIdEdit->setText(QStringLiteral(" ana "));
    QVERIFY(!ok->isEnabled());
    signIn.passwordEdit->setText(QStringLiteral("x"));
    QVERIFY(ok->isEnabled());
    QCOMPARE(signIn.passwordEdit->echoMode(), QLineEdit::Password);
    // The user id comes back without the spaces around it.
    QCOMPARE(signIn.answer().userId, QStringLiteral("ana"));
    // The server password field is shown for this request.
    QVERIFY(!signIn.serverPasswordEdit->isHidden());
    // Passes if any label shows the place's text with its markup as plain characters.
    bool placeShownPlain = false;
    for (const QLabel* label : signIn.findChildren<QLabel*>())
        placeShownPlain = placeShownPlain || (label->text().contains(QStringLiteral("<b>lab</b>.sqlite")) &&
                                              label->textFormat() == Qt::PlainText);
    QVERIFY(placeShownPlain);

    // OK is off until a reason is chosen.
    ReasonDialog reason({12, 3, 2});
    ok = reason.buttons->button(QDialogButtonBox::Ok);
    // The list has one entry more than reasonChoices().
    QCOMPARE(reason.reasonCombo->count(), int(reasonChoices().size()) + 1);
    QVERIFY(!ok->isEnabled());
    // Entries are found by their data code; "review" alone is enough to enable OK.
    reason.reasonCombo->setCurrentIndex(reason.reasonCombo->findData(QStringLiteral("review")));
    QVERIFY(ok->isEnabled());
    // "other" turns OK off again until a text explains it.
    reason.reasonCombo->setCurrentIndex(reason.reasonCombo->findData(QStringLiteral("other")));
    QVERIFY2(!ok->isEnabled(), "another reason must be explained");
    reason.reasonTextEdit->setText(QStringLiteral("repetida"));
    QVERIFY(ok->isEnabled());
    // The answer carries the code and the explanation text.
    QCOMPARE(reason.answer().code, QStringLiteral("other"));
    QCOMPARE(reason.answer().text, QStringLiteral("repetida"));

    // With no settings given, the dialog starts on a new local archive.
    ArchiveSetupDialog setup(std::nullopt);
    QVERIFY(setup.localRadio->isChecked());
    QVERIFY(setup.createCheck->isChecked());
    setup.fileEdit->setText(QStringLiteral("/tmp/lab.sqlite"));
    setup.adminIdEdit->setText(QStringLiteral("jefa"));
    setup.adminNameEdit->setText(QStringLiteral("Marta Ruiz"));
    setup.adminPasswordEdit->setText(adminPassword);
    // The repeated password has one extra character, so the two passwords differ.
    setup.adminPasswordRepeatEdit->setText(adminPassword + QStringLiteral("x"));
    // accept() is called directly without exec(), so result() shows whether the dialog accepted:
    // Rejected with the mismatch message, then Accepted once the two passwords match.
    setup.accept();
    QCOMPARE(setup.result(), int(QDialog::Rejected));
    QCOMPARE((*fake_)->texts("message"), QStringList{QStringLiteral("Las dos contraseñas no coinciden.")});
    setup.adminPasswordRepeatEdit->setText(adminPassword);
    setup.accept();
    QCOMPARE(setup.result(), int(QDialog::Accepted));
    QCOMPARE(setup.answer().adminPassword, adminPassword);
    // Switching to a server turns off the administrator fields; the answer reports the server kind
    // and the default database name "limdet".
    setup.serverRadio->setChecked(true);
    QVERIFY(!setup.adminIdEdit->isEnabled());
    QCOMPARE(setup.answer().settings.kind, ArchiveLocation::Kind::Server);
    QCOMPARE(setup.answer().settings.database, QStringLiteral("limdet"));
}

// "Cambiar contraseña…" is there for whoever is signed in, "Cuentas…" for
// an administrator; neither without a session or while it is locked.
void ArchiveDeskTest::theAccountItemsFollowWhoIsSignedIn()
{
    using Items = std::pair<bool, bool>;
    // Before any session, both items are off.
    QCOMPARE(accountItems(), Items(false, false));
    startWith(Driver::Sqlite, {answer(QStringLiteral("ana"), analystPassword)});
    // An analyst gets only the password item; an administrator gets both.
    QCOMPARE(accountItems(), Items(true, false));
    (*fake_)->signInAnswers = {answer(QStringLiteral("admin"), adminPassword)};
    main_->archiveSignIn();
    QCOMPARE(accountItems(), Items(true, true));

    // While the idle lock asks for the password, nothing; then as before.
    std::vector<Items> whileLocked;
    (*fake_)->whileShown = [&] { whileLocked.push_back(accountItems()); };
    (*fake_)->signInAnswers = {answer(QStringLiteral("admin"), adminPassword)};
    archiveSession()->setIdleInterval(std::chrono::milliseconds(20));
    // One prompt during the lock, with both items off; both are back once the admin's password is
    // accepted.
    QTRY_COMPARE(whileLocked.size(), size_t(1));
    QCOMPARE(whileLocked.front(), Items(false, false));
    QCOMPARE(accountItems(), Items(true, true));
    (*fake_)->whileShown = nullptr;
    // A long idle time again, so no further lock fires during the rest of this test.
    archiveSession()->setIdleInterval(std::chrono::minutes(15));

    // "Iniciar sesión…" cancelled: nobody, nothing.
    main_->archiveSignIn();
    QCOMPARE(accountItems(), Items(false, false));
}

// The administrator's dialog lists the accounts with their state; create,
// unlock, reset and deactivate work on the chosen one and are recorded; a
// refusal is the archive's message; their own account cannot be deactivated.
void ArchiveDeskTest::anAdministratorManagesAccountsInTheirDialog()
{
    // The administrator signs in to manage the accounts.
    startWith(Driver::Sqlite, {answer(QStringLiteral("admin"), adminPassword)});
    {
        // Ana's account locked by five wrong passwords elsewhere.
        auto elsewhere = Archive::open(place_->location());
        for (int attempt = 0; attempt < 5; ++attempt)
            messageOf([&] { elsewhere->signIn(QStringLiteral("ana"), QStringLiteral("equivocada")); });
    }
    // The trail length before the dialog, so only entries made by the dialog's actions are
    // compared afterwards.
    const auto entriesBefore = archiveSession()->archive()->trail().size();
    QStringList rowsSeen;
    // Each row of the accounts table as its cells joined by "|".
    const auto rows = [](const AccountsDialog& dialog) {
        QStringList texts;
        for (int row = 0; row < dialog.accountsTable->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < dialog.accountsTable->columnCount(); ++column)
                cells << dialog.accountsTable->item(row, column)->text();
            texts << cells.join(QLatin1Char('|'));
        }
        return texts;
    };
    // Selects the row whose first cell equals userId; if no row matches, the selection stays as it
    // was.
    const auto choose = [](AccountsDialog& dialog, const QString& userId) {
        for (int row = 0; row < dialog.accountsTable->rowCount(); ++row)
            if (dialog.accountsTable->item(row, 0)->text() == userId)
                dialog.accountsTable->selectRow(row);
    };
    QStringList buttonsFor;
    // One letter per button, in the order deactivate, unlock, reset, with "-" for each that is
    // off.
    const auto buttonStates = [](const AccountsDialog& dialog) {
        return QStringLiteral("%1%2%3").arg(dialog.deactivateButton->isEnabled() ? "D" : "-",
                                            dialog.unlockButton->isEnabled() ? "U" : "-",
                                            dialog.resetButton->isEnabled() ? "R" : "-");
    };
    (*fake_)->onDialog = [&](QDialog& shown) {
        // Throws std::bad_cast if the dialog shown is not the accounts dialog.
        auto& dialog = dynamic_cast<AccountsDialog&>(shown);
        // Two rows at opening; five are seen in all, after the three appended at the end.
        rowsSeen = rows(dialog);
        buttonsFor << buttonStates(dialog);
        choose(dialog, QStringLiteral("admin"));
        buttonsFor << buttonStates(dialog);
        choose(dialog, QStringLiteral("ana"));
        buttonsFor << buttonStates(dialog);
        // Unlocks Ana. Then two accounts are created: luis succeeds, and a second "ana" is refused
        // as a duplicate id with a message.
        dialog.unlockButton->click();
        (*fake_)->newAccountAnswers = {NewAccountAnswer{QStringLiteral("luis"), QStringLiteral("Luis Gómez"),
                                                        Role::Reviewer, QStringLiteral("inicial-123")},
                                       NewAccountAnswer{QStringLiteral("ana"), QStringLiteral("Otra Ana"),
                                                        Role::Analyst, QStringLiteral("inicial-123")}};
        // Each click takes the next queued new-account answer.
        dialog.createButton->click();
        dialog.createButton->click();
        choose(dialog, QStringLiteral("luis"));
        (*fake_)->passwordAnswers = {PasswordAnswer{QString(), QStringLiteral("temporal-99")}};
        // Resets the password of the selected account, luis; the first member of the answer is
        // left empty for a reset.
        dialog.resetButton->click();
        choose(dialog, QStringLiteral("ana"));
        (*fake_)->yesNoAnswers = {false, true};
        // The first confirmation is answered no and the second yes, so Ana is deactivated once.
        dialog.deactivateButton->click();
        dialog.deactivateButton->click();
        buttonsFor << buttonStates(dialog);
        rowsSeen << rows(dialog);
        // The dialog is closed with Rejected once the actions are done.
        return int(QDialog::Rejected);
    };
    main_->archiveAccounts();
    QCOMPARE((*fake_)->texts("dialog"), QStringList{QStringLiteral("Cuentas")});
    // Ana's row goes from "sí|sí" to "no|no" in the fourth and fifth columns after the unlock and
    // the deactivation, and luis is listed after the existing accounts.
    QCOMPARE(rowsSeen, QStringList({"admin|Administradora|administrador|sí|no|no", "ana|Ana Pérez|analista|sí|sí|no",
                                    "admin|Administradora|administrador|sí|no|no", "ana|Ana Pérez|analista|no|no|no",
                                    "luis|Luis Gómez|revisor|sí|no|sí"}));
    // Nothing chosen; the administrator (not deactivated); Ana, locked; Ana deactivated.
    QCOMPARE(buttonsFor, QStringList({"---", "--R", "DUR", "---"}));
    // Only the duplicate "ana" gave a message; the other actions succeeded without one.
    QCOMPARE((*fake_)->texts("message"),
             QStringList{QStringLiteral("Ya existe la cuenta ana: un identificador de usuario no se usa dos veces.")});
    QCOMPARE((*fake_)->passwordRequests.back().purpose, PasswordRequest::Purpose::Reset);
    QCOMPARE((*fake_)->passwordRequests.back().userId, QStringLiteral("luis"));
    // The deactivation question names the account's id and full name.
    QVERIFY((*fake_)->texts("question").front().startsWith(QStringLiteral("¿Desactivar la cuenta ana (Ana Pérez)?")));

    QStringList recorded;
    const std::vector<TrailEntry> trail = archiveSession()->archive()->trail();
    // Starts at the saved count, so only the dialog's entries are listed. There are four, each by
    // admin; the declined deactivation and the refused duplicate recorded nothing.
    for (auto entry = trail.begin() + static_cast<std::ptrdiff_t>(entriesBefore); entry != trail.end(); ++entry)
        recorded << entry->action + QLatin1Char(' ') + entry->userId;
    QCOMPARE(recorded, QStringList({"account.unlocked admin", "account.created admin", "account.password_reset admin",
                                    "account.deactivated admin"}));
    // The archive's own check still passes after the account changes.
    QVERIFY(archiveSession()->archive()->verify().intact);
}

// A new account signs in with its provisional password and must choose its
// own before anything else: a refused one is said, cancelling signs it out.
// "Cambiar contraseña…" asks the current password too.
void ArchiveDeskTest::aProvisionalPasswordIsChangedBeforeAnyWork()
{
    // The administrator makes luis directly in the archive with a provisional password.
    startWith(Driver::Sqlite, {answer(QStringLiteral("admin"), adminPassword)});
    // Queued next are the provisional sign-in and two password answers. The first, "corta" (5
    // characters), is below the 8 the archive requires; the second is nullopt and cancels.
    archiveSession()->archive()->createAccount(QStringLiteral("luis"), QStringLiteral("Luis Gómez"), Role::Reviewer,
                                               QStringLiteral("inicial-123"));
    (*fake_)->signInAnswers = {answer(QStringLiteral("luis"), QStringLiteral("inicial-123"))};
    (*fake_)->passwordAnswers = {PasswordAnswer{QString(), QStringLiteral("corta")}, std::nullopt};
    QStringList panelWhileAsked;
    (*fake_)->whileShown = [&] { panelWhileAsked << userPanel(); };
    // Signing in with the provisional password leads straight to a forced password prompt for
    // luis.
    main_->archiveSignIn();
    (*fake_)->whileShown = nullptr;
    // Two forced prompts: the short password is refused with one message, and the cancel on the
    // second prompt signs luis out.
    QCOMPARE((*fake_)->passwordRequests.size(), size_t(2));
    QCOMPARE((*fake_)->passwordRequests.front().purpose, PasswordRequest::Purpose::Forced);
    QCOMPARE((*fake_)->passwordRequests.front().userId, QStringLiteral("luis"));
    QCOMPARE((*fake_)->texts("message"),
             QStringList{QStringLiteral("La contraseña debe tener al menos 8 caracteres.")});
    // During the forced prompts the panel never showed luis as signed in.
    QVERIFY2(!panelWhileAsked.contains(QStringLiteral("Luis Gómez (revisor)")), "nobody works before the change");
    QCOMPARE(userPanel(), QStringLiteral("Sin sesión"));
    // After the cancel, the account must still change its password.
    QCOMPARE(archiveSession()->archive()->account(QStringLiteral("luis"))->mustChangePassword, true);

    (*fake_)->signInAnswers = {answer(QStringLiteral("luis"), QStringLiteral("inicial-123"))};
    (*fake_)->passwordAnswers = {PasswordAnswer{QString(), QStringLiteral("definitiva-1")}};
    // This time the new password is 12 characters and is accepted: luis is signed in and the flag
    // is cleared.
    main_->archiveSignIn();
    QCOMPARE(userPanel(), QStringLiteral("Luis Gómez (revisor)"));
    QCOMPARE(archiveSession()->archive()->account(QStringLiteral("luis"))->mustChangePassword, false);

    (*fake_)->shown.clear();
    (*fake_)->passwordAnswers = {PasswordAnswer{QStringLiteral("otra-cosa"), QStringLiteral("nueva-clave-2")},
                                 PasswordAnswer{QStringLiteral("definitiva-1"), QStringLiteral("nueva-clave-2")}};
    // The wrong current password is refused and the prompt comes again; the right current password
    // changes it.
    main_->archiveChangePassword();
    QCOMPARE((*fake_)->passwordRequests.back().purpose, PasswordRequest::Purpose::Own);
    QCOMPARE((*fake_)->texts("message"),
             QStringList({QStringLiteral("La contraseña actual no es correcta; no se cambió la contraseña."),
                          QStringLiteral("Se cambió la contraseña.")}));
    // The change is the last entry in the trail.
    QCOMPARE(actionsOf(*archiveSession()->archive()).back(), QStringLiteral("account.password_changed"));
    // Another Archive on the same place signs in with the new password; messageOf returns "(no
    // error)" when the call throws nothing.
    auto elsewhere = Archive::open(place_->location());
    QCOMPARE(messageOf([&] { elsewhere->signIn(QStringLiteral("luis"), QStringLiteral("nueva-clave-2")); }),
             QStringLiteral("(no error)"));
}

// The reason prompt ended by an error (not answered, not cancelled): the
// idle time runs again and locks the session.
void ArchiveDeskTest::theReasonPromptEndedByAnErrorLetsTheSessionLockAgain()
{
    // Saves version 1, then edits a cell so that the next Save needs a reason.
    startWith(Driver::Sqlite, {answer(QStringLiteral("ana"), analystPassword)});
    StudyEntryWindow* f = savedWorkedExample(dir_->filePath(QStringLiteral("estudio.w8b")));
    QVERIFY(f);
    f->responsesGrid->setCells(1, 9, QStringLiteral("0,308"));
    main_->setModified(true);
    // Throws once, and only after a reason request exists, which means while the reason prompt is
    // shown.
    bool failOnce = true;
    (*fake_)->whileShown = [&] {
        if (failOnce && !(*fake_)->reasonRequests.empty()) {
            failOnce = false;
            throw std::runtime_error("fallo del dialogo");
        }
    };
    click("spdguardar");
    // The exception's text reaches the user as an error with a period added; the study stays
    // modified.
    QCOMPARE((*fake_)->texts("error"), QStringList{QStringLiteral("fallo del dialogo.")});
    QCOMPARE(modifiedMark(*main_), QStringLiteral("Modificado"));
    // The prompt count so far, so the check below waits for exactly one more prompt.
    const auto asked = (*fake_)->texts("signin").size();
    (*fake_)->signInAnswers = {answer(QStringLiteral("ana"), analystPassword)};
    // After the error, the idle timer runs again and locks the session.
    archiveSession()->setIdleInterval(std::chrono::milliseconds(20));
    QTRY_COMPARE((*fake_)->texts("signin").size(), asked + 1);
    // A fixed-user prompt, so it is the lock asking for the password and not a fresh sign-in.
    QVERIFY((*fake_)->signInRequests.back().fixedUser);
}

// The server stops during the session: Save says so in Spanish, the file
// and the archive keep what they had and the study stays modified; once
// the server is back the same Save reaches it and keeps the version.
void ArchiveDeskTest::aServerThatGoesAwayDuringASaveKeepsTheStudyAndIsReachedAgain()
{
    // A PostgreSQL server of the test's own, which the test can halt and resume.
    limdet::testing::OwnServer server;
    startOn(server.location(), {answer(QStringLiteral("ana"), analystPassword)});
    QCOMPARE(userPanel(), QStringLiteral("Ana Pérez (analista)"));
    const QString path = dir_->filePath(QStringLiteral("estudio.w8b"));
    StudyEntryWindow* f = savedWorkedExample(path);
    QVERIFY(f);
    // The bytes of version 1, to show that the failed save leaves them untouched.
    const QByteArray first = readBytes(path);

    f->responsesGrid->setCells(1, 9, QStringLiteral("0,308"));
    main_->setModified(true);
    // The server stops before the save, so reaching it fails during the save.
    QVERIFY(server.halt());
    (*fake_)->reasonAnswers = {Reason{QStringLiteral("transcription"), QString()}};
    // Only a reason code is given; a reason other than "other" needs no text.
    click("spdguardar");
    const QStringList errors = (*fake_)->texts("error");
    QCOMPARE(errors.size(), 1);
    // The error starts with the archive's refusal and the connection failure, naming the server by
    // location().description().
    QVERIFY2(errors.front().startsWith(QStringLiteral("No se guardó la versión en el archivo del laboratorio. No se "
                                                      "pudo conectar con %1")
                                           .arg(server.location().description())),
             qPrintable(errors.front()));
    // File, modified mark and session are as before the failed save.
    QCOMPARE(readBytes(path), first);
    QCOMPARE(modifiedMark(*main_), QStringLiteral("Modificado"));
    QCOMPARE(userPanel(), QStringLiteral("Ana Pérez (analista)"));

    // The first reason answer was used up by the failed save, so another is queued.
    QVERIFY(server.resume());
    (*fake_)->reasonAnswers = {Reason{QStringLiteral("transcription"), QString()}};
    click("spdguardar");
    // Still one error: the second save succeeded.
    QCOMPARE((*fake_)->texts("error").size(), 1);
    QCOMPARE(modifiedMark(*main_), QString());
    const SavedVersion second = *f->document().archivedVersion();
    QCOMPARE(second.number, qint64(2));
    QCOMPARE(archiveSession()->archive()->version(second.study, 2).content, readBytes(path));
    // Counted straight in the server's table: 2 rows means the failed save left no partial version
    // behind.
    QCOMPARE(server.raw()->scalar(QStringLiteral("SELECT count(*) FROM versions")).toInt(), 2);
    QVERIFY(archiveSession()->archive()->verify().intact);
}

// The idle lock asks the password while the server is away: the message
// says so and the password is asked again (no error escapes); cancelled,
// the session ends, and once the server is back the user signs in again.
void ArchiveDeskTest::aServerAwayWhileTheSessionIsLockedIsAskedAgain()
{
    // Same halt-and-resume server, this time halted while the session is locked.
    limdet::testing::OwnServer server;
    startOn(server.location(), {answer(QStringLiteral("ana"), analystPassword)});
    QCOMPARE(userPanel(), QStringLiteral("Ana Pérez (analista)"));
    // The server is down before the idle lock fires.
    QVERIFY(server.halt());
    (*fake_)->shown.clear();
    (*fake_)->signInAnswers = {answer(QStringLiteral("ana"), analystPassword)};
    archiveSession()->setIdleInterval(std::chrono::milliseconds(20));
    // Passes once the count reaches 2, the start-up prompt plus the lock prompt; the right
    // password still cannot be checked while the server is down.
    QTRY_COMPARE((*fake_)->texts("signin").size(), 2);
    // With the answers used up, the next prompt is cancelled and the session ends.
    QTRY_COMPARE(userPanel(), QStringLiteral("Sin sesión"));
    const QStringList messages = (*fake_)->texts("message");
    QVERIFY(!messages.isEmpty());
    // The connection failure is shown as a message naming the server, not as an error; no error is
    // recorded.
    QVERIFY2(
        messages.front().startsWith(QStringLiteral("No se pudo conectar con %1").arg(server.location().description())),
        qPrintable(messages.front()));
    QCOMPARE((*fake_)->texts("error"), QStringList());

    QVERIFY(server.resume());
    // A long idle time again, so no lock fires during the sign-in below.
    archiveSession()->setIdleInterval(std::chrono::minutes(15));
    (*fake_)->signInAnswers = {answer(QStringLiteral("ana"), analystPassword)};
    // With the server back, the same password signs Ana in again.
    main_->archiveSignIn();
    QCOMPARE(userPanel(), QStringLiteral("Ana Pérez (analista)"));
}

// The password and account dialogs: OK only with every entry, the two new
// passwords must match; the setup dialog shows and gives the TLS mode and
// the authority's certificate.
void ArchiveDeskTest::thePasswordAccountAndTlsDialogsAskForWhatTheyNeed()
{
    // A real dialog for changing one's own password.
    PasswordDialog own({PasswordRequest::Purpose::Own, QStringLiteral("ana")});
    QPushButton* ok = own.buttons->button(QDialogButtonBox::Ok);
    own.newEdit->setText(QStringLiteral("nueva-clave"));
    own.repeatEdit->setText(QStringLiteral("nueva-clave"));
    // New and repeated passwords alone are not enough; the current one is also needed.
    QVERIFY2(!ok->isEnabled(), "the current password is needed");
    own.currentEdit->setText(QStringLiteral("actual"));
    QVERIFY(ok->isEnabled());
    // All three fields hide what is typed.
    for (const QLineEdit* edit : {own.currentEdit, own.newEdit, own.repeatEdit})
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
    // The repeat differs only in the case of its last letter, which is enough for the check to
    // reject it.
    own.repeatEdit->setText(QStringLiteral("nueva-clavE"));
    // Called without exec(): Rejected with a message while the two passwords differ, Accepted once
    // they match.
    own.accept();
    QCOMPARE(own.result(), int(QDialog::Rejected));
    QCOMPARE((*fake_)->texts("message"), QStringList{QStringLiteral("Las dos contraseñas no coinciden.")});
    own.repeatEdit->setText(QStringLiteral("nueva-clave"));
    own.accept();
    QCOMPARE(own.result(), int(QDialog::Accepted));
    QCOMPARE(own.answer().currentPassword, QStringLiteral("actual"));
    QCOMPARE(own.answer().newPassword, QStringLiteral("nueva-clave"));

    // The forced change hides the current-password field; a one-character password still enables
    // OK, so the dialog does not check length.
    PasswordDialog forced({PasswordRequest::Purpose::Forced, QStringLiteral("<b>luis</b>")});
    QVERIFY(forced.currentEdit->isHidden());
    forced.newEdit->setText(QStringLiteral("x"));
    forced.repeatEdit->setText(QStringLiteral("x"));
    QVERIFY(forced.buttons->button(QDialogButtonBox::Ok)->isEnabled());
    bool userShownPlain = false;
    // The user id, which contains markup, is shown as plain text.
    for (const QLabel* label : forced.findChildren<QLabel*>())
        userShownPlain = userShownPlain || (label->text().contains(QStringLiteral("<b>luis</b>")) &&
                                            label->textFormat() == Qt::PlainText);
    QVERIFY(userShownPlain);

    // Three roles to choose from; OK stays off until the repeated password is typed.
    NewAccountDialog account;
    ok = account.buttons->button(QDialogButtonBox::Ok);
    QCOMPARE(account.roleCombo->count(), 3);
    account.userIdEdit->setText(QStringLiteral(" luis "));
    account.fullNameEdit->setText(QStringLiteral("Luis Gómez"));
    account.passwordEdit->setText(QStringLiteral("inicial-123"));
    QVERIFY(!ok->isEnabled());
    account.repeatEdit->setText(QStringLiteral("inicial-123"));
    QVERIFY(ok->isEnabled());
    // The role is picked by its shown text "revisor"; the answer gives Role::Reviewer and the user
    // id without its surrounding spaces.
    account.roleCombo->setCurrentIndex(account.roleCombo->findText(QStringLiteral("revisor")));
    QCOMPARE(account.answer().userId, QStringLiteral("luis"));
    QCOMPARE(account.answer().role, Role::Reviewer);

    // Server settings with a TLS mode and a CA file, used to check that the dialog shows them and
    // gives them back unchanged.
    ArchiveSettings server;
    server.kind = ArchiveLocation::Kind::Server;
    server.host = QStringLiteral("servidor");
    server.database = QStringLiteral("lab");
    server.user = QStringLiteral("limdet_app");
    server.tlsMode = QStringLiteral("verify-full");
    server.tlsCaFile = QStringLiteral("/etc/limdet/ca.crt");
    // Opened on these settings, the dialog shows the TLS mode and CA file, and its answer equals
    // the settings it was given.
    ArchiveSetupDialog setup(server);
    QCOMPARE(setup.tlsCombo->currentData().toString(), QStringLiteral("verify-full"));
    QCOMPARE(setup.caFileEdit->text(), QStringLiteral("/etc/limdet/ca.crt"));
    QCOMPARE(setup.answer().settings, server);
    // Choosing another TLS mode changes only that field of the answer.
    setup.tlsCombo->setCurrentIndex(setup.tlsCombo->findData(QStringLiteral("require")));
    QCOMPARE(setup.answer().settings.tlsMode, QStringLiteral("require"));
    // A dialog with no settings starts on "prefer".
    QCOMPARE(ArchiveSetupDialog(std::nullopt).tlsCombo->currentData().toString(), QStringLiteral("prefer"));
}

// Creates the application object and runs every test slot of the class. The moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(ArchiveDeskTest)
#include "archive_desk_test.moc"
