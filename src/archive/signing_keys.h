// Each account's Ed25519 key pair (libsodium's crypto_sign). The public key
// is kept in the archive as it is; the secret key only sealed with
// XChaCha20-Poly1305 under a key derived from the account's password by
// Argon2id, with a salt of its own and its costs stored beside it. The
// sealing also covers the account's user ID and the public key, so that a
// sealed key moved to another row does not open.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace limdet {

struct SealedSigningKey {
    QByteArray publicKey; // 32 bytes
    QByteArray sealed;    // the 64-byte secret key, sealed, with its 16-byte tag
    QByteArray salt;      // of the derivation
    QByteArray nonce;     // of the sealing
    qint64 opsLimit = 0;  // Argon2id's passes
    qint64 memLimit = 0;  // Argon2id's memory in bytes
};

// A new key pair for userId, its secret sealed under password.
SealedSigningKey newSigningKey(const QString& userId, const QString& password);

// The secret key of a sealed one; nothing when the password does not open it.
std::optional<QByteArray> unsealSigningKey(const SealedSigningKey& key, const QString& userId, const QString& password);

// The same key pair sealed under another password (a new salt and nonce).
SealedSigningKey resealSigningKey(const SealedSigningKey& key, const QByteArray& secret, const QString& userId,
                                  const QString& newPassword);

// Whether a secret key is the one of this public key.
bool secretMatches(const QByteArray& secret, const QByteArray& publicKey);

// A key's ID: the first 16 bytes of SHA-256 of its public key, in hex.
QString signingKeyId(const QByteArray& publicKey);

// The 64-byte Ed25519 signature of message.
QByteArray signMessage(const QByteArray& secret, const QByteArray& message);
// Whether signature is publicKey's over message.
bool signatureHolds(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature);

// Clears a secret's bytes.
void forgetSecret(QByteArray& secret);

} // namespace limdet
