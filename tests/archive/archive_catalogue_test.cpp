// The archive window's queries against SQLite and the test run's PostgreSQL
// server: the study list and its filters, a study's versions, the trail and
// its filters in Spanish and as CSV, and a method's limits over time.
#include "archive/archive.h"
#include "archive/archive_catalogue.h"
#include "archive/study_changes.h"
#include "archive/trail_texts.h"
#include "core/detection.h"
#include "core/study_file.h"

#include "archive_places.h"
#include "file_bytes.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

// Lets GoogleTest print a QString in a failed check as its text rather than as raw bytes.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

using namespace limdet;
using limdet::testing::Driver;
using limdet::testing::fixturePath;
using limdet::testing::readBytes;
using limdet::testing::ScratchPlace;

namespace {

// The worked example with other heading lines (method, analyst, date).
QByteArray studyWith(const QString& method, const QString& analyst, const QString& date)
{
    // Each line of the fixture still ends in '\r' after the split on '\n', so each replacement
    // adds '\r' back to keep the CRLF endings. The fixture must have at least three lines; every
    // line from the fourth on is kept as it was.
    QByteArray bytes = readBytes(fixturePath("worked_example.w8b"));
    QList<QByteArray> lines = bytes.split('\n');
    // toLatin1 gives one byte for each accented character such as í, so the heading stays in the
    // single-byte form the study files use.
    lines[0] = method.toLatin1() + '\r';
    lines[1] = analyst.toLatin1() + '\r';
    lines[2] = date.toLatin1() + '\r';
    return lines.join('\n');
}

// A study that reads but does not compute: no blanks, no levels.
QByteArray emptyStudy(const QString& method, const QString& date)
{
    // After the method, analyst and date lines come two text lines and three zero counts, each
    // ending in CRLF like the fixture. The file parses, but the computation has nothing to work
    // on.
    return (method + QStringLiteral("\r\nAna\r\n") + date + QStringLiteral("\r\nmg\r\nArea\r\n0\r\n0\r\n0\r\n"))
        .toLatin1();
}

// Parameterised by Driver, so every TEST_P below runs once against SQLite and once against
// PostgreSQL (see INSTANTIATE_TEST_SUITE_P).
class CatalogueTest : public ::testing::TestWithParam<Driver> {
protected:
    // Declared before archive, so it is built first and destroyed last: the archive's connection
    // closes before the scratch database goes away.
    ScratchPlace place{GetParam()};
    // Local 23:30 at +3600 s is 22:30 UTC on the same day. Tests move this value, and the archive
    // reads it again through the lambda given in SetUp on every call.
    QDateTime clockTime = QDateTime(QDate(2026, 3, 9), QTime(23, 30), QTimeZone(3600));
    std::unique_ptr<Archive> archive;

    // Builds the same starting point for every test: an administrator and two analyst accounts
    // whose first passwords are already changed. No session is left open at the end.
    void SetUp() override
    {
        archive = Archive::create(place.location(), QStringLiteral("admin"), QStringLiteral("Administradora"),
                                  QStringLiteral("clave-del-admin"), [this] { return clockTime; });
        archive->signIn(QStringLiteral("admin"), QStringLiteral("clave-del-admin"));
        // Both analysts start with the same initial password and a full name built from their ID.
        for (const char* id : {"ana", "luis"})
            archive->createAccount(QString::fromLatin1(id), QStringLiteral("Cuenta %1").arg(QLatin1String(id)),
                                   Role::Analyst, QStringLiteral("inicial-123"));
        // A new account must change its password before it may do anything else, so each analyst
        // signs in once and changes it here. Without this, save() would be refused.
        for (const char* id : {"ana", "luis"}) {
            signInAs(QString::fromLatin1(id), QStringLiteral("inicial-123"));
            archive->changeOwnPassword(QStringLiteral("inicial-123"), QStringLiteral("clave-123"));
        }
        archive->signOut();
    }
    // Always signs out first, so a switch of user never depends on who was signed in. An empty
    // password picks the administrator's or the analysts' changed password by ID.
    void signInAs(const QString& id, const QString& password = {})
    {
        archive->signOut();
        archive->signIn(id, !password.isEmpty()            ? password
                            : id == QLatin1String("admin") ? QStringLiteral("clave-del-admin")
                                                           : QStringLiteral("clave-123"));
    }
    // A new study (nullopt) is saved with an empty reason and no changes. For an existing study,
    // the changes are computed against its newest version, and a transcription reason is added,
    // because any version after the first is refused without one.
    SavedVersion save(const std::optional<qint64>& study, const QByteArray& bytes)
    {
        std::vector<VersionChange> changes;
        Reason reason;
        if (study) {
            // The study must already have a version: back() is taken on the list as it comes, and
            // the numbers in it rise from first to last.
            const ArchivedVersion before =
                archive->version(*study, ArchiveCatalogue(*archive).versions(*study).back().number);
            changes =
                studyChanges(StudyFileView(before.content.toStdString(), {}), StudyFileView(bytes.toStdString(), {}));
            reason = {QStringLiteral("transcription"), QStringLiteral("dato mal copiado")};
        }
        return archive->saveVersion(study, bytes, reason, changes);
    }
};

} // namespace

