// The lab archive against SQLite and against a real PostgreSQL server (the
// test run starts it: fixture archive_postgres in tests/archive). The same
// cases run on both drivers.
#include "archive/archive.h"
#include "archive/archive_error.h"
#include "archive/schema.h"
#include "archive/trail_entry.h"
#include "core/cp1252.h"

#include "archive_places.h"
#include "scratch_files.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimeZone>
#include <QVariant>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>

// Texts in the messages of failed checks.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

using namespace limdet;
using limdet::testing::Driver;
using limdet::testing::messageOf;
using limdet::testing::postgresConnection;
using limdet::testing::postgresFolder;
using limdet::testing::RawConnection;
using limdet::testing::ScratchFolder;
using limdet::testing::ScratchPlace;

namespace {

// These passwords are used both to create accounts and to sign in later. The analyst's is the one
// set after her first password is changed.
const QString adminPassword = QStringLiteral("clave-del-admin");
const QString analystPassword = QStringLiteral("clave-de-ana-1");

// Every character of Windows-1252 from the space up, as UTF-8 text.
QString cp1252Characters(int first)
{
    // Builds every byte value from first to 0xFF, then converts the bytes from Windows-1252 to
    // UTF-8.
    std::string bytes;
    for (int byte = first; byte <= 0xFF; ++byte)
        bytes += static_cast<char>(byte);
    return QString::fromStdString(cp1252ToUtf8(bytes));
}

// Texts an attacker or an unlucky analyst might type.
const QString awkwardName = QStringLiteral("O'Brien \"Ana\"; DROP TABLE trail; -- ") + cp1252Characters(0x20);

class ArchiveTest : public ::testing::TestWithParam<Driver> {
protected:
    ScratchPlace place{GetParam()};
    // Local 10:15:30.250 at +3600 s is 09:15:30.250 UTC. The milliseconds check that the recorded
    // time keeps them.
    QDateTime clockTime = QDateTime(QDate(2026, 3, 9), QTime(10, 15, 30, 250), QTimeZone(3600));
    // Reads clockTime at every call, so a test that moves clockTime changes what the archive
    // records next.
    ArchiveClock clock = [this] { return clockTime; };

    std::unique_ptr<Archive> createArchive()
    {
        return Archive::create(place.location(), QStringLiteral("admin"), QStringLiteral("Administradora"),
                               adminPassword, clock);
    }
    // An archive with an analyst "ana" signed in, her password already changed.
    std::unique_ptr<Archive> archiveWithAnalyst(const QString& fullName = QStringLiteral("Ana Pérez"))
    {
        // The administrator creates the account, then signs out, so the analyst's sign-in starts
        // from no session.
        auto archive = createArchive();
        archive->signIn(QStringLiteral("admin"), adminPassword);
        archive->createAccount(QStringLiteral("ana"), fullName, Role::Analyst, QStringLiteral("inicial-123"));
        archive->signOut();
        archive->signIn(QStringLiteral("ana"), QStringLiteral("inicial-123"));
        // A new account must change its password before anything else. After this, the analyst is
        // signed in and may save.
        archive->changeOwnPassword(QStringLiteral("inicial-123"), analystPassword);
        return archive;
    }
    // The action codes of the whole trail, oldest first.
    std::vector<QString> actions(const Archive& archive) const
    {
        std::vector<QString> codes;
        for (const TrailEntry& entry : archive.trail())
            codes.push_back(entry.action);
        return codes;
    }
};

} // namespace

TEST_P(ArchiveTest, CreatedWithItsFirstAdministratorAndAnIntactChain)
{
    {
        auto archive = createArchive();
        // The first administrator is created with a password chosen at creation, so no change is
        // demanded of it.
        const auto admin = archive->account(QStringLiteral("admin"));
        ASSERT_TRUE(admin);
        EXPECT_EQ(admin->role, Role::Administrator);
        EXPECT_FALSE(admin->mustChangePassword);
        EXPECT_EQ(actions(*archive), (std::vector<QString>{"archive.created", "account.created"}));
        const auto trail = archive->trail();
        // The chain starts from chainStart(), and each entry's previousHash is the hash of the
        // entry before it.
        EXPECT_EQ(trail[0].previousHash, chainStart());
        EXPECT_EQ(trail[1].previousHash, trail[0].hash);
        EXPECT_EQ(trail[0].utc, QStringLiteral("2026-03-09T09:15:30.250Z"));
        EXPECT_EQ(trail[0].utcOffsetSeconds, 3600);
        // verify walks every entry. Its head hash is the last entry's hash.
        const ArchiveVerdict verdict = archive->verify();
        EXPECT_TRUE(verdict.intact) << verdict.text().toStdString();
        EXPECT_EQ(verdict.entriesChecked, 2);
        EXPECT_EQ(verdict.headHash, trail[1].hash);
    }
    // Opened again, as it was; a second archive is not made over it.
    auto reopened = Archive::open(place.location(), clock);
    EXPECT_EQ(reopened->trail().size(), 2u);
    EXPECT_FALSE(reopened->currentUser());
    // Creating over an existing archive is refused. SQLite and PostgreSQL give different opening
    // words, so the expected start depends on the driver.
    EXPECT_TRUE(messageOf([&] { createArchive(); }).startsWith(GetParam() == Driver::Sqlite ? "Ya existe" : "la base"))
        << messageOf([&] { createArchive(); }).toStdString();
    // The refused creation wrote nothing: the trail still has its two entries.
    EXPECT_EQ(Archive::open(place.location(), clock)->trail().size(), 2u);
}

TEST_P(ArchiveTest, PasswordsAreKeptAsArgon2idHashesAndChecked)
{
    auto archive = createArchive();
    // Reads the stored hash straight from the table, past the archive's own code.
    const QString stored =
        place.raw()
            ->scalar(QStringLiteral("SELECT password_hash FROM accounts WHERE user_id = ?"), {"admin"})
            .toString();
    // The stored value is an encoded Argon2id hash, and the password text appears nowhere in it.
    EXPECT_TRUE(stored.startsWith(QStringLiteral("$argon2id$"))) << stored.toStdString();
    EXPECT_FALSE(stored.contains(adminPassword));

    // A wrong password and an unknown user read the same.
    EXPECT_EQ(messageOf([&] { archive->signIn(QStringLiteral("admin"), QStringLiteral("clave-del-Admin")); }),
              QStringLiteral("Usuario o contraseña incorrectos."));
    EXPECT_EQ(messageOf([&] { archive->signIn(QStringLiteral("nadie"), adminPassword); }),
              QStringLiteral("Usuario o contraseña incorrectos."));
    // Neither failed attempt leaves a session open.
    EXPECT_FALSE(archive->currentUser());
    archive->signIn(QStringLiteral("admin"), adminPassword);
    ASSERT_TRUE(archive->currentUser());
    EXPECT_EQ(archive->currentUser()->fullName, QStringLiteral("Administradora"));
    // A successful sign-in sets the failed-attempt count, raised by the wrong password above, back
    // to 0.
    EXPECT_EQ(archive->account(QStringLiteral("admin"))->failedAttempts, 0);
    // Every attempt is recorded.
    EXPECT_EQ(actions(*archive), (std::vector<QString>{"archive.created", "account.created", "session.refused",
                                                       "session.refused", "session.signed_in"}));
    // A new password follows the rule.
    EXPECT_EQ(messageOf([&] { archive->changeOwnPassword(adminPassword, QStringLiteral("corta")); }),
              QStringLiteral("La contraseña debe tener al menos 8 caracteres."));
}

