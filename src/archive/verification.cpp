/*
 * Checks an archive's integrity by re-deriving its hashes. walkArchive reads the trail in sequence
 * order and recomputes each entry's SHA-256 over its canonical form, chained to the previous
 * entry's digest; it remembers what each "version.saved" entry records. It then reads the versions
 * table, checks each content digest and the digest of each version's record against the trail, and
 * finally checks that each recorded version exists. The walk stops at the first failure and
 * returns an ArchiveVerdict. verifyArchive first walks through SQLite's C API and restarts through
 * Qt SQL when a value needs conversion; readTrail shares trailColumns' column order with
 * trailEntryFromRow.
 */
#include "archive/verification.h"

#include "archive/archive.h"
#include "archive/archive_error.h"
#include "archive/sql_statement.h"
#include "archive/version_rows.h"

#include <QCoreApplication>
#include <QSqlDriver>

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <string>

namespace limdet {

namespace {

// Uses the same "Archive" translation context as the message built in Rows::failure.
QString tr(const char* text) { return QCoreApplication::translate("Archive", text); }

} // namespace

// Its order is the index order that trailEntryFromRow reads, so a change here needs the same
// change there; walkArchive's own query lists the columns in this order too.
QString trailColumns()
{
    return QStringLiteral("sequence, utc, utc_offset_seconds, user_id, full_name, role, action, parameters, study_id, "
                          "version_number, reason_code, reason_text, previous_hash, hash");
}

// Arguments follow TrailEntry's member order. Only columns 8 to 11 may come back absent; the other
// columns read NULL as empty text or 0.
TrailEntry trailEntryFromRow(const SqlStatement& query)
{
    return TrailEntry{query.integer(0),
                      query.text(1),
                      query.integer(2),
                      query.text(3),
                      query.text(4),
                      query.text(5),
                      query.text(6),
                      query.text(7),
                      query.optionalInteger(8),
                      query.optionalInteger(9),
                      query.optionalText(10),
                      query.optionalText(11),
                      query.text(12),
                      query.text(13)};
}

// Rows arrive in ascending sequence. Returning false from reader stops the loop without reading
// the remaining rows.
void readTrail(const QSqlDatabase& database, const std::function<bool(const TrailEntry&)>& reader)
{
    SqlStatement query(database, QStringLiteral("SELECT %1 FROM trail ORDER BY sequence").arg(trailColumns()));
    query.exec();
    while (query.next())
        if (!reader(trailEntryFromRow(query)))
            return;
}

namespace {

// How the walk reads the rows. Native: on a UTF-8 SQLite file, through
// SQLite's own C API on the driver's connection, each text as the bytes
// SQLite holds and each content without a copy; used while every value has
// the type of its column and every text is plain UTF-8, for which both
// readings give the same bytes. Converted: through Qt SQL and QString, as the
// rest of the archive reads them.
enum class Reading { Native, Converted };

// A value of the archive that only the Converted reading reads as the
// archive does: the walk starts again that way.
struct NeedsConversion {};

// Strict UTF-8 without surrogates and without U+FEFF: bytes that SQLite's
// conversion to UTF-16 and QString::toUtf8 give back unchanged.
bool plainUtf8(const char* text, qsizetype size)
{
    // Example: "é" is C3 A9. c = 0xC3 gives length 2 and code 0x03, and (0x03 << 6) | 0x29 = 0xE9,
    // which is at least 0x80, so it is accepted.
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + size;
    while (p < end) {
        // Eight ASCII bytes at a time.
        if (end - p >= 8) {
            quint64 eight;
            std::memcpy(&eight, p, 8);
            // If any of the eight bytes has its high bit set, the loop falls through and checks
            // that position one byte at a time.
            if ((eight & 0x8080808080808080ULL) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        char32_t code = 0;
        // Lead bytes C0 and C1 are left out here because they could only start overlong forms.
        // Lead bytes above F4 could only encode values above U+10FFFF. Continuation bytes and
        // anything else outside these ranges also make the function return false.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            code = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut short by the end of the text is rejected rather than read past the
        // buffer.
        if (end - p < length)
            return false;
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        // Smallest value each length may carry. For example, E0 81 81 decodes to 0x41, which is
        // below 0x800, so this overlong form is rejected.
        const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFEFF)
            return false;
        p += length;
    }
    return true;
}

// The SQLite connection under a Qt one, or none.
sqlite3* nativeSqlite(const QSqlDatabase& database)
{
    // Only the QSQLITE driver exposes a sqlite3 handle. Any other driver gives nullptr, and the
    // walk then uses the Converted reading.
    if (database.driverName() != QLatin1String("QSQLITE") || !database.driver())
        return nullptr;
    const QVariant handle = database.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    // The QVariant holds the sqlite3* itself, so its data is read as a pointer to that pointer.
    return *static_cast<sqlite3* const*>(handle.constData());
}

// The rows of one query of the walk, read forward column by column; the
// bytes of a value stay valid until the next row.
class Rows {
public:
    // A non-null native handle means the query is prepared directly on SQLite, and a prepare error
    // throws SqlFailure. Otherwise the query runs at once through SqlStatement.
    Rows(const QSqlDatabase& database, sqlite3* native, const char* sql) : native_(native)
    {
        if (native_) {
            if (sqlite3_prepare_v2(native_, sql, -1, &statement_, nullptr) != SQLITE_OK)
                throw failure();
        } else {
            query_.emplace(database, QString::fromLatin1(sql));
            query_->exec();
        }
    }
    ~Rows()
    {
        if (statement_)
            sqlite3_finalize(statement_);
    }
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;

    bool next()
    {
        if (!statement_)
            return query_->next();
        // Any step result other than a row or the end, such as a busy or corrupt database, becomes
        // SqlFailure.
        switch (sqlite3_step(statement_)) {
        case SQLITE_ROW:
            return true;
        case SQLITE_DONE:
            return false;
        default:
            throw failure();
        }
    }
    // Done with the rows: another query may run (PostgreSQL reads one at a time).
    void finish()
    {
        if (statement_) {
            sqlite3_finalize(statement_);
            statement_ = nullptr;
        } else {
            query_->finish();
        }
    }
    // An INTEGER column; NULL reads as 0, as Qt reads it.
    qint64 integer(int column) const
    {
        if (!statement_)
            return query_->integer(column);
        // A REAL, TEXT or BLOB value in an integer column throws NeedsConversion, so the whole
        // walk restarts with the Converted reading, where Qt does the conversion.
        switch (sqlite3_column_type(statement_, column)) {
        case SQLITE_INTEGER:
            return sqlite3_column_int64(statement_, column);
        case SQLITE_NULL:
            return 0;
        default:
            throw NeedsConversion();
        }
    }
    std::optional<qint64> optionalInteger(int column) const
    {
        if (!statement_)
            return query_->optionalInteger(column);
        if (sqlite3_column_type(statement_, column) == SQLITE_NULL)
            return std::nullopt;
        return integer(column);
    }
    // A TEXT column as UTF-8 bytes, absent when NULL.
    std::optional<QByteArrayView> optional(int column)
    {
        if (!statement_) {
            if (query_->isNull(column))
                return std::nullopt;
            // held_ keeps the converted bytes alive so the returned view stays valid. Reading the
            // same column again replaces them, and columns above 15 have no slot.
            return QByteArrayView(held_[column] = query_->text(column).toUtf8());
        }
        switch (sqlite3_column_type(statement_, column)) {
        case SQLITE_NULL:
            return std::nullopt;
        case SQLITE_TEXT: {
            // The pointer from sqlite3_column_text stays valid only until the statement steps
            // again. This is why a view must not be kept past next().
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
            const int size = sqlite3_column_bytes(statement_, column);
            // A text that is not plain UTF-8 could give other bytes through QString, so the walk
            // restarts converted to hash what the rest of the archive reads.
            if (!plainUtf8(text, size))
                throw NeedsConversion();
            return QByteArrayView(text, size);
        }
        default:
            throw NeedsConversion();
        }
    }
    // A text that is always there: NULL reads as empty, as QString() does.
    QByteArrayView text(int column)
    {
        const auto bytes = optional(column);
        // NULL and empty text give the same bytes here. Only optional() lets the canonical form
        // tell an absent value apart.
        return bytes ? *bytes : QByteArrayView("", 0);
    }
    // A BLOB column; NULL reads as empty.
    QByteArrayView bytes(int column)
    {
        if (!statement_)
            return QByteArrayView(held_[column] = query_->value(column).toByteArray());
        switch (sqlite3_column_type(statement_, column)) {
        case SQLITE_NULL:
            return QByteArrayView("", 0);
        case SQLITE_BLOB: {
            const void* data = sqlite3_column_blob(statement_, column);
            return QByteArrayView(static_cast<const char*>(data), sqlite3_column_bytes(statement_, column));
        }
        default:
            throw NeedsConversion();
        }
    }

private:
    // Reads the message from native_, so it is only meaningful on the native path where it is
    // called.
    SqlFailure failure() const
    {
        return SqlFailure(QCoreApplication::translate("Archive", "la base de datos respondió: %1")
                              .arg(QString::fromUtf8(sqlite3_errmsg(native_))));
    }

    sqlite3* native_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    std::optional<SqlStatement> query_;
    QByteArray held_[16];
};

// The canonical form (trail_entry.h) written into a buffer kept between rows.
class CanonicalBuffer {
public:
    // For a trail entry the prefix is the previous entry's digest. A version record starts with no
    // prefix (nullptr, 0).
    void start(const unsigned char* prefix, std::size_t size)
    {
        bytes_.assign(reinterpret_cast<const char*>(prefix), size);
    }
    void field(const char* data, std::size_t size)
    {
        // Each field is a 4-byte big-endian length followed by its bytes. For example, "ab"
        // becomes 00 00 00 02 61 62. The length is truncated to 32 bits.
        const quint32 length = static_cast<quint32>(size);
        const char prefix[4] = {static_cast<char>(length >> 24), static_cast<char>(length >> 16),
                                static_cast<char>(length >> 8), static_cast<char>(length)};
        bytes_.append(prefix, 4);
        bytes_.append(data, size);
    }
    // An absent value is written as FF FF FF FF with no bytes after it, unlike a present empty
    // value, which is written as 00 00 00 00.
    void absent() { bytes_.append(4, '\xFF'); }
    void text(const std::optional<QByteArrayView>& text) { text ? this->text(*text) : absent(); }
    void text(QByteArrayView text) { field(text.data(), std::size_t(text.size())); }
    void text(const QByteArray& text) { this->text(QByteArrayView(text)); }
    void text(const QString& text) { this->text(text.toUtf8()); }
    void integer(const std::optional<qint64>& number)
    {
        if (!number)
            return absent();
        char digits[24];
        // Decimal text with no padding. For example, -12 becomes the field 00 00 00 03 2D 31 32.
        // An int64 needs at most 20 characters, so 24 is enough.
        const auto written = std::to_chars(digits, digits + sizeof digits, *number);
        field(digits, std::size_t(written.ptr - digits));
    }
    // SHA-256 of the buffer as lower-case hex, and its digest.
    void hash(unsigned char (&digest)[sha256Size], char (&hex)[2 * sha256Size]) const
    {
        sha256(bytes_.data(), bytes_.size(), digest);
        appendHex(digest, sha256Size, hex);
    }

private:
    std::string bytes_;
};

bool sameBytes(QByteArrayView stored, const char (&hex)[2 * sha256Size])
{
    // The stored hash must be exactly 64 bytes and match byte for byte, so hex in upper case or
    // with spaces does not match.
    return stored.size() == qsizetype(sizeof hex) && std::memcmp(stored.data(), hex, sizeof hex) == 0;
}

// The value of the parameter "record" in parameters that hold no escape
// (the usual case), as parameter() reads it, a view into them; otherwise
// parameter() itself, its value kept in decoded.
std::optional<QByteArrayView> recordParameter(QByteArrayView parameters, QByteArray& decoded)
{
    // Any '%' means there may be escapes, so decoding is left to parameter(). decoded owns the
    // result so the returned view outlives this call.
    if (parameters.contains('%')) {
        const auto value = parameter(QString::fromUtf8(parameters), QStringLiteral("record"));
        if (!value)
            return std::nullopt;
        decoded = value->toUtf8();
        return QByteArrayView(decoded);
    }
    if (parameters.isEmpty())
        return std::nullopt;
    // A key or value containing a control byte, DEL or a second '=' makes the whole text yield no
    // record, and the walk then reports the entry as not naming its version.
    auto plain = [](const char* from, const char* to) {
        for (const char* p = from; p < to; ++p) {
            const auto byte = static_cast<unsigned char>(*p);
            if (byte < 0x20 || byte == 0x7F || byte == '=')
                return false;
        }
        return true;
    };
    std::optional<QByteArrayView> found;
    const char* p = parameters.data();
    const char* const end = p + parameters.size();
    while (true) {
        // Each pair runs up to the next '&'. An empty pair, as in "a=1&&b=2", has no '=' and also
        // yields no record.
        const char* pairEnd = std::find(p, end, '&');
        const char* equals = std::find(p, pairEnd, '=');
        if (equals == pairEnd || !plain(p, equals) || !plain(equals + 1, pairEnd))
            return std::nullopt;
        // The first "record" key wins. For example, "a=1&record=ab&record=cd" gives "ab".
        if (!found && QByteArrayView(p, equals - p) == QByteArrayView("record"))
            found = QByteArrayView(equals + 1, pairEnd - equals - 1);
        if (pairEnd == end)
            return found;
        p = pairEnd + 1;
    }
}

// What the trail says of one saved version.
// What the trail says of one saved version: its record kept when it has the
// length of a digest in hex (any other never matches one).
struct RecordedVersion {
    // Sequence number of the trail entry that recorded the version, reported when the version
    // fails a check.
    qint64 entry = 0;
    char record[2 * sha256Size];
    // A record whose length is not 64 is not copied; recordIs is then false for any hex.
    bool recordFits = false;
    // Set when the versions pass meets this key. A second version row with the same key is then
    // reported as unrecorded, and a key never met is reported as missing at the end.
    bool found = false;

    RecordedVersion() = default;
    RecordedVersion(qint64 entry, QByteArrayView record)
        : entry(entry), recordFits(record.size() == qsizetype(sizeof this->record))
    {
        if (recordFits)
            std::memcpy(this->record, record.data(), sizeof this->record);
    }
    bool recordIs(const char (&hex)[2 * sha256Size]) const
    {
        return recordFits && std::memcmp(record, hex, sizeof hex) == 0;
    }
};

// The Native reading may throw NeedsConversion out of this function, and verifyArchive catches it.
// A SqlFailure is caught here and turned into a verdict.
ArchiveVerdict walkArchive(const QSqlDatabase& database, Reading reading)
{
    ArchiveVerdict verdict;
    // The head starts zeroed; its hex is what the first entry's previous_hash must equal.
    unsigned char head[sha256Size] = {};
    char headHex[2 * sha256Size];
    appendHex(head, sha256Size, headHex);
    // Keyed by (study, version number). A later "version.saved" entry for the same key replaces
    // the earlier one.
    std::map<std::pair<qint64, qint64>, RecordedVersion> recorded;
    auto breakAt = [&](qint64 entry, const QString& problem) {
        verdict.intact = false;
        verdict.brokenEntry = entry;
        verdict.problem = problem;
    };
    CanonicalBuffer canonical;
    try {
        qint64 expected = 1;
        // In the Converted reading, or on a driver other than SQLite, native stays null and Rows
        // goes through Qt SQL.
        sqlite3* const native = reading == Reading::Native ? nativeSqlite(database) : nullptr;
        Rows trail(database, native,
                   "SELECT sequence, utc, utc_offset_seconds, user_id, full_name, role, action, parameters, "
                   "study_id, version_number, reason_code, reason_text, previous_hash, hash FROM trail "
                   "ORDER BY sequence");
        unsigned char digest[sha256Size];
        char hex[2 * sha256Size];
        QByteArray decodedRecord;
        while (trail.next()) {
            ++verdict.entriesChecked;
            const qint64 sequence = trail.integer(0);
            if (sequence != expected) {
                // Example: if 3 is expected and 5 arrives, the message is "faltan las entradas 3 a
                // 4"; if 4 arrives, "falta la entrada 3"; if 2 arrives, "el número de orden 2 no
                // sigue al 2".
                breakAt(sequence, sequence > expected
                                      ? (sequence == expected + 1
                                             ? tr("falta la entrada %1").arg(expected)
                                             : tr("faltan las entradas %1 a %2").arg(expected).arg(sequence - 1))
                                      : tr("el número de orden %1 no sigue al %2").arg(sequence).arg(expected - 1));
                break;
            }
            if (!sameBytes(trail.text(12), headHex)) {
                breakAt(sequence, tr("el hash de la entrada anterior no coincide con el guardado"));
                break;
            }
            const std::optional<qint64> study = trail.optionalInteger(8);
            const std::optional<qint64> version = trail.optionalInteger(9);
            const QByteArrayView action = trail.text(6);
            const QByteArrayView parameters = trail.text(7);
            // Fields go into the hash in a fixed order, from the previous digest through the
            // reason text. Reordering them or changing an absent value to empty changes every hash
            // from this entry on.
            canonical.start(head, sha256Size);
            canonical.text(trailFormatTag());
            canonical.integer(sequence);
            canonical.text(trail.text(1));
            canonical.integer(trail.integer(2));
            for (int column : {3, 4, 5})
                canonical.text(trail.text(column));
            canonical.text(action);
            canonical.text(parameters);
            canonical.integer(study);
            canonical.integer(version);
            canonical.text(trail.optional(10));
            canonical.text(trail.optional(11));
            canonical.hash(digest, hex);
            if (!sameBytes(trail.text(13), hex)) {
                breakAt(sequence, tr("el contenido de la entrada no coincide con su hash"));
                break;
            }
            // Only after the entry's own hash has passed is its record trusted to vouch for a
            // version.
            if (action == QByteArrayView("version.saved")) {
                const auto record = recordParameter(parameters, decodedRecord);
                if (!study || !version || !record) {
                    breakAt(sequence, tr("la entrada de una versión guardada no nombra la versión"));
                    break;
                }
                recorded[{*study, *version}] = RecordedVersion(sequence, *record);
            }
            // The head advances only after an entry passes every check, so a failure leaves
            // headHash at the last good entry.
            std::memcpy(head, digest, sizeof head);
            std::memcpy(headHex, hex, sizeof headHex);
            ++expected;
        }
        // Also set when the walk broke, so the verdict shows how far the chain held.
        verdict.headHash = QString::fromLatin1(headHex, sizeof headHex);
        if (!verdict.intact)
            return verdict;
        // The trail query is closed before any other query runs.
        trail.finish();
        // Every archive begins with its creation: an empty trail was emptied.
        if (verdict.entriesChecked == 0) {
            verdict.intact = false;
            verdict.problem = tr("el registro de auditoría está vacío");
            return verdict;
        }

        // Every change first: PostgreSQL reads one query at a time.
        const auto changesOf = readVersionChanges(database, std::nullopt);
        Rows versions(database, native,
                      "SELECT id, study_id, number, content, sha256, user_id, saved_utc, utc_offset_seconds, "
                      "workstation, reason_code, reason_text FROM versions ORDER BY id");
        while (versions.next()) {
            ++verdict.versionsChecked;
            const std::pair<qint64, qint64> key{versions.integer(1), versions.integer(2)};
            auto found = recorded.find(key);
            auto breakVersion = [&](std::optional<qint64> entry, const QString& problem) {
                verdict.intact = false;
                verdict.brokenEntry = entry;
                verdict.brokenVersion = key;
                verdict.problem = problem;
                return verdict;
            };
            // Also catches two version rows with the same study and number, since the first one
            // already set found.
            if (found == recorded.end() || found->second.found)
                return breakVersion(std::nullopt, tr("la versión no figura en el registro de auditoría"));
            found->second.found = true;
            const QByteArrayView content = versions.bytes(3);
            sha256(content.data(), std::size_t(content.size()), digest);
            appendHex(digest, sha256Size, hex);
            const QByteArrayView sha256Text = versions.text(4);
            if (!sameBytes(sha256Text, hex))
                return breakVersion(found->second.entry, tr("el contenido de la versión no coincide con su SHA-256"));
            // The record's digest, as versionRecordHash() makes it.
            canonical.start(nullptr, 0);
            canonical.text(versionRecordFormatTag());
            canonical.integer(key.first);
            canonical.integer(key.second);
            canonical.text(sha256Text);
            canonical.text(versions.text(5));
            canonical.text(versions.text(6));
            canonical.integer(versions.integer(7));
            canonical.text(versions.text(8));
            canonical.text(versions.optional(9));
            canonical.text(versions.optional(10));
            const auto changes = changesOf.find(versions.integer(0));
            if (changes == changesOf.end()) {
                // A version with no changes still writes a count of 0, so it hashes differently
                // from a missing field.
                canonical.integer(0);
            } else {
                canonical.integer(static_cast<qint64>(changes->second.size()));
                for (const VersionChange& change : changes->second) {
                    canonical.integer(static_cast<qint64>(change.kind));
                    canonical.text(change.field);
                    canonical.text(change.oldValue);
                    canonical.text(change.newValue);
                }
            }
            canonical.hash(digest, hex);
            if (!found->second.recordIs(hex))
                return breakVersion(found->second.entry,
                                    tr("los datos de la versión no coinciden con los de su entrada del registro"));
        }
        // The map runs in (study, version) order, so the lowest recorded version missing from the
        // versions table is the one reported.
        for (const auto& [key, version] : recorded)
            if (!version.found) {
                verdict.intact = false;
                verdict.brokenEntry = version.entry;
                verdict.brokenVersion = key;
                verdict.problem = tr("la versión registrada no está en el archivo");
                return verdict;
            }
    } catch (const SqlFailure& failure) {
        // The head reached before the read error is kept in the verdict along with the error.
        verdict.headHash = QString::fromLatin1(headHex, sizeof headHex);
        verdict.intact = false;
        verdict.problem = tr("no se pudo leer el archivo del laboratorio (%1)").arg(failure.message());
    }
    return verdict;
}

} // namespace

// One pass over the trail, then one over the versions, each a forward-only
// query read column by column: on SQLite through its own C API, the bytes as
// SQLite holds them, with no copy.
ArchiveVerdict verifyArchive(const QSqlDatabase& database)
{
    // The native reading needs a UTF-8 file; in a UTF-16 file the text bytes differ from what
    // QString::toUtf8 gives.
    auto utf8File = [&] {
        SqlStatement encoding(database, QStringLiteral("PRAGMA encoding"));
        return encoding.exec().next() && encoding.text(0) == QLatin1String("UTF-8");
    };
    if (sqlite3* const native = nativeSqlite(database); native && utf8File()) {
        // The file mapped while it is read (a tenth less time than reading
        // each page into SQLite's cache); the connection's setting back after.
        sqlite3_exec(native, "PRAGMA mmap_size = 1073741824", nullptr, nullptr, nullptr);
        // The destructor runs on every way out of this block, including a NeedsConversion, and
        // sets the mapping size back to 0.
        const struct Unmapped {
            sqlite3* native;
            ~Unmapped() { sqlite3_exec(native, "PRAGMA mmap_size = 0", nullptr, nullptr, nullptr); }
        } unmapped{native};
        try {
            return walkArchive(database, Reading::Native);
        } catch (const NeedsConversion&) {
        }
    }
    return walkArchive(database, Reading::Converted);
}

// Example: entry 7 with version (3, 2) gives "Primer fallo: entrada 7, versión 2 del estudio 3:
// …", where %1 takes the study and %2 the version. With neither entry nor version, the last line
// starts "Fallo:".
QString ArchiveVerdict::text() const
{
    QString lines;
    lines +=
        intact ? tr("El archivo del laboratorio está íntegro.") : tr("El archivo del laboratorio NO está íntegro.");
    lines += QLatin1Char('\n') + tr("Entradas del registro comprobadas: %1").arg(entriesChecked);
    lines += QLatin1Char('\n') + tr("Versiones comprobadas: %1").arg(versionsChecked);
    lines += QLatin1Char('\n') + tr("Hash de cabeza: %1").arg(headHash);
    if (!intact) {
        QString where;
        if (brokenVersion)
            where = tr("versión %2 del estudio %1").arg(brokenVersion->first).arg(brokenVersion->second);
        if (brokenEntry)
            where = where.isEmpty() ? tr("entrada %1").arg(*brokenEntry)
                                    : tr("entrada %1, %2").arg(*brokenEntry).arg(where);
        lines += QLatin1Char('\n') +
                 (where.isEmpty() ? tr("Fallo: %1").arg(problem) : tr("Primer fallo: %1: %2").arg(where, problem));
    }
    return lines;
}

} // namespace limdet