// One study gets two versions, and a second study is created 40 days later by the other analyst
// with a date that does not parse. This checks what the list keeps of each study's latest version,
// and how the filters combine.
TEST_P(CatalogueTest, ListsStudiesWithTheTextsOfTheirLatestVersion)
{
    signInAs(QStringLiteral("ana"));
    const SavedVersion first = save(std::nullopt, studyWith("Cafeína", "Ana", "17/12/2026"));
    save(first.study, studyWith("Cafeína", "Ana López", "18/12/2026"));
    // Moving the clock puts the second study's creation on a later local day, which the
    // creation-day filter cases below depend on.
    clockTime = clockTime.addDays(40);
    signInAs(QStringLiteral("luis"));
    save(std::nullopt, studyWith("Teobromina", "Luis", "el martes"));

    // The first-created study comes back at index 0. Every index-based filter case below relies on
    // this order.
    const std::vector<StudySummary> studies = ArchiveCatalogue(*archive).studies();
    ASSERT_EQ(studies.size(), 2u);
    const StudySummary& caffeine = studies[0];
    EXPECT_EQ(caffeine.study, first.study);
    EXPECT_EQ(caffeine.method, QStringLiteral("Cafeína"));
    EXPECT_EQ(caffeine.analyst, QStringLiteral("Ana López"));
    // The date is kept both as typed text and as the day parsed from it. Text that does not parse
    // keeps its text and has no day (see studies[1]).
    EXPECT_EQ(caffeine.typedDate, QStringLiteral("18/12/2026"));
    EXPECT_EQ(caffeine.typedDay, QDate(2026, 12, 18));
    EXPECT_EQ(caffeine.versions, 2);
    EXPECT_EQ(caffeine.createdBy, QStringLiteral("ana"));
    // The creation time is the first save's: local 23:30 at +3600 s becomes 22:30:00.000 UTC in
    // millisecond ISO form with a Z.
    EXPECT_EQ(caffeine.createdUtc, QStringLiteral("2026-03-09T22:30:00.000Z"));
    EXPECT_EQ(caffeine.status, QStringLiteral("activo"));
    EXPECT_EQ(studies[1].typedDate, QStringLiteral("el martes"));
    EXPECT_FALSE(studies[1].typedDay);

    // Each version saved brought its study's summary up to date.
    EXPECT_EQ(
        place.raw()
            ->scalar(QStringLiteral("SELECT version_count FROM study_summaries WHERE study_id = ?"), {first.study})
            .toInt(),
        2);
    // The summaries kept with each version and the versions themselves say
    // the same: without the summaries (an archive of an older schema) the
    // list is read from the latest versions.
    ASSERT_TRUE(place.raw()->run(QStringLiteral("DELETE FROM study_summaries")));
    // With the summaries table emptied, the list must be rebuilt from the versions themselves, and
    // it must agree with the stored summaries field by field and index by index.
    const std::vector<StudySummary> read = ArchiveCatalogue(*archive).studies();
    ASSERT_EQ(read.size(), 2u);
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].analyst, studies[i].analyst);
        EXPECT_EQ(read[i].typedDay, studies[i].typedDay);
        EXPECT_EQ(read[i].versions, studies[i].versions);
        EXPECT_EQ(read[i].searchKey, studies[i].searchKey);
    }

    // Filters: every condition given must hold.
    struct Case {
        const char* what;
        StudyFilter filter;
        std::vector<std::size_t> shown;
    };
    // Builds a StudyFilter in field order text, method, analyst, from, to. Each part left empty or
    // absent adds no condition.
    const auto when = [](QString text, QString method = {}, QString analyst = {}, std::optional<QDate> from = {},
                         std::optional<QDate> to = {}) {
        return StudyFilter{std::move(text), std::move(method), std::move(analyst), from, to};
    };
    // Text is matched case-insensitively as a substring of method, analyst or typed date, even
    // with accents: CAFEÍ matches Cafeína. Method and analyst must match whole. Both ends of the
    // day range are inclusive. A study whose date does not parse is placed by its local creation
    // day, 40 days after the first clock reading. A lower bound after both days shows none; an
    // upper bound between them shows only the second study.
    const std::vector<Case> cases{
        {"nothing asked", when({}), {0, 1}},
        {"text in any case", when(QStringLiteral("CAFEÍ")), {0}},
        {"text in the analyst", when(QStringLiteral("lópez")), {0}},
        {"text in the typed date", when(QStringLiteral("MARTES")), {1}},
        {"text found nowhere", when(QStringLiteral("xyz")), {}},
        {"method exactly", when({}, QStringLiteral("Teobromina")), {1}},
        {"method not a part", when({}, QStringLiteral("Teo")), {}},
        {"analyst", when({}, {}, QStringLiteral("Ana López")), {0}},
        {"typed day in range", when({}, {}, {}, QDate(2026, 12, 18), QDate(2026, 12, 18)), {0}},
        // A typed date that does not read: the day the study was created (local).
        {"creation day", when({}, {}, {}, QDate(2026, 4, 18), QDate(2026, 4, 19)), {1}},
        {"from only", when({}, {}, {}, QDate(2026, 12, 19)), {}},
        {"to only", when({}, {}, {}, std::nullopt, QDate(2026, 5, 1)), {1}},
    };
    // filterStudies returns the matching indices in list order. The inner loop checks that
    // studyMatches agrees with it for each single study.
    for (const Case& c : cases) {
        EXPECT_EQ(filterStudies(studies, c.filter), c.shown) << c.what;
        for (std::size_t i = 0; i < studies.size(); ++i)
            EXPECT_EQ(studyMatches(studies[i], c.filter), std::find(c.shown.begin(), c.shown.end(), i) != c.shown.end())
                << c.what;
    }
}