TEST_P(ArchiveTest, FiveWrongPasswordsLockTheAccountUntilAnAdministratorUnlocksIt)
{
    auto archive = archiveWithAnalyst();
    archive->signOut();
    const QString ana = QStringLiteral("ana");
    // Attempts 1 to 4 are refused with the plain message and leave the account unlocked.
    for (int attempt = 1; attempt <= 4; ++attempt) {
        EXPECT_EQ(messageOf([&] { archive->signIn(ana, QStringLiteral("equivocada")); }),
                  QStringLiteral("Usuario o contraseña incorrectos."));
        EXPECT_FALSE(archive->account(ana)->locked) << attempt;
    }
    // The fifth wrong attempt locks the account. The message adds the lock notice, and
    // account.locked becomes the last trail entry.
    EXPECT_EQ(messageOf([&] { archive->signIn(ana, QStringLiteral("equivocada")); }),
              QStringLiteral("Usuario o contraseña incorrectos. La cuenta ana está bloqueada; solo un administrador "
                             "puede desbloquearla."));
    EXPECT_TRUE(archive->account(ana)->locked);
    EXPECT_EQ(actions(*archive).back(), QStringLiteral("account.locked"));
    // The right password no longer opens it.
    EXPECT_EQ(messageOf([&] { archive->signIn(ana, analystPassword); }),
              QStringLiteral("La cuenta ana está bloqueada; solo un administrador puede desbloquearla."));

    // Only an administrator may unlock. Unlocking also sets the failed-attempt count back to 0, as
    // checked after the analyst signs in again.
    archive->signIn(QStringLiteral("admin"), adminPassword);
    archive->unlockAccount(ana);
    archive->signOut();
    archive->signIn(ana, analystPassword);
    EXPECT_EQ(archive->currentUser()->userId, ana);
    EXPECT_EQ(archive->account(ana)->failedAttempts, 0);
    EXPECT_TRUE(archive->verify().intact);
}

TEST_P(ArchiveTest, OnlyAdministratorsManageAccountsAndTheyNeverSaveStudies)
{
    auto archive = archiveWithAnalyst();
    // The analyst is still signed in from archiveWithAnalyst, so both account actions are refused
    // for her role.
    EXPECT_EQ(messageOf([&] {
                  archive->createAccount(QStringLiteral("luis"), QStringLiteral("Luis"), Role::Reviewer,
                                         QStringLiteral("inicial-123"));
              }),
              QStringLiteral("Solo un administrador puede gestionar las cuentas."));
    EXPECT_EQ(messageOf([&] { archive->unlockAccount(QStringLiteral("ana")); }),
              QStringLiteral("Solo un administrador puede gestionar las cuentas."));

    archive->signOut();
    archive->signIn(QStringLiteral("admin"), adminPassword);
    // The administrator role may never save a study, even a new one.
    EXPECT_EQ(messageOf([&] { archive->saveVersion(std::nullopt, "estudio", {}, {}); }),
              QStringLiteral("Un administrador gestiona las cuentas, pero no guarda ni cambia estudios."));
    // A user ID is never given twice.
    EXPECT_EQ(messageOf([&] {
                  // An ID already in use is refused, whatever the other fields say.
                  archive->createAccount(QStringLiteral("ana"), QStringLiteral("Otra Ana"), Role::Analyst,
                                         QStringLiteral("inicial-123"));
              }),
              QStringLiteral("Ya existe la cuenta ana: un identificador de usuario no se usa dos veces."));
    // A user ID and a name that look like SQL are only texts.
    const QString oddId = QStringLiteral("o'brien\"; DROP TABLE accounts; --");
    // The ID, the name and the trail's account parameter must all come back exactly as given.
    archive->createAccount(oddId, awkwardName, Role::Reviewer, QStringLiteral("inicial-123"));
    EXPECT_EQ(archive->account(oddId)->fullName, awkwardName);
    EXPECT_EQ(archive->account(oddId)->role, Role::Reviewer);
    EXPECT_EQ(parameter(archive->trail().back().parameters, QStringLiteral("account")), oddId);
    // A reset password must be changed before anything else.
    archive->resetPassword(QStringLiteral("ana"), QStringLiteral("temporal-99"));
    archive->signOut();
    archive->signIn(QStringLiteral("ana"), QStringLiteral("temporal-99"));
    EXPECT_TRUE(archive->currentUser()->mustChangePassword);
    // Until the reset password is changed, even saving a new study is refused.
    EXPECT_EQ(messageOf([&] { archive->saveVersion(std::nullopt, "estudio", {}, {}); }),
              QStringLiteral("Cambie su contraseña antes de continuar."));
    archive->changeOwnPassword(QStringLiteral("temporal-99"), QStringLiteral("definitiva-1"));
    EXPECT_NO_THROW(archive->saveVersion(std::nullopt, "estudio", {}, {}));
    EXPECT_EQ(actions(*archive).back(), QStringLiteral("version.saved"));
}

// The administrator's list of accounts shows each one's state as the
// account actions leave it, and every action is in the trail under the
// administrator's name; nobody else reads the list.
TEST_P(ArchiveTest, TheAccountsListShowsEveryStateAndEachActionIsRecorded)
{
    // The reviewer is created before the analyst, so a list in ID order, not creation order, puts
    // the reviewer last.
    auto archive = createArchive();
    archive->signIn(QStringLiteral("admin"), adminPassword);
    archive->createAccount(QStringLiteral("luis"), QStringLiteral("Luis Gómez"), Role::Reviewer,
                           QStringLiteral("inicial-123"));
    archive->createAccount(QStringLiteral("ana"), QStringLiteral("Ana Pérez"), Role::Analyst,
                           QStringLiteral("inicial-123"));
    archive->signOut();
    // Five wrong passwords lock the reviewer, as in the lock test, while no one is signed in.
    for (int attempt = 0; attempt < 5; ++attempt)
        messageOf([&] { archive->signIn(QStringLiteral("luis"), QStringLiteral("equivocada")); });
    archive->signIn(QStringLiteral("admin"), adminPassword);
    // Only entries written after this point are checked below for who made them.
    const auto firstEntry = archive->trail().size();
    archive->deactivateAccount(QStringLiteral("ana"));

    const auto states = [&] {
        std::vector<std::tuple<QString, QString, Role, bool, bool, bool>> rows;
        for (const Account& account : archive->accounts())
            rows.emplace_back(account.userId, account.fullName, account.role, account.active, account.locked,
                              account.mustChangePassword);
        return rows;
    };
    using Row = std::tuple<QString, QString, Role, bool, bool, bool>;
    // The list comes back ordered by user ID. The deactivated analyst never changed her password,
    // so she still must. The locked reviewer still must change his too.
    EXPECT_EQ(states(), (std::vector<Row>{{"admin", "Administradora", Role::Administrator, true, false, false},
                                          {"ana", "Ana Pérez", Role::Analyst, false, false, true},
                                          {"luis", "Luis Gómez", Role::Reviewer, true, true, true}}));
    archive->unlockAccount(QStringLiteral("luis"));
    archive->resetPassword(QStringLiteral("luis"), QStringLiteral("temporal-99"));
    // Unlocking clears locked. The reset sets mustChangePassword again.
    EXPECT_EQ(states()[2], (Row{"luis", "Luis Gómez", Role::Reviewer, true, false, true}));

    std::vector<std::pair<QString, QString>> recorded; // action, account
    const std::vector<TrailEntry> trail = archive->trail();
    // Each account action from this point on is recorded under the administrator's ID and role,
    // with the account concerned as a parameter.
    for (auto entry = trail.begin() + static_cast<std::ptrdiff_t>(firstEntry); entry != trail.end(); ++entry) {
        recorded.emplace_back(entry->action,
                              parameter(entry->parameters, QStringLiteral("account")).value_or(QString()));
        EXPECT_EQ(entry->userId, QStringLiteral("admin"));
        EXPECT_EQ(entry->role, QStringLiteral("administrator"));
    }
    EXPECT_EQ(recorded,
              (std::vector<std::pair<QString, QString>>{
                  {"account.deactivated", "ana"}, {"account.unlocked", "luis"}, {"account.password_reset", "luis"}}));

    archive->signOut();
    archive->signIn(QStringLiteral("luis"), QStringLiteral("temporal-99"));
    archive->changeOwnPassword(QStringLiteral("temporal-99"), QStringLiteral("definitiva-1"));
    // The reviewer changed his password and may act, but only an administrator may read the list.
    EXPECT_EQ(messageOf([&] { archive->accounts(); }),
              QStringLiteral("Solo un administrador puede gestionar las cuentas."));
}

