#include "archive/archive.h"

#include "archive/archive_catalogue.h"
#include "archive/archive_error.h"
#include "archive/passwords.h"
#include "archive/schema.h"
#include "archive/signed_record.h"
#include "archive/signing_keys.h"
#include "archive/sql_statement.h"
#include "archive/trail_texts.h"
#include "archive/version_rows.h"
#include "core/signed_results.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>
#include <QTimeZone>

#include <sodium.h>

namespace limdet {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("Archive", text); }

constexpr int attemptsBeforeLock = 5;

const QString utcFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ");

QString kindCode(VersionChange::Kind kind)
{
    switch (kind) {
    case VersionChange::Kind::Text:
        return QStringLiteral("text");
    case VersionChange::Kind::Count:
        return QStringLiteral("count");
    case VersionChange::Kind::Cell:
        return QStringLiteral("cell");
    }
    return {};
}

} // namespace

VersionChange::Kind versionChangeKind(const QString& code)
{
    if (code == QLatin1String("count"))
        return VersionChange::Kind::Count;
    if (code == QLatin1String("cell"))
        return VersionChange::Kind::Cell;
    return VersionChange::Kind::Text;
}

namespace {

QString checkedUserId(const QString& userId)
{
    const QString trimmed = userId.trimmed();
    if (trimmed.isEmpty() || trimmed != userId || userId.size() > 64)
        throw ArchiveError(tr("El identificador de usuario no puede estar vacío, empezar ni terminar con espacios ni "
                              "pasar de 64 caracteres."));
    return userId;
}

void checkNewPassword(const QString& password)
{
    const QString problem = newPasswordProblem(password);
    if (!problem.isEmpty())
        throw ArchiveError(problem);
}

// Said when a locked account signs in or signs; %1 is the user ID.
QString lockedAccountText() { return tr("La cuenta %1 está bloqueada; solo un administrador puede desbloquearla."); }

// The parameters of the entry that makes a key pair: its ID and public key,
// which anchor the key in the chain.
TrailParameters withKey(TrailParameters parameters, const SealedSigningKey& key)
{
    parameters.emplace_back(QStringLiteral("key"), signingKeyId(key.publicKey));
    parameters.emplace_back(QStringLiteral("public_key"), QString::fromLatin1(key.publicKey.toHex()));
    return parameters;
}

} // namespace

QString roleCode(Role role)
{
    switch (role) {
    case Role::Analyst:
        return QStringLiteral("analyst");
    case Role::Reviewer:
        return QStringLiteral("reviewer");
    case Role::Administrator:
        return QStringLiteral("administrator");
    }
    return {};
}

std::optional<Role> roleFromCode(const QString& code)
{
    for (Role role : {Role::Analyst, Role::Reviewer, Role::Administrator})
        if (roleCode(role) == code)
            return role;
    return std::nullopt;
}

const std::vector<ReasonChoice>& reasonChoices()
{
    static const std::vector<ReasonChoice> choices{
        {QStringLiteral("transcription"), tr("Corrección de un error de transcripción")},
        {QStringLiteral("new_data"), tr("Datos nuevos o repetición de una medida")},
        {QStringLiteral("review"), tr("Cambio pedido en la revisión")},
        {QStringLiteral("other"), tr("Otro motivo (explíquelo)")},
    };
    return choices;
}

bool VersionChange::operator==(const VersionChange& other) const
{
    return kind == other.kind && field == other.field && oldValue == other.oldValue && newValue == other.newValue;
}

struct Archive::Stamp {
    QDateTime local;
    QString utc;
    qint64 offsetSeconds;
};

Archive::Archive(std::unique_ptr<ArchiveConnection> connection, ArchiveClock clock)
    : connection_(std::move(connection)), clock_(clock ? std::move(clock) : [] { return QDateTime::currentDateTime(); })
{
}

Archive::~Archive() = default;

Archive::Stamp Archive::now() const
{
    const QDateTime local = clock_();
    return {local, local.toUTC().toString(utcFormat), local.offsetFromUtc()};
}

bool Archive::reconnect() const
{
    if (connection_->alive())
        return false;
    connection_->reopen();
    return true;
}

template <typename Read>
auto Archive::reading(Read read) const
{
    try {
        return read();
    } catch (const SqlFailure&) {
        if (!reconnect())
            throw;
    }
    return read();
}

template <typename Body>
auto Archive::write(const QString& failureText, Body body)
{
    try {
        connection_->beginWrite();
    } catch (const SqlFailure& failure) {
        // Nothing is written yet: a server that ended the connection is
        // reached again and the write goes on.
        bool again = false;
        try {
            again = reconnect();
        } catch (const ArchiveError& error) {
            throw ArchiveError(tr("%1 %2 No se cambió nada.").arg(failureText, error.message()));
        }
        if (!again)
            throw ArchiveError(tr("%1 No se cambió nada: %2.").arg(failureText, failure.message()));
        try {
            connection_->beginWrite();
        } catch (const SqlFailure& failure) {
            throw ArchiveError(tr("%1 No se cambió nada: %2.").arg(failureText, failure.message()));
        }
    }
    try {
        auto result = body();
        connection_->commit();
        return result;
    } catch (const SqlFailure& failure) {
        connection_->rollback();
        // The server takes back a transaction whose connection ended.
        if (!connection_->alive())
            throw ArchiveError(tr("%1 Se perdió la conexión con %2 y no se cambió nada (%3). El programa se "
                                  "vuelve a conectar en cuanto el servidor responda.")
                                   .arg(failureText, location().description(), failure.message()));
        throw ArchiveError(tr("%1 No se cambió nada: %2.").arg(failureText, failure.message()));
    } catch (...) {
        connection_->rollback();
        throw;
    }
}

