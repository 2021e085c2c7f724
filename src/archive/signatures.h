// Electronic signatures of archived versions: what a signature means, and a
// signature as the archive keeps it, checked against the version it signs.
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace limdet {

enum class SignatureMeaning { Performed, Reviewed, Approved };

// "realizado", "revisado", "aprobado": the codes stored and accepted by
// limdet-calc --meaning.
QString signatureMeaningCode(SignatureMeaning meaning);
std::optional<SignatureMeaning> signatureMeaningFromCode(const QString& code);
// "Realizado por", "Revisado por", "Aprobado por".
QString signatureMeaningText(SignatureMeaning meaning);

struct VersionSignature {
    qint64 study = 0;
    qint64 version = 0;
    SignatureMeaning meaning = SignatureMeaning::Performed;
    QString userId;
    QString fullName;
    QString signedUtc;        // ISO 8601 UTC, as the trail stores times
    int utcOffsetSeconds = 0; // the signing PC's offset
    qint64 trailSequence = 0; // the trail entry that recorded the signing
    bool valid = false;       // checked now against the version's bytes, results and the key
    QString problem;          // Spanish, empty when valid: what is wrong
};

} // namespace limdet
