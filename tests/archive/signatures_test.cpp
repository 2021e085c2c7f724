// Electronic signatures of archived versions, against SQLite and the test
// run's PostgreSQL server: who may sign what, the password at every
// signing, the keys through password changes and resets, and what a
// signature check finds when the archive was tampered with.
#include "archive/archive.h"
#include "archive/archive_error.h"
#include "archive/passwords.h"
#include "archive/schema.h"
#include "archive/signed_record.h"
#include "archive/signing_keys.h"
#include "archive/trail_entry.h"
#include "core/signed_results.h"

#include "archive_places.h"
#include "scratch_files.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <memory>

// Lets gtest print a QString in a failure message as its UTF-8 text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

using namespace limdet;
using limdet::testing::Driver;
using limdet::testing::messageOf;
using limdet::testing::ScratchPlace;

namespace {

const QString adminPassword = QStringLiteral("clave-del-admin");
// Every refused signing message ends with this sentence; it starts with a space so it joins the
// refusal before it.
const QString notSigned = QStringLiteral(" No se firmó la versión.");

// The worked example's bytes, saved as version 1 of the fixture's study; its results compute, so
// it can be signed.
QByteArray workedExample() { return QByteArray::fromStdString(limdet::testing::fixtureBytes("worked_example.w8b")); }

// The worked example with one response changed: another study that computes.
QByteArray changedExample()
{
    QByteArray bytes = workedExample();
    // QByteArray::replace changes every occurrence, so the content differs from the worked example
    // and saving it makes a new version.
    bytes.replace("0.305", "0.306");
    return bytes;
}

// Lets one fixture template take either a plain Driver or a tuple whose first element is the
// Driver, so both test suites share it.
Driver driverOf(Driver driver) { return driver; }
template <typename Other>
Driver driverOf(const std::tuple<Driver, Other>& param)
{
    return std::get<0>(param);
}

template <typename Param>
class SignedArchive : public ::testing::TestWithParam<Param> {
public:
    // Scratch database for the parameter's driver, which both the archive and the raw connections
    // open.
    ScratchPlace place{driverOf(this->GetParam())};
    // Local time with a fixed UTC+1 offset (3600 seconds), which the signatures' utcOffsetSeconds
    // must report.
    QDateTime clockTime = QDateTime(QDate(2026, 3, 9), QTime(10, 15, 30, 250), QTimeZone(3600));
    // Each reading moves the clock one second on, so the first time the archive reads is
    // 10:15:31.250 and no two readings are equal.
    ArchiveClock clock = [this] {
        clockTime = clockTime.addSecs(1);
        return clockTime;
    };
    std::unique_ptr<Archive> archive;
    // Each user's current password, read by signInAs and signAs; a test that changes a password
    // must update the entry.
    std::map<QString, QString> passwords{{"admin", adminPassword}};
    // Id of the study whose version 1 ana saves in SetUp.
    qint64 study = 0;

