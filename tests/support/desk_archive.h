// The lab archive the desktop's tests start from: its administrator and
// the analyst "ana" (her first password already changed), the program's
// settings that name it, and the main window that uses it.
#pragma once

#include "archive/archive.h"
#include "archive/archive_settings.h"
#include "ui/archive_session.h"

#include "archive_places.h"
#include "file_bytes.h"
#include "main_window_fixture.h"

#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <memory>
#include <optional>

namespace limdet::testing {

inline const QString adminPassword = QStringLiteral("clave-del-admin");
inline const QString analystPassword = QStringLiteral("clave-de-ana-1");

// An archive with its administrator "admin" and the analyst "ana" (Ana
// Pérez); nobody signed in.
inline void makeArchive(const ArchiveLocation& location)
{
    auto archive = Archive::create(location, QStringLiteral("admin"), QStringLiteral("Administradora"), adminPassword);
    archive->signIn(QStringLiteral("admin"), adminPassword);
    archive->createAccount(QStringLiteral("ana"), QStringLiteral("Ana Pérez"), Role::Analyst,
                           QStringLiteral("inicial-123"));
    archive->signOut();
    archive->signIn(QStringLiteral("ana"), QStringLiteral("inicial-123"));
    archive->changeOwnPassword(QStringLiteral("inicial-123"), analystPassword);
    archive->signOut();
}

// The program's settings of the archive at `location`.
inline ArchiveSettings settingsFor(const ArchiveLocation& location)
{
    ArchiveSettings settings;
    settings.kind = location.kind;
    settings.file = location.file;
    settings.host = location.host;
    settings.port = location.port;
    settings.database = location.database;
    settings.user = location.user;
    return settings;
}

// A copy at `copy` of the study file at `path` with one digit of a blank
// changed, as an editor outside limdet would leave it; its bytes, or
// nothing when it could not be made.
inline QByteArray writeChangedCopy(const QString& path, const QString& copy)
{
    QByteArray bytes = readBytes(path);
    const qsizetype at = bytes.indexOf("0.012") >= 0 ? bytes.indexOf("0.012") : bytes.indexOf("0,012");
    if (at < 0)
        return {};
    bytes[at + 4] = '3';
    return writeBytes(copy, bytes) ? bytes : QByteArray();
}

// The main window of a test with the program's settings in a folder of
// their own, cleared before and after each case, and the archive of a
// case set up there.
class DeskArchiveFixture : public MainWindowFixture {
protected:
    // Call from initTestCase().
    [[nodiscard]] bool useOwnSettingsFolder()
    {
        if (!config_.isValid())
            return false;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
        return true;
    }
    // Call from init() and cleanup().
    [[nodiscard]] bool openDesk()
    {
        QSettings().clear();
        return openMainWindow();
    }
    void closeDesk()
    {
        closeMainWindow();
        setArchiveSession(nullptr);
        place_.reset();
        QSettings().clear();
    }
    // The archive of `driver` set up in the settings and its session opened
    // with `answers` to the sign-in dialog.
    void startWith(Driver driver, std::deque<std::optional<SignInAnswer>> answers)
    {
        place_ = std::make_unique<ScratchPlace>(driver);
        startOn(place_->location(), std::move(answers));
    }
    // An archive made at `location`, set up in the settings, and the program
    // started on it with these answers to its sign-in.
    void startOn(const ArchiveLocation& location, std::deque<std::optional<SignInAnswer>> answers)
    {
        makeArchive(location);
        {
            QSettings settings;
            saveArchiveSettings(settings, settingsFor(location));
        }
        (*fake_)->signInAnswers = std::move(answers);
        main_->startArchive();
    }

    QTemporaryDir config_;
    std::unique_ptr<ScratchPlace> place_;
};

// The column "driver" of a data-driven case, with a row for SQLite and one
// for the PostgreSQL server of the test run.
inline void addDriverRows()
{
    QTest::addColumn<Driver>("driver");
    QTest::newRow("SQLite") << Driver::Sqlite;
    QTest::newRow("PostgreSQL") << Driver::Postgres;
}

} // namespace limdet::testing

Q_DECLARE_METATYPE(limdet::testing::Driver)