TEST_P(ArchiveTest, VersionsKeepTheirExactBytesChangesAndReason)
{
    auto archive = archiveWithAnalyst(awkwardName);
    QByteArray firstBytes;
    // All 256 byte values, including NUL and every high byte, as the first version's content.
    for (int byte = 0; byte <= 0xFF; ++byte)
        firstBytes += static_cast<char>(byte);
    // The first version of a new study needs no reason.
    const SavedVersion first = archive->saveVersion(std::nullopt, firstBytes, {}, {});
    EXPECT_EQ(first.number, 1);
    EXPECT_EQ(first.sha256, sha256Hex(firstBytes));

    // A later version without a reason is refused, and nothing is written.
    const auto entriesBefore = archive->trail().size();
    EXPECT_EQ(messageOf([&] { archive->saveVersion(first.study, "otro", {}, {}); }),
              QStringLiteral("Indique el motivo del cambio: es obligatorio en cada versión después de la primera. "
                             "No se guardó la versión."));
    EXPECT_EQ(messageOf([&] {
                  // The other code needs an explanation. A text of only a space counts as none.
                  archive->saveVersion(first.study, "otro", {QStringLiteral("other"), " "}, {});
              }),
              QStringLiteral("Explique el motivo del cambio. No se guardó la versión."));
    EXPECT_EQ(messageOf([&] {
                  // The review code is accepted with an empty text, so this call fails only
                  // because the study does not exist.
                  archive->saveVersion(first.study + 1, "otro", {QStringLiteral("review"), {}}, {});
              }),
              QStringLiteral("No existe el estudio %1 en el archivo del laboratorio.").arg(first.study + 1));
    EXPECT_EQ(archive->trail().size(), entriesBefore);

    // Every Windows-1252 character from 0x01 up, control characters included, used in the reason
    // and the change values.
    const QString everyCharacter = cp1252Characters(0x01);
    const std::vector<VersionChange> changes{
        {VersionChange::Kind::Text, QStringLiteral("method"), awkwardName, everyCharacter},
        {VersionChange::Kind::Count, QStringLiteral("blanks"), QStringLiteral("10"), QStringLiteral("11")},
        {VersionChange::Kind::Cell, QStringLiteral("level 3, replicate 2"), QStringLiteral("0,5"),
         QStringLiteral("'; DELETE FROM versions; --")},
    };
    // The second version's bytes are that same text converted back to Windows-1252.
    const QByteArray secondBytes = QByteArray::fromStdString(*utf8ToCp1252(everyCharacter.toStdString()));
    const Reason reason{QStringLiteral("other"), everyCharacter};
    const SavedVersion second = archive->saveVersion(first.study, secondBytes, reason, changes);
    EXPECT_EQ(second.study, first.study);
    EXPECT_EQ(second.number, 2);

    // Reading through a fresh Archive shows that what follows comes from the database, not from
    // the first object.
    auto reopened = Archive::open(place.location(), clock);
    const ArchivedVersion one = reopened->version(first.study, 1);
    EXPECT_EQ(one.content, firstBytes);
    EXPECT_FALSE(one.reasonCode);
    const ArchivedVersion two = reopened->version(first.study, 2);
    EXPECT_EQ(two.content, secondBytes);
    EXPECT_EQ(two.sha256, sha256Hex(secondBytes));
    // The changes come back in the order given, each with its kind, field and both values.
    EXPECT_EQ(two.changes, changes);
    EXPECT_EQ(two.reasonCode, reason.code);
    EXPECT_EQ(two.reasonText, reason.text);
    EXPECT_EQ(two.userId, QStringLiteral("ana"));
    EXPECT_EQ(two.utcOffsetSeconds, 3600);
    const TrailEntry saved = reopened->trail().back();
    EXPECT_EQ(saved.action, QStringLiteral("version.saved"));
    // The trail entry keeps the full name as it was when the version was saved.
    EXPECT_EQ(saved.fullName, awkwardName);
    EXPECT_EQ(saved.study, first.study);
    EXPECT_EQ(saved.version, 2);
    EXPECT_EQ(saved.reasonText, everyCharacter);
    // The trail entry records the version's SHA-256. verify later uses this to tie the version to
    // its entry.
    EXPECT_EQ(parameter(saved.parameters, QStringLiteral("sha256")), two.sha256);
    const ArchiveVerdict verdict = reopened->verify();
    EXPECT_TRUE(verdict.intact) << verdict.text().toStdString();
    EXPECT_EQ(verdict.versionsChecked, 2);
}

TEST_P(ArchiveTest, TheDatabaseRefusesToChangeOrRemoveWhatIsRecorded)
{
    auto archive = archiveWithAnalyst();
    // One change is saved so that version_changes also has a row that the statements below try to
    // alter.
    archive->saveVersion(std::nullopt, "estudio", {}, {{VersionChange::Kind::Text, "method", "a", "b"}});
    auto raw = place.raw();
    // Each statement must be refused by the database itself while the archive's refusals are in
    // place.
    for (const char* statement : {
             "UPDATE trail SET action = 'x'",
             "DELETE FROM trail WHERE sequence = 1",
             "UPDATE versions SET content = NULL",
             "DELETE FROM versions",
             "UPDATE version_changes SET new_value = 'c'",
             "DELETE FROM version_changes",
             "DELETE FROM studies",
             "DELETE FROM accounts WHERE user_id = 'ana'",
         })
        EXPECT_FALSE(raw->run(QString::fromLatin1(statement))) << statement;
    // Only PostgreSQL has TRUNCATE, so this statement is tried there alone.
    if (GetParam() == Driver::Postgres) {
        EXPECT_FALSE(raw->run(QStringLiteral("TRUNCATE trail CASCADE")));
    }
    EXPECT_TRUE(archive->verify().intact);
    // After all the refused statements, the content is still the saved one.
    EXPECT_EQ(archive->version(1, 1).content, QByteArray("estudio"));
}

