#include "archive/signed_record.h"

#include "archive/archive_error.h"
#include "archive/signing_keys.h"
#include "archive/sql_statement.h"
#include "archive/verification.h"
#include "core/signed_results.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <map>
#include <set>

namespace limdet {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("Signatures", text); }

const QString bundleFormat = QStringLiteral("limdet-registro");
constexpr int bundleFormatVersion = 1;

} // namespace

QByteArray manifestFormatTag() { return QByteArrayLiteral("limdet-signature-1"); }

QByteArray canonicalManifest(const SignatureManifest& manifest)
{
    QByteArray out;
    appendCanonicalField(out, manifestFormatTag());
    appendCanonicalInteger(out, manifest.study);
    appendCanonicalInteger(out, manifest.version);
    appendCanonicalText(out, manifest.versionSha256);
    appendCanonicalText(out, manifest.resultsDigest);
    appendCanonicalText(out, manifest.program);
    appendCanonicalText(out, manifest.meaning);
    appendCanonicalText(out, manifest.userId);
    appendCanonicalText(out, manifest.fullName);
    appendCanonicalText(out, manifest.signedUtc);
    appendCanonicalText(out, manifest.keyId);
    return out;
}

std::optional<SignatureManifest> parseManifest(const QByteArray& bytes)
{
    CanonicalReader reader(bytes);
    if (reader.field() != manifestFormatTag())
        return std::nullopt;
    SignatureManifest manifest;
    manifest.study = reader.requiredInteger();
    manifest.version = reader.requiredInteger();
    manifest.versionSha256 = reader.requiredText();
    manifest.resultsDigest = reader.requiredText();
    manifest.program = reader.requiredText();
    manifest.meaning = reader.requiredText();
    manifest.userId = reader.requiredText();
    manifest.fullName = reader.requiredText();
    manifest.signedUtc = reader.requiredText();
    manifest.keyId = reader.requiredText();
    if (!reader.complete())
        return std::nullopt;
    return manifest;
}

QString resultsDigest(const QByteArray& content)
{
    try {
        return sha256Hex(QByteArray::fromStdString(canonicalResultsText(content.toStdString())));
    } catch (const std::exception& e) {
        throw ArchiveError(QString::fromUtf8(e.what()));
    }
}

// ---- Reading a record from an archive

VersionRecord readVersionRecord(const QSqlDatabase& database, qint64 study, qint64 version)
{
    VersionRecord record;
    record.study = study;
    record.version = version;
    try {
        SqlStatement stored(database, QStringLiteral("SELECT content, sha256 FROM versions WHERE study_id = ? AND "
                                                     "number = ?"));
        stored.bind(study).bind(version).exec();
        if (!stored.next())
            throw ArchiveError(
                tr("No existe la versión %2 del estudio %1 en el archivo del laboratorio.").arg(study).arg(version));
        record.content = stored.value(0).toByteArray();
        record.sha256 = stored.text(1);
        stored.finish();

        std::map<qint64, TrailEntry> entries;
        SqlStatement own(database, QStringLiteral("SELECT %1 FROM trail WHERE study_id = ? AND version_number = ? "
                                                  "ORDER BY sequence")
                                       .arg(trailColumns()));
        own.bind(study).bind(version).exec();
        while (own.next()) {
            TrailEntry entry = trailEntryFromRow(own);
            entries.emplace(entry.sequence, std::move(entry));
        }
        own.finish();

        const QStringList tables = database.tables();
        if (tables.contains(QStringLiteral("signatures"))) {
            SqlStatement signatures(database,
                                    QStringLiteral("SELECT study_id, version_number, meaning, user_id, full_name, "
                                                   "signed_utc, utc_offset_seconds, key_id, manifest, signature, "
                                                   "trail_sequence FROM signatures WHERE study_id = ? AND "
                                                   "version_number = ? ORDER BY id"));
            signatures.bind(study).bind(version).exec();
            while (signatures.next())
                record.signatures.push_back({signatures.integer(0), signatures.integer(1), signatures.text(2),
                                             signatures.text(3), signatures.text(4), signatures.text(5),
                                             static_cast<int>(signatures.integer(6)), signatures.text(7),
                                             signatures.value(8).toByteArray(), signatures.text(9),
                                             signatures.integer(10)});
            signatures.finish();
            std::set<QString> keyIds;
            for (const SignatureRecord& signature : record.signatures)
                keyIds.insert(signature.keyId);
            SqlStatement key(database, QStringLiteral("SELECT key_id, user_id, public_key, created_utc, "
                                                      "superseded_utc, trail_sequence FROM signing_keys WHERE "
                                                      "key_id = ?"));
            for (const QString& keyId : keyIds) {
                key.again().bind(keyId).exec();
                if (key.next())
                    record.keys.push_back(
                        {key.text(0), key.text(1), key.text(2), key.text(3), key.optionalText(4), key.integer(5)});
                key.finish();
            }
        }
        // The entries that recorded each signature and made each key, also
        // when they name another version.
        std::set<qint64> more;
        for (const SignatureRecord& signature : record.signatures)
            more.insert(signature.trailSequence);
        for (const SigningKeyRecord& key : record.keys)
            more.insert(key.trailSequence);
        SqlStatement entry(database, QStringLiteral("SELECT %1 FROM trail WHERE sequence = ?").arg(trailColumns()));
        for (qint64 sequence : more) {
            if (entries.count(sequence))
                continue;
            entry.again().bind(sequence).exec();
            if (entry.next())
                entries.emplace(sequence, trailEntryFromRow(entry));
            entry.finish();
        }
        for (auto& [sequence, found] : entries)
            record.entries.push_back(std::move(found));
    } catch (const SqlFailure& failure) {
        throw ArchiveError(
            tr("No se pudo leer la versión %2 del estudio %1: %3.").arg(study).arg(version).arg(failure.message()));
    }
    return record;
}

