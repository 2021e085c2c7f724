// A signed record: an archived version with what checks it anywhere - its
// trail entries, its signatures with their manifests and the signers'
// public keys - read from an archive or from the one file that carries it
// elsewhere (the bundle), and the check itself. docs/archive.md,
// "Signatures" and "The bundle", fix the manifest's canonical form and the
// bundle's format.
#pragma once

#include "archive/signatures.h"
#include "archive/trail_entry.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace limdet {

// What a signature signs: the version, its bytes' SHA-256, the digest of the
// results this program computes from them and the program's version, the
// meaning, the signer, the time and the signer's key.
struct SignatureManifest {
    qint64 study = 0;
    qint64 version = 0;
    QString versionSha256;
    QString resultsDigest;
    QString program;
    QString meaning; // signatureMeaningCode
    QString userId;
    QString fullName;
    QString signedUtc;
    QString keyId;
};

QByteArray manifestFormatTag();
// The manifest's canonical bytes, which the Ed25519 signature covers.
QByteArray canonicalManifest(const SignatureManifest& manifest);
// A manifest back from its bytes; nothing when they are not one.
std::optional<SignatureManifest> parseManifest(const QByteArray& bytes);

// SHA-256 (hex) of canonicalResultsText of a study file's bytes. Throws
// ArchiveError with the calculation's message when it cannot be computed.
QString resultsDigest(const QByteArray& content);

// A public key as the archive keeps it; the entry that made it carries the
// same key ID and public key among its parameters (`key`, `public_key`).
struct SigningKeyRecord {
    QString keyId;
    QString userId;
    QString publicKey; // hex
    QString createdUtc;
    std::optional<QString> supersededUtc;
    qint64 trailSequence = 0;
};

// A signature as the archive keeps it.
struct SignatureRecord {
    qint64 study = 0;
    qint64 version = 0;
    QString meaning; // code
    QString userId;
    QString fullName;
    QString signedUtc;
    int utcOffsetSeconds = 0;
    QString keyId;
    QByteArray manifest;
    QString signature; // hex
    qint64 trailSequence = 0;
};

struct VersionRecord {
    qint64 study = 0;
    qint64 version = 0;
    QByteArray content;
    QString sha256; // as recorded
    // The version's trail entries and those that made its signers' keys, by sequence.
    std::vector<TrailEntry> entries;
    std::vector<SigningKeyRecord> keys;
    std::vector<SignatureRecord> signatures;
};

// The record of a version read from an archive's database (no sign-in, no
// upgrade). Throws ArchiveError when the version is not there or the
// database cannot be read.
VersionRecord readVersionRecord(const QSqlDatabase& database, qint64 study, qint64 version);

// Each signature of the record checked against the version's bytes, the
// results computed from them now, the signer's key and the trail entries.
std::vector<VersionSignature> checkSignatures(const VersionRecord& record);

// The whole check of a record: the version's bytes against their SHA-256 and
// their trail entry, the results computed again, every included entry
// against its hash and the one before it, and each signature.
struct RecordVerdict {
    qint64 study = 0;
    qint64 version = 0;
    QString sha256;        // of the bytes as they are
    QString resultsDigest; // empty when the results cannot be computed
    qint64 entriesChecked = 0;
    QStringList problems; // Spanish, of the record (not of a signature)
    std::vector<VersionSignature> signatures;
    bool valid() const;
    // The verdict and each signature as Spanish lines.
    QString text() const;
    // One JSON object, on one line.
    QByteArray json() const;
};
RecordVerdict verifyVersionRecord(const VersionRecord& record);

// The bundle: one JSON file with the record and the report's PDF.
QByteArray recordBundle(const VersionRecord& record, const QByteArray& reportPdf, const QString& exportedUtc);
struct RecordBundle {
    VersionRecord record;
    QByteArray reportPdf;
};
// Throws ArchiveError naming what is wrong when the bytes are not a bundle
// or a part cannot be read; a part that reads but does not check is left to
// verifyVersionRecord.
RecordBundle readRecordBundle(const QByteArray& bytes);
// Writes the bundle whole or leaves the file as it was (QSaveFile); throws
// ArchiveError saying so.
void writeRecordBundle(const QString& file, const QByteArray& bytes);

} // namespace limdet