TEST_P(CatalogueTest, VersionsOfAStudy)
{
    signInAs(QStringLiteral("ana"));
    const SavedVersion first = save(std::nullopt, studyWith("Cafeína", "Ana", "17/12/2026"));
    save(first.study, studyWith("Cafeína", "Ana López", "18/12/2026"));
    // A second study from the same analyst, so versions() must return only the asked study's rows.
    save(std::nullopt, studyWith("Otro", "Ana", "17/12/2026"));

    const std::vector<VersionSummary> versions = ArchiveCatalogue(*archive).versions(first.study);
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions[0].number, 1);
    // The first version carries no reason and no changes, because save() passes none for a new
    // study.
    EXPECT_FALSE(versions[0].reasonCode);
    EXPECT_EQ(versions[0].changes, 0);
    EXPECT_EQ(versions[0].sha256, first.sha256);
    EXPECT_EQ(versions[1].number, 2);
    EXPECT_EQ(versions[1].userId, QStringLiteral("ana"));
    // The +3600 s zone of the fixture's clock is recorded with the version.
    EXPECT_EQ(versions[1].utcOffsetSeconds, 3600);
    EXPECT_EQ(versions[1].changes, 2); // the analyst and the date
    // reasonText joins the Spanish label of the code to the typed text with ": ". Here
    // transcription plus its text gives "Corrección de un error de transcripción: dato mal
    // copiado".
    EXPECT_EQ(reasonText(versions[1].reasonCode, versions[1].reasonText),
              QStringLiteral("Corrección de un error de transcripción: dato mal copiado"));
    // An unknown study gives an empty list, not an error.
    EXPECT_TRUE(ArchiveCatalogue(*archive).versions(999).empty());

    // Any two versions compare, field by field, the older one's value first.
    save(first.study, studyWith("Cafeína", "Ana", "19/12/2026"));
    const std::vector<VersionChange> changes = ArchiveCatalogue(*archive).compare(first.study, 1, 3);
    ASSERT_EQ(changes.size(), 1u);
    // changeFieldName turns the internal field code of the date into its Spanish title.
    EXPECT_EQ(changeFieldName(changes[0].field), QStringLiteral("Fecha"));
    EXPECT_EQ(changes[0].oldValue, QStringLiteral("17/12/2026"));
    EXPECT_EQ(changes[0].newValue, QStringLiteral("19/12/2026"));
    // A version compared with itself has no changes.
    EXPECT_TRUE(ArchiveCatalogue(*archive).compare(first.study, 2, 2).empty());
    // A version number that does not exist throws. messageOf returns "(no error)" only when
    // nothing was thrown.
    EXPECT_NE(limdet::testing::messageOf([&] { ArchiveCatalogue(*archive).compare(first.study, 1, 9); }),
              QStringLiteral("(no error)"));
}