TEST_P(ArchiveTest, ChangingAnyByteOfAnyTrailEntryIsFoundAndTheEntryNamed)
{
    auto archive = archiveWithAnalyst(QStringLiteral("Ana Pérez"));
    archive->saveVersion(std::nullopt, "estudio", {}, {});
    const auto trail = archive->trail();
    auto raw = place.raw();
    // Removes the database's refusal of updates on trail, so the loops below can alter entries
    // directly.
    for (const QString& statement : place.dropRefusals(QStringLiteral("trail"), QStringLiteral("update")))
        ASSERT_TRUE(raw->run(statement));

    // Every stored column of an entry except sequence. A change to any one of them must break that
    // entry's hash.
    const QStringList textColumns{"utc",        "user_id",     "full_name",   "role",          "action",
                                  "parameters", "reason_code", "reason_text", "previous_hash", "hash"};
    const QStringList integerColumns{"utc_offset_seconds", "study_id", "version_number"};
    int changes = 0;
    for (const TrailEntry& entry : trail) {
        const QVariantList where{entry.sequence};
        // Each change must be found, and verify must name this entry as the first broken one.
        auto expectFound = [&](const QString& what) {
            const ArchiveVerdict verdict = archive->verify();
            EXPECT_FALSE(verdict.intact) << what.toStdString();
            EXPECT_EQ(verdict.brokenEntry, entry.sequence) << what.toStdString() << verdict.text().toStdString();
            ++changes;
        };
        for (const QString& column : textColumns) {
            const QVariant original =
                raw->scalar(QStringLiteral("SELECT %1 FROM trail WHERE sequence = ?").arg(column), where);
            const QByteArray bytes = original.toString().toUtf8();
            // Flips the lowest bit of one byte at a time. Each write starts again from the
            // original bytes, so only one byte differs from the recorded value.
            for (int at = 0; at < bytes.size(); ++at) {
                QByteArray flipped = bytes;
                flipped[at] = static_cast<char>(flipped[at] ^ 0x01);
                ASSERT_TRUE(raw->run(QStringLiteral("UPDATE trail SET %1 = ? WHERE sequence = ?").arg(column),
                                     {QString::fromUtf8(flipped), entry.sequence}));
                expectFound(QStringLiteral("%1 %2 byte %3").arg(entry.sequence).arg(column).arg(at));
            }
            // An absent text made present (empty), and back.
            if (original.isNull()) {
                ASSERT_TRUE(raw->run(QStringLiteral("UPDATE trail SET %1 = ? WHERE sequence = ?").arg(column),
                                     {QString(""), entry.sequence}));
                expectFound(QStringLiteral("%1 %2 made present").arg(entry.sequence).arg(column));
            }
            // Restored before the next column, so each verify sees a single change.
            ASSERT_TRUE(raw->run(QStringLiteral("UPDATE trail SET %1 = ? WHERE sequence = ?").arg(column),
                                 {original, entry.sequence}));
        }
        for (const QString& column : integerColumns) {
            const QVariant original =
                raw->scalar(QStringLiteral("SELECT %1 FROM trail WHERE sequence = ?").arg(column), where);
            // Flips the lowest bit, or gives 0 where the column has no value, so the value always
            // differs.
            const qint64 changed = original.isNull() ? 0 : (original.toLongLong() ^ 1);
            ASSERT_TRUE(raw->run(QStringLiteral("UPDATE trail SET %1 = ? WHERE sequence = ?").arg(column),
                                 {changed, entry.sequence}));
            expectFound(QStringLiteral("%1 %2").arg(entry.sequence).arg(column));
            ASSERT_TRUE(raw->run(QStringLiteral("UPDATE trail SET %1 = ? WHERE sequence = ?").arg(column),
                                 {original, entry.sequence}));
        }
        // With every column back as it was, the chain verifies again. This also proves the
        // restores.
        ASSERT_TRUE(archive->verify().intact) << "restored after entry " << entry.sequence;
    }
    // Many single changes across all entries and columns. Every one of them was found.
    EXPECT_GT(changes, 1000);
}

TEST_P(ArchiveTest, RemovedEntriesAndChangedVersionsAreFound)
{
    auto archive = archiveWithAnalyst();
    const SavedVersion first = archive->saveVersion(std::nullopt, "uno", {}, {});
    const SavedVersion second = archive->saveVersion(first.study, "dos", {QStringLiteral("review"), {}},
                                                     {{VersionChange::Kind::Cell, "blank 1", "0,1", "0,2"}});
    auto raw = place.raw();
    // Removes the update and delete refusals on the three tables. The results are not checked.
    for (const QString& table :
         {QStringLiteral("trail"), QStringLiteral("versions"), QStringLiteral("version_changes")})
        for (const QString& operation : {QStringLiteral("update"), QStringLiteral("delete")})
            for (const QString& statement : place.dropRefusals(table, operation))
                raw->run(statement);

    struct Case {
        const char* name;
        QString change;
        QString undo;
        std::optional<qint64> entry;
        QString problem;
    };
    // An entry two before the second save's entry, so it lies inside the chain rather than at its
    // end.
    const qint64 middle = second.trailSequence - 2;
    // Changing the content alone no longer matches the version's own SHA-256. Changing the content
    // with a matching SHA-256, or changing a recorded change's value, no longer matches what the
    // save's trail entry recorded. In every case the save's entry and version 2 are named.
    const std::vector<Case> cases{
        {"content", "UPDATE versions SET content = ? WHERE number = 2",
         "UPDATE versions SET content = ? WHERE number = 2", second.trailSequence,
         "el contenido de la versión no coincide con su SHA-256"},
        {"content and its hash",
         QStringLiteral("UPDATE versions SET content = ?, sha256 = '%1' WHERE number = 2").arg(sha256Hex("tres")),
         QStringLiteral("UPDATE versions SET content = ?, sha256 = '%1' WHERE number = 2").arg(second.sha256),
         second.trailSequence, "los datos de la versión no coinciden con los de su entrada del registro"},
        {"a change's value", "UPDATE version_changes SET new_value = ?", "UPDATE version_changes SET new_value = ?",
         second.trailSequence, "los datos de la versión no coinciden con los de su entrada del registro"},
    };
    // Each case's changed value and the value that restores it, matched by index to cases.
    const std::vector<std::pair<QVariant, QVariant>> values{
        {QByteArray("doz"), QByteArray("dos")}, {QByteArray("tres"), QByteArray("dos")}, {"0,3", "0,2"}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ASSERT_TRUE(raw->run(cases[i].change, {values[i].first})) << cases[i].name;
        const ArchiveVerdict verdict = archive->verify();
        EXPECT_FALSE(verdict.intact) << cases[i].name;
        EXPECT_EQ(verdict.brokenEntry, cases[i].entry) << cases[i].name;
        EXPECT_EQ(verdict.brokenVersion, std::make_pair(first.study, qint64{2})) << cases[i].name;
        EXPECT_EQ(verdict.problem, cases[i].problem) << cases[i].name;
        ASSERT_TRUE(raw->run(cases[i].undo, {values[i].second})) << cases[i].name;
        // Each case is undone and verified intact before the next, so the cases cannot affect each
        // other.
        ASSERT_TRUE(archive->verify().intact) << cases[i].name;
    }

    // A version removed from the archive, then an entry from the middle of the trail.
    ASSERT_TRUE(raw->run(QStringLiteral("DELETE FROM version_changes")));
    ASSERT_TRUE(raw->run(QStringLiteral("DELETE FROM versions WHERE number = 2")));
    ArchiveVerdict verdict = archive->verify();
    EXPECT_EQ(verdict.brokenEntry, second.trailSequence);
    EXPECT_EQ(verdict.problem, QStringLiteral("la versión registrada no está en el archivo"));

    // With an entry taken from the middle, the next entry is named broken because its predecessor
    // is missing. The count of checked entries equals middle.
    ASSERT_TRUE(raw->run(QStringLiteral("DELETE FROM trail WHERE sequence = ?"), {middle}));
    verdict = archive->verify();
    EXPECT_FALSE(verdict.intact);
    EXPECT_EQ(verdict.brokenEntry, middle + 1);
    EXPECT_EQ(verdict.entriesChecked, middle);
    EXPECT_EQ(verdict.problem, QStringLiteral("falta la entrada %1").arg(middle));
    EXPECT_TRUE(verdict.text().contains(
        QStringLiteral("Primer fallo: entrada %1: falta la entrada %2").arg(middle + 1).arg(middle)))
        << verdict.text().toStdString();

    // A trail emptied whole.
    ASSERT_TRUE(raw->run(QStringLiteral("DELETE FROM trail")));
    verdict = archive->verify();
    EXPECT_FALSE(verdict.intact);
    EXPECT_EQ(verdict.problem, QStringLiteral("el registro de auditoría está vacío"));
}

