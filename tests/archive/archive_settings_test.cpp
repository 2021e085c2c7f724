// Where the program finds its lab archive, as kept in its settings.
#include "archive/archive_settings.h"

#include "archive/archive_error.h"
#include "archive/archive_location.h"

#include "scratch_files.h"

#include <QSettings>

#include <gtest/gtest.h>

using namespace limdet;
using limdet::testing::ScratchFolder;

namespace {
// Every QSettings opened on this path shares one INI file in the scratch folder. That is how the
// tests read back what was written and check the raw file.
QString settingsFile(const ScratchFolder& folder)
{
    return QString::fromStdString((folder.path() / "limdet.conf").string());
}
} // namespace

TEST(ArchiveSettings, LocalAndServerArchivesComeBackAsSavedWithoutAnyPassword)
{
    ScratchFolder folder;
    QSettings settings(settingsFile(folder), QSettings::IniFormat);
    // Loading from an empty settings file gives no value at all.
    EXPECT_FALSE(loadArchiveSettings(settings)) << "nothing set up: the program works without an archive";

    ArchiveSettings server;
    server.kind = ArchiveLocation::Kind::Server;
    server.host = QStringLiteral("/run/postgresql");
    server.port = 5433;
    server.database = QStringLiteral("laboratorio");
    server.user = QStringLiteral("limdet_app");
    server.idleMinutes = 7;
    // Saving and loading back must give a value equal in every field, including the idle minutes.
    saveArchiveSettings(settings, server);
    EXPECT_EQ(loadArchiveSettings(settings), server);
    // The password is supplied only when the location is built and is never part of the saved
    // settings. The raw file is checked for this below.
    const ArchiveLocation location = server.location(QStringLiteral("secreta"));
    EXPECT_EQ(location.password, QStringLiteral("secreta"));
    EXPECT_EQ(location.database, QStringLiteral("laboratorio"));

    // Switching to a local file forgets the server.
    ArchiveSettings local;
    // Only the file is set. Saving these settings must drop every server key written before.
    local.file = QStringLiteral("/datos/laboratorio.sqlite");
    saveArchiveSettings(settings, local);
    EXPECT_EQ(loadArchiveSettings(settings), local);
    // sync writes the settings to disk before the file's bytes are read directly.
    settings.sync();
    const QString written = QString::fromStdString(limdet::testing::fileBytes(settingsFile(folder).toStdString()));
    // No host key remains, and no key or value containing "password" in any case appears anywhere
    // in the file.
    EXPECT_FALSE(written.contains(QStringLiteral("host"))) << written.toStdString();
    EXPECT_FALSE(written.contains(QStringLiteral("password"), Qt::CaseInsensitive)) << written.toStdString();
}

TEST(ArchiveSettings, IncompleteSettingsMeanNoArchive)
{
    ScratchFolder folder;
    // Three incomplete sets of keys: a local kind with no file, a server with no database, and a
    // kind that is neither local nor server. Each must load as no archive.
    const std::vector<std::vector<std::pair<const char*, QVariant>>> cases = {
        {{"archive/kind", "local"}},
        {{"archive/kind", "server"}, {"archive/host", "servidor"}},
        {{"archive/kind", "otro"}, {"archive/file", "a.sqlite"}},
    };
    for (const auto& values : cases) {
        // All cases share one file, so clear() removes the previous case's keys before the new
        // ones are written.
        QSettings settings(settingsFile(folder), QSettings::IniFormat);
        settings.clear();
        for (const auto& [key, value] : values)
            settings.setValue(QString::fromLatin1(key), value);
        // The failure message shows the kind value of the case.
        EXPECT_FALSE(loadArchiveSettings(settings)) << values.front().second.toString().toStdString();
    }
    QSettings settings(settingsFile(folder), QSettings::IniFormat);
    // An idle time of zero minutes is replaced by 15 when loaded, so the archive's lock always has
    // a positive wait.
    settings.setValue(QStringLiteral("archive/idle_minutes"), 0);
    settings.setValue(QStringLiteral("archive/file"), "a.sqlite");
    settings.setValue(QStringLiteral("archive/kind"), "local");
    EXPECT_EQ(loadArchiveSettings(settings)->idleMinutes, 15) << "a lock that never waits is no setting";
}