TEST(ChangeFieldName, EveryFieldOfAStudyInSpanish)
{
    // Numbers in a field code are carried into the Spanish name. A code that is not known, or a
    // numbered code without a number ("level x"), comes back unchanged.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"method", "Método"},
        {"levels", "Número de niveles"},
        {"blank 2", "Blanco 2"},
        {"level 3", "Cantidad añadida del nivel 3"},
        {"level 3 replicates", "Réplicas del nivel 3"},
        {"response 17", "Respuesta 17"},
        {"response 7 note", "Nota de la respuesta 7"},
        {"something new", "something new"},
        {"level x", "level x"},
    };
    // The field code goes into the failure message, so a failing case names itself.
    for (const auto& [field, name] : cases)
        EXPECT_EQ(changeFieldName(QString::fromUtf8(field)), QString::fromUtf8(name)) << field;
}

TEST_P(CatalogueTest, TrailFilteredByStudyUserActionAndLocalDate)
{
    signInAs(QStringLiteral("ana")); // 9 March, 23:30 local (22:30 UTC)
    const SavedVersion first = save(std::nullopt, studyWith("Cafeína", "Ana", "17/12/2026"));
    clockTime = clockTime.addSecs(3600); // 10 March, 00:30 local, still 9 March in UTC
    signInAs(QStringLiteral("luis"));
    // The other analyst's first save falls on the next local day but the same UTC day as the first
    // save. The date filters below tell the two apart.
    const SavedVersion other = save(std::nullopt, studyWith("Otro", "Luis", "17/12/2026"));
    save(first.study, studyWith("Cafeína", "Luis", "17/12/2026"));

    const ArchiveCatalogue catalogue(*archive);
    // Renders each entry as "action user", with " study.version" added only when the entry has a
    // version. This is why the expected strings below name only saves.
    const auto sequences = [&](const TrailFilter& filter) {
        std::vector<QString> shown;
        for (const TrailEntry& entry : catalogue.trail(filter))
            shown.push_back(
                entry.action + QLatin1Char(' ') + entry.userId +
                (entry.version ? QStringLiteral(" %1.%2").arg(*entry.study).arg(*entry.version) : QString()));
        return shown;
    };
    // Builds a TrailFilter in field order study, user, action, from, to. Each omitted part adds no
    // condition.
    const auto when = [](std::optional<qint64> study, QString user = {}, QString action = {},
                         std::optional<QDate> from = {}, std::optional<QDate> to = {}) {
        return TrailFilter{study, std::move(user), std::move(action), from, to};
    };
    const QString v11 = QStringLiteral("version.saved ana %1.1").arg(first.study);
    const QString v12 = QStringLiteral("version.saved luis %1.2").arg(first.study);
    const QString v21 = QStringLiteral("version.saved luis %1.1").arg(other.study);
    // Filtering by study keeps only that study's saves, in trail order.
    EXPECT_EQ(sequences(when(first.study)), (std::vector<QString>{v11, v12}));
    // User and action together give the second analyst's two saves in sequence order: the other
    // study's first version, then the first study's second version.
    EXPECT_EQ(sequences(when(std::nullopt, QStringLiteral("luis"), QStringLiteral("version.saved"))),
              (std::vector<QString>{v21, v12}));
    // Both of the second analyst's saves were at 00:30 local, a day later than the first save in
    // local time but the same day in UTC. A one-day range on that later local day finds them, so
    // the date filter uses local days.
    EXPECT_EQ(
        sequences(when(std::nullopt, {}, QStringLiteral("version.saved"), QDate(2026, 3, 10), QDate(2026, 3, 10))),
        (std::vector<QString>{v21, v12}));
    // An upper bound on the first local day keeps only the 23:30 save.
    EXPECT_EQ(sequences(when(std::nullopt, {}, QStringLiteral("version.saved"), std::nullopt, QDate(2026, 3, 9))),
              (std::vector<QString>{v11}));
    EXPECT_EQ(sequences(when(std::nullopt, QStringLiteral("nadie"))), std::vector<QString>{});
    // An empty filter returns every entry the archive's own trail() returns.
    EXPECT_EQ(catalogue.trail(TrailFilter()).size(), archive->trail().size());
    // Each user that appears in the trail is listed once, including the administrator from the
    // archive's creation.
    EXPECT_EQ(catalogue.trailUsers(), (QStringList{"admin", "ana", "luis"}));
}

