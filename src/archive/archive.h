// The lab archive: accounts, every saved version of a study kept whole and
// the append-only audit trail, in one SQLite file or a PostgreSQL database.
// Every method that fails throws ArchiveError with a Spanish message and
// leaves the archive as it was. A server that ended the connection (it was
// restarted, or the network cut) is connected to again by the next call.
#pragma once

#include "archive/archive_location.h"
#include "archive/signatures.h"
#include "archive/signing_keys.h"
#include "archive/trail_entry.h"
#include "archive/verification.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace limdet {

enum class Role { Analyst, Reviewer, Administrator };
QString roleCode(Role role);
std::optional<Role> roleFromCode(const QString& code);

struct Account {
    QString userId;
    QString fullName;
    Role role = Role::Analyst;
    bool active = true;
    bool locked = false;
    int failedAttempts = 0;
    bool mustChangePassword = false;
};

// Why a version after the first was saved: a code from reasonChoices() and
// free text (required with "other").
struct Reason {
    QString code;
    QString text;
};
struct ReasonChoice {
    QString code;
    QString label; // Spanish
};
const std::vector<ReasonChoice>& reasonChoices();

// One changed text, count or cell of a version against the one before it.
struct VersionChange {
    enum class Kind { Text, Count, Cell };
    Kind kind = Kind::Text;
    QString field; // e.g. method, blanks, level 3 replicate 2
    QString oldValue;
    QString newValue;
    bool operator==(const VersionChange& other) const;
};

// The kind of a change from its stored code (text, count, cell).
VersionChange::Kind versionChangeKind(const QString& code);

struct SavedVersion {
    qint64 study = 0;
    qint64 number = 0;
    QString sha256;
    qint64 trailSequence = 0;
};

struct ArchivedVersion {
    qint64 study = 0;
    qint64 number = 0;
    QByteArray content;
    QString sha256;
    QString userId;
    QString savedUtc;
    qint64 utcOffsetSeconds = 0;
    QString workstation;
    std::optional<QString> reasonCode;
    std::optional<QString> reasonText;
    std::vector<VersionChange> changes;
};

// A study file brought in from outside the archive (limdet-calc --import).
struct ImportSource {
    QString file; // where it was read, as its import entry names it
    QByteArray content;
};

// What became of an imported file: the study and version that hold its
// bytes, newly saved or found already archived (nothing added then).
struct ImportedStudy {
    qint64 study = 0;
    qint64 number = 0;
    QString sha256;
    bool alreadyArchived = false;
};

// The archived contents an import has seen, by SHA-256, up to a version id;
// carried from one importStudies call to the next.
struct ArchivedContents {
    std::map<QString, std::pair<qint64, qint64>> bySha256; // study, version
    qint64 readUpTo = 0;
};

// The time the archive stamps on what it records (local time, with its offset).
using ArchiveClock = std::function<QDateTime()>;

class Archive {
public:
    // Makes the archive in an empty place, with its first administrator.
    static std::unique_ptr<Archive> create(const ArchiveLocation& location, const QString& adminId,
                                           const QString& adminFullName, const QString& adminPassword,
                                           ArchiveClock clock = {});
    // Opens an existing archive (upgrading its schema when older); nobody is signed in.
    static std::unique_ptr<Archive> open(const ArchiveLocation& location, ArchiveClock clock = {});
    ~Archive();

    // Sessions. Five wrong passwords in a row lock the account.
    void signIn(const QString& userId, const QString& password);
    void signOut();
    std::optional<Account> currentUser() const;
    void changeOwnPassword(const QString& currentPassword, const QString& newPassword);

    // Accounts, by an administrator. New accounts and reset passwords must
    // be changed at the next sign-in.
    void createAccount(const QString& userId, const QString& fullName, Role role, const QString& initialPassword);
    void unlockAccount(const QString& userId);
    void resetPassword(const QString& userId, const QString& newPassword);
    void deactivateAccount(const QString& userId);
    std::optional<Account> account(const QString& userId) const;
    // Every account, in the order of their user IDs (for an administrator).
    std::vector<Account> accounts() const;