TEST_P(ArchiveTest, AClockEarlierThanTheLastEntryIsRecorded)
{
    auto archive = createArchive();
    // The last entry's time, before the clock is moved back.
    const QString lastUtc = archive->trail().back().utc;
    // The clock goes back one hour, so the next entry would be earlier than the last one.
    clockTime = clockTime.addSecs(-3600);
    archive->signIn(QStringLiteral("admin"), adminPassword);
    const auto trail = archive->trail();
    // The sign-in first records clock.went_back with the last recorded time and the clock's time,
    // then records the sign-in itself.
    ASSERT_EQ(trail.size(), 4u);
    EXPECT_EQ(trail[2].action, QStringLiteral("clock.went_back"));
    EXPECT_EQ(parameter(trail[2].parameters, QStringLiteral("last_utc")), lastUtc);
    // Local 09:15:30.250 after moving back, at +3600 s, is 08:15:30.250 UTC.
    EXPECT_EQ(parameter(trail[2].parameters, QStringLiteral("clock_utc")), QStringLiteral("2026-03-09T08:15:30.250Z"));
    EXPECT_EQ(trail[3].action, QStringLiteral("session.signed_in"));
    // Once recorded, the next entries follow the last one again.
    archive->signOut();
    EXPECT_EQ(archive->trail().back().action, QStringLiteral("session.signed_out"));
    EXPECT_TRUE(archive->verify().intact);
}

TEST_P(ArchiveTest, ArchivesThatCannotBeUsedAreRefusedInSpanish)
{
    ArchiveLocation unreachable = place.location();
    // Each driver reads its own part of the location: SQLite a file that is not there, PostgreSQL
    // a socket folder that does not exist.
    unreachable.file = unreachable.file + QStringLiteral(".no");
    unreachable.host = postgresFolder() + QStringLiteral("-no-existe");
    const QString gone = messageOf([&] { Archive::open(unreachable); });
    EXPECT_TRUE(gone.startsWith(GetParam() == Driver::Sqlite ? QStringLiteral("No existe el archivo del laboratorio")
                                                             : QStringLiteral("No se pudo conectar con la base")))
        << gone.toStdString();

    // A place that holds no archive.
    if (GetParam() == Driver::Sqlite)
        limdet::testing::writeFileBytes(place.location().file.toStdString(), "no soy una base de datos");
    EXPECT_EQ(messageOf([&] { Archive::open(place.location()); }),
              QStringLiteral("%1 no es un archivo del laboratorio de limdet.").arg(place.location().description()));
}

TEST_P(ArchiveTest, BothDatabasesHoldTheSameTablesAndColumns)
{
    createArchive();
    // Each table's columns in their exact order. Both drivers must match this list, so a migration
    // must add columns in the same order on each.
    const std::vector<std::pair<QString, QStringList>> tables{
        {"schema_version", {"version", "applied_utc"}},
        {"accounts",
         {"id", "user_id", "full_name", "role", "password_hash", "active", "locked", "failed_attempts",
          "must_change_password", "created_utc"}},
        {"studies", {"id", "created_utc", "created_by"}},
        {"versions",
         {"id", "study_id", "number", "content", "sha256", "user_id", "saved_utc", "utc_offset_seconds", "workstation",
          "reason_code", "reason_text"}},
        {"version_changes", {"version_id", "position", "kind", "field", "old_value", "new_value"}},
        {"trail",
         {"sequence", "utc", "utc_offset_seconds", "user_id", "full_name", "role", "action", "parameters", "study_id",
          "version_number", "reason_code", "reason_text", "previous_hash", "hash"}},
        {"study_summaries",
         {"study_id", "latest_version", "version_count", "latest_saved_utc", "method", "analyst", "typed_date",
          "typed_day"}},
        {"signing_keys",
         {"key_id", "user_id", "public_key", "created_utc", "superseded_utc", "trail_sequence", "sealed_secret",
          "seal_salt", "seal_nonce", "seal_opslimit", "seal_memlimit"}},
        {"signatures",
         {"id", "study_id", "version_number", "meaning", "user_id", "full_name", "key_id", "signed_utc",
          "utc_offset_seconds", "manifest", "signature", "trail_sequence"}},
    };
    auto raw = place.raw();
    QStringList names;
    for (const auto& [table, columns] : tables) {
        names << table;
        QStringList found;
        // WHERE 1 = 0 returns no rows, but the result's record still lists every column in table
        // order.
        QSqlQuery query(QSqlDatabase::database(raw->name(), false));
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table))) << table.toStdString();
        for (int i = 0; i < query.record().count(); ++i)
            found << query.record().fieldName(i);
        EXPECT_EQ(found, columns) << table.toStdString();
    }
    // SQLite's own tables aside (sqlite_sequence keeps its generated keys).
    QStringList present =
        QSqlDatabase::database(raw->name(), false).tables().filter(QRegularExpression("^(?!sqlite_)"));
    present.sort();
    names.sort();
    EXPECT_EQ(present, names);
}

TEST_P(ArchiveTest, ASchemaNewerThanTheProgramIsRefused)
{
    createArchive();
    // A schema row numbered above the program's current version makes the archive unreadable to
    // this program.
    ASSERT_TRUE(place.raw()->run(QStringLiteral("INSERT INTO schema_version (version, applied_utc) VALUES (?, ?)"),
                                 {99, "2030-01-01T00:00:00.000Z"}));
    EXPECT_EQ(
        messageOf([&] { Archive::open(place.location()); }),
        QStringLiteral("El archivo del laboratorio %1 tiene el esquema 99, más reciente que el %2 que conoce este "
                       "programa: actualice limdet.")
            .arg(place.location().description())
            .arg(currentSchemaVersion()));
}