TEST_P(CatalogueTest, TrailInSpanishAndAsCsv)
{
    signInAs(QStringLiteral("admin"));
    // A full name with quotes, a semicolon, SQL-like text, markup and ñ. It must come out in the
    // row and the CSV exactly as typed, apart from CSV quote doubling.
    const QString awkward = QStringLiteral("O'Brien \"Ana\"; DROP TABLE trail; -- <b>ñ</b>");
    archive->createAccount(QStringLiteral("obrien"), awkward, Role::Reviewer, QStringLiteral("inicial-123"));
    const std::vector<TrailEntry> entries = archive->trail();
    // Creating the account is the latest trail entry.
    const TrailEntry& created = entries.back();

    // trailRow gives one text per title in trailColumnTitles, so the two must always have the same
    // count.
    const QStringList row = trailRow(created);
    ASSERT_EQ(row.size(), trailColumnTitles().size());
    EXPECT_EQ(row[0], QString::number(created.sequence));
    // The time is shown in local time (23:30, not 22:30 UTC) as day/month/year
    // hours:minutes:seconds.
    EXPECT_EQ(row[1], QStringLiteral("09/03/2026 23:30:00"));
    EXPECT_EQ(row[2], QStringLiteral("admin"));
    EXPECT_EQ(row[4], QStringLiteral("administrador"));
    EXPECT_EQ(row[5], QStringLiteral("Cuenta creada"));
    // The description holds the account ID, the unaltered full name, and the Spanish role in
    // parentheses.
    EXPECT_EQ(row[8], QStringLiteral("Creó la cuenta obrien, %1 (revisor).").arg(awkward));

    // Every action the trail can hold has a name of its own; an unknown one shows its code.
    EXPECT_EQ(trailActionName(QStringLiteral("report.printed")), QStringLiteral("report.printed"));
    EXPECT_EQ(trailActionName(QStringLiteral("session.signed_in")), QStringLiteral("Inicio de sesión"));
    // Each code in trailActionCodes must have a Spanish name of its own. An unknown code, as shown
    // above, falls back to the code itself.
    for (const QString& code : trailActionCodes())
        EXPECT_NE(trailActionName(code), code);

    // The CSV: titles, then one line an entry; quotes doubled, ';' inside quotes.
    const QByteArray csv = trailCsv({created});
    // The CSV opens with the UTF-8 byte order mark, followed by each title quoted and separated by
    // ';'.
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF\"N.º\";\"Fecha y hora\";"));
    // Skipping the three mark bytes and splitting on '\n' gives the titles, the one entry, and an
    // empty tail left by the final CRLF. Each line keeps its '\r'.
    const QList<QByteArray> lines = csv.mid(3).split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith("\"Motivo\"\r"));
    // Every field is quoted, including empty ones; a double quote inside a field is doubled, and
    // the ';' inside the name stays within its quotes.
    EXPECT_EQ(
        QString::fromUtf8(lines[1]),
        QStringLiteral("\"%1\";\"09/03/2026 23:30:00\";\"admin\";\"Administradora\";\"administrador\";"
                       "\"Cuenta creada\";\"\";\"\";\"Creó la cuenta obrien, O'Brien \"\"Ana\"\"; DROP TABLE trail; "
                       "-- <b>ñ</b> (revisor).\";\"\"\r")
            .arg(created.sequence));
    EXPECT_TRUE(lines[2].isEmpty());
}