std::unique_ptr<Archive> Archive::create(const ArchiveLocation& location, const QString& adminId,
                                         const QString& adminFullName, const QString& adminPassword, ArchiveClock clock)
{
    if (sodium_init() < 0)
        throw ArchiveError(tr("No se pudo iniciar la biblioteca criptográfica (libsodium)."));
    checkedUserId(adminId);
    if (adminFullName.trimmed().isEmpty())
        throw ArchiveError(tr("Escriba el nombre completo del administrador."));
    checkNewPassword(adminPassword);
    auto connection = std::make_unique<ArchiveConnection>(location, ArchiveConnection::Mode::New);
    std::unique_ptr<Archive> archive(new Archive(std::move(connection), std::move(clock)));
    const Stamp stamp = archive->now();
    const QString hash = hashPassword(adminPassword);
    const SealedSigningKey key = newSigningKey(adminId, adminPassword);
    try {
        // The tables, the first administrator and the first entries are one
        // transaction: a creation that fails leaves nothing behind.
        archive->write(tr("No se pudo crear el archivo del laboratorio en %1.").arg(location.description()), [&] {
            createSchema(*archive->connection_, stamp.utc);
            SqlStatement(archive->connection_->database(),
                         QStringLiteral("INSERT INTO accounts (user_id, full_name, role, password_hash, created_utc) "
                                        "VALUES (?, ?, ?, ?, ?)"))
                .bind(adminId)
                .bind(adminFullName)
                .bind(roleCode(Role::Administrator))
                .bind(hash)
                .bind(stamp.utc)
                .exec();
            const Account admin{adminId, adminFullName, Role::Administrator};
            TrailEntry created;
            created.action = QStringLiteral("archive.created");
            created.parameters =
                serialiseParameters({{QStringLiteral("schema"), QString::number(currentSchemaVersion())}});
            archive->append(created, admin);
            TrailEntry account;
            account.action = QStringLiteral("account.created");
            account.parameters = serialiseParameters(withKey(
                {{QStringLiteral("account"), adminId}, {QStringLiteral("role"), roleCode(Role::Administrator)}}, key));
            archive->keepSigningKey(adminId, key, archive->append(account, admin), stamp.utc);
            return 0;
        });
    } catch (...) {
        archive.reset();
        // The file did not exist before (ArchiveConnection::Mode::New).
        if (location.kind == ArchiveLocation::Kind::LocalFile)
            QFile::remove(location.file);
        throw;
    }
    return archive;
}

std::unique_ptr<Archive> Archive::open(const ArchiveLocation& location, ArchiveClock clock)
{
    if (sodium_init() < 0)
        throw ArchiveError(tr("No se pudo iniciar la biblioteca criptográfica (libsodium)."));
    auto connection = std::make_unique<ArchiveConnection>(location, ArchiveConnection::Mode::Existing);
    std::unique_ptr<Archive> archive(new Archive(std::move(connection), std::move(clock)));
    upgradeSchema(*archive->connection_, archive->now().utc);
    return archive;
}

