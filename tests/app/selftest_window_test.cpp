// "Ayuda › Verificación del programa": the window opened from the menu, the
// page it shows, its PDF and its printout, and F1 from it.
#include "app/main_window.h"
#include "app/selftest_window.h"
#include "core/program_version.h"
#include "core/regional_separator.h"
#include "fake_interaction.h"
#include "file_bytes.h"
#include "help/help_viewer.h"
#include "pdf_text.h"
#include "small_filesystem.h"
#include "ui/error_guard.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace limdet;
using limdet::testing::pdfText;
using limdet::testing::readBytes;
using limdet::testing::ScopedFakeInteraction;
using limdet::testing::writeBytes;

namespace {

int linesEndingWith(const QString& text, const QString& end)
{
    int count = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.trimmed().endsWith(end))
            ++count;
    return count;
}

// The program's references with the fluorescence slope expected wrong.
std::vector<ReferenceStudy> withAWrongExpectation()
{
    std::vector<ReferenceStudy> references = referenceStudies();
    references[2].checks[0].expected = "1.95";
    return references;
}

} // namespace

class SelfTestWindowTest : public QObject {
    Q_OBJECT

private slots:
    void opensFromTheHelpMenuWithThePage();
    void f1OpensItsTopic();
    void savePdfWritesThePageWithTheVerdict();
    void aFailureIsShownAndSavedAsFail();
    void printsThePage();
    void aPdfThatCannotBeWrittenIsToldAndLeavesTheOldFile();
};

void SelfTestWindowTest::opensFromTheHelpMenuWithThePage()
{
    ScopedFakeInteraction fake;
    MainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Chosen from the menu by its accelerator, as an analyst would.
    QTest::keyClick(&form, Qt::Key_Y, Qt::AltModifier);
    auto* menu = form.findChild<QMenu*>(QStringLiteral("HelpMenu"));
    QTRY_VERIFY(menu->isVisible());
    auto* item = form.findChild<QAction*>(QStringLiteral("HelpSelfTestItem"));
    QVERIFY(item->isEnabled());
    QCOMPARE(item->text(), QStringLiteral("&Verificación del programa"));
    // Placed just before "Acerca...".
    const QList<QAction*> actions = menu->actions();
    QCOMPARE(actions.indexOf(item) + 1, actions.indexOf(form.findChild<QAction*>(QStringLiteral("HelpAboutItem"))));
    QTest::keyClick(menu, Qt::Key_V);
    QTRY_VERIFY(!menu->isVisible());

    auto* window = form.findChild<SelfTestWindow*>();
    QVERIFY(window);
    QTRY_VERIFY(window->isVisible());
    QVERIFY(!window->isModal());
    QCOMPARE(window->windowTitle(), QStringLiteral("Verificación del programa"));
    QVERIFY2(window->verdictLabel->text().startsWith(QStringLiteral("Veredicto: PASS.")),
             qPrintable(window->verdictLabel->text()));
    const QString page = window->pageText->toPlainText();
    QVERIFY(page.startsWith(QStringLiteral("Verificación del programa\n")));
    QVERIFY(page.contains(QStringLiteral("Versión del programa: limdet ") + QLatin1String(kProgramVersion)));
    QCOMPARE(linesEndingWith(page, QStringLiteral("PASS")), window->report().checks);
    QCOMPARE(linesEndingWith(page, QStringLiteral("FAIL")), 0);
    QVERIFY(page.contains(window->verdictLabel->text().left(30)));
    // Numbers with the regional separator, as every window shows them.
    const QString separator = QString::fromStdString(regionalDecimalSeparatorOfSystem());
    QVERIFY(page.contains(QStringLiteral(" 0") + separator + QStringLiteral("011 ")));
    QVERIFY(window->pageText->isReadOnly());
    QVERIFY(fake->shown.empty());

    // A closed window is freed.
    QPointer<SelfTestWindow> closed = window;
    window->closeButton->click();
    QTRY_VERIFY(closed.isNull());
}

void SelfTestWindowTest::f1OpensItsTopic()
{
    ScopedFakeInteraction fake;
    MainWindow form;
    form.show();
    form.findChild<QAction*>(QStringLiteral("HelpSelfTestItem"))->trigger();
    auto* window = form.findChild<SelfTestWindow*>();
    QVERIFY(window);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    window->pageText->setFocus();
    QTest::keyClick(window->pageText, Qt::Key_F1);
    auto* viewer = form.findChild<HelpViewer*>();
    QVERIFY(viewer);
    QCOMPARE(viewer->currentContext(), 34);
    QCOMPARE(viewer->currentTitle(), QStringLiteral("Verificación del programa"));
    QVERIFY(fake->shown.empty());
}