TEST_P(CatalogueTest, LimitsOfAMethodOverItsStudiesInTime)
{
    signInAs(QStringLiteral("ana"));
    const QByteArray later = studyWith("Cafeína", "Ana", "20/01/2027");
    const QByteArray earlier = studyWith("Cafeína", "Ana", "17/12/2026");
    // Studies are saved in a different order from their typed dates, so the points must come out
    // sorted by typed day, not by save order.
    const SavedVersion a = save(std::nullopt, later);
    const SavedVersion b = save(std::nullopt, studyWith("Cafeína", "Ana", "01/01/2027"));
    // Its latest version counts: now it computes no more.
    save(b.study, emptyStudy(QStringLiteral("Cafeína"), QStringLiteral("02/01/2027")));
    // This one is typed earliest, so it must be the first point even though it was saved last.
    const SavedVersion c = save(std::nullopt, earlier);
    // Another method's study must not appear among this method's points.
    save(std::nullopt, studyWith("Otro", "Ana", "17/12/2026"));

    const MethodLimits limits = ArchiveCatalogue(*archive).limitsOverTime(QStringLiteral("Cafeína"));
    // Only the two Cafeína studies whose latest version computes become points. The one whose
    // latest version is empty goes to skipped.
    ASSERT_EQ(limits.points.size(), 2u);
    EXPECT_EQ(limits.points[0].study, c.study);
    EXPECT_EQ(limits.points[0].day, QDate(2026, 12, 17));
    EXPECT_EQ(limits.points[1].study, a.study);
    EXPECT_EQ(limits.points[1].day, QDate(2027, 1, 20));
    // The numbers core computes from the same bytes.
    DetectionResult expected;
    // Recomputing from the same bytes and comparing with EXPECT_EQ requires the catalogue to give
    // exactly the numbers core computes, not merely close ones.
    ComputeDetection(StudyFileView(earlier.toStdString(), {}), ".", expected);
    EXPECT_EQ(limits.points[0].detection, expected.detectionLimit);
    EXPECT_EQ(limits.points[0].quantification, expected.quantificationLimit);
    EXPECT_GT(limits.points[0].quantification, limits.points[0].detection);
    ASSERT_EQ(limits.skipped.size(), 1u);
    EXPECT_EQ(limits.skipped[0].study, b.study);
    // The skip names the latest version, 2, whose empty content cannot compute.
    EXPECT_EQ(limits.skipped[0].version, 2);
    EXPECT_FALSE(limits.skipped[0].why.isEmpty());
    // A method with no studies gives no points and does not throw.
    EXPECT_TRUE(ArchiveCatalogue(*archive).limitsOverTime(QStringLiteral("Nada")).points.empty());
}

// The two names become the suffixes of every CatalogueTest test name, so a failure shows which
// database it ran on.
INSTANTIATE_TEST_SUITE_P(Drivers, CatalogueTest, ::testing::Values(Driver::Sqlite, Driver::Postgres),
                         [](const ::testing::TestParamInfo<Driver>& info) {
                             return info.param == Driver::Sqlite ? "SQLite" : "PostgreSQL";
                         });

// The accepted forms are day/month/year with '/', '-' or '.', one-digit day or month, a two-digit
// year taken in the 2000s, year-first ISO, and surrounding spaces. A day a month does not have,
// words, and empty text give no day.
TEST(TypedDate, ReadAsAnalystsWriteIt)
{
    const std::vector<std::pair<const char*, std::optional<QDate>>> cases{
        {"17/12/2026", QDate(2026, 12, 17)}, {"7/2/2026", QDate(2026, 2, 7)},   {"07-02-2026", QDate(2026, 2, 7)},
        {"07.02.26", QDate(2026, 2, 7)},     {"2026-02-07", QDate(2026, 2, 7)}, {" 17/12/2026 ", QDate(2026, 12, 17)},
        {"31/02/2026", std::nullopt},        {"1º de marzo", std::nullopt},     {"", std::nullopt},
    };
    for (const auto& [text, day] : cases)
        EXPECT_EQ(parseTypedDate(QString::fromUtf8(text)), day) << text;
}