qint64 Archive::append(TrailEntry entry, const std::optional<Account>& by)
{
    const Stamp stamp = now();
    SqlStatement last(connection_->database(),
                      QStringLiteral("SELECT sequence, hash, utc FROM trail ORDER BY sequence DESC LIMIT 1"));
    last.exec();
    qint64 sequence = 1;
    QString previousHash = chainStart();
    QString lastUtc;
    if (last.next()) {
        sequence = last.integer(0) + 1;
        previousHash = last.text(1);
        lastUtc = last.text(2);
    }
    last.finish();
    const QDateTime lastTime = QDateTime::fromString(lastUtc, Qt::ISODateWithMs);
    if (lastTime.isValid() && stamp.local.toUTC() < lastTime && entry.action != QLatin1String("clock.went_back")) {
        // The clock of this PC is behind the last entry: recorded first.
        TrailEntry warning;
        warning.action = QStringLiteral("clock.went_back");
        warning.parameters =
            serialiseParameters({{QStringLiteral("last_utc"), lastUtc}, {QStringLiteral("clock_utc"), stamp.utc}});
        append(warning, by);
        return append(entry, by);
    }
    entry.sequence = sequence;
    entry.utc = stamp.utc;
    entry.utcOffsetSeconds = stamp.offsetSeconds;
    if (by) {
        entry.userId = by->userId;
        entry.fullName = by->fullName;
        entry.role = roleCode(by->role);
    }
    entry.previousHash = previousHash;
    entry.hash = chainHash(previousHash, entry);
    SqlStatement(connection_->database(),
                 QStringLiteral("INSERT INTO trail (sequence, utc, utc_offset_seconds, user_id, full_name, role, "
                                "action, parameters, study_id, version_number, reason_code, reason_text, "
                                "previous_hash, hash) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
        .bind(entry.sequence)
        .bind(entry.utc)
        .bind(entry.utcOffsetSeconds)
        .bind(entry.userId)
        .bind(entry.fullName)
        .bind(entry.role)
        .bind(entry.action)
        .bind(entry.parameters)
        .bindInteger(entry.study)
        .bindInteger(entry.version)
        .bindText(entry.reasonCode)
        .bindText(entry.reasonText)
        .bind(entry.previousHash)
        .bind(entry.hash)
        .exec();
    return entry.sequence;
}

namespace {

const QString accountColumns =
    QStringLiteral("user_id, full_name, role, active, locked, failed_attempts, must_change_password");

Account readAccount(const SqlStatement& query)
{
    Account account;
    account.userId = query.text(0);
    account.fullName = query.text(1);
    account.role = roleFromCode(query.text(2)).value_or(Role::Analyst);
    account.active = query.integer(3) != 0;
    account.locked = query.integer(4) != 0;
    account.failedAttempts = static_cast<int>(query.integer(5));
    account.mustChangePassword = query.integer(6) != 0;
    return account;
}

} // namespace

std::optional<Account> Archive::account(const QString& userId) const
{
    try {
        return reading([&]() -> std::optional<Account> {
            SqlStatement query(connection_->database(),
                               QStringLiteral("SELECT %1 FROM accounts WHERE user_id = ?").arg(accountColumns));
            query.bind(userId).exec();
            if (!query.next())
                return std::nullopt;
            return readAccount(query);
        });
    } catch (const SqlFailure& failure) {
        throw ArchiveError(tr("No se pudo leer la cuenta %1: %2.").arg(userId, failure.message()));
    }
}

std::vector<Account> Archive::accounts() const
{
    requireAdministrator();
    try {
        return reading([&] {
            SqlStatement query(connection_->database(),
                               QStringLiteral("SELECT %1 FROM accounts ORDER BY user_id").arg(accountColumns));
            query.exec();
            std::vector<Account> found;
            while (query.next())
                found.push_back(readAccount(query));
            return found;
        });
    } catch (const SqlFailure& failure) {
        throw ArchiveError(tr("No se pudo leer la lista de cuentas: %1.").arg(failure.message()));
    }
}

Account Archive::requireAccount(const QString& userId) const
{
    auto found = account(userId);
    if (!found)
        throw ArchiveError(tr("No existe la cuenta %1.").arg(userId));
    return *found;
}

void Archive::setAccountFlags(const QString& userId, const QString& assignments, const QVariantList& values)
{
    SqlStatement update(connection_->database(),
                        QStringLiteral("UPDATE accounts SET %1 WHERE user_id = ?").arg(assignments));
    for (const QVariant& value : values)
        update.bind(value);
    update.bind(userId).exec();
}

void Archive::signIn(const QString& userId, const QString& password)
{
    user_.reset();
    const QString wrong = tr("Usuario o contraseña incorrectos.");
    const QString failureText = tr("No se pudo iniciar la sesión.");
    std::optional<Account> found;
    QString hash;
    try {
        hash = reading([&] {
            SqlStatement stored(connection_->database(),
                                QStringLiteral("SELECT password_hash FROM accounts WHERE user_id = ?"));
            stored.bind(userId).exec();
            return stored.next() ? stored.text(0) : QString();
        });
        found = account(userId);
    } catch (const SqlFailure& failure) {
        throw ArchiveError(tr("%1 %2.").arg(failureText, failure.message()));
    }
    auto record = [&](const QString& action, const QString& why) {
        write(failureText, [&] {
            TrailEntry entry;
            entry.action = action;
            entry.parameters = serialiseParameters({{QStringLiteral("account"), userId}, {QStringLiteral("why"), why}});
            append(entry, found);
            return 0;
        });
    };
    if (!found) {
        record(QStringLiteral("session.refused"), QStringLiteral("unknown_account"));
        throw ArchiveError(wrong);
    }
    if (!found->active) {
        record(QStringLiteral("session.refused"), QStringLiteral("inactive"));
        throw ArchiveError(tr("La cuenta %1 está desactivada.").arg(userId));
    }
    const QString lockedText = lockedAccountText();
    if (found->locked) {
        record(QStringLiteral("session.refused"), QStringLiteral("locked"));
        throw ArchiveError(lockedText.arg(userId));
    }
    if (!passwordMatches(hash, password)) {
        TrailEntry refused;
        refused.action = QStringLiteral("session.refused");
        refused.parameters = serialiseParameters(
            {{QStringLiteral("account"), userId}, {QStringLiteral("why"), QStringLiteral("wrong_password")}});
        const bool locks = countWrongPassword(*found, refused, failureText);
        throw ArchiveError(locks ? wrong + QLatin1Char(' ') + lockedText.arg(userId) : wrong);
    }
    // An account from before signatures gets its key pair now, sealed under
    // the password just checked.
    std::optional<SealedSigningKey> key;
    try {
        if (!reading([&] { return currentKey(userId).has_value(); }))
            key = newSigningKey(userId, password);
    } catch (const SqlFailure& failure) {
        throw ArchiveError(tr("%1 %2.").arg(failureText, failure.message()));
    }
    const Stamp stamp = now();
    write(failureText, [&] {
        setAccountFlags(userId, QStringLiteral("failed_attempts = 0"), {});
        TrailEntry entry;
        entry.action = QStringLiteral("session.signed_in");
        TrailParameters parameters{{QStringLiteral("workstation"), QSysInfo::machineHostName()}};
        entry.parameters = serialiseParameters(key ? withKey(parameters, *key) : parameters);
        const qint64 sequence = append(entry, found);
        if (key)
            keepSigningKey(userId, *key, sequence, stamp.utc);
        return 0;
    });
    found->failedAttempts = 0;
    user_ = found;
}

bool Archive::countWrongPassword(const Account& account, const TrailEntry& refusal, const QString& failureText)
{
    // Counted inside the transaction, so that attempts from two places at
    // once count twice.
    return write(failureText, [&] {
        setAccountFlags(account.userId, QStringLiteral("failed_attempts = failed_attempts + 1"), {});
        SqlStatement counted(connection_->database(),
                             QStringLiteral("SELECT failed_attempts FROM accounts WHERE user_id = ?"));
        counted.bind(account.userId).exec();
        const bool reached = counted.next() && counted.integer(0) >= attemptsBeforeLock;
        counted.finish();
        append(refusal, account);
        if (reached) {
            setAccountFlags(account.userId, QStringLiteral("locked = 1"), {});
            TrailEntry locked;
            locked.action = QStringLiteral("account.locked");
            locked.parameters =
                serialiseParameters({{QStringLiteral("account"), account.userId},
                                     {QStringLiteral("failed_attempts"), QString::number(attemptsBeforeLock)}});
            append(locked, account);
        }
        return reached;
    });
}

void Archive::signOut()
{
    if (!user_)
        return;
    write(tr("No se pudo cerrar la sesión."), [&] {
        TrailEntry entry;
        entry.action = QStringLiteral("session.signed_out");
        append(entry, user_);
        return 0;
    });
    user_.reset();
}

std::optional<Account> Archive::currentUser() const { return user_; }

const Account& Archive::requireSignedIn() const
{
    if (!user_)
        throw ArchiveError(tr("Inicie una sesión en el archivo del laboratorio."));
    if (user_->mustChangePassword)
        throw ArchiveError(tr("Cambie su contraseña antes de continuar."));
    return *user_;
}

const Account& Archive::requireAdministrator() const
{
    const Account& user = requireSignedIn();
    if (user.role != Role::Administrator)
        throw ArchiveError(tr("Solo un administrador puede gestionar las cuentas."));
    return user;
}

void Archive::changeOwnPassword(const QString& currentPassword, const QString& newPassword)
{
    if (!user_)
        throw ArchiveError(tr("Inicie una sesión en el archivo del laboratorio."));
    QString hash;
    try {
        hash = reading([&] {
            SqlStatement stored(connection_->database(),
                                QStringLiteral("SELECT password_hash FROM accounts WHERE user_id = ?"));
            stored.bind(user_->userId).exec();
            return stored.next() ? stored.text(0) : QString();
        });
    } catch (const SqlFailure& failure) {
        throw ArchiveError(tr("No se cambió la contraseña: %1.").arg(failure.message()));
    }
    if (!passwordMatches(hash, currentPassword))
        throw ArchiveError(tr("La contraseña actual no es correcta; no se cambió la contraseña."));
    if (newPassword == currentPassword)
        throw ArchiveError(tr("La contraseña nueva debe ser distinta de la actual."));
    checkNewPassword(newPassword);
    const QString newHash = hashPassword(newPassword);
    // The same key pair sealed under the new password; a new one when the
    // account has none or its key does not open (then the old one is kept,
    // superseded, for the signatures made with it).
    std::optional<StoredKey> stored;
    try {
        stored = reading([&] { return currentKey(user_->userId); });
    } catch (const SqlFailure& failure) {
        throw ArchiveError(tr("No se cambió la contraseña: %1.").arg(failure.message()));
    }
    std::optional<SealedSigningKey> resealed;
    std::optional<SealedSigningKey> replacing;
    if (stored) {
        if (auto secret = unsealSigningKey(stored->sealed, user_->userId, currentPassword)) {
            if (secretMatches(*secret, stored->sealed.publicKey))
                resealed = resealSigningKey(stored->sealed, *secret, user_->userId, newPassword);
            forgetSecret(*secret);
        }
    }
    if (!resealed)
        replacing = newSigningKey(user_->userId, newPassword);
    const Stamp stamp = now();
    write(tr("No se cambió la contraseña."), [&] {
        setAccountFlags(user_->userId, QStringLiteral("password_hash = ?, must_change_password = 0"), {newHash});
        TrailEntry entry;
        entry.action = QStringLiteral("account.password_changed");
        const TrailParameters parameters{{QStringLiteral("account"), user_->userId}};
        entry.parameters = serialiseParameters(
            replacing ? withKey(parameters, *replacing)
                      : TrailParameters{parameters.front(), {QStringLiteral("key"), stored->keyId}});
        const qint64 sequence = append(entry, user_);
        if (replacing) {
            keepSigningKey(user_->userId, *replacing, sequence, stamp.utc);
        } else {
            SqlStatement(connection_->database(),
                         QStringLiteral("UPDATE signing_keys SET sealed_secret = ?, seal_salt = ?, seal_nonce = ?, "
                                        "seal_opslimit = ?, seal_memlimit = ? WHERE key_id = ?"))
                .bind(resealed->sealed)
                .bind(resealed->salt)
                .bind(resealed->nonce)
                .bind(resealed->opsLimit)
                .bind(resealed->memLimit)
                .bind(stored->keyId)
                .exec();
        }
        return 0;
    });
    user_->mustChangePassword = false;
}

void Archive::createAccount(const QString& userId, const QString& fullName, Role role, const QString& initialPassword)
{
    const Account admin = requireAdministrator();
    checkedUserId(userId);
    if (fullName.trimmed().isEmpty())
        throw ArchiveError(tr("Escriba el nombre completo de la cuenta %1.").arg(userId));
    checkNewPassword(initialPassword);
    if (account(userId))
        throw ArchiveError(tr("Ya existe la cuenta %1: un identificador de usuario no se usa dos veces.").arg(userId));
    const QString hash = hashPassword(initialPassword);
    const SealedSigningKey key = newSigningKey(userId, initialPassword);
    const Stamp stamp = now();
    write(tr("No se creó la cuenta %1.").arg(userId), [&] {
        SqlStatement(connection_->database(),
                     QStringLiteral("INSERT INTO accounts (user_id, full_name, role, password_hash, "
                                    "must_change_password, created_utc) VALUES (?, ?, ?, ?, 1, ?)"))
            .bind(userId)
            .bind(fullName)
            .bind(roleCode(role))
            .bind(hash)
            .bind(stamp.utc)
            .exec();
        TrailEntry entry;
        entry.action = QStringLiteral("account.created");
        entry.parameters = serialiseParameters(withKey({{QStringLiteral("account"), userId},
                                                        {QStringLiteral("full_name"), fullName},
                                                        {QStringLiteral("role"), roleCode(role)}},
                                                       key));
        keepSigningKey(userId, key, append(entry, admin), stamp.utc);
        return 0;
    });
}

void Archive::administerAccount(const QString& userId, const QString& failureText, const QString& assignments,
                                const QVariantList& values, const QString& action, const SealedSigningKey* newKey)
{
    const Account admin = requireAdministrator();
    const Stamp stamp = now();
    write(failureText, [&] {
        setAccountFlags(userId, assignments, values);
        TrailEntry entry;
        entry.action = action;
        const TrailParameters parameters{{QStringLiteral("account"), userId}};
        entry.parameters = serialiseParameters(newKey ? withKey(parameters, *newKey) : parameters);
        const qint64 sequence = append(entry, admin);
        if (newKey)
            keepSigningKey(userId, *newKey, sequence, stamp.utc);
        return 0;
    });
}

void Archive::unlockAccount(const QString& userId)
{
    requireAdministrator();
    requireAccount(userId);
    administerAccount(userId, tr("No se desbloqueó la cuenta %1.").arg(userId),
                      QStringLiteral("locked = 0, failed_attempts = 0"), {}, QStringLiteral("account.unlocked"));
}

void Archive::resetPassword(const QString& userId, const QString& newPassword)
{
    requireAdministrator();
    requireAccount(userId);
    checkNewPassword(newPassword);
    // The old key cannot be opened without the old password: a new pair,
    // the old public key kept (superseded) so that its signatures still check.
    const SealedSigningKey key = newSigningKey(userId, newPassword);
    administerAccount(userId, tr("No se cambió la contraseña de %1.").arg(userId),
                      QStringLiteral("password_hash = ?, must_change_password = 1"), {hashPassword(newPassword)},
                      QStringLiteral("account.password_reset"), &key);
}

void Archive::deactivateAccount(const QString& userId)
{
    if (userId == requireAdministrator().userId)
        throw ArchiveError(tr("Un administrador no puede desactivar su propia cuenta."));
    requireAccount(userId);
    administerAccount(userId, tr("No se desactivó la cuenta %1.").arg(userId), QStringLiteral("active = 0"), {},
                      QStringLiteral("account.deactivated"));
}

Account Archive::requireStudyWriter() const
{
    const Account user = requireSignedIn();
    if (user.role == Role::Administrator)
        throw ArchiveError(tr("Un administrador gestiona las cuentas, pero no guarda ni cambia estudios."));
    return user;
}

SavedVersion Archive::saveVersion(const std::optional<qint64>& study, const QByteArray& content, const Reason& reason,
                                  const std::vector<VersionChange>& changes)
{
    const Account user = requireStudyWriter();
    if (content.isEmpty())
        throw ArchiveError(tr("El estudio está vacío; no se guardó ninguna versión."));
    std::optional<QString> reasonCode;
    std::optional<QString> reasonText;
    if (study || !reason.code.isEmpty()) {
        bool known = false;
        for (const ReasonChoice& choice : reasonChoices())
            known = known || choice.code == reason.code;
        if (!known)
            throw ArchiveError(tr("Indique el motivo del cambio: es obligatorio en cada versión después de la "
                                  "primera. No se guardó la versión."));
        if (reason.code == QLatin1String("other") && reason.text.trimmed().isEmpty())
            throw ArchiveError(tr("Explique el motivo del cambio. No se guardó la versión."));
        reasonCode = reason.code;
        reasonText = reason.text;
    }
    const Stamp stamp = now();
    ArchivedVersion record;
    record.content = content;
    record.sha256 = sha256Hex(content);
    record.reasonCode = reasonCode;
    record.reasonText = reasonText;
    return write(tr("No se guardó la versión en el archivo del laboratorio."),
                 [&] { return insertVersion(study, record, changes, user, stamp); });
}

SavedVersion Archive::insertVersion(const std::optional<qint64>& study, ArchivedVersion& record,
                                    const std::vector<VersionChange>& changes, const Account& user, const Stamp& stamp)
{
    record.userId = user.userId;
    record.savedUtc = stamp.utc;
    record.utcOffsetSeconds = stamp.offsetSeconds;
    record.workstation = QSysInfo::machineHostName();
    record.changes = changes;
    const QSqlDatabase db = connection_->database();
    if (study) {
        SqlStatement last(db, QStringLiteral("SELECT MAX(number) FROM versions WHERE study_id = ?"));
        last.bind(*study).exec();
        const auto number = last.next() ? last.optionalInteger(0) : std::nullopt;
        if (!number)
            throw ArchiveError(tr("No existe el estudio %1 en el archivo del laboratorio.").arg(*study));
        record.study = *study;
        record.number = *number + 1;
    } else {
        SqlStatement created(db, QStringLiteral("INSERT INTO studies (created_utc, created_by) VALUES (?, ?) "
                                                "RETURNING id"));
        created.bind(stamp.utc).bind(user.userId).exec();
        created.next();
        record.study = created.integer(0);
        record.number = 1;
    }
    SqlStatement inserted(db, QStringLiteral("INSERT INTO versions (study_id, number, content, sha256, user_id, "
                                             "saved_utc, utc_offset_seconds, workstation, reason_code, "
                                             "reason_text) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"));
    inserted.bind(record.study)
        .bind(record.number)
        .bind(record.content)
        .bind(record.sha256)
        .bind(record.userId)
        .bind(record.savedUtc)
        .bind(record.utcOffsetSeconds)
        .bind(record.workstation)
        .bindText(record.reasonCode)
        .bindText(record.reasonText)
        .exec();
    inserted.next();
    const qint64 versionId = inserted.integer(0);
    keepStudySummary(db, record.study, record.number, record.content, record.savedUtc);
    qint64 position = 0;
    RowStatement insertChange(db, QStringLiteral("INSERT INTO version_changes (version_id, position, kind, field, "
                                                 "old_value, new_value) VALUES (?, ?, ?, ?, ?, ?)"));
    for (const VersionChange& change : changes) {
        insertChange.bind(versionId)
            .bind(++position)
            .bind(kindCode(change.kind))
            .bind(change.field)
            .bind(change.oldValue)
            .bind(change.newValue)
            .exec();
    }
    TrailEntry entry;
    entry.action = QStringLiteral("version.saved");
    entry.parameters = serialiseParameters({{QStringLiteral("bytes"), QString::number(record.content.size())},
                                            {QStringLiteral("changes"), QString::number(changes.size())},
                                            {QStringLiteral("record"), versionRecordHash(record)},
                                            {QStringLiteral("sha256"), record.sha256},
                                            {QStringLiteral("workstation"), record.workstation}});
    entry.study = record.study;
    entry.version = record.number;
    entry.reasonCode = record.reasonCode;
    entry.reasonText = record.reasonText;
    const qint64 sequence = append(entry, user);
    return SavedVersion{record.study, record.number, record.sha256, sequence};
}

std::vector<ImportedStudy> Archive::importStudies(const std::vector<ImportSource>& files, ArchivedContents& known)
{
    const Account user = requireStudyWriter();
    for (const ImportSource& file : files)
        if (file.content.isEmpty())
            throw ArchiveError(tr("%1 está vacío; no se importó ningún estudio.").arg(file.file));
    const Stamp stamp = now();
    ArchivedContents seen = known;
    auto imported = write(tr("No se importaron los estudios."), [&] {
        const QSqlDatabase db = connection_->database();
        // What was archived since the last look, by anyone: read under the
        // write lock, so that no other writer adds the same bytes meanwhile.
        SqlStatement newer(db, QStringLiteral("SELECT id, sha256, study_id, number FROM versions WHERE id > ? "
                                              "ORDER BY id"));
        newer.bind(seen.readUpTo).exec();
        while (newer.next()) {
            seen.readUpTo = newer.integer(0);
            seen.bySha256.emplace(newer.text(1), std::pair{newer.integer(2), newer.integer(3)});
        }
        newer.finish();
        std::vector<ImportedStudy> results;
        results.reserve(files.size());
        for (const ImportSource& file : files) {
            ArchivedVersion record;
            record.content = file.content;
            record.sha256 = sha256Hex(file.content);
            if (auto found = seen.bySha256.find(record.sha256); found != seen.bySha256.end()) {
                results.push_back({found->second.first, found->second.second, record.sha256, true});
                continue;
            }
            const SavedVersion saved = insertVersion(std::nullopt, record, {}, user, stamp);
            TrailEntry entry;
            entry.action = QStringLiteral("study.imported");
            entry.parameters =
                serialiseParameters({{QStringLiteral("file"), file.file}, {QStringLiteral("sha256"), saved.sha256}});
            entry.study = saved.study;
            entry.version = saved.number;
            append(entry, user);
            seen.bySha256.emplace(saved.sha256, std::pair{saved.study, saved.number});
            results.push_back({saved.study, saved.number, saved.sha256, false});
        }
        SqlStatement last(db, QStringLiteral("SELECT MAX(id) FROM versions"));
        last.exec();
        if (last.next())
            seen.readUpTo = std::max(seen.readUpTo, last.integer(0));
        return results;
    });
    known = std::move(seen);
    return imported;
}

ArchivedVersion Archive::version(qint64 study, qint64 number) const
{
    ArchivedVersion version;
    try {
        version = reading([&] {
            const QSqlDatabase db = connection_->database();
            SqlStatement query(
                db, QStringLiteral("SELECT %1 FROM versions WHERE study_id = ? AND number = ?").arg(versionColumns()));
            query.bind(study).bind(number).exec();
            if (!query.next())
                throw ArchiveError(
                    tr("No existe la versión %2 del estudio %1 en el archivo del laboratorio.").arg(study).arg(number));
            auto [id, found] = readVersionRow(query);
            query.finish();
            found.changes = readVersionChanges(db, id)[id];
            return found;
        });
    } catch (const SqlFailure& failure) {
        throw ArchiveError(
            tr("No se pudo leer la versión %2 del estudio %1: %3.").arg(study).arg(number).arg(failure.message()));
    }
    return version;
}

std::optional<SavedVersion> Archive::findVersion(const QByteArray& content) const
{
    const QString sha256 = sha256Hex(content);
    try {
        return reading([&]() -> std::optional<SavedVersion> {
            SqlStatement query(connection_->database(),
                               QStringLiteral("SELECT study_id, number, content FROM versions WHERE sha256 = ? "
                                              "ORDER BY study_id, number"));
            query.bind(sha256).exec();
            while (query.next()) {
                // The hash names the version; its bytes confirm it.
                if (query.value(2).toByteArray() == content)
                    return SavedVersion{query.integer(0), query.integer(1), sha256, 0};
            }
            return std::nullopt;
        });
    } catch (const SqlFailure& failure) {
        throw ArchiveError(
            tr("No se pudo buscar el archivo en el archivo del laboratorio: %1.").arg(failure.message()));
    }
}

qint64 Archive::record(const QString& action, const TrailParameters& parameters, const std::optional<qint64>& study,
                       const std::optional<qint64>& version)
{
    const RecordableAction* known = recordableAction(action);
    if (!known)
        throw ArchiveError(tr("La acción «%1» no se puede registrar: no es una de las que el programa registra. "
                              "No se registró nada.")
                               .arg(action));
    QStringList names;
    for (const auto& [name, value] : parameters) {
        if (names.contains(name))
            throw ArchiveError(
                tr("El dato «%1» de la acción %2 aparece dos veces. No se registró nada.").arg(name, action));
        names << name;
    }
    for (const QString& name : known->required)
        if (!names.contains(name))
            throw ArchiveError(tr("Falta el dato «%1» de la acción %2. No se registró nada.").arg(name, action));
    for (const QString& name : names)
        if (!known->required.contains(name) && !known->optional.contains(name))
            throw ArchiveError(tr("La acción %1 no lleva el dato «%2». No se registró nada.").arg(action, name));
    if (version && !study)
        throw ArchiveError(tr("Una versión se nombra con su estudio. No se registró nada."));
    const Account user = requireSignedIn();
    return write(tr("No se registró la acción en el archivo del laboratorio."), [&] {
        if (study) {
            SqlStatement exists(connection_->database(),
                                version ? QStringLiteral("SELECT 1 FROM versions WHERE study_id = ? AND number = ?")
                                        : QStringLiteral("SELECT 1 FROM studies WHERE id = ?"));
            exists.bind(*study);
            if (version)
                exists.bind(*version);
            exists.exec();
            if (!exists.next())
                throw ArchiveError(
                    version ? tr("No existe la versión %2 del estudio %1 en el archivo del laboratorio. No se "
                                 "registró nada.")
                                  .arg(*study)
                                  .arg(*version)
                            : tr("No existe el estudio %1 en el archivo del laboratorio. No se registró nada.")
                                  .arg(*study));
            exists.finish();
        }
        TrailEntry entry;
        entry.action = action;
        entry.parameters = serialiseParameters(parameters);
        entry.study = study;
        entry.version = version;
        return append(entry, user);
    });
}

std::vector<TrailEntry> Archive::trail() const
{
    try {
        return reading([&] {
            std::vector<TrailEntry> entries;
            readTrail(connection_->database(), [&](const TrailEntry& entry) {
                entries.push_back(entry);
                return true;
            });
            return entries;
        });
    } catch (const SqlFailure& failure) {
        throw ArchiveError(tr("No se pudo leer el registro de auditoría: %1.").arg(failure.message()));
    }
}

std::optional<Archive::StoredKey> Archive::currentKey(const QString& userId) const
{
    SqlStatement query(connection_->database(),
                       QStringLiteral("SELECT key_id, user_id, public_key, created_utc, trail_sequence, sealed_secret, "
                                      "seal_salt, seal_nonce, seal_opslimit, seal_memlimit FROM signing_keys WHERE "
                                      "user_id = ? AND superseded_utc IS NULL ORDER BY created_utc DESC, key_id"));
    query.bind(userId).exec();
    if (!query.next())
        return std::nullopt;
    StoredKey key;
    key.keyId = query.text(0);
    key.sealed.publicKey = QByteArray::fromHex(query.text(2).toLatin1());
    key.sealed.sealed = query.value(5).toByteArray();
    key.sealed.salt = query.value(6).toByteArray();
    key.sealed.nonce = query.value(7).toByteArray();
    key.sealed.opsLimit = query.integer(8);
    key.sealed.memLimit = query.integer(9);
    return key;
}

void Archive::keepSigningKey(const QString& userId, const SealedSigningKey& key, qint64 trailSequence,
                             const QString& utc)
{
    const QSqlDatabase db = connection_->database();
    SqlStatement(db, QStringLiteral("UPDATE signing_keys SET superseded_utc = ? WHERE user_id = ? AND superseded_utc "
                                    "IS NULL"))
        .bind(utc)
        .bind(userId)
        .exec();
    SqlStatement(db, QStringLiteral("INSERT INTO signing_keys (key_id, user_id, public_key, created_utc, "
                                    "trail_sequence, sealed_secret, seal_salt, seal_nonce, seal_opslimit, "
                                    "seal_memlimit) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
        .bind(signingKeyId(key.publicKey))
        .bind(userId)
        .bind(QString::fromLatin1(key.publicKey.toHex()))
        .bind(utc)
        .bind(trailSequence)
        .bind(key.sealed)
        .bind(key.salt)
        .bind(key.nonce)
        .bind(key.opsLimit)
        .bind(key.memLimit)
        .exec();
}

VersionSignature Archive::sign(qint64 study, qint64 version, SignatureMeaning meaning, const QString& password)
{
    const Account user = requireSignedIn();
    const QString meaningText = signatureMeaningText(meaning);
    const QString notSigned = tr("No se firmó la versión.");
    const QString& failureText = notSigned;
    // Every refusal is recorded, then said.
    const auto refusal = [&](const QString& why) {
        TrailEntry entry;
        entry.action = QStringLiteral("signature.refused");
        entry.parameters = serialiseParameters(
            {{QStringLiteral("meaning"), signatureMeaningCode(meaning)}, {QStringLiteral("why"), why}});
        entry.study = study;
        entry.version = version;
        return entry;
    };
    const auto refuse = [&](const QString& why, const QString& message) {
        write(failureText, [&] { return append(refusal(why), user); });
        throw ArchiveError(message + QLatin1Char(' ') + notSigned);
    };

    struct Found {
        std::optional<Account> account;
        QString passwordHash;
        std::optional<ArchivedVersion> version;
        qint64 latest = 0;
        bool signedBefore = false;
        std::optional<StoredKey> key;
    };
    Found found;
    try {
        found = reading([&] {
            Found read;
            const QSqlDatabase db = connection_->database();
            read.account = account(user.userId);
            SqlStatement hash(db, QStringLiteral("SELECT password_hash FROM accounts WHERE user_id = ?"));
            hash.bind(user.userId).exec();
            read.passwordHash = hash.next() ? hash.text(0) : QString();
            hash.finish();
            SqlStatement stored(
                db, QStringLiteral("SELECT %1 FROM versions WHERE study_id = ? AND number = ?").arg(versionColumns()));
            stored.bind(study).bind(version).exec();
            if (stored.next())
                read.version = readVersionRow(stored).second;
            stored.finish();
            SqlStatement latest(db, QStringLiteral("SELECT MAX(number) FROM versions WHERE study_id = ?"));
            latest.bind(study).exec();
            read.latest = latest.next() ? latest.optionalInteger(0).value_or(0) : 0;
            latest.finish();
            SqlStatement before(db, QStringLiteral("SELECT 1 FROM signatures WHERE study_id = ? AND version_number = ? "
                                                   "AND meaning = ? AND user_id = ?"));
            before.bind(study).bind(version).bind(signatureMeaningCode(meaning)).bind(user.userId).exec();
            read.signedBefore = before.next();
            before.finish();
            read.key = currentKey(user.userId);
            return read;
        });
    } catch (const SqlFailure& failure) {
        throw ArchiveError(tr("%1 %2.").arg(failureText, failure.message()));
    }
    const QString lockedText = lockedAccountText();
    if (!found.account || !found.account->active || found.account->locked)
        refuse(QStringLiteral("locked"), found.account && !found.account->active
                                             ? tr("La cuenta %1 está desactivada.").arg(user.userId)
                                             : lockedText.arg(user.userId));
    if (!found.version)
        refuse(QStringLiteral("no_version"),
               tr("No existe la versión %2 del estudio %1 en el archivo del laboratorio.").arg(study).arg(version));
    if (found.latest != version)
        refuse(QStringLiteral("not_latest"), tr("La versión %2 del estudio %1 ya no es la última (la última es la %3): "
                                                "solo se firma la última versión de un estudio.")
                                                 .arg(study)
                                                 .arg(version)
                                                 .arg(found.latest));
    const bool author = found.version->userId == user.userId;
    if (meaning == SignatureMeaning::Performed && !author)
        refuse(
            QStringLiteral("not_author"),
            tr("Solo quien guardó la versión (%1) puede firmarla como «%2».").arg(found.version->userId, meaningText));
    if (meaning != SignatureMeaning::Performed && author)
        refuse(QStringLiteral("author"), tr("Quien guardó la versión no puede firmarla como «%1»: la revisión y la "
                                            "aprobación son de otra persona.")
                                             .arg(meaningText));
    if (meaning == SignatureMeaning::Approved && user.role == Role::Analyst)
        refuse(QStringLiteral("role"),
               tr("Solo un revisor o un administrador puede firmar como «%1».").arg(meaningText));
    if (found.signedBefore)
        refuse(QStringLiteral("twice"), tr("Ya firmó la versión %2 del estudio %1 como «%3»: cada persona firma un "
                                           "significado una sola vez.")
                                            .arg(study)
                                            .arg(version)
                                            .arg(meaningText));

    // The password, asked at every signing, counts towards the lock as at sign-in.
    if (!passwordMatches(found.passwordHash, password)) {
        const bool locks = countWrongPassword(*found.account, refusal(QStringLiteral("wrong_password")), failureText);
        const QString wrong = tr("La contraseña no es correcta.");
        if (locks) {
            // A locked account's session ends.
            user_.reset();
            throw ArchiveError(wrong + QLatin1Char(' ') + lockedText.arg(user.userId) + QLatin1Char(' ') + notSigned);
        }
        throw ArchiveError(wrong + QLatin1Char(' ') + notSigned);
    }

    const QString contentSha256 = sha256Hex(found.version->content);
    if (contentSha256 != found.version->sha256)
        refuse(QStringLiteral("version_damaged"),
               tr("Los bytes de la versión no coinciden con su SHA-256: el archivo del laboratorio está dañado."));
    QString results;
    try {
        results = resultsDigest(found.version->content);
    } catch (const ArchiveError& error) {
        refuse(QStringLiteral("no_results"),
               tr("Los resultados de la versión no se pueden calcular (%1): no se firma una versión sin resultados.")
                   .arg(error.message()));
    }
    // The account's key pair; one made now, sealed under the password just
    // checked, for an account that has none.
    std::optional<SealedSigningKey> newKey;
    QByteArray secret;
    if (found.key) {
        auto opened = unsealSigningKey(found.key->sealed, user.userId, password);
        if (!opened || !secretMatches(*opened, found.key->sealed.publicKey)) {
            if (opened)
                forgetSecret(*opened);
            refuse(QStringLiteral("key_unusable"),
                   tr("La clave de firma de su cuenta no se abre con su contraseña o no corresponde a su clave "
                      "pública: pida a un administrador que restablezca su contraseña."));
        }
        secret = *opened;
    } else {
        newKey = newSigningKey(user.userId, password);
        secret = *unsealSigningKey(*newKey, user.userId, password);
    }
    const QByteArray publicKey = newKey ? newKey->publicKey : found.key->sealed.publicKey;

    const Stamp stamp = now();
    SignatureManifest manifest;
    manifest.study = study;
    manifest.version = version;
    manifest.versionSha256 = contentSha256;
    manifest.resultsDigest = results;
    manifest.program = QString::fromStdString(programNameAndVersion());
    manifest.meaning = signatureMeaningCode(meaning);
    manifest.userId = user.userId;
    manifest.fullName = found.account->fullName;
    manifest.signedUtc = stamp.utc;
    manifest.keyId = signingKeyId(publicKey);
    const QByteArray manifestBytes = canonicalManifest(manifest);
    const QString signature = QString::fromLatin1(signMessage(secret, manifestBytes).toHex());
    forgetSecret(secret);

    VersionSignature signedNow;
    signedNow.study = study;
    signedNow.version = version;
    signedNow.meaning = meaning;
    signedNow.userId = user.userId;
    signedNow.fullName = manifest.fullName;
    signedNow.signedUtc = stamp.utc;
    signedNow.utcOffsetSeconds = static_cast<int>(stamp.offsetSeconds);
    signedNow.valid = true;
    // The entry and the signature are one transaction: a kill leaves both or neither.
    signedNow.trailSequence = write(failureText, [&] {
        const QSqlDatabase db = connection_->database();
        // A right password sets the count of wrong ones back, as at sign-in.
        setAccountFlags(user.userId, QStringLiteral("failed_attempts = 0"), {});
        if (newKey) {
            TrailEntry made;
            made.action = QStringLiteral("account.key_created");
            made.parameters = serialiseParameters(withKey({{QStringLiteral("account"), user.userId}}, *newKey));
            keepSigningKey(user.userId, *newKey, append(made, user), stamp.utc);
        }
        TrailEntry entry;
        entry.action = QStringLiteral("version.signed");
        entry.parameters = serialiseParameters({{QStringLiteral("key"), manifest.keyId},
                                                {QStringLiteral("manifest"), sha256Hex(manifestBytes)},
                                                {QStringLiteral("meaning"), manifest.meaning},
                                                {QStringLiteral("program"), manifest.program},
                                                {QStringLiteral("results"), results},
                                                {QStringLiteral("signature"), signature}});
        entry.study = study;
        entry.version = version;
        const qint64 sequence = append(entry, user);
        SqlStatement(db, QStringLiteral("INSERT INTO signatures (study_id, version_number, meaning, user_id, "
                                        "full_name, key_id, signed_utc, utc_offset_seconds, manifest, signature, "
                                        "trail_sequence) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
            .bind(study)
            .bind(version)
            .bind(manifest.meaning)
            .bind(user.userId)
            .bind(manifest.fullName)
            .bind(manifest.keyId)
            .bind(stamp.utc)
            .bind(stamp.offsetSeconds)
            .bind(manifestBytes)
            .bind(signature)
            .bind(sequence)
            .exec();
        return sequence;
    });
    return signedNow;
}

std::vector<VersionSignature> Archive::signatures(qint64 study, qint64 version)
{
    const VersionRecord record = reading([&] { return readVersionRecord(connection_->database(), study, version); });
    return checkSignatures(record);
}

ArchiveVerdict Archive::verify() const { return verifyArchive(connection_->database()); }

int Archive::schemaVersion() const { return currentSchemaVersion(); }

const ArchiveLocation& Archive::location() const { return connection_->location(); }

} // namespace limdet
