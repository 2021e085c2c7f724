// The validation analysis window as limdet opens it: from its plugin,
// loaded when the window is first asked for, so that Qt Charts is not
// loaded at start-up. Like limdet, this program does not link the window
// (it names no symbol of it); the plugin lies beside it, as beside limdet in
// the build tree.
#include "app/main_window.h"
#include "app/validation_plugin.h"
#include "core/regional_separator.h"
#include "fake_interaction.h"
#include "file_bytes.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace limdet;
using limdet::testing::ScopedFakeInteraction;

namespace {

// Moves the plugin aside for the life of the object.
class PluginMovedAside {
public:
    explicit PluginMovedAside(QString path) : path_(std::move(path))
    {
        moved_ = QFile::rename(path_, path_ + QStringLiteral(".aside"));
    }
    ~PluginMovedAside()
    {
        if (moved_)
            QFile::rename(path_ + QStringLiteral(".aside"), path_);
    }
    bool moved() const { return moved_; }

private:
    QString path_;
    bool moved_ = false;
};

QString pluginBesideProgram() { return validationPluginLocations(QCoreApplication::applicationDirPath()).constLast(); }

} // namespace

class ValidationPluginTest : public QObject {
    Q_OBJECT
private slots:
    void lookedForInTheInstallFolderThenBesideTheProgram();
    void missingPluginIsReportedAndNothingOpens();
    void windowComesFromThePlugin();
    void pluginWindowUsesTheProgramsDialogs();

private:
    static qsizetype errorsShown(const ScopedFakeInteraction& fake)
    {
        return std::count_if(fake->shown.begin(), fake->shown.end(),
                             [](const limdet::testing::ShownDialog& d) { return d.kind == "error"; });
    }
    // Opens the worked example and runs Cálculos > Análisis de validación.
    static void analyseWorkedExample(MainWindow& main, ScopedFakeInteraction& fake)
    {
        fake->fileAnswers.push_back(limdet::testing::fixturePath("worked_example.w8b"));
        main.findChild<QAction*>("FileOpenItem")->trigger();
        QVERIFY(main.dataEntryWindow());
        main.findChild<QAction*>("mnuvalidacion")->trigger();
    }
};

void ValidationPluginTest::lookedForInTheInstallFolderThenBesideTheProgram()
{
    const QStringList locations = validationPluginLocations(QStringLiteral("/opt/limdet/bin"));
    QCOMPARE(locations,
             QStringList({"/opt/limdet/lib/limdet/limdet_validation.so", "/opt/limdet/bin/limdet_validation.so"}));
}

// Runs before the plugin is first loaded: once loaded it stays for the run.
void ValidationPluginTest::missingPluginIsReportedAndNothingOpens()
{
    const PluginMovedAside aside(pluginBesideProgram());
    QVERIFY2(aside.moved(), qPrintable(pluginBesideProgram()));
    ScopedFakeInteraction fake;
    MainWindow main;
    analyseWorkedExample(main, fake);
    QVERIFY(!main.findChild<QWidget*>("Fvalidacion"));
    QCOMPARE(errorsShown(fake), 1);
    const QString error = fake->shown.back().text;
    QCOMPARE(fake->shown.back().kind, QString("error"));
    QVERIFY2(error.contains("limdet_validation.so") && error.contains(pluginBesideProgram()), qPrintable(error));
    // The study stays open.
    QVERIFY(main.dataEntryWindow());
}

void ValidationPluginTest::windowComesFromThePlugin()
{
    ScopedFakeInteraction fake;
    MainWindow main;
    analyseWorkedExample(main, fake);
    QCOMPARE(errorsShown(fake), 0);
    auto* window = main.findChild<QWidget*>("Fvalidacion");
    QVERIFY(window);
    QCOMPARE(window->metaObject()->className(), "limdet::ValidationWindow");
    QVERIFY(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
    auto* limits = window->findChild<QTableWidget*>("tablalimites");
    QVERIFY(limits);
    // The point file's numbers, shown with the analyst's separator.
    QCOMPARE(limits->item(1, 1)->text(), QString::fromStdString("0" + regionalDecimalSeparatorOfSystem() + "0673287"));
}

// The window from the plugin asks through the program's one dialog seam:
// the fake installed here answers its file dialogs, and its files are
// written where the answers say.
void ValidationPluginTest::pluginWindowUsesTheProgramsDialogs()
{
    ScopedFakeInteraction fake;
    MainWindow main;
    analyseWorkedExample(main, fake);
    auto* window = main.findChild<QWidget*>("Fvalidacion");
    QVERIFY(window);
    QTemporaryDir dir;
    const struct {
        const char* button;
        const char* title;
        const char* file;
    } exports[] = {{"btncsv", "Exportar CSV", "analisis.csv"}, {"btnpdf", "Exportar PDF", "analisis.pdf"}};
    for (const auto& e : exports) {
        fake->fileAnswers.push_back(dir.filePath(e.file));
        QTest::mouseClick(window->findChild<QPushButton*>(e.button), Qt::LeftButton);
        QVERIFY(fake->fileAnswers.empty());
        QCOMPARE(fake->shown.back().kind, QString("save"));
        QCOMPARE(fake->shown.back().text, QString(e.title));
        QVERIFY2(QFileInfo(dir.filePath(e.file)).size() > 0, e.file);
    }
    QCOMPARE(errorsShown(fake), 0);
}

QTEST_MAIN(ValidationPluginTest)
#include "validation_plugin_test.moc"
