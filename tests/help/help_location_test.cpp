// Where the program looks for its help file: installed under any prefix
// (bin/ -> share/limdet/), also after the installation is moved, else the
// copy beside the program in a build tree; never a folder fixed when the
// program was built.
#include "file_bytes.h"
#include "help/help_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Each data row makes its files inside a fresh temporary folder, then asks helpFileLocation for
// the help file of a program in programDir and compares the answer with the expected path, both
// built with scratch.filePath.
class HelpLocationTest : public QObject {
    Q_OBJECT
private slots:
    void findsTheHelpOfItsOwnInstallationOrBuildTree_data();
    void findsTheHelpOfItsOwnInstallationOrBuildTree();
    void aMovedInstallationFindsItsHelp();
};

namespace {

// Makes any missing parent folders, then writes a one-topic help text; a failed QVERIFY here
// leaves only this helper, so the test is marked failed but the caller runs on.
void touch(const QString& path)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(limdet::testing::writeBytes(path, "#topic contenido Contenido\n"));
}

} // namespace

void HelpLocationTest::findsTheHelpOfItsOwnInstallationOrBuildTree_data()
{
    QTest::addColumn<QStringList>("files");  // made under the scratch folder
    QTest::addColumn<QString>("programDir"); // relative to it
    QTest::addColumn<QString>("expected");   // relative to it

    // The installed layout: the program in P/bin, its help in P/share/limdet, one folder up and
    // across.
    QTest::newRow("installed") << QStringList{"P/bin/limdet", "P/share/limdet/AYUDA8B.HLP"} << "P/bin"
                               << "P/share/limdet/AYUDA8B.HLP";
    QTest::newRow("build tree") << QStringList{"build/src/app/limdet", "build/src/app/AYUDA8B.HLP"} << "build/src/app"
                                << "build/src/app/AYUDA8B.HLP";
    // When both exist, the installed place wins over a copy beside the program.
    QTest::newRow("installed before a stray copy beside it")
        << QStringList{"P/bin/AYUDA8B.HLP", "P/share/limdet/AYUDA8B.HLP"} << "P/bin"
        << "P/share/limdet/AYUDA8B.HLP";
    // With no help file anywhere the answer is not empty: the installed path is still named.
    QTest::newRow("nowhere: the installed place is named") << QStringList{"P/bin/limdet"} << "P/bin"
                                                           << "P/share/limdet/AYUDA8B.HLP";
    // A folder sitting at the installed path is passed over, so the file beside the program is
    // chosen.
    QTest::newRow("a folder of that name is no help file")
        << QStringList{"P/share/limdet/AYUDA8B.HLP/x", "P/bin/AYUDA8B.HLP"} << "P/bin"
        << "P/bin/AYUDA8B.HLP";
}

void HelpLocationTest::findsTheHelpOfItsOwnInstallationOrBuildTree()
{
    QFETCH(QStringList, files);
    QFETCH(QString, programDir);
    QFETCH(QString, expected);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    for (const QString& file : files)
        touch(scratch.filePath(file));
    QCOMPARE(limdet::helpFileLocation(scratch.filePath(programDir)), scratch.filePath(expected));
}

void HelpLocationTest::aMovedInstallationFindsItsHelp()
{
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    touch(scratch.filePath("usr/local/bin/limdet"));
    touch(scratch.filePath("usr/local/share/limdet/AYUDA8B.HLP"));
    QVERIFY(QDir().mkpath(scratch.filePath("opt")));
    // The whole prefix is moved after its files exist; the lookup gets only the new bin folder, so
    // it must find the help relative to it.
    QVERIFY(QDir().rename(scratch.filePath("usr/local"), scratch.filePath("opt/limdet")));
    QCOMPARE(limdet::helpFileLocation(scratch.filePath("opt/limdet/bin")),
             scratch.filePath("opt/limdet/share/limdet/AYUDA8B.HLP"));
}

QTEST_GUILESS_MAIN(HelpLocationTest)
#include "help_location_test.moc"