// An archive made by the first schema, holding a version, is brought up to
// the newest one when opened: every migration recorded, the versions found
// by their SHA-256 through the index (SQLite shows the plan it uses).
TEST_P(ArchiveTest, AnArchiveOfTheFirstSchemaIsUpgradedWhenOpened)
{
    const QString utc = QStringLiteral("2026-03-09T09:15:30.250Z");
    {
        // Builds an archive at schema 1 only, in one write transaction, to stand for an archive
        // made before later migrations.
        ArchiveConnection first(place.location(), ArchiveConnection::Mode::New);
        first.beginWrite();
        createSchema(first, utc, 1);
        first.commit();
    }
    auto raw = place.raw();
    const QByteArray content("estudio de la primera versión del esquema");
    // Rows written in schema 1's form, straight to the tables: an account, a study, and its first
    // version with a correct SHA-256.
    for (const auto& [sql, values] : std::vector<std::pair<QString, QVariantList>>{
             {"INSERT INTO accounts (user_id, full_name, role, password_hash, created_utc) VALUES (?, ?, ?, ?, ?)",
              {"ana", "Ana Pérez", "analyst", "-", utc}},
             {"INSERT INTO studies (created_utc, created_by) VALUES (?, ?)", {utc, "ana"}},
             {"INSERT INTO versions (study_id, number, content, sha256, user_id, saved_utc, utc_offset_seconds, "
              "workstation) VALUES (1, 1, ?, ?, ?, ?, 0, ?)",
              {content, sha256Hex(content), "ana", utc, "pc"}}})
        ASSERT_TRUE(raw->run(sql, values)) << sql.toStdString();
    // Looks up the index by name in each database's own catalogue.
    const QString indexes = GetParam() == Driver::Sqlite
                                ? QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?")
                                : QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE indexname = ?");
    // Schema 1 has no SHA-256 index, so the upgrade must create it.
    ASSERT_EQ(raw->scalar(indexes, {"versions_by_sha256"}).toInt(), 0);

    auto archive = Archive::open(place.location(), clock);
    // Max and count both equal the current version, so each migration was recorded once.
    EXPECT_EQ(raw->scalar(QStringLiteral("SELECT MAX(version) FROM schema_version")).toInt(), currentSchemaVersion());
    EXPECT_EQ(raw->scalar(QStringLiteral("SELECT COUNT(*) FROM schema_version")).toInt(), currentSchemaVersion());
    EXPECT_EQ(raw->scalar(indexes, {"versions_by_sha256"}).toInt(), 1);
    const auto found = archive->findVersion(content);
    ASSERT_TRUE(found);
    EXPECT_EQ(std::make_pair(found->study, found->number), std::make_pair(qint64{1}, qint64{1}));
    if (GetParam() == Driver::Sqlite) {
        QSqlQuery plan(QSqlDatabase::database(raw->name(), false));
        // Column 3 of SQLite's query plan rows holds the text of each step. It must name the
        // SHA-256 index.
        ASSERT_TRUE(plan.exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT study_id, number, content FROM versions "
                                             "WHERE sha256 = 'x' ORDER BY study_id, number")));
        QString steps;
        while (plan.next())
            steps += plan.value(3).toString() + QLatin1Char('\n');
        EXPECT_TRUE(steps.contains(QStringLiteral("USING INDEX versions_by_sha256"))) << steps.toStdString();
    }
    // Opened again, nothing more to do.
    archive.reset();
    Archive::open(place.location(), clock);
    EXPECT_EQ(raw->scalar(QStringLiteral("SELECT COUNT(*) FROM schema_version")).toInt(), currentSchemaVersion());
}

// Open finds the version a file is by its exact bytes: a byte changed, or
// bytes never saved, are not an archived version.
TEST_P(ArchiveTest, AFileIsFoundAsTheVersionWithItsExactBytes)
{
    auto archive = archiveWithAnalyst();
    // The length is given explicitly, so all 11 bytes, including the NUL and what follows it, are
    // kept.
    const QByteArray withNul("estudio\x00uno", 11);
    const SavedVersion first = archive->saveVersion(std::nullopt, withNul, {}, {});
    // The transcription code is accepted with no text.
    const SavedVersion second =
        archive->saveVersion(first.study, "estudio dos", {QStringLiteral("transcription"), QString()}, {});
    archive->saveVersion(std::nullopt, "otro estudio", {}, {});
    // Finding a version needs no signed-in user.
    archive->signOut();

    const auto found = archive->findVersion("estudio dos");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->study, first.study);
    EXPECT_EQ(found->number, second.number);
    EXPECT_EQ(found->sha256, second.sha256);
    const auto firstFound = archive->findVersion(withNul);
    ASSERT_TRUE(firstFound);
    EXPECT_EQ(firstFound->number, 1);
    EXPECT_FALSE(archive->findVersion("estudio")) << "the bytes before the NUL are another file";
    EXPECT_FALSE(archive->findVersion("estudio doS"));
    // Empty bytes match no version.
    EXPECT_FALSE(archive->findVersion(QByteArray()));
}

INSTANTIATE_TEST_SUITE_P(Drivers, ArchiveTest, ::testing::Values(Driver::Sqlite, Driver::Postgres),
                         [](const ::testing::TestParamInfo<Driver>& info) {
                             return info.param == Driver::Sqlite ? "SQLite" : "PostgreSQL";
                         });

namespace {

// An archive on `location` with the analyst "ana" signed in and her first
// version saved.
std::unique_ptr<Archive> serverArchiveWithAnalyst(const ArchiveLocation& location, ArchiveClock clock = {})
{
    auto archive = Archive::create(location, "admin", "Administradora", adminPassword, std::move(clock));
    archive->signIn("admin", adminPassword);
    archive->createAccount("ana", "Ana", Role::Analyst, "inicial-123");
    archive->signOut();
    archive->signIn("ana", "inicial-123");
    // Leaves the analyst signed in with her changed password, ready to save.
    archive->changeOwnPassword("inicial-123", analystPassword);
    return archive;
}

// Ends every connection to the database but the test's own, and waits
// until they are gone.
void endOtherConnections(const RawConnection& raw)
{
    // Ends every backend on this database except the test's own, including the archive's
    // connection.
    raw.run(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                           "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
    // Polls every 10 ms, up to 500 times (about five seconds), and returns quietly if connections
    // remain.
    for (int wait = 0; wait < 500; ++wait) {
        if (raw.scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                      "AND pid <> pg_backend_pid()"))
                .toInt() == 0)
            return;
        ::usleep(10000);
    }
}

} // namespace

// The server ends the connection in the middle of a save (inside its
// transaction): the save fails with a message, nothing of it is written,
// and the next save reaches the server again and succeeds.
TEST(ArchiveOnServer, AConnectionLostDuringASaveLosesNothingAndTheNextSaveReconnects)
{
    ScratchPlace place(Driver::Postgres);
    auto raw = place.raw();
    // The archive asks the time inside the save's transaction: the
    // connection is ended there.
    bool cutInside = false;
    int calls = 0;
    auto archive = serverArchiveWithAnalyst(place.location(), [&] {
        // The second clock call during the cut save ends the archive's connection, with the
        // transaction already open.
        if (cutInside && ++calls == 2)
            endOtherConnections(*raw);
        return QDateTime::currentDateTime();
    });
    const SavedVersion first = archive->saveVersion(std::nullopt, "uno", {}, {});
    const auto entries = archive->trail().size();

    cutInside = true;
    const QString message = messageOf([&] {
        archive->saveVersion(first.study, "dos", {QStringLiteral("review"), {}}, {});
    });
    cutInside = false;
    // Exactly two clock calls show the connection was ended at the point intended.
    EXPECT_EQ(calls, 2) << "the connection is ended inside the save";
    EXPECT_TRUE(message.startsWith(QStringLiteral("No se guardó la versión en el archivo del laboratorio. Se perdió "
                                                  "la conexión con %1 y no se cambió nada")
                                       .arg(place.location().description())))
        << message.toStdString();
    // The trail and the versions still have their earlier counts: the open transaction was rolled
    // back whole.
    EXPECT_EQ(raw->scalar(QStringLiteral("SELECT count(*) FROM trail")).toLongLong(), qint64(entries));
    EXPECT_EQ(raw->scalar(QStringLiteral("SELECT count(*) FROM versions")).toLongLong(), 1);

    // The same Archive object reconnects by itself, and the version gets number 2 as if the failed
    // save had never happened.
    const SavedVersion second = archive->saveVersion(first.study, "dos", {QStringLiteral("review"), {}}, {});
    EXPECT_EQ(second.number, 2);
    EXPECT_EQ(archive->version(first.study, 2).content, QByteArray("dos"));
    EXPECT_TRUE(archive->verify().intact);
}