// ---- Checking

namespace {

const TrailEntry* entryAt(const VersionRecord& record, qint64 sequence)
{
    for (const TrailEntry& entry : record.entries)
        if (entry.sequence == sequence)
            return &entry;
    return nullptr;
}

QString parameterOf(const TrailEntry& entry, const char* name)
{
    return parameter(entry.parameters, QLatin1String(name)).value_or(QString());
}

// What is wrong with the signer's key; empty when it is the one its entry made.
QString keyProblem(const VersionRecord& record, const SignatureRecord& signature, const SigningKeyRecord* key)
{
    if (!key)
        return tr("la clave del firmante no está en el archivo");
    if (key->userId != signature.userId)
        return tr("la clave no es del firmante");
    const TrailEntry* made = entryAt(record, key->trailSequence);
    if (!made || parameterOf(*made, "key") != key->keyId)
        return tr("la creación de la clave del firmante no figura en el registro de auditoría");
    const QString owner = parameter(made->parameters, QStringLiteral("account")).value_or(made->userId);
    if (owner != signature.userId)
        return tr("la clave no es del firmante");
    if (parameterOf(*made, "public_key") != key->publicKey)
        return tr("la clave pública del firmante cambió");
    return {};
}

VersionSignature checkSignature(const VersionRecord& record, const SignatureRecord& signature,
                                const QString& contentSha256, const std::optional<QString>& results,
                                const QString& resultsProblem)
{
    VersionSignature checked;
    checked.study = signature.study;
    checked.version = signature.version;
    checked.meaning = signatureMeaningFromCode(signature.meaning).value_or(SignatureMeaning::Performed);
    checked.userId = signature.userId;
    checked.fullName = signature.fullName;
    checked.signedUtc = signature.signedUtc;
    checked.utcOffsetSeconds = signature.utcOffsetSeconds;
    checked.trailSequence = signature.trailSequence;
    QStringList problems;
    const QString notThisVersion = tr("la firma no corresponde a esta versión");
    if (signature.study != record.study || signature.version != record.version)
        problems << notThisVersion;
    if (!signatureMeaningFromCode(signature.meaning))
        problems << tr("el significado «%1» no es uno de los de una firma").arg(signature.meaning);

    const SigningKeyRecord* key = nullptr;
    for (const SigningKeyRecord& candidate : record.keys)
        if (candidate.keyId == signature.keyId)
            key = &candidate;
    const QString ofKey = keyProblem(record, signature, key);
    if (!ofKey.isEmpty())
        problems << ofKey;

    const auto manifest = parseManifest(signature.manifest);
    const QByteArray signatureBytes = QByteArray::fromHex(signature.signature.toLatin1());
    if (!manifest) {
        problems << tr("el manifiesto de la firma no se puede leer");
    } else {
        if (ofKey.isEmpty() &&
            !signatureHolds(QByteArray::fromHex(key->publicKey.toLatin1()), signature.manifest, signatureBytes))
            problems << tr("la firma no es válida para su manifiesto: el manifiesto o la firma cambiaron después "
                           "de firmar");
        if (manifest->study != record.study || manifest->version != record.version)
            problems << notThisVersion;
        if (manifest->versionSha256 != contentSha256) {
            problems << tr("los datos de la versión cambiaron después de la firma");
        } else if (!results) {
            problems << resultsProblem;
        } else if (manifest->resultsDigest != *results) {
            problems << (manifest->program == QString::fromStdString(programNameAndVersion())
                             ? tr("los resultados calculados ahora no coinciden con los firmados")
                             : tr("los resultados calculados ahora con %1 no coinciden con los firmados con %2")
                                   .arg(QString::fromStdString(programNameAndVersion()), manifest->program));
        }
        QStringList fields;
        if (manifest->meaning != signature.meaning)
            fields << tr("el significado");
        if (manifest->userId != signature.userId)
            fields << tr("el firmante");
        if (manifest->fullName != signature.fullName)
            fields << tr("el nombre del firmante");
        if (manifest->signedUtc != signature.signedUtc)
            fields << tr("la fecha y hora");
        if (manifest->keyId != signature.keyId)
            fields << tr("la clave");
        if (!fields.isEmpty())
            problems << tr("%1 de la firma no coincide con lo firmado").arg(fields.join(QStringLiteral(", ")));
    }

    const TrailEntry* signing = entryAt(record, signature.trailSequence);
    if (!signing || signing->action != QLatin1String("version.signed")) {
        problems << tr("la firma no figura en el registro de auditoría");
    } else {
        if (signing->study != signature.study || signing->version != signature.version)
            problems << notThisVersion;
        if (parameterOf(*signing, "signature") != signature.signature)
            problems << tr("la firma no es la que anota el registro de auditoría");
        if (parameterOf(*signing, "manifest") != sha256Hex(signature.manifest))
            problems << tr("el manifiesto cambió después de la firma");
        if (parameterOf(*signing, "meaning") != signature.meaning || parameterOf(*signing, "key") != signature.keyId ||
            signing->userId != signature.userId)
            problems << tr("la firma no coincide con su entrada del registro de auditoría");
    }
    problems.removeDuplicates();
    checked.valid = problems.isEmpty();
    checked.problem = problems.join(QStringLiteral("; "));
    return checked;
}

struct ComputedResults {
    std::optional<QString> digest;
    QString problem;
};

ComputedResults computeResults(const QByteArray& content)
{
    try {
        return {resultsDigest(content), {}};
    } catch (const ArchiveError& error) {
        return {std::nullopt, tr("los resultados de la versión no se pueden calcular: %1").arg(error.message())};
    }
}

std::vector<VersionSignature> checkAll(const VersionRecord& record, const ComputedResults& results)
{
    const QString sha256 = sha256Hex(record.content);
    std::vector<VersionSignature> checked;
    for (const SignatureRecord& signature : record.signatures)
        checked.push_back(checkSignature(record, signature, sha256, results.digest, results.problem));
    return checked;
}

} // namespace

