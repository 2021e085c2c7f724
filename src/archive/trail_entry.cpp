/*
 * Writes an action's parameters as escaped name=value text and reads them back, writes audit
 * entries in a length-prefixed canonical byte form and parses them strictly, and chains entries
 * with SHA-256. serialiseParameters and parseParameters are inverse through escape and unescape,
 * which accept one spelling per text. canonicalBytes writes the format tag and then the fields in
 * a fixed order that entryFromCanonicalBytes reads back with a CanonicalReader, rejecting any
 * deviation. chainHash hashes the raw bytes of the previous hash followed by the entry's canonical
 * bytes.
 */
#include "archive/trail_entry.h"

#include <QList>
#include <QtEndian>

#include <algorithm>
#include <cstdint>

#include <nettle/sha2.h>

namespace limdet {

namespace {

// These bytes would break the '&' and '=' separators or the '%' escape itself, or are control
// characters.
bool mustEscape(unsigned char byte) { return byte < 0x20 || byte == 0x7F || byte == '%' || byte == '&' || byte == '='; }

QByteArray escape(const QString& text)
{
    QByteArray out;
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (mustEscape(byte))
            out += '%' + QByteArray::number(byte, 16).toUpper().rightJustified(2, '0');
        else
            out += c;
    }
    return out;
}

std::optional<QString> unescape(const QByteArray& bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '%') {
            bool ok = false;
            const QByteArray hex = bytes.mid(i + 1, 2);
            // Only two upper-case hex digits are accepted, and the byte must be one escape would
            // have escaped, so "%2f" and "%41" both fail and each text has a single spelling.
            const int value = hex.size() == 2 && hex == hex.toUpper() ? hex.toInt(&ok, 16) : 0;
            if (!ok || !mustEscape(static_cast<unsigned char>(value)))
                return std::nullopt;
            out += static_cast<char>(value);
            i += 2;
        } else if (mustEscape(byte)) {
            return std::nullopt;
        } else {
            out += bytes[i];
        }
    }
    return QString::fromUtf8(out);
}

} // namespace

QString serialiseParameters(TrailParameters parameters)
{
    // Pairs sort by name, then by value, so the same parameters in any order give the same text.
    std::sort(parameters.begin(), parameters.end());
    QByteArray out;
    for (const auto& [name, value] : parameters) {
        if (!out.isEmpty())
            out += '&';
        out += escape(name) + '=' + escape(value);
    }
    return QString::fromUtf8(out);
}

std::optional<TrailParameters> parseParameters(const QString& text)
{
    TrailParameters parameters;
    // An empty text is zero parameters; splitting it would yield one empty piece without '=' and
    // fail.
    if (text.isEmpty())
        return parameters;
    for (const QByteArray& pair : text.toUtf8().split('&')) {
        // The first '=' splits name from value; any '=' after it is raw and makes unescape reject
        // the value.
        const int equals = pair.indexOf('=');
        if (equals < 0)
            return std::nullopt;
        const auto name = unescape(pair.left(equals));
        const auto value = unescape(pair.mid(equals + 1));
        if (!name || !value)
            return std::nullopt;
        parameters.emplace_back(*name, *value);
    }
    return parameters;
}

std::optional<QString> parameter(const QString& serialised, const QString& name)
{
    const auto parameters = parseParameters(serialised);
    if (!parameters)
        return std::nullopt;
    // With a name given twice, the first pair wins.
    for (const auto& [key, value] : *parameters)
        if (key == name)
            return value;
    return std::nullopt;
}

void appendCanonicalField(QByteArray& out, const std::optional<QByteArray>& bytes)
{
    char length[4];
    // A length of 0xFFFFFFFF marks an absent field with no bytes after it, so absent differs from
    // empty (length 0); "ab" is written as 00 00 00 02 followed by 'a' 'b'.
    qToBigEndian<quint32>(bytes ? static_cast<quint32>(bytes->size()) : 0xFFFFFFFFu, length);
    out.append(length, 4);
    if (bytes)
        out += *bytes;
}

void appendCanonicalText(QByteArray& out, const std::optional<QString>& text)
{
    appendCanonicalField(out, text ? std::optional<QByteArray>(text->toUtf8()) : std::nullopt);
}

void appendCanonicalInteger(QByteArray& out, const std::optional<qint64>& number)
{
    // Integers are written as decimal ASCII: -5 becomes length 2 and the bytes "-5".
    appendCanonicalField(out, number ? std::optional<QByteArray>(QByteArray::number(*number)) : std::nullopt);
}