// A connection the server ended while nobody used it: reading and writing
// reach the server again without a word.
TEST(ArchiveOnServer, AConnectionEndedBetweenCallsIsOpenedAgainByTheNextCall)
{
    ScratchPlace place(Driver::Postgres);
    auto raw = place.raw();
    auto archive = serverArchiveWithAnalyst(place.location());
    const SavedVersion first = archive->saveVersion(std::nullopt, "uno", {}, {});
    // Reads, a save and a sign-in. Each must reconnect on its own after its connection was ended.
    const std::vector<std::function<void()>> calls{
        [&] { EXPECT_EQ(archive->findVersion("uno")->number, 1); },
        [&] { EXPECT_EQ(archive->version(first.study, 1).content, QByteArray("uno")); },
        [&] { EXPECT_FALSE(archive->trail().empty()); },
        [&] { EXPECT_EQ(archive->account("ana")->fullName, QStringLiteral("Ana")); },
        [&] {
            archive->saveVersion(first.study, "dos", {QStringLiteral("review"), {}}, {});
        },
        [&] { archive->signIn("ana", analystPassword); },
    };
    for (std::size_t call = 0; call < calls.size(); ++call) {
        // Connections are ended before each call, so every call starts on a connection the server
        // has closed.
        endOtherConnections(*raw);
        EXPECT_EQ(messageOf(calls[call]), QStringLiteral("(no error)")) << call;
    }
    EXPECT_TRUE(archive->verify().intact);
}

// The server stops: a save says in Spanish that it is out of reach and
// changes nothing; once the server is back the same archive saves again.
TEST(ArchiveOnServer, AStoppedServerIsReachedAgainWhenItIsBack)
{
    // A server of the test's own that can be stopped and started again.
    limdet::testing::OwnServer server;
    auto archive = serverArchiveWithAnalyst(server.location());
    const SavedVersion first = archive->saveVersion(std::nullopt, "uno", {}, {});
    ASSERT_TRUE(server.halt());
    const QString message = messageOf([&] {
        archive->saveVersion(first.study, "dos", {QStringLiteral("review"), {}}, {});
    });
    // The message says what was not saved, which server could not be reached, and, at its end,
    // what to check.
    EXPECT_TRUE(message.startsWith(QStringLiteral("No se guardó la versión en el archivo del laboratorio. No se "
                                                  "pudo conectar con %1")
                                       .arg(server.location().description())))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral("Compruebe que el servidor está en marcha y los datos de conexión. "
                                                "No se cambió nada.")))
        << message.toStdString();

    // The same Archive object saves again once the server is back. No new Archive is needed.
    ASSERT_TRUE(server.resume());
    EXPECT_EQ(archive->saveVersion(first.study, "dos", {QStringLiteral("review"), {}}, {}).number, 2);
    EXPECT_EQ(server.raw()->scalar(QStringLiteral("SELECT count(*) FROM versions")).toInt(), 2);
    EXPECT_TRUE(archive->verify().intact);
}

// A server that lets in only TLS connections over TCP: an unencrypted
// connection is refused with a message that says what to choose; the
// modes that encrypt get in, and verify-full checks the certificate
// against the authority's given.
TEST(ArchiveOnServer, AServerThatAsksForTlsIsReachedWithTheModeChosen)
{
    // This server takes only TLS connections over TCP. tcpLocation builds a location for it with
    // the given TLS mode.
    limdet::testing::OwnServer server(true);
    ArchiveLocation plain = server.tcpLocation(QStringLiteral("disable"));
    // The refusal keeps the server's own words ("no encryption") and adds Spanish advice on which
    // modes to choose.
    const QString refused = messageOf([&] { Archive::create(plain, "admin", "Administradora", adminPassword); });
    EXPECT_TRUE(refused.contains(QStringLiteral("no encryption"))) << refused.toStdString();
    EXPECT_TRUE(refused.endsWith(QStringLiteral("El servidor solo acepta conexiones cifradas (TLS): elija en la "
                                                "configuración del archivo del laboratorio un modo TLS que cifre "
                                                "(require, verify-ca o verify-full).")))
        << refused.toStdString();

    ArchiveLocation checked = server.tcpLocation(QStringLiteral("verify-full"));
    ScratchFolder folder;
    // The CA file given is a copy of the system's certificate bundle, not the test server's own
    // certificate, and verify-full must reject it.
    checked.tlsCaFile = QString::fromStdString((folder.path() / "otra-ca.crt").string());
    QFile::copy(QStringLiteral("/etc/ssl/certs/ca-certificates.crt"), checked.tlsCaFile);
    const QString unknown = messageOf([&] { Archive::create(checked, "admin", "Administradora", adminPassword); });
    EXPECT_TRUE(unknown.endsWith(QStringLiteral("No se pudo comprobar el certificado del servidor: revise el "
                                                "certificado de la autoridad (CA) y el nombre del servidor en la "
                                                "configuración del archivo del laboratorio.")))
        << unknown.toStdString();

    // With the server's own certificate as the authority, verify-full connects.
    checked.tlsCaFile = server.certificate();
    auto archive = Archive::create(checked, "admin", "Administradora", adminPassword);
    archive->signIn("admin", adminPassword);
    // Exactly one encrypted connection to the laboratorio database, the archive's, is open while
    // an administrator is signed in.
    EXPECT_EQ(server.raw()
                  ->scalar(QStringLiteral("SELECT count(*) FROM pg_stat_ssl JOIN pg_stat_activity USING (pid) "
                                          "WHERE ssl AND datname = 'laboratorio'"))
                  .toInt(),
              1);
    archive.reset();
    // require encrypts without checking the certificate, so opening and verifying succeed with no
    // CA file.
    EXPECT_NO_THROW(Archive::open(server.tcpLocation(QStringLiteral("require")))->verify());
}

// A creation the server refuses part of leaves an empty database, where
// the archive can be made once the cause is gone.
TEST(ArchiveOnServer, ACreationThatFailsLeavesNothing)
{
    ScratchPlace place(Driver::Postgres);
    auto raw = place.raw();
    // A function of the name the archive's triggers call is not a table, but
    // it makes the creation fail part-way.
    ASSERT_TRUE(raw->run(QStringLiteral("CREATE FUNCTION limdet_refuse_change() RETURNS integer LANGUAGE sql AS "
                                        "'SELECT 1'")));
    // The failure message says nothing was changed and includes the database's own answer.
    const QString message = messageOf([&] { Archive::create(place.location(), "admin", "Admin", adminPassword); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("No se pudo crear el archivo del laboratorio en %1. No se cambió "
                                                  "nada: la base de datos respondió:")
                                       .arg(place.location().description())))
        << message.toStdString();
    // No tables remain: the whole creation was undone.
    EXPECT_EQ(QSqlDatabase::database(raw->name(), false).tables(), QStringList());

    ASSERT_TRUE(raw->run(QStringLiteral("DROP FUNCTION limdet_refuse_change()")));
    // With the function gone, creation succeeds in the same database.
    EXPECT_TRUE(Archive::create(place.location(), "admin", "Admin", adminPassword)->verify().intact);
}