std::vector<VersionSignature> checkSignatures(const VersionRecord& record)
{
    if (record.signatures.empty())
        return {};
    return checkAll(record, computeResults(record.content));
}

RecordVerdict verifyVersionRecord(const VersionRecord& record)
{
    RecordVerdict verdict;
    verdict.study = record.study;
    verdict.version = record.version;
    verdict.sha256 = sha256Hex(record.content);
    if (verdict.sha256 != record.sha256)
        verdict.problems << tr("el contenido de la versión no coincide con su SHA-256");
    const TrailEntry* saved = nullptr;
    for (const TrailEntry& entry : record.entries)
        if (entry.action == QLatin1String("version.saved") && entry.study == record.study &&
            entry.version == record.version)
            saved = &entry;
    if (!saved)
        verdict.problems << tr("la versión no figura en el registro de auditoría");
    else if (parameterOf(*saved, "sha256") != verdict.sha256)
        verdict.problems << tr("el contenido de la versión no coincide con el de su entrada del registro de auditoría");
    const ComputedResults results = computeResults(record.content);
    verdict.resultsDigest = results.digest.value_or(QString());
    if (!results.digest)
        verdict.problems << results.problem;
    for (std::size_t i = 0; i < record.entries.size(); ++i) {
        const TrailEntry& entry = record.entries[i];
        ++verdict.entriesChecked;
        if (chainHash(entry.previousHash, entry) != entry.hash)
            verdict.problems
                << tr("la entrada %1 del registro de auditoría no coincide con su hash").arg(entry.sequence);
        if (i > 0 && record.entries[i - 1].sequence >= entry.sequence)
            verdict.problems << tr("las entradas del registro de auditoría no van en orden (%1 tras %2)")
                                    .arg(entry.sequence)
                                    .arg(record.entries[i - 1].sequence);
        else if (i > 0 && record.entries[i - 1].sequence + 1 == entry.sequence &&
                 record.entries[i - 1].hash != entry.previousHash)
            verdict.problems << tr("la entrada %1 del registro de auditoría no sigue a la %2 en la cadena")
                                    .arg(entry.sequence)
                                    .arg(entry.sequence - 1);
    }
    verdict.signatures = checkAll(record, results);
    return verdict;
}