std::optional<QByteArray> CanonicalReader::field()
{
    // Once failed, every later read fails too; fewer than 4 bytes left cannot hold a length.
    if (failed_ || bytes_.size() - position_ < 4) {
        failed_ = true;
        return std::nullopt;
    }
    const quint32 length = qFromBigEndian<quint32>(bytes_.constData() + position_);
    position_ += 4;
    // An absent field is no failure here; requiredText and requiredInteger make it one.
    if (length == 0xFFFFFFFFu)
        return std::nullopt;
    // Compared in 64 bits so a huge length cannot wrap; a length past the remaining bytes fails.
    if (qint64(length) > bytes_.size() - position_) {
        failed_ = true;
        return std::nullopt;
    }
    const QByteArray value = bytes_.mid(position_, length);
    position_ += length;
    return value;
}

std::optional<QString> CanonicalReader::text()
{
    const auto bytes = field();
    if (!bytes)
        return std::nullopt;
    const QString text = QString::fromUtf8(*bytes);
    // The round trip rejects invalid UTF-8, which decoding would replace and so change the bytes.
    if (text.toUtf8() != *bytes)
        failed_ = true;
    return text;
}

std::optional<qint64> CanonicalReader::integer()
{
    const auto bytes = field();
    if (!bytes)
        return std::nullopt;
    bool ok = false;
    const qint64 number = bytes->toLongLong(&ok);
    // Only the canonical decimal spelling is accepted: "007" parses as 7 but writes back as "7",
    // so it fails.
    if (!ok || QByteArray::number(number) != *bytes)
        failed_ = true;
    return number;
}

QString CanonicalReader::requiredText()
{
    const auto value = text();
    if (!value)
        failed_ = true;
    return value.value_or(QString());
}

qint64 CanonicalReader::requiredInteger()
{
    const auto value = integer();
    if (!value)
        failed_ = true;
    return value.value_or(0);
}

std::optional<TrailEntry> entryFromCanonicalBytes(const QByteArray& bytes)
{
    CanonicalReader reader(bytes);
    // An absent or different tag means the bytes are not an entry of this format.
    if (reader.field() != trailFormatTag())
        return std::nullopt;
    TrailEntry entry;
    entry.sequence = reader.requiredInteger();
    entry.utc = reader.requiredText();
    entry.utcOffsetSeconds = reader.requiredInteger();
    entry.userId = reader.requiredText();
    entry.fullName = reader.requiredText();
    entry.role = reader.requiredText();
    entry.action = reader.requiredText();
    entry.parameters = reader.requiredText();
    // Only the study, version and reason fields may be absent; the others are required.
    entry.study = reader.integer();
    entry.version = reader.integer();
    entry.reasonCode = reader.text();
    entry.reasonText = reader.text();
    // complete also rejects bytes left over after the last field.
    if (!reader.complete())
        return std::nullopt;
    return entry;
}

QByteArray trailFormatTag() { return QByteArrayLiteral("limdet-trail-1"); }

QByteArray canonicalBytes(const TrailEntry& entry)
{
    QByteArray out;
    // The order must match entryFromCanonicalBytes; the hashes are left out because they are
    // computed over these bytes.
    appendCanonicalField(out, trailFormatTag());
    appendCanonicalInteger(out, entry.sequence);
    appendCanonicalText(out, entry.utc);
    appendCanonicalInteger(out, entry.utcOffsetSeconds);
    appendCanonicalText(out, entry.userId);
    appendCanonicalText(out, entry.fullName);
    appendCanonicalText(out, entry.role);
    appendCanonicalText(out, entry.action);
    appendCanonicalText(out, entry.parameters);
    appendCanonicalInteger(out, entry.study);
    appendCanonicalInteger(out, entry.version);
    appendCanonicalText(out, entry.reasonCode);
    appendCanonicalText(out, entry.reasonText);
    return out;
}

void sha256(const char* data, std::size_t size, unsigned char (&digest)[sha256Size])
{
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, size, reinterpret_cast<const std::uint8_t*>(data));
    sha256_digest(&context, sha256Size, digest);
}

void appendHex(const unsigned char* bytes, std::size_t size, char* out)
{
    static const char digits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < size; ++i) {
        // High nibble first: 0xAB gives "ab".
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
}

QString sha256Hex(const QByteArray& bytes)
{
    unsigned char digest[sha256Size];
    sha256(bytes.constData(), static_cast<std::size_t>(bytes.size()), digest);
    char hex[2 * sha256Size];
    appendHex(digest, sha256Size, hex);
    // The hex buffer has no terminating zero, so its length is given explicitly.
    return QString::fromLatin1(hex, sizeof hex);
}

QString chainHash(const QString& previousHash, const TrailEntry& entry)
{
    // The 64 hex digits decode to the 32 raw bytes that are hashed; chainStart's zeros give 32
    // zero bytes.
    QByteArray input = QByteArray::fromHex(previousHash.toLatin1());
    input += canonicalBytes(entry);
    return sha256Hex(input);
}

QString chainStart() { return QString(64, QLatin1Char('0')); }

} // namespace limdet
