// What the main window leaves for later to start quickly, without changing
// what the analyst sees: the print dialogs are made by the first print
// command, and the speed-bar glyphs are drawn when first shown.
#include "app/main_window.h"
#include "print/deskjet_print_dialog.h"
#include "print/laser_print_dialog.h"
#include "print/printer_type_dialog.h"
#include "ui/svg_pixmap.h"

#include <QToolButton>
#include <QtTest>

using namespace limdet;

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void printDialogsWaitForTheFirstPrintCommand();
    void speedBarGlyphsMatchTheirPictures_data();
    void speedBarGlyphsMatchTheirPictures();
};

void StartupTest::printDialogsWaitForTheFirstPrintCommand()
{
    MainWindow main;
    QVERIFY(main.findChildren<PrintOptionsDialog*>().isEmpty());
    QVERIFY(main.findChildren<PrinterTypeDialog*>().isEmpty());

    // Made once, all three together, and kept: their choices last for the run.
    LaserPrintDialog* laser = main.laserDialog();
    QVERIFY(laser);
    QCOMPARE(main.findChildren<PrintOptionsDialog*>().size(), 2);
    QVERIFY(main.printerTypeDialog());
    laser->setChosenPage(1);
    QCOMPARE(main.laserDialog(), laser);
    QCOMPARE(main.laserDialog()->chosenPage(), 1);
}

void StartupTest::speedBarGlyphsMatchTheirPictures_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("ownDisabledGlyph");
    QTest::newRow("with its own disabled glyph") << "spdguardar" << true;
    QTest::newRow("greyed by the style") << "spdprint" << false;
}

void StartupTest::speedBarGlyphsMatchTheirPictures()
{
    QFETCH(QString, button);
    QFETCH(bool, ownDisabledGlyph);
    MainWindow main;
    auto* tool = main.findChild<QToolButton*>(button);
    QVERIFY(tool);
    const QIcon icon = tool->icon();
    const QSize size = tool->iconSize();
    const QString resource = QStringLiteral(":/glyphs/%1.svg").arg(button);

    const QPixmap normal = icon.pixmap(size, 1.0, QIcon::Normal);
    QCOMPARE(normal.size(), size);
    QCOMPARE(normal.toImage(), svgPixmap(resource, size).toImage());
    // Drawn once per size and state.
    QCOMPARE(icon.pixmap(size, 1.0, QIcon::Normal).cacheKey(), normal.cacheKey());

    const QImage disabled = icon.pixmap(size, 1.0, QIcon::Disabled).toImage();
    QVERIFY(!disabled.isNull());
    if (ownDisabledGlyph)
        QCOMPARE(disabled, svgPixmap(QStringLiteral(":/glyphs/%1_disabled.svg").arg(button), size).toImage());
    else
        QVERIFY(disabled != normal.toImage());

    // A sharper copy for a screen of twice the density.
    QCOMPARE(icon.pixmap(size, 2.0, QIcon::Normal).size(), size * 2);
}

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