    // The administrator and the accounts, each with its password changed,
    // and ana's first version of the worked example.
    void SetUp() override
    {
        archive = Archive::create(place.location(), "admin", "Administradora", adminPassword, clock);
        // The administrator creates each account with the same initial password; the user then
        // signs in and changes it to "clave-de-<user>", which the map keeps.
        for (const auto& [user, name, role] :
             {std::tuple{"ana", "Ana Pérez", Role::Analyst}, std::tuple{"eva", "Eva Ruiz", Role::Analyst},
              std::tuple{"luis", "Luis Gómez", Role::Reviewer}}) {
            signInAs("admin");
            archive->createAccount(user, name, role, "inicial-123");
            archive->signOut();
            archive->signIn(user, "inicial-123");
            passwords[user] = QStringLiteral("clave-de-%1").arg(user);
            archive->changeOwnPassword("inicial-123", passwords[user]);
        }
        // The last session left open is ana's, so tests that call archive directly act as the
        // author of version 1.
        signInAs("ana");
        // std::nullopt as the study asks for a new study; its id is kept for every later call.
        study = archive->saveVersion(std::nullopt, workedExample(), {}, {}).study;
    }
    void signInAs(const QString& user)
    {
        // Signs out only when a session exists, so the first call after Archive::create also
        // works.
        if (archive->currentUser())
            archive->signOut();
        archive->signIn(user, passwords[user]);
    }
    // Signs the study's version 1 unless another version is given, after signing in as the user.
    VersionSignature signAs(const QString& user, SignatureMeaning meaning, qint64 version = 1)
    {
        signInAs(user);
        return archive->sign(study, version, meaning, passwords[user]);
    }
    // Keeps the trail's own order, so the results can be compared index by index.
    std::vector<TrailEntry> entries(const QString& action) const
    {
        std::vector<TrailEntry> found;
        for (const TrailEntry& entry : archive->trail())
            if (entry.action == action)
                found.push_back(entry);
        return found;
    }
    Driver driver() const { return driverOf(this->GetParam()); }
    // Reads signing_keys directly: with current true it returns the key whose superseded_utc is
    // NULL, with false one that was superseded.
    QString keyOf(const QString& user, bool current = true) const
    {
        return place.raw()
            ->scalar(QStringLiteral("SELECT key_id FROM signing_keys WHERE user_id = ? AND superseded_utc IS %1 NULL")
                         .arg(current ? "" : "NOT"),
                     {user})
            .toString();
    }
};

using SignatureTest = SignedArchive<Driver>;

} // namespace

