// Where the program finds its lab archive, as kept in its settings.
#include "archive/archive_settings.h"

#include "scratch_files.h"

#include <QSettings>

#include <gtest/gtest.h>

using namespace limdet;
using limdet::testing::ScratchFolder;

namespace {
QString settingsFile(const ScratchFolder& folder)
{
    return QString::fromStdString((folder.path() / "limdet.conf").string());
}
} // namespace

TEST(ArchiveSettings, LocalAndServerArchivesComeBackAsSavedWithoutAnyPassword)
{
    ScratchFolder folder;
    QSettings settings(settingsFile(folder), QSettings::IniFormat);
    EXPECT_FALSE(loadArchiveSettings(settings)) << "nothing set up: the program works without an archive";

    ArchiveSettings server;
    server.kind = ArchiveLocation::Kind::Server;
    server.host = QStringLiteral("/run/postgresql");
    server.port = 5433;
    server.database = QStringLiteral("laboratorio");
    server.user = QStringLiteral("limdet_app");
    server.idleMinutes = 7;
    saveArchiveSettings(settings, server);
    EXPECT_EQ(loadArchiveSettings(settings), server);
    const ArchiveLocation location = server.location(QStringLiteral("secreta"));
    EXPECT_EQ(location.password, QStringLiteral("secreta"));
    EXPECT_EQ(location.database, QStringLiteral("laboratorio"));

    // Switching to a local file forgets the server.
    ArchiveSettings local;
    local.file = QStringLiteral("/datos/laboratorio.sqlite");
    saveArchiveSettings(settings, local);
    EXPECT_EQ(loadArchiveSettings(settings), local);
    settings.sync();
    const QString written = QString::fromStdString(limdet::testing::fileBytes(settingsFile(folder).toStdString()));
    EXPECT_FALSE(written.contains(QStringLiteral("host"))) << written.toStdString();
    EXPECT_FALSE(written.contains(QStringLiteral("password"), Qt::CaseInsensitive)) << written.toStdString();
}

TEST(ArchiveSettings, IncompleteSettingsMeanNoArchive)
{
    ScratchFolder folder;
    const std::vector<std::vector<std::pair<const char*, QVariant>>> cases = {
        {{"archive/kind", "local"}},
        {{"archive/kind", "server"}, {"archive/host", "servidor"}},
        {{"archive/kind", "otro"}, {"archive/file", "a.sqlite"}},
    };
    for (const auto& values : cases) {
        QSettings settings(settingsFile(folder), QSettings::IniFormat);
        settings.clear();
        for (const auto& [key, value] : values)
            settings.setValue(QString::fromLatin1(key), value);
        EXPECT_FALSE(loadArchiveSettings(settings)) << values.front().second.toString().toStdString();
    }
    QSettings settings(settingsFile(folder), QSettings::IniFormat);
    settings.setValue(QStringLiteral("archive/idle_minutes"), 0);
    settings.setValue(QStringLiteral("archive/file"), "a.sqlite");
    settings.setValue(QStringLiteral("archive/kind"), "local");
    EXPECT_EQ(loadArchiveSettings(settings)->idleMinutes, 15) << "a lock that never waits is no setting";
}