// The TLS mode and the authority's certificate come back as saved; settings
// written before there was a TLS mode take libpq's default, prefer.
TEST(ArchiveSettings, TheTlsModeAndTheAuthoritysCertificateComeBackAsSaved)
{
    ScratchFolder folder;
    QSettings settings(settingsFile(folder), QSettings::IniFormat);
    settings.setValue(QStringLiteral("archive/kind"), "server");
    settings.setValue(QStringLiteral("archive/host"), "servidor");
    settings.setValue(QStringLiteral("archive/database"), "lab");
    // Only the three server keys are written. The missing TLS key loads as prefer.
    EXPECT_EQ(loadArchiveSettings(settings)->tlsMode, QStringLiteral("prefer"));

    ArchiveSettings server = *loadArchiveSettings(settings);
    server.tlsMode = QStringLiteral("verify-full");
    server.tlsCaFile = QStringLiteral("/etc/limdet/ca del lab.crt");
    saveArchiveSettings(settings, server);
    // After a mode and CA file are set, they survive a save and a load unchanged.
    EXPECT_EQ(loadArchiveSettings(settings), server);
    const ArchiveLocation location = server.location(QStringLiteral("secreta"));
    EXPECT_EQ(location.tlsMode, QStringLiteral("verify-full"));
    EXPECT_EQ(location.tlsCaFile, QStringLiteral("/etc/limdet/ca del lab.crt"));

    // Another change is seen as one.
    ArchiveSettings other = server;
    other.tlsMode = QStringLiteral("require");
    EXPECT_FALSE(other == server);
    other = server;
    other.tlsCaFile.clear();
    EXPECT_FALSE(other == server);
}

// QPSQL's connect options carry the mode and the certificate, quoted as
// libpq reads them; what cannot be passed is refused in Spanish.
TEST(ArchiveSettings, TheConnectOptionsCarryTheTlsMode)
{
    struct Case {
        QString mode;
        QString caFile;
        QString options;
    };
    // connect_timeout=10 always comes first, then sslmode. sslrootcert is added only when a CA
    // file is given, inside single quotes, with a single quote and a backslash each escaped by a
    // backslash, as libpq reads quoted values.
    for (const Case& c : std::vector<Case>{
             {"prefer", {}, "connect_timeout=10;sslmode=prefer"},
             {"disable", {}, "connect_timeout=10;sslmode=disable"},
             {"require", {}, "connect_timeout=10;sslmode=require"},
             {"verify-full", "/etc/ca.crt", "connect_timeout=10;sslmode=verify-full;sslrootcert='/etc/ca.crt'"},
             {"verify-ca", "/d/O'Brien\\ca 1.crt",
              "connect_timeout=10;sslmode=verify-ca;sslrootcert='/d/O\\'Brien\\\\ca 1.crt'"},
         }) {
        ArchiveLocation location = ArchiveLocation::server("servidor", 5432, "lab", "limdet_app");
        location.tlsMode = c.mode;
        location.tlsCaFile = c.caFile;
        EXPECT_EQ(postgresConnectOptions(location), c.options) << c.mode.toStdString();
    }
    // Returns the ArchiveError's message, or "(aceptada)" when the options were built without a
    // refusal.
    const auto refusal = [](const QString& mode, const QString& caFile) {
        ArchiveLocation location = ArchiveLocation::server("servidor", 5432, "lab", "limdet_app");
        location.tlsMode = mode;
        location.tlsCaFile = caFile;
        try {
            postgresConnectOptions(location);
        } catch (const ArchiveError& error) {
            return error.message();
        }
        return QStringLiteral("(aceptada)");
    };
    // allow is a libpq mode but not one of the five the program accepts, and it is refused with
    // the list.
    EXPECT_EQ(
        refusal("allow", {}),
        QStringLiteral("El modo TLS «allow» no es uno de estos: disable, prefer, require, verify-ca, verify-full."));
    // A ';' in the CA file name is refused, since QPSQL's connect options are separated by ';'.
    EXPECT_EQ(refusal("require", "/etc/a;b.crt"),
              QStringLiteral("El nombre del certificado de la autoridad (CA) /etc/a;b.crt no puede llevar «;»."));
    // A server whose settings hold a mode this program does not know is
    // refused when reached, never passed on.
    ArchiveLocation unknown = ArchiveLocation::server("/nowhere", 5432, "lab", "limdet_app");
    // A mode that holds other connect settings must be refused, not added to the options.
    unknown.tlsMode = QStringLiteral("sslmode=disable host=otro");
    try {
        // The host does not exist, so a message starting with the TLS mode shows that the mode is
        // checked before any connection is tried.
        ArchiveConnection connection(unknown, ArchiveConnection::Mode::Existing);
        ADD_FAILURE() << "connected with an unknown mode";
    } catch (const ArchiveError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("El modo TLS «sslmode=disable host=otro»")));
    }
}