// The author signs "Realizado por"; review and approval are someone
// else's, approval a reviewer's or an administrator's; nobody signs the
// same meaning twice. Every refusal and every signature is in the trail.
TEST_P(SignatureTest, WhoMaySignWhatAndEveryAttemptIsRecorded)
{
    // A signing attempt and its expected outcome; why is the code the refusal's trail entry stores
    // in its "why" parameter.
    struct Attempt {
        QString user;
        SignatureMeaning meaning;
        QString refusal; // empty: signed
        QString why;
    };
    // The order matters: the repeated «Realizado por» is refused only because ana's successful one
    // comes right before it, and the successful signings give the order the signature list is
    // checked in.
    const std::vector<Attempt> attempts{
        {"luis", SignatureMeaning::Performed, "Solo quien guardó la versión (ana) puede firmarla como «Realizado por».",
         "not_author"},
        {"ana", SignatureMeaning::Reviewed,
         "Quien guardó la versión no puede firmarla como «Revisado por»: la revisión y la aprobación son de otra "
         "persona.",
         "author"},
        {"ana", SignatureMeaning::Approved,
         "Quien guardó la versión no puede firmarla como «Aprobado por»: la revisión y la aprobación son de otra "
         "persona.",
         "author"},
        {"eva", SignatureMeaning::Approved, "Solo un revisor o un administrador puede firmar como «Aprobado por».",
         "role"},
        {"ana", SignatureMeaning::Performed, {}, {}},
        {"ana", SignatureMeaning::Performed,
         "Ya firmó la versión 1 del estudio 1 como «Realizado por»: cada persona firma un significado una sola vez.",
         "twice"},
        {"eva", SignatureMeaning::Reviewed, {}, {}},
        {"luis", SignatureMeaning::Reviewed, {}, {}},
        {"admin", SignatureMeaning::Approved, {}, {}},
    };
    std::vector<QString> refusedWhy;
    for (const Attempt& attempt : attempts) {
        // Labels a failing expectation with the user and the meaning's code.
        const QString what = attempt.user + QLatin1Char(' ') + signatureMeaningCode(attempt.meaning);
        if (attempt.refusal.isEmpty()) {
            const VersionSignature signature = signAs(attempt.user, attempt.meaning);
            EXPECT_TRUE(signature.valid) << what.toStdString();
            EXPECT_EQ(signature.userId, attempt.user);
        } else {
            // A refusal must read exactly as expected, followed by the shared sentence that the
            // version was not signed.
            EXPECT_EQ(messageOf([&] { signAs(attempt.user, attempt.meaning); }), attempt.refusal + notSigned)
                << what.toStdString();
            refusedWhy.push_back(attempt.why);
        }
    }
    std::vector<QString> recordedWhy;
    // Each refusal is in the trail, tied to the study and version 1, with the same why codes in
    // the same order: not_author, author, author, role, twice.
    for (const TrailEntry& entry : entries("signature.refused")) {
        recordedWhy.push_back(parameter(entry.parameters, "why").value_or(QString()));
        EXPECT_EQ(entry.study, study);
        EXPECT_EQ(entry.version, 1);
    }
    EXPECT_EQ(recordedWhy, refusedWhy);
    // Only the four attempts with no refusal made signatures.
    EXPECT_EQ(entries("version.signed").size(), 4u);

    // The archive lists version 1's signatures in the order they were made, which the expected
    // list follows.
    const auto signatures = archive->signatures(study, 1);
    ASSERT_EQ(signatures.size(), 4u);
    const std::vector<std::tuple<SignatureMeaning, QString, QString>> expected{
        {SignatureMeaning::Performed, "ana", "Ana Pérez"},
        {SignatureMeaning::Reviewed, "eva", "Eva Ruiz"},
        {SignatureMeaning::Reviewed, "luis", "Luis Gómez"},
        {SignatureMeaning::Approved, "admin", "Administradora"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(signatures[i].valid) << signatures[i].problem.toStdString();
        EXPECT_EQ(std::tuple(signatures[i].meaning, signatures[i].userId, signatures[i].fullName), expected[i]);
        // The offset comes from the fixture clock's UTC+1 zone.
        EXPECT_EQ(signatures[i].utcOffsetSeconds, 3600);
        // Each signature points at the sequence of its own version.signed entry in the trail.
        EXPECT_EQ(entries("version.signed")[i].sequence, signatures[i].trailSequence);
    }
    // With nothing changed outside the archive, the whole check finds it intact.
    EXPECT_TRUE(archive->verify().intact);

    // A later save makes a new version without signatures; the old one
    // keeps its own, and only the latest version is signed.
    signInAs("ana");
    // The changed bytes make version 2; the second argument gives the reason for the change.
    archive->saveVersion(study, changedExample(), {QStringLiteral("transcription"), {}}, {});
    EXPECT_TRUE(archive->signatures(study, 2).empty());
    EXPECT_EQ(archive->signatures(study, 1).size(), 4u);
    // Signing version 1 is now refused because version 2 is the latest.
    EXPECT_EQ(messageOf([&] { signAs("luis", SignatureMeaning::Approved, 1); }),
              "La versión 1 del estudio 1 ya no es la última (la última es la 2): solo se firma la última versión de "
              "un estudio." +
                  notSigned);
    // The once-per-meaning rule is per version: ana signed version 1 as «Realizado por» and may
    // sign version 2 the same way.
    EXPECT_TRUE(signAs("ana", SignatureMeaning::Performed, 2).valid);
}

// A study whose results cannot be computed is not signed.
TEST_P(SignatureTest, AVersionWithoutResultsIsNotSigned)
{
    // A non-numeric value where a number was keeps the file saveable, but its results cannot be
    // computed.
    QByteArray bytes = workedExample();
    bytes.replace("0.012", "uno");
    // ana is still signed in from SetUp, so she is the author of this new study's version 1 and
    // only the missing results stand in the way.
    const qint64 other = archive->saveVersion(std::nullopt, bytes, {}, {}).study;
    const QString refused = messageOf([&] { archive->sign(other, 1, SignatureMeaning::Performed, passwords["ana"]); });
    EXPECT_TRUE(refused.startsWith("Los resultados de la versión no se pueden calcular (")) << refused.toStdString();
    // The refusal's trail entry gives no_results as its reason.
    EXPECT_EQ(parameter(entries("signature.refused").back().parameters, "why"), QStringLiteral("no_results"));
}

// Wrong passwords while signing count towards the lock as at sign-in; a
// right one sets the count back; the fifth in a row locks the account and
// ends its session.
TEST_P(SignatureTest, FiveWrongPasswordsWhileSigningLockTheAccount)
{
    // A wrong password gives this message until the count reaches five.
    const QString wrong = QStringLiteral("La contraseña no es correcta.") + notSigned;
    for (int attempt = 1; attempt <= 4; ++attempt)
        EXPECT_EQ(messageOf([&] { archive->sign(study, 1, SignatureMeaning::Performed, "equivocada"); }), wrong);
    // Four wrong passwords leave the count at 4, below the lock.
    EXPECT_EQ(archive->account("ana")->failedAttempts, 4);
    // A right password signs and sets the count back to 0.
    EXPECT_TRUE(archive->sign(study, 1, SignatureMeaning::Performed, passwords["ana"]).valid);
    EXPECT_EQ(archive->account("ana")->failedAttempts, 0);

    // ana already signed version 1 as «Realizado por», so a new version is needed for further
    // signing attempts.
    archive->saveVersion(study, changedExample(), {QStringLiteral("new_data"), {}}, {});
    for (int attempt = 1; attempt <= 4; ++attempt)
        EXPECT_EQ(messageOf([&] { archive->sign(study, 2, SignatureMeaning::Performed, "equivocada"); }), wrong);
    // After the reset, four more wrong passwords are not enough to lock.
    EXPECT_FALSE(archive->account("ana")->locked);
    // The fifth wrong password in a row locks the account and its message says so.
    EXPECT_EQ(messageOf([&] { archive->sign(study, 2, SignatureMeaning::Performed, "equivocada"); }),
              "La contraseña no es correcta. La cuenta ana está bloqueada; solo un administrador puede "
              "desbloquearla." +
                  notSigned);
    EXPECT_TRUE(archive->account("ana")->locked);
    // Locking ends the current session.
    EXPECT_FALSE(archive->currentUser());
    const auto trail = archive->trail();
    // The lock is the last trail entry; the one before it is the refused signature with why
    // wrong_password.
    EXPECT_EQ(trail.back().action, QStringLiteral("account.locked"));
    EXPECT_EQ(parameter(trail[trail.size() - 2].parameters, "why"), QStringLiteral("wrong_password"));
    // Nine refusals: four, four and the fifth that locked the account.
    EXPECT_EQ(entries("signature.refused").size(), 9u);
    EXPECT_EQ(messageOf([&] { archive->signIn("ana", passwords["ana"]); }),
              QStringLiteral("La cuenta ana está bloqueada; solo un administrador puede desbloquearla."));
    // No attempt on version 2 produced a signature.
    EXPECT_TRUE(archive->signatures(study, 2).empty());
}

// A password change seals the same key under the new password; an
// administrator's reset cannot open the old key and gives a new pair, the
// old public key kept so that its signatures still check.
TEST_P(SignatureTest, APasswordChangeResealsTheKeyAndAResetMakesANewOne)
{
    // A raw connection reads the tables directly, without going through the archive.
    auto raw = place.raw();
    const QString key = keyOf("ana");
    // Key ids are 32 characters long.
    ASSERT_EQ(key.size(), 32);
    // Reads the sealed secret of ana's original key.
    const auto sealed = [&] {
        return raw->scalar("SELECT sealed_secret FROM signing_keys WHERE key_id = ?", {key}).toByteArray();
    };
    const QByteArray before = sealed();
    // ana is still signed in from SetUp, so she changes her own password.
    archive->changeOwnPassword(passwords["ana"], "otra-clave-de-ana");
    EXPECT_EQ(keyOf("ana"), key);
    // The key id is unchanged but its secret is stored sealed differently.
    EXPECT_NE(sealed(), before);
    // No second key row was added for ana.
    EXPECT_EQ(raw->scalar("SELECT COUNT(*) FROM signing_keys WHERE user_id = 'ana'").toInt(), 1);
    // The old password no longer opens the key.
    EXPECT_EQ(messageOf([&] { archive->sign(study, 1, SignatureMeaning::Performed, passwords["ana"]); }),
              "La contraseña no es correcta." + notSigned);
    passwords["ana"] = "otra-clave-de-ana";
    const VersionSignature first = archive->sign(study, 1, SignatureMeaning::Performed, passwords["ana"]);
    EXPECT_TRUE(first.valid);

    // The administrator's reset gives ana a new current key and marks the old one superseded.
    signInAs("admin");
    archive->resetPassword("ana", "provisional-1");
    const QString renewed = keyOf("ana");
    EXPECT_NE(renewed, key);
    // The old key is kept as a superseded row.
    EXPECT_EQ(keyOf("ana", false), key);
    archive->signIn("ana", "provisional-1");
    // Changing the provisional password keeps the key the reset made.
    archive->changeOwnPassword("provisional-1", "tercera-clave");
    passwords["ana"] = "tercera-clave";
    EXPECT_EQ(keyOf("ana"), renewed);
    // A new version is needed because ana already signed version 1 as «Realizado por».
    archive->saveVersion(study, changedExample(), {QStringLiteral("review"), {}}, {});
    EXPECT_TRUE(archive->sign(study, 2, SignatureMeaning::Performed, passwords["ana"]).valid);
    // Version 2's signature names the renewed key.
    EXPECT_EQ(raw->scalar("SELECT key_id FROM signatures WHERE version_number = 2").toString(), renewed);

    // Version 1's signature still checks against the superseded key.
    const auto old = archive->signatures(study, 1);
    ASSERT_EQ(old.size(), 1u);
    EXPECT_TRUE(old.front().valid) << old.front().problem.toStdString();
    EXPECT_TRUE(archive->signatures(study, 2).front().valid);
    EXPECT_TRUE(archive->verify().intact);
}

// Accounts of an archive made before signatures get their key pair at
// their next sign-in, anchored in the trail by the sign-in's entry.
TEST_P(SignatureTest, AnAccountFromBeforeSignaturesGetsItsKeyAtItsNextSignIn)
{
    // A second scratch database of the same driver, built by hand as an older archive.
    ScratchPlace older(driver());
    const QString utc = QStringLiteral("2026-03-09T09:15:30.250Z");
    {
        // The scope closes this connection before Archive::open reads the database.
        ArchiveConnection first(older.location(), ArchiveConnection::Mode::New);
        first.beginWrite();
        // The schema is written in one write transaction, dated with the fixed UTC time.
        createSchema(first, utc, 3);
        first.commit();
    }
    // The account is inserted directly, so it has a password hash but no signing key.
    ASSERT_TRUE(older.raw()->run("INSERT INTO accounts (user_id, full_name, role, password_hash, created_utc) VALUES "
                                 "(?, ?, ?, ?, ?)",
                                 {"ana", "Ana Pérez", "analyst", hashPassword("clave-de-ana"), utc}));
    auto upgraded = Archive::open(older.location(), clock);
    upgraded->signIn("ana", "clave-de-ana");
    // The sign-in is the newest trail entry and records the new key's id and public key.
    const TrailEntry signedIn = upgraded->trail().back();
    EXPECT_EQ(signedIn.action, QStringLiteral("session.signed_in"));
    const auto key = parameter(signedIn.parameters, "key");
    ASSERT_TRUE(key);
    // The stored public key equals the one the trail recorded.
    EXPECT_EQ(older.raw()->scalar("SELECT public_key FROM signing_keys WHERE key_id = ?", {*key}).toString(),
              parameter(signedIn.parameters, "public_key"));
    const SavedVersion saved = upgraded->saveVersion(std::nullopt, workedExample(), {}, {});
    EXPECT_TRUE(upgraded->sign(saved.study, 1, SignatureMeaning::Performed, "clave-de-ana").valid);
    EXPECT_TRUE(upgraded->signatures(saved.study, 1).front().valid);
    // Signed in again: the same key.
    upgraded->signOut();
    upgraded->signIn("ana", "clave-de-ana");
    // A second sign-in records no key parameter because the key already exists.
    EXPECT_FALSE(parameter(upgraded->trail().back().parameters, "key"));
}

namespace {

// Runs each statement the scratch place gives for removing the database's refusal of this
// operation on the table; a failed ASSERT returns only from this helper.
void dropRefusals(const ScratchPlace& place, limdet::testing::RawConnection& raw, const QString& table,
                  const QString& operation)
{
    for (const QString& statement : place.dropRefusals(table, operation))
        ASSERT_TRUE(raw.run(statement)) << statement.toStdString();
}

// Copies ana's signature of version 1 of study 1 onto another study and version.
void copySignature(limdet::testing::RawConnection& raw, qint64 study, qint64 version)
{
    // INSERT ... SELECT copies every column except study and version from the signature of study
    // 1, version 1, which is ana's only signature in the tampering tests.
    ASSERT_TRUE(raw.run("INSERT INTO signatures (study_id, version_number, meaning, user_id, full_name, key_id, "
                        "signed_utc, utc_offset_seconds, manifest, signature, trail_sequence) SELECT ?, ?, meaning, "
                        "user_id, full_name, key_id, signed_utc, utc_offset_seconds, manifest, signature, "
                        "trail_sequence FROM signatures WHERE study_id = 1 AND version_number = 1",
                        {study, version}));
}

QByteArray storedManifest(limdet::testing::RawConnection& raw)
{
    // The canonical manifest bytes stored with that signature.
    return raw.scalar("SELECT manifest FROM signatures WHERE study_id = 1 AND version_number = 1").toByteArray();
}

using TamperingTest = SignedArchive<std::tuple<Driver, std::size_t>>;

// A change an attacker makes to the database past the archive, after ana
// signed version 1 of study 1; the version whose signature is then checked,
// and what the check must say of it.
struct Tampering {
    // Suffix of the test's name after the driver.
    const char* name;
    // Runs after ana has signed, with the raw connection.
    std::function<void(TamperingTest&, limdet::testing::RawConnection&)> change;
    // Study and version whose signatures are checked.
    std::pair<qint64, qint64> checked;
    // Each must appear as a substring of the checked signature's problem text.
    QStringList problems; // parts of the signature's problem
};

const std::vector<Tampering>& tamperings()
{
    using Raw = limdet::testing::RawConnection;
    // Built once; the test and the name generator both index this list.
    static const std::vector<Tampering> all{
        {"CopiedOntoTheNextVersion",
         [](TamperingTest& t, Raw& raw) {
             // ana, still signed in, saves version 2, and version 1's signature is then copied
             // onto it.
             t.archive->saveVersion(t.study, changedExample(), {QStringLiteral("review"), {}}, {});
             copySignature(raw, 1, 2);
         },
         {1, 2},
         {"la firma no corresponde a esta versión"}},
        {"CopiedOntoAnotherStudy",
         [](TamperingTest& t, Raw& raw) {
             // The new study must get id 2 so the copy and the checked pair both name it.
             ASSERT_EQ(t.archive->saveVersion(std::nullopt, changedExample(), {}, {}).study, 2);
             copySignature(raw, 2, 1);
         },
         {2, 1},
         {"la firma no corresponde a esta versión"}},
        {"ManifestMeaningChanged",
         [](TamperingTest& t, Raw& raw) {
             // The meaning is changed inside the manifest only, so the signature no longer matches
             // its manifest and the manifest's meaning no longer matches the row's.
             auto manifest = *parseManifest(storedManifest(raw));
             manifest.meaning = QStringLiteral("aprobado");
             dropRefusals(t.place, raw, "signatures", "update");
             ASSERT_TRUE(raw.run("UPDATE signatures SET manifest = ?", {canonicalManifest(manifest)}));
         },
         {1, 1},
         {"la firma no es válida para su manifiesto", "el significado de la firma no coincide con lo firmado"}},
        {"ManifestAndRowTimeChangedAlike",
         [](TamperingTest& t, Raw& raw) {
             auto manifest = *parseManifest(storedManifest(raw));
             // The time is changed in both the manifest and the row so they still agree; only the
             // signature reveals the change.
             manifest.signedUtc = QStringLiteral("2026-01-01T00:00:00.000Z");
             dropRefusals(t.place, raw, "signatures", "update");
             ASSERT_TRUE(raw.run("UPDATE signatures SET manifest = ?, signed_utc = ?",
                                 {canonicalManifest(manifest), manifest.signedUtc}));
         },
         {1, 1},
         {"la firma no es válida para su manifiesto", "el manifiesto cambió después de la firma"}},
        {"PublicKeySwappedAndSignatureMadeAgain",
         [](TamperingTest& t, Raw& raw) {
             // A new key pair sealed under another password signs the stored manifest, so
             // signature and swapped public key agree; the check must still name the key change.
             const SealedSigningKey attacker = newSigningKey("ana", "del-atacante");
             const QByteArray forged =
                 signMessage(*unsealSigningKey(attacker, "ana", "del-atacante"), storedManifest(raw));
             dropRefusals(t.place, raw, "signatures", "update");
             // PostgreSQL's DROP TRIGGER needs the table name and SQLite's does not.
             ASSERT_TRUE(raw.run(t.driver() == Driver::Sqlite ? "DROP TRIGGER signing_keys_refuse_update_of"
                                                              : "DROP TRIGGER signing_keys_refuse_update_of ON "
                                                                "signing_keys"));
             // Signatures and public keys are stored as hex text.
             ASSERT_TRUE(raw.run("UPDATE signatures SET signature = ?", {QString::fromLatin1(forged.toHex())}));
             ASSERT_TRUE(raw.run("UPDATE signing_keys SET public_key = ? WHERE user_id = 'ana'",
                                 {QString::fromLatin1(attacker.publicKey.toHex())}));
         },
         {1, 1},
         {"la clave pública del firmante cambió"}},
        {"VersionBytesChanged",
         [](TamperingTest& t, Raw& raw) {
             dropRefusals(t.place, raw, "versions", "update");
             // Content and its SHA-256 are replaced together, so the version's own hash still
             // matches its bytes.
             ASSERT_TRUE(raw.run("UPDATE versions SET content = ?, sha256 = ? WHERE study_id = 1 AND number = 1",
                                 {changedExample(), sha256Hex(changedExample())}));
         },
         {1, 1},
         {"los datos de la versión cambiaron después de la firma"}},
    };
    return all;
}

} // namespace

// Each change made past the archive leaves the signature invalid, and the
// check says what is wrong.
TEST_P(TamperingTest, IsFoundAndNamed)
{
    // The tuple's second element indexes the tamperings list.
    const Tampering& tampering = tamperings()[std::get<1>(GetParam())];
    // ana's signature is the only one, and it is valid before the change.
    ASSERT_TRUE(signAs("ana", SignatureMeaning::Performed).valid);
    ASSERT_TRUE(archive->signatures(1, 1).front().valid);
    auto raw = place.raw();
    tampering.change(*this, *raw);
    // A failed ASSERT inside the change returns only from the lambda or helper, so the test stops
    // here.
    if (HasFatalFailure())
        return;
    const auto checked = archive->signatures(tampering.checked.first, tampering.checked.second);
    ASSERT_EQ(checked.size(), 1u);
    EXPECT_FALSE(checked.front().valid);
    for (const QString& problem : tampering.problems)
        EXPECT_TRUE(checked.front().problem.contains(problem)) << checked.front().problem.toStdString();
}

// Each driver combined with each tampering index; Range excludes its end, so six tamperings give
// twelve tests.
INSTANTIATE_TEST_SUITE_P(Drivers, TamperingTest,
                         ::testing::Combine(::testing::Values(Driver::Sqlite, Driver::Postgres),
                                            ::testing::Range(std::size_t{0}, tamperings().size())),
                         [](const ::testing::TestParamInfo<std::tuple<Driver, std::size_t>>& info) {
                             // Names such as SQLite_VersionBytesChanged, unique for each driver
                             // and tampering.
                             return std::string(std::get<0>(info.param) == Driver::Sqlite ? "SQLite_" : "PostgreSQL_") +
                                    tamperings()[std::get<1>(info.param)].name;
                         });

INSTANTIATE_TEST_SUITE_P(Drivers, SignatureTest, ::testing::Values(Driver::Sqlite, Driver::Postgres),
                         [](const ::testing::TestParamInfo<Driver>& info) {
                             return info.param == Driver::Sqlite ? "SQLite" : "PostgreSQL";
                         });

// The manifest's canonical form and the results' digest are fixed: the
// bytes of this manifest and the digest of the worked example never change
// (docs/archive.md), whatever the locale's decimal separator.
TEST(SignatureManifest, CanonicalFormAndResultsDigestAreFixed)
{
    // The hash and key fields are filled with repeated letters of the right lengths: 64, 64 and
    // 32.
    SignatureManifest manifest;
    manifest.study = 12;
    manifest.version = 3;
    manifest.versionSha256 = QString(64, QLatin1Char('a'));
    manifest.resultsDigest = QString(64, QLatin1Char('b'));
    manifest.program = QStringLiteral("limdet 0.1");
    manifest.meaning = QStringLiteral("revisado");
    manifest.userId = QStringLiteral("luis");
    manifest.fullName = QStringLiteral("Luis Gómez");
    manifest.signedUtc = QStringLiteral("2026-12-17T16:19:21.123Z");
    manifest.keyId = QString(32, QLatin1Char('c'));
    const QByteArray bytes = canonicalManifest(manifest);
    // The canonical form has a fixed size for these fields.
    EXPECT_EQ(bytes.size(), 282);
    // Four bytes ending in 0x12, that is 18, then the 18-character tag.
    EXPECT_EQ(bytes.left(22), QByteArray("\0\0\0\x12limdet-signature-1", 22));
    EXPECT_EQ(sha256Hex(bytes), QStringLiteral("02332f794b602e2f462923a47d8c9d6d9037ca7c83cc77c4305b25f6c46bc512"));
    const auto back = parseManifest(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(canonicalManifest(*back), bytes);
    // The parser rejects bytes one short and bytes with one extra at the end.
    EXPECT_FALSE(parseManifest(bytes.chopped(1)));
    EXPECT_FALSE(parseManifest(bytes + '\0'));

    // setlocale with nullptr only queries; the result is copied because the next setlocale call
    // may overwrite it.
    const char* const saved = std::setlocale(LC_ALL, nullptr);
    const std::string restore = saved ? saved : "C";
    // The Spanish locale uses a comma as decimal separator; the digest must be the same as under
    // "C". If that locale is not installed, setlocale leaves the current one in place.
    for (const char* locale : {"C", "es_ES.UTF-8"}) {
        std::setlocale(LC_ALL, locale);
        EXPECT_EQ(resultsDigest(workedExample()),
                  QStringLiteral("7e4a2d45967b49b5a5bb3a2041e0cc6a257d669443b6400620f7313f6afc576c"))
            << locale;
    }
    // Puts back the locale the process had before the loop.
    std::setlocale(LC_ALL, restore.c_str());
    EXPECT_EQ(programNameAndVersion(), "limdet 0.1");
}