void SelfTestWindowTest::savePdfWritesThePageWithTheVerdict()
{
    ScopedFakeInteraction fake;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("verificacion.pdf"));
    fake->fileAnswers.push_back(path);
    MainWindow form;
    form.show();
    form.findChild<QAction*>(QStringLiteral("HelpSelfTestItem"))->trigger();
    auto* window = form.findChild<SelfTestWindow*>();
    QVERIFY(window);
    window->pdfButton->click();
    QCOMPARE(fake->texts(QStringLiteral("save")), QStringList{QStringLiteral("Guardar PDF")});
    QVERIFY(fake->texts(QStringLiteral("error")).isEmpty());
    QVERIFY(readBytes(path).startsWith("%PDF-"));
    const std::optional<QString> text = pdfText(path);
    QVERIFY2(text, "pdftotext");
    QVERIFY2(text->contains(QStringLiteral("Veredicto: PASS.")), qPrintable(*text));
    QVERIFY(text->contains(QStringLiteral("Verificación del programa")));
    QVERIFY(text->contains(QStringLiteral("Miller y Miller")));
    QCOMPARE(linesEndingWith(*text, QStringLiteral("PASS")), window->report().checks);
    // Every page names its number of pages.
    const QStringList pages = text->split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    for (int i = 0; i < pages.size(); ++i)
        if (!pages[i].trimmed().isEmpty())
            QVERIFY2(pages[i].contains(QStringLiteral("página %1 de ").arg(i + 1)), qPrintable(pages[i]));
}

void SelfTestWindowTest::aFailureIsShownAndSavedAsFail()
{
    ScopedFakeInteraction fake;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("falla.pdf"));
    SelfTestWindow window(nullptr, withAWrongExpectation(), ",");
    window.show();
    QVERIFY(window.verdictLabel->text().startsWith(QStringLiteral("Veredicto: FAIL. 1 de ")));
    const QString page = window.pageText->toPlainText();
    QCOMPARE(linesEndingWith(page, QStringLiteral("FAIL")), 1);
    QVERIFY(page.contains(QRegularExpression(QStringLiteral("Pendiente b +1,95 +± 0,005 +1,93035714 +FAIL"))));
    QVERIFY(window.writePdf(path));
    const std::optional<QString> text = pdfText(path);
    QVERIFY2(text, "pdftotext");
    QVERIFY2(text->contains(QStringLiteral("Veredicto: FAIL.")), qPrintable(*text));
    QVERIFY(text->contains(QRegularExpression(QStringLiteral("Pendiente b +1,95 +± 0,005 +1,93035714 +FAIL"))));
}

void SelfTestWindowTest::printsThePage()
{
    ScopedFakeInteraction fake;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("impreso.pdf"));
    fake->printAnswers = {false, true};
    fake->onPrint = [&](QPrinter& printer) {
        QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
    };
    SelfTestWindow window(nullptr);
    window.show();
    window.printButton->click(); // cancelled: nothing printed
    QVERIFY(!QFile::exists(path));
    window.printButton->click();
    QCOMPARE(fake->texts(QStringLiteral("print")).size(), 2);
    const std::optional<QString> text = pdfText(path);
    QVERIFY2(text, "pdftotext");
    QVERIFY2(text->contains(QStringLiteral("Veredicto: PASS.")), qPrintable(*text));
}

void SelfTestWindowTest::aPdfThatCannotBeWrittenIsToldAndLeavesTheOldFile()
{
    ScopedFakeInteraction fake;
    QTemporaryDir dir;
    const QString disk = dir.filePath(QStringLiteral("disco"));
    QVERIFY(QDir().mkpath(disk));
    const QString path = disk + QStringLiteral("/verificacion.pdf");
    const QByteArray old = "%PDF-1.4 la verificación anterior";
    SelfTestWindow window(nullptr);
    QString why;
    const std::optional<QVariantMap> found = limdet::testing::runOnSmallFilesystem(
        disk, 64,
        [&] {
            QVariantMap f;
            f["old written"] = writeBytes(path, old);
            limdet::testing::fillFilesystem(disk, 0);
            fake->fileAnswers.push_back(path);
            window.pdfButton->click();
            f["errors"] = fake->texts(QStringLiteral("error"));
            f["bytes"] = readBytes(path);
            return f;
        },
        &why);
    if (!found)
        QSKIP(qPrintable("No small filesystem can be mounted here: " + why));
    QVERIFY(found->value("old written").toBool());
    QCOMPARE(found->value("errors").toStringList(),
             QStringList{QStringLiteral("No se pudo guardar el archivo PDF \"%1\": no queda espacio en el disco. El "
                                        "archivo que ya tenía ese nombre no ha cambiado.")
                             .arg(path)});
    QCOMPARE(found->value("bytes").toByteArray(), old);
}

int main(int argc, char* argv[])
{
    GuardedApplication app(argc, argv);
    SelfTestWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "selftest_window_test.moc"