// The privileges a DBA gives the program's role: it works the archive, but
// cannot change what is recorded even where the triggers are gone.
TEST(ArchiveOnServer, TheProgramsRoleAddsRecordsButNeverChangesThem)
{
    ScratchPlace place(Driver::Postgres);
    Archive::create(place.location(), "admin", "Administradora", adminPassword);
    QProcess psql;
    // Runs the privileges script as the owner. ON_ERROR_STOP makes any failing statement end psql
    // with a nonzero exit code.
    psql.start(QStringLiteral("psql"), {"-q", "-v", "ON_ERROR_STOP=1", "-h", postgresFolder(), "-U", "limdet", "-d",
                                        place.location().database, "-f", LIMDET_PRIVILEGES_SQL});
    // Waits up to 60 seconds for the script to finish.
    ASSERT_TRUE(psql.waitForFinished(60000));
    ASSERT_EQ(psql.exitCode(), 0) << psql.readAllStandardError().toStdString();

    ArchiveLocation asProgram = place.location();
    // From here on the archive works as the program's role, with only the privileges the script
    // gave it.
    asProgram.user = QStringLiteral("limdet_app");
    auto archive = Archive::open(asProgram);
    archive->signIn("admin", adminPassword);
    archive->createAccount("ana", "Ana", Role::Analyst, "inicial-123");
    archive->signOut();
    // A wrong password must still be recorded, which needs the update of failed_attempts allowed
    // below.
    EXPECT_THROW(archive->signIn("ana", "equivocada"), ArchiveError);
    archive->signIn("ana", "inicial-123");
    archive->changeOwnPassword("inicial-123", analystPassword);
    const SavedVersion first = archive->saveVersion(std::nullopt, "uno", {}, {});
    archive->saveVersion(first.study, "dos", {QStringLiteral("review"), {}},
                         {{VersionChange::Kind::Text, "a", "b", "c"}});
    // Signing, and a reset that supersedes the key, as the program's role.
    const SavedVersion study = archive->saveVersion(
        std::nullopt, QByteArray::fromStdString(limdet::testing::fixtureBytes("worked_example.w8b")), {}, {});
    EXPECT_TRUE(archive->sign(study.study, study.number, SignatureMeaning::Performed, analystPassword).valid);
    archive->signOut();
    archive->signIn("admin", adminPassword);
    // The reset supersedes the analyst's signing key. The signature made with it must still verify
    // as valid.
    archive->resetPassword("ana", "provisional-1");
    EXPECT_TRUE(archive->signatures(study.study, study.number).front().valid);
    EXPECT_TRUE(archive->verify().intact);

    auto owner = place.raw();
    for (const char* table :
         {"trail", "versions", "version_changes", "studies", "accounts", "signatures", "signing_keys"})
        ASSERT_TRUE(owner->run(QStringLiteral("DROP TRIGGER %1_refuse_changes ON %1").arg(table))) << table;
    ASSERT_TRUE(owner->run(QStringLiteral("DROP TRIGGER signing_keys_refuse_update_of ON signing_keys")));
    // A raw connection as the program's role, bypassing the archive's own code.
    auto program = place.raw(QStringLiteral("limdet_app"));
    for (const char* statement : {
             "UPDATE trail SET action = 'x'",
             "DELETE FROM trail",
             "TRUNCATE trail CASCADE",
             "UPDATE versions SET content = NULL",
             "DELETE FROM version_changes",
             "DELETE FROM studies",
             "UPDATE accounts SET role = 'administrator'",
             "UPDATE accounts SET user_id = 'x'",
             "DELETE FROM accounts",
             "DROP TABLE trail",
             "UPDATE signatures SET meaning = 'aprobado'",
             "DELETE FROM signatures",
             "UPDATE signing_keys SET public_key = 'x'",
             "DELETE FROM signing_keys",
         })
        EXPECT_FALSE(program->run(QString::fromLatin1(statement))) << statement;
    // The failed-attempt count is the one column the program's role may still update directly.
    EXPECT_TRUE(program->run(QStringLiteral("UPDATE accounts SET failed_attempts = 0")));
    EXPECT_TRUE(archive->verify().intact);
}

// The canonical form of an entry is fixed: the hash of this entry after
// the entry whose hash ends in 01 never changes (docs/archive.md).
TEST(TrailEntry, CanonicalFormAndChainHashAreFixed)
{
    TrailEntry entry;
    entry.sequence = 7;
    entry.utc = QStringLiteral("2026-12-17T16:19:21.123Z");
    entry.utcOffsetSeconds = 3600;
    entry.userId = QStringLiteral("ana");
    entry.fullName = QStringLiteral("Ana Pérez");
    entry.role = QStringLiteral("analyst");
    entry.action = QStringLiteral("version.saved");
    entry.parameters = QStringLiteral("sha256=ab");
    entry.study = 12;
    entry.version = 3;
    entry.reasonCode = QStringLiteral("transcription");
    // Any change to the canonical form changes its size and prefix, which this test pins.
    const QByteArray bytes = canonicalBytes(entry);
    EXPECT_EQ(bytes.size(), 153);
    EXPECT_EQ(bytes.left(18), QByteArray("\0\0\0\x0elimdet-trail-1", 18));
    // Every field but the reason text is set. This marker is what the absent field contributes.
    EXPECT_EQ(bytes.right(4), QByteArray("\xff\xff\xff\xff", 4)); // the reason's text is absent
    // The previous hash given is 63 zeros followed by 1. The expected value is fixed, so any
    // change to the canonical form or the hash fails here.
    EXPECT_EQ(chainHash(QString(63, '0') + '1', entry),
              QStringLiteral("2fb802f08a46d21929e34a48b9fc74e10e6add787b9cd614ca0783edab97146b"));
    // An absent field and an empty one differ.
    TrailEntry empty = entry;
    // Here the reason text is given as an empty text rather than left absent. This must change the
    // hash.
    empty.reasonText = QString();
    EXPECT_NE(chainHash(chainStart(), empty), chainHash(chainStart(), entry));
}

TEST(TrailEntry, ParametersAreSortedEscapedAndReadBack)
{
    struct Case {
        TrailParameters parameters;
        QString serialised;
    };
    // Keys are sorted. '=', '&' and '%' inside values are percent-encoded, as are control
    // characters, while other characters such as Ñ and € stay as they are.
    const std::vector<Case> cases{
        {{}, ""},
        {{{"sha256", "ab"}, {"bytes", "12"}}, "bytes=12&sha256=ab"},
        {{{"why", "a=b&c%d"}}, "why=a%3Db%26c%25d"},
        {{{"name", QStringLiteral("Ñu\n\t\x7f€")}}, QStringLiteral("name=Ñu%0A%09%7F€")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(serialiseParameters(c.parameters), c.serialised);
        TrailParameters sorted = c.parameters;
        // Parsing returns the parameters sorted by key, not in the order given.
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(parseParameters(c.serialised), sorted) << c.serialised.toStdString();
    }
    // Refused: no '=', a second '=', lowercase hex, an escape for a character that needs none, a
    // cut-off escape, and a raw newline.
    for (const char* notSerialised : {"a", "a=b=c", "a=%3d", "a=%41", "a=%2", "a=\n"})
        EXPECT_FALSE(parseParameters(QString::fromLatin1(notSerialised))) << notSerialised;
}