bool RecordVerdict::valid() const
{
    return problems.isEmpty() &&
           std::all_of(signatures.begin(), signatures.end(), [](const VersionSignature& s) { return s.valid; });
}

QString RecordVerdict::text() const
{
    QString lines = valid() ? tr("El registro de la versión %2 del estudio %1 es válido.").arg(study).arg(version)
                            : tr("El registro de la versión %2 del estudio %1 NO es válido.").arg(study).arg(version);
    lines += QLatin1Char('\n') + tr("SHA-256 de la versión: %1").arg(sha256);
    if (!resultsDigest.isEmpty())
        lines += QLatin1Char('\n') + tr("Resultados recalculados con %1: %2")
                                         .arg(QString::fromStdString(programNameAndVersion()), resultsDigest);
    lines += QLatin1Char('\n') + tr("Entradas del registro de auditoría comprobadas: %1").arg(entriesChecked);
    for (const QString& problem : problems)
        lines += QLatin1Char('\n') + tr("Fallo: %1").arg(problem);
    lines += QLatin1Char('\n') +
             (signatures.empty() ? tr("Firmas: ninguna") : tr("Firmas: %1").arg(qsizetype(signatures.size())));
    for (const VersionSignature& signature : signatures)
        lines +=
            QLatin1Char('\n') + tr("  %1 %2 (%3), %4: %5")
                                    .arg(signatureMeaningText(signature.meaning), signature.fullName, signature.userId,
                                         signature.signedUtc,
                                         signature.valid ? tr("válida") : tr("NO válida: %1").arg(signature.problem));
    return lines;
}

