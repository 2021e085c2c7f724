/*
 * Creates Ed25519 signing keys, keeps the secret half sealed under a password, opens it again, and
 * signs and checks messages with it. Sealing derives a key from the password with Argon2id, using
 * the salt and costs stored in the SealedSigningKey. It then encrypts the secret with
 * XChaCha20-Poly1305, binding it to the user ID and public key as associated data. Derived keys
 * and opened secrets are zeroed with forgetSecret once they are no longer needed here.
 * newSigningKey initialises libsodium before any key or random bytes are made.
 */
#include "archive/signing_keys.h"

#include "archive/archive_error.h"
#include "archive/trail_entry.h"

#include <QCoreApplication>

#include <sodium.h>

namespace limdet {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("Archive", text); }

const auto* bytesOf(const QByteArray& bytes) { return reinterpret_cast<const unsigned char*>(bytes.constData()); }
auto* bytesOf(QByteArray& bytes) { return reinterpret_cast<unsigned char*>(bytes.data()); }

// What the sealing covers besides the secret.
QByteArray sealedWith(const QString& userId, const QByteArray& publicKey)
{
    QByteArray data;
    appendCanonicalField(data, QByteArrayLiteral("limdet-key-1"));
    appendCanonicalText(data, userId);
    appendCanonicalField(data, publicKey);
    return data;
}

// The sealing key derived from the password with the key's salt and costs.
QByteArray sealingKey(const SealedSigningKey& key, const QString& password)
{
    const QByteArray bytes = password.toUtf8();
    QByteArray derived(crypto_aead_xchacha20poly1305_ietf_KEYBYTES, '\0');
    if (key.salt.size() != crypto_pwhash_SALTBYTES || key.opsLimit < qint64(crypto_pwhash_OPSLIMIT_MIN) ||
        key.memLimit < qint64(crypto_pwhash_MEMLIMIT_MIN))
        return {};
    if (crypto_pwhash(bytesOf(derived), static_cast<unsigned long long>(derived.size()), bytes.constData(),
                      static_cast<unsigned long long>(bytes.size()), bytesOf(key.salt),
                      static_cast<unsigned long long>(key.opsLimit), static_cast<size_t>(key.memLimit),
                      crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw ArchiveError(tr("No hay memoria suficiente para proteger la clave de firma."));
    return derived;
}

void seal(SealedSigningKey& key, const QByteArray& secret, const QString& userId, const QString& password)
{
    // A fresh random salt and nonce on every sealing, so resealing the same secret with the same
    // password still yields different bytes.
    key.salt = QByteArray(crypto_pwhash_SALTBYTES, '\0');
    randombytes_buf(bytesOf(key.salt), static_cast<size_t>(key.salt.size()));
    key.nonce = QByteArray(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES, '\0');
    randombytes_buf(bytesOf(key.nonce), static_cast<size_t>(key.nonce.size()));
    key.opsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
    key.memLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
    QByteArray derived = sealingKey(key, password);
    const QByteArray data = sealedWith(userId, key.publicKey);
    // The ciphertext is the secret plus the ABYTES tag; unsealSigningKey accepts only that exact
    // length.
    key.sealed = QByteArray(secret.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
    unsigned long long length = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        bytesOf(key.sealed), &length, bytesOf(secret), static_cast<unsigned long long>(secret.size()), bytesOf(data),
        static_cast<unsigned long long>(data.size()), nullptr, bytesOf(key.nonce), bytesOf(derived));
    forgetSecret(derived);
}

} // namespace

// Zeroes the bytes in place before clearing; an empty array is only cleared.
void forgetSecret(QByteArray& secret)
{
    if (!secret.isEmpty())
        sodium_memzero(secret.data(), static_cast<size_t>(secret.size()));
    secret.clear();
}

SealedSigningKey newSigningKey(const QString& userId, const QString& password)
{
    if (sodium_init() < 0)
        throw ArchiveError(tr("No se pudo iniciar la biblioteca criptográfica (libsodium)."));
    SealedSigningKey key;
    key.publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray secret(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_keypair(bytesOf(key.publicKey), bytesOf(secret));
    seal(key, secret, userId, password);
    forgetSecret(secret);
    return key;
}

// Every failure gives nothing, with no way to tell the causes apart. These include wrong sizes,
// bad costs or salt, a wrong password, or a user ID or public key differing from those used at
// sealing. The secret returned is not zeroed here.
std::optional<QByteArray> unsealSigningKey(const SealedSigningKey& key, const QString& userId, const QString& password)
{
    if (key.nonce.size() != crypto_aead_xchacha20poly1305_ietf_NPUBBYTES ||
        key.sealed.size() != crypto_sign_SECRETKEYBYTES + crypto_aead_xchacha20poly1305_ietf_ABYTES)
        return std::nullopt;
    QByteArray derived = sealingKey(key, password);
    if (derived.isEmpty())
        return std::nullopt;
    const QByteArray data = sealedWith(userId, key.publicKey);
    QByteArray secret(crypto_sign_SECRETKEYBYTES, '\0');
    unsigned long long length = 0;
    const int opened = crypto_aead_xchacha20poly1305_ietf_decrypt(
        bytesOf(secret), &length, nullptr, bytesOf(key.sealed), static_cast<unsigned long long>(key.sealed.size()),
        bytesOf(data), static_cast<unsigned long long>(data.size()), bytesOf(key.nonce), bytesOf(derived));
    forgetSecret(derived);
    if (opened != 0) {
        forgetSecret(secret);
        return std::nullopt;
    }
    return secret;
}

// Keeps the public key, but the salt, nonce and costs are new, set by seal.
SealedSigningKey resealSigningKey(const SealedSigningKey& key, const QByteArray& secret, const QString& userId,
                                  const QString& newPassword)
{
    SealedSigningKey resealed;
    resealed.publicKey = key.publicKey;
    seal(resealed, secret, userId, newPassword);
    return resealed;
}

// Rebuilds the public key from the secret and compares it in constant time; size mismatches give
// false.
bool secretMatches(const QByteArray& secret, const QByteArray& publicKey)
{
    if (secret.size() != crypto_sign_SECRETKEYBYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    unsigned char derived[crypto_sign_PUBLICKEYBYTES];
    crypto_sign_ed25519_sk_to_pk(derived, bytesOf(secret));
    return sodium_memcmp(derived, bytesOf(publicKey), sizeof derived) == 0;
}

// The first 32 hex digits of the public key's SHA-256, that is 128 of its 256 bits.
QString signingKeyId(const QByteArray& publicKey) { return sha256Hex(publicKey).left(32); }

QByteArray signMessage(const QByteArray& secret, const QByteArray& message)
{
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(bytesOf(signature), nullptr, bytesOf(message), static_cast<unsigned long long>(message.size()),
                         bytesOf(secret));
    return signature;
}

bool signatureHolds(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature)
{
    // Wrong sizes give false before libsodium reads any bytes.
    if (sodium_init() < 0 || publicKey.size() != crypto_sign_PUBLICKEYBYTES || signature.size() != crypto_sign_BYTES)
        return false;
    return crypto_sign_verify_detached(bytesOf(signature), bytesOf(message),
                                       static_cast<unsigned long long>(message.size()), bytesOf(publicKey)) == 0;
}

} // namespace limdet