    // A version of a study: a new study when none is given (its version 1),
    // else the study's next version, which needs a reason. The version, its
    // changes and its trail entry are written in one transaction.
    SavedVersion saveVersion(const std::optional<qint64>& study, const QByteArray& content, const Reason& reason,
                             const std::vector<VersionChange>& changes);
    ArchivedVersion version(qint64 study, qint64 number) const;
    // Existing study files as the first versions of new studies, in one
    // transaction: each with its version.saved entry and a study.imported
    // entry naming the source file and its SHA-256. A file whose bytes the
    // archive already holds (seen in `known` or saved since) is not added
    // again. `known` is brought up to date when the transaction commits.
    std::vector<ImportedStudy> importStudies(const std::vector<ImportSource>& files, ArchivedContents& known);
    // The first archived version whose bytes are exactly `content`, if any
    // (needs no sign-in).
    std::optional<SavedVersion> findVersion(const QByteArray& content) const;

    // Records an action of the program (a code of recordableActions():
    // study.opened, results.shown, study.printed, …) by the signed-in user,
    // with the study and version it concerns. An unknown code, parameters
    // other than the action's, or a version the archive does not hold are
    // refused. Returns the entry's sequence number.
    qint64 record(const QString& action, const TrailParameters& parameters,
                  const std::optional<qint64>& study = std::nullopt,
                  const std::optional<qint64>& version = std::nullopt);

    // Electronic signatures. sign: the signed-in user signs a version with
    // the given meaning; the password is asked at every signing and a wrong
    // one counts towards the lock as at sign-in. Refused (ArchiveError with a
    // Spanish message, recorded in the trail) to the version's author for
    // review and approval, to a second signature of the same meaning by the
    // same user, and to roles that may not sign with that meaning.
    VersionSignature sign(qint64 study, qint64 version, SignatureMeaning meaning, const QString& password);
    // Every signature of a version, each checked now against the version's
    // bytes, the results computed from them and the signer's public key.
    std::vector<VersionSignature> signatures(qint64 study, qint64 version);

    std::vector<TrailEntry> trail() const;
    ArchiveVerdict verify() const;
    int schemaVersion() const;
    const ArchiveLocation& location() const;
    // The connection, for the readers of the archive's tables (the catalogue).
    const ArchiveConnection& connection() const { return *connection_; }

private:
    Archive(std::unique_ptr<ArchiveConnection> connection, ArchiveClock clock);
    struct Stamp;
    Stamp now() const;
    const Account& requireSignedIn() const;
    const Account& requireAdministrator() const;
    Account requireAccount(const QString& userId) const;
    // Runs body in a write transaction; a failure rolls everything back and
    // is thrown with failureText before the database's words.
    template <typename Body>
    auto write(const QString& failureText, Body body);
    // Connects to the server again when the connection was lost: true when
    // it did (throws ArchiveError when the server still does not answer),
    // false when the connection was there.
    bool reconnect() const;
    // Runs read; when it fails because the connection was lost, connects
    // again and runs it once more.
    template <typename Read>
    auto reading(Read read) const;
    qint64 append(TrailEntry entry, const std::optional<Account>& by);
    // The signed-in account that may save studies (not an administrator).
    Account requireStudyWriter() const;
    // A version's row, its changes and its version.saved entry, inside a write.
    SavedVersion insertVersion(const std::optional<qint64>& study, ArchivedVersion& record,
                               const std::vector<VersionChange>& changes, const Account& user, const Stamp& stamp);
    void setAccountFlags(const QString& userId, const QString& assignments, const QVariantList& values);
    // An administrator's change of an account, with its trail entry (and
    // the account's new key pair, which supersedes the one it had).
    void administerAccount(const QString& userId, const QString& failureText, const QString& assignments,
                           const QVariantList& values, const QString& action, const SealedSigningKey* newKey = nullptr);
    // A wrong password of the account: counted (five in a row lock it, with
    // an account.locked entry) and `refusal` recorded, in one write. True
    // when it locked the account.
    bool countWrongPassword(const Account& account, const TrailEntry& refusal, const QString& failureText);
    // The account's key pair in use, if any (inside a read or a write).
    struct StoredKey {
        QString keyId;
        SealedSigningKey sealed;
    };
    std::optional<StoredKey> currentKey(const QString& userId) const;
    // A new key pair of the account, made by the entry `trailSequence`
    // (which carries its ID and public key), inside a write; the key it had
    // is kept, superseded.
    void keepSigningKey(const QString& userId, const SealedSigningKey& key, qint64 trailSequence, const QString& utc);

    std::unique_ptr<ArchiveConnection> connection_;
    ArchiveClock clock_;
    std::optional<Account> user_;
};

} // namespace limdet