QByteArray RecordVerdict::json() const
{
    QJsonArray signed_;
    for (const VersionSignature& signature : signatures)
        signed_.append(QJsonObject{{QStringLiteral("meaning"), signatureMeaningCode(signature.meaning)},
                                   {QStringLiteral("meaningText"), signatureMeaningText(signature.meaning)},
                                   {QStringLiteral("userId"), signature.userId},
                                   {QStringLiteral("fullName"), signature.fullName},
                                   {QStringLiteral("signedUtc"), signature.signedUtc},
                                   {QStringLiteral("valid"), signature.valid},
                                   {QStringLiteral("problem"), signature.problem}});
    QJsonObject object{{QStringLiteral("valid"), valid()},
                       {QStringLiteral("study"), study},
                       {QStringLiteral("version"), version},
                       {QStringLiteral("sha256"), sha256},
                       {QStringLiteral("program"), QString::fromStdString(programNameAndVersion())},
                       {QStringLiteral("resultsDigest"),
                        resultsDigest.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(resultsDigest)},
                       {QStringLiteral("entriesChecked"), entriesChecked},
                       {QStringLiteral("problems"), QJsonArray::fromStringList(problems)},
                       {QStringLiteral("signatures"), signed_}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// ---- The bundle

QByteArray recordBundle(const VersionRecord& record, const QByteArray& reportPdf, const QString& exportedUtc)
{
    QJsonArray entries;
    for (const TrailEntry& entry : record.entries)
        entries.append(QJsonObject{{QStringLiteral("canonical"), QString::fromLatin1(canonicalBytes(entry).toBase64())},
                                   {QStringLiteral("previousHash"), entry.previousHash},
                                   {QStringLiteral("hash"), entry.hash}});
    QJsonArray keys;
    for (const SigningKeyRecord& key : record.keys)
        keys.append(QJsonObject{{QStringLiteral("key"), key.keyId},
                                {QStringLiteral("userId"), key.userId},
                                {QStringLiteral("publicKey"), key.publicKey},
                                {QStringLiteral("createdUtc"), key.createdUtc},
                                {QStringLiteral("supersededUtc"),
                                 key.supersededUtc ? QJsonValue(*key.supersededUtc) : QJsonValue(QJsonValue::Null)},
                                {QStringLiteral("trailSequence"), key.trailSequence}});
    QJsonArray signatures;
    for (const SignatureRecord& signature : record.signatures)
        signatures.append(QJsonObject{{QStringLiteral("study"), signature.study},
                                      {QStringLiteral("version"), signature.version},
                                      {QStringLiteral("meaning"), signature.meaning},
                                      {QStringLiteral("userId"), signature.userId},
                                      {QStringLiteral("fullName"), signature.fullName},
                                      {QStringLiteral("signedUtc"), signature.signedUtc},
                                      {QStringLiteral("utcOffsetSeconds"), signature.utcOffsetSeconds},
                                      {QStringLiteral("key"), signature.keyId},
                                      {QStringLiteral("manifest"), QString::fromLatin1(signature.manifest.toBase64())},
                                      {QStringLiteral("signature"), signature.signature},
                                      {QStringLiteral("trailSequence"), signature.trailSequence}});
    const QJsonObject bundle{{QStringLiteral("format"), bundleFormat},
                             {QStringLiteral("formatVersion"), bundleFormatVersion},
                             {QStringLiteral("program"), QString::fromStdString(programNameAndVersion())},
                             {QStringLiteral("exportedUtc"), exportedUtc},
                             {QStringLiteral("study"), record.study},
                             {QStringLiteral("version"), record.version},
                             {QStringLiteral("sha256"), record.sha256},
                             {QStringLiteral("content"), QString::fromLatin1(record.content.toBase64())},
                             {QStringLiteral("trail"), entries},
                             {QStringLiteral("keys"), keys},
                             {QStringLiteral("signatures"), signatures},
                             {QStringLiteral("reportPdf"), QString::fromLatin1(reportPdf.toBase64())},
                             {QStringLiteral("reportPdfSha256"), sha256Hex(reportPdf)}};
    return QJsonDocument(bundle).toJson(QJsonDocument::Indented);
}

namespace {

// Reads the members of a bundle, naming the first that is missing or of
// the wrong kind.
class BundleReader {
public:
    explicit BundleReader(QString where) : where_(std::move(where)) {}
    [[noreturn]] void fail(const QString& member) const
    {
        throw ArchiveError(tr("El registro exportado no se puede leer: %1 falta o no es válido.")
                               .arg(where_.isEmpty() ? member : tr("%1 de %2").arg(member, where_)));
    }
    QString text(const QJsonObject& object, const char* name) const
    {
        const QJsonValue value = object.value(QLatin1String(name));
        if (!value.isString())
            fail(QString::fromLatin1(name));
        return value.toString();
    }
    std::optional<QString> optionalText(const QJsonObject& object, const char* name) const
    {
        const QJsonValue value = object.value(QLatin1String(name));
        if (value.isNull())
            return std::nullopt;
        return text(object, name);
    }
    qint64 integer(const QJsonObject& object, const char* name) const
    {
        const QJsonValue value = object.value(QLatin1String(name));
        const double number = value.toDouble(0.5);
        if (!value.isDouble() || number != static_cast<double>(static_cast<qint64>(number)))
            fail(QString::fromLatin1(name));
        return value.toInteger();
    }
    QByteArray base64(const QJsonObject& object, const char* name) const
    {
        const auto decoded =
            QByteArray::fromBase64Encoding(text(object, name).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            fail(QString::fromLatin1(name));
        return *decoded;
    }
    QJsonArray array(const QJsonObject& object, const char* name) const
    {
        const QJsonValue value = object.value(QLatin1String(name));
        if (!value.isArray())
            fail(QString::fromLatin1(name));
        return value.toArray();
    }
    QJsonObject element(const QJsonValue& value) const
    {
        if (!value.isObject())
            fail(tr("un elemento"));
        return value.toObject();
    }

private:
    QString where_;
};

} // namespace

RecordBundle readRecordBundle(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject() ||
        document.object().value(QStringLiteral("format")).toString() != bundleFormat)
        throw ArchiveError(tr("El archivo no es un registro exportado por limdet."));
    const QJsonObject object = document.object();
    const BundleReader top({});
    if (top.integer(object, "formatVersion") != bundleFormatVersion)
        throw ArchiveError(tr("El registro exportado tiene la versión %1 del formato, que este programa no conoce: "
                              "actualice limdet.")
                               .arg(top.integer(object, "formatVersion")));
    RecordBundle bundle;
    VersionRecord& record = bundle.record;
    record.study = top.integer(object, "study");
    record.version = top.integer(object, "version");
    record.sha256 = top.text(object, "sha256");
    record.content = top.base64(object, "content");
    const QJsonArray entries = top.array(object, "trail");
    for (int i = 0; i < entries.size(); ++i) {
        const BundleReader in(tr("la entrada %1 del registro de auditoría").arg(i + 1));
        const QJsonObject item = in.element(entries[i]);
        auto entry = entryFromCanonicalBytes(in.base64(item, "canonical"));
        if (!entry)
            in.fail(QStringLiteral("canonical"));
        entry->previousHash = in.text(item, "previousHash");
        entry->hash = in.text(item, "hash");
        record.entries.push_back(*entry);
    }
    const QJsonArray keys = top.array(object, "keys");
    for (int i = 0; i < keys.size(); ++i) {
        const BundleReader in(tr("la clave %1").arg(i + 1));
        const QJsonObject item = in.element(keys[i]);
        record.keys.push_back({in.text(item, "key"), in.text(item, "userId"), in.text(item, "publicKey"),
                               in.text(item, "createdUtc"), in.optionalText(item, "supersededUtc"),
                               in.integer(item, "trailSequence")});
    }
    const QJsonArray signatures = top.array(object, "signatures");
    for (int i = 0; i < signatures.size(); ++i) {
        const BundleReader in(tr("la firma %1").arg(i + 1));
        const QJsonObject item = in.element(signatures[i]);
        record.signatures.push_back({in.integer(item, "study"), in.integer(item, "version"), in.text(item, "meaning"),
                                     in.text(item, "userId"), in.text(item, "fullName"), in.text(item, "signedUtc"),
                                     static_cast<int>(in.integer(item, "utcOffsetSeconds")), in.text(item, "key"),
                                     in.base64(item, "manifest"), in.text(item, "signature"),
                                     in.integer(item, "trailSequence")});
    }
    bundle.reportPdf = top.base64(object, "reportPdf");
    if (sha256Hex(bundle.reportPdf) != top.text(object, "reportPdfSha256"))
        throw ArchiveError(tr("El informe PDF del registro exportado no coincide con su SHA-256: el archivo se "
                              "cambió después de exportarlo."));
    return bundle;
}

void writeRecordBundle(const QString& file, const QByteArray& bytes)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw ArchiveError(tr("No se pudo escribir el registro en %1 (%2); el archivo quedó como estaba.")
                               .arg(file, out.errorString()));
}

} // namespace limdet
