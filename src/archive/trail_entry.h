// One entry of the audit trail and its place in the SHA-256 chain: each
// entry's hash is SHA-256 of the previous entry's hash (32 bytes; 32 zero
// bytes before the first entry) followed by the entry's canonical bytes.
// docs/archive.md fixes the canonical form.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace limdet {

// An action's parameters: names of lower-case ASCII letters, digits, '_'
// and '.', each with a text value.
using TrailParameters = std::vector<std::pair<QString, QString>>;

struct TrailEntry {
    qint64 sequence = 0;
    QString utc; // yyyy-MM-ddTHH:mm:ss.zzzZ
    qint64 utcOffsetSeconds = 0;
    QString userId;
    QString fullName;
    QString role;       // analyst, reviewer, administrator; empty for an unknown user
    QString action;     // a language-neutral code: version.saved, session.signed_in, …
    QString parameters; // serialised by serialiseParameters
    std::optional<qint64> study;
    std::optional<qint64> version;
    std::optional<QString> reasonCode;
    std::optional<QString> reasonText;
    QString previousHash; // hex
    QString hash;         // hex
};

// The parameters sorted by name, as name=value joined by '&'; in names and
// values '%', '&', '=' and the control characters are written %XX (the
// UTF-8 bytes, upper-case hex).
QString serialiseParameters(TrailParameters parameters);
// The parameters back; nothing when the text is not a serialisation.
std::optional<TrailParameters> parseParameters(const QString& text);
// One parameter's value; nothing when absent or the text is not a serialisation.
std::optional<QString> parameter(const QString& serialised, const QString& name);

// The fields of the entry, from the format tag to the reason's text, each
// as a 4-byte big-endian length and its bytes.
QByteArray canonicalBytes(const TrailEntry& entry);
// An entry back from its canonical bytes (without its hashes); nothing when
// the bytes are not an entry's canonical form.
std::optional<TrailEntry> entryFromCanonicalBytes(const QByteArray& bytes);
// The format tag that opens an entry's canonical bytes.
QByteArray trailFormatTag();

// SHA-256 (Nettle, which uses the processor's SHA instructions where it has
// them) of the bytes, and its lower-case hex.
constexpr std::size_t sha256Size = 32;
void sha256(const char* data, std::size_t size, unsigned char (&digest)[sha256Size]);
QString sha256Hex(const QByteArray& bytes);
// Writes 2 * size lower-case hex digits of the bytes at out.
void appendHex(const unsigned char* bytes, std::size_t size, char* out);
// The chain's hash of an entry after the entry whose hash is previousHash.
QString chainHash(const QString& previousHash, const TrailEntry& entry);
// What stands before the first entry: 64 zeros.
QString chainStart();

// Appends a field of the canonical form: its length and bytes, or an
// absent field. Shared by the trail and the record digest of a version.
void appendCanonicalField(QByteArray& out, const std::optional<QByteArray>& bytes);
void appendCanonicalText(QByteArray& out, const std::optional<QString>& text);
void appendCanonicalInteger(QByteArray& out, const std::optional<qint64>& number);

// Reads the fields of a canonical form one after another.
class CanonicalReader {
public:
    explicit CanonicalReader(const QByteArray& bytes) : bytes_(bytes) {}
    // The next field's bytes; nothing when absent. Sets failed() when the
    // bytes end before the field does.
    std::optional<QByteArray> field();
    std::optional<QString> text();
    // A whole number in the canonical form's digits; failed() when it is not one.
    std::optional<qint64> integer();
    QString requiredText();
    qint64 requiredInteger();
    // Whether every field read was there and well formed and the bytes are all read.
    bool complete() const { return !failed_ && position_ == bytes_.size(); }
    bool failed() const { return failed_; }

private:
    const QByteArray& bytes_;
    qsizetype position_ = 0;
    bool failed_ = false;
};

} // namespace limdet
