#include "archive/passwords.h"

#include "archive/archive_error.h"

#include <QByteArray>
#include <QCoreApplication>

#include <sodium.h>

namespace limdet {

namespace {

constexpr int minimumPasswordLength = 8;

} // namespace

QString newPasswordProblem(const QString& password)
{
    if (password.size() < minimumPasswordLength)
        return QCoreApplication::translate("Archive", "La contraseña debe tener al menos %1 caracteres.")
            .arg(minimumPasswordLength);
    return {};
}

QString hashPassword(const QString& password)
{
    const QByteArray bytes = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (sodium_init() < 0 ||
        crypto_pwhash_str_alg(hash, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                              crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw ArchiveError(
            QCoreApplication::translate("Archive", "No hay memoria suficiente para proteger la contraseña."));
    return QString::fromLatin1(hash);
}

bool passwordMatches(const QString& storedHash, const QString& password)
{
    const QByteArray hash = storedHash.toLatin1();
    const QByteArray bytes = password.toUtf8();
    if (sodium_init() < 0 || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    return crypto_pwhash_str_verify(hash.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size())) == 0;
}

} // namespace limdet
