#include "archive/trail_entry.h"

#include <QList>
#include <QtEndian>

#include <algorithm>

#include <sodium.h>

namespace limdet {

namespace {

const char* const formatTag = "limdet-trail-1";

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
    if (text.isEmpty())
        return parameters;
    for (const QByteArray& pair : text.toUtf8().split('&')) {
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
    for (const auto& [key, value] : *parameters)
        if (key == name)
            return value;
    return std::nullopt;
}

void appendCanonicalField(QByteArray& out, const std::optional<QByteArray>& bytes)
{
    char length[4];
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
    appendCanonicalField(out, number ? std::optional<QByteArray>(QByteArray::number(*number)) : std::nullopt);
}

QByteArray canonicalBytes(const TrailEntry& entry)
{
    QByteArray out;
    appendCanonicalField(out, QByteArray(formatTag));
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

QString sha256Hex(const QByteArray& bytes)
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.constData()),
                       static_cast<unsigned long long>(bytes.size()));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex());
}

QString chainHash(const QString& previousHash, const TrailEntry& entry)
{
    QByteArray input = QByteArray::fromHex(previousHash.toLatin1());
    input += canonicalBytes(entry);
    return sha256Hex(input);
}

QString chainStart() { return QString(64, QLatin1Char('0')); }

} // namespace limdet
