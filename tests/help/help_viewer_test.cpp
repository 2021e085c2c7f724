// Tests of the help file reader and of the help viewer, on small inline help
// texts and on the program's own AYUDA8B.HLP.
#include "file_bytes.h"
#include "help/help_file.h"
#include "help/help_viewer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <memory>
#include <stdexcept>

using limdet::HelpCommand;
using limdet::HelpFile;
using limdet::HelpTopic;
using limdet::HelpViewer;
using limdet::testing::writeBytes;

namespace {

// The program's own help file, its path taken from the LIMDET_HELP_FILE macro at compile time; the
// tests on the real file read it.
const QString kRealHelpFile = QStringLiteral(LIMDET_HELP_FILE);

// A small help file for the viewer's search and navigation.
const char* const kViewerFixture = R"(#topic contenido Contenido
<p><a href="topic:1">Archivo</a> <a href="topic:2">Nuevo</a></p>
#topic ayuda Cómo usar la ayuda
<p>Uso.</p>
#topic 1 Menú Archivo
#keywords Archivo; guardar
<p>Menú.</p>
#topic 2 Nuevo
#keywords nuevo; Guardar como
<p>Nuevo estudio. <a href="topic:calculos">Cálculos</a></p>
#topic calculos Cálculos
#keywords Cálculos; calibración; guardar
<p>Fórmulas.</p>
)";

// Topic ids in file order, so a whole parse result can be compared with one expected list.
QStringList topicIds(const HelpFile& file)
{
    QStringList ids;
    for (const HelpTopic& t : file.topics())
        ids.append(t.id);
    return ids;
}

// The error that invoke raises, as text; empty when it did not throw.
QString invokeError(QWidget* owner, const QString& path)
{
    // Only std::runtime_error is caught; any other exception leaves this helper and fails the
    // test. The Contents command is used because every failing case must fail while the file is
    // read.
    try {
        HelpViewer::invoke(owner, path, HelpCommand::Contents);
    } catch (const std::runtime_error& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

} // namespace

// init and cleanup run around every test function, so each starts with a new owner widget and a
// new temporary folder holding the viewer fixture as AYUDA8B.HLP.
class HelpViewerTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // The help file format.
    void parseReadsTopicsKeywordsAndBody();
    void parseSkipsMalformedLines_data();
    void parseSkipsMalformedLines();
    void keywordIndexIgnoresCaseAndAccents();

    // The program's help file.
    void realFileIsCleanAndEveryTopicReachable();
    void archiveChapterIsLinkedFromTheContents();
    void contextOpensItsTopic_data();
    void contextOpensItsTopic();
    void unknownContextShowsContents_data();
    void unknownContextShowsContents();
    void contentsAndHelpOnHelp();
    void partialKeyWithEmptyKeywordListsEveryKeyword();

    // The viewer.
    void searchFiltersAndChoosesKeyword();
    void linksContentsListAndBack();
    void fileWithoutContentsOrHelpPageGetsBuiltInOnes();
    void unreadableFileThrowsNamingThePath_data();
    void unreadableFileThrowsNamingThePath();
    void changedOrRemovedFileAfterOpening();
    void oneViewerPerOwnerReused();
    void helpFilePathPrefersTheCopyBesideTheProgram();

private:
    // Passed as owner to invoke; the tests find its viewers among its children, and destroying an
    // owner takes its viewer with it.
    std::unique_ptr<QWidget> owner_;
    std::unique_ptr<QTemporaryDir> dir_;
    // The fixture's path inside dir_; some tests overwrite or remove this file.
    QString fixturePath_;
};

void HelpViewerTest::init()
{
    owner_ = std::make_unique<QWidget>();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    fixturePath_ = dir_->filePath(QStringLiteral("AYUDA8B.HLP"));
    QVERIFY(writeBytes(fixturePath_, kViewerFixture));
}

void HelpViewerTest::cleanup()
{
    // The owner goes first, so its viewer is gone before the folder with its help file is removed.
    owner_.reset();
    dir_.reset();
}

void HelpViewerTest::parseReadsTopicsKeywordsAndBody()
{
    // Byte-order mark, CR LF line ends, a comment, leading zeros in a context
    // number, a name in capitals, keywords on two lines with stray blanks.
    const QString text = QString(QChar(0xFEFF)) + QStringLiteral("## comentario\r\n"
                                                                 "#topic 007 Guardar   como\r\n"
                                                                 "#keywords  Guardar ; archivo;;  \r\n"
                                                                 "\r\n"
                                                                 "<p>Primera línea</p>\r\n"
                                                                 "#keywords w8b\r\n"
                                                                 "<p>Segunda línea</p>\r\n"
                                                                 "\r\n"
                                                                 "#topic Contenido Índice general\r\n"
                                                                 "<ul><li>uno</li></ul>\r\n");
    // The byte-order mark and the ## comment line are skipped without a warning.
    const HelpFile file = HelpFile::parse(text);
    QCOMPARE(file.warnings(), QStringList());
    QCOMPARE(file.topics().size(), 2);

    const HelpTopic& first = file.topics().at(0);
    // "007" is a context number: the id keeps it without leading zeros and context holds it as an
    // int.
    QCOMPARE(first.id, QStringLiteral("7"));
    QCOMPARE(first.context, 7);
    // Spaces inside the title are kept as written; only the ones around it go.
    QCOMPARE(first.title, QStringLiteral("Guardar   como"));
    // Keywords are trimmed, empty ones from ";;" and the trailing ";" are dropped, and a second
    // #keywords line further down the body adds to the same list.
    QCOMPARE(first.keywords,
             (QStringList{QStringLiteral("Guardar"), QStringLiteral("archivo"), QStringLiteral("w8b")}));
    // Body lines are joined with "\n" with their CR removed; blank lines and the #keywords line
    // among them do not appear.
    QCOMPARE(first.body, QStringLiteral("<p>Primera línea</p>\n<p>Segunda línea</p>"));
    QCOMPARE(first.line, 2);

    const HelpTopic& second = file.topics().at(1);
    // A named id is stored in lower case, and a named topic has context -1.
    QCOMPARE(second.id, QStringLiteral("contenido"));
    QCOMPARE(second.context, -1);
    QCOMPARE(second.title, QStringLiteral("Índice general"));
    QCOMPARE(second.body, QStringLiteral("<ul><li>uno</li></ul>"));

    QCOMPARE(file.indexOfContext(7), 0);
    // Id lookup ignores case, so "CONTENIDO" finds "contenido".
    QCOMPARE(file.indexOfId(QStringLiteral("CONTENIDO")), 1);
    // A context number no topic has gives -1.
    QCOMPARE(file.indexOfContext(8), -1);
}

void HelpViewerTest::parseSkipsMalformedLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("warningLine");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("bodyOfFirst"); // body of the first topic kept

    // The unknown directive is dropped and the body closes up around it.
    QTest::newRow("unknown directive") << "#topic 1 Uno\n<p>a</p>\n#titulo x\n<p>b</p>\n"
                                       << 3 << QStringList{"1"} << "<p>a</p>\n<p>b</p>";
    // "#topicos" is not read as "#topic", so it counts as an unknown directive.
    QTest::newRow("directive glued to a word") << "#topic 1 Uno\n#topicos 2 Dos\n<p>a</p>\n"
                                               << 2 << QStringList{"1"} << "<p>a</p>";
    QTest::newRow("topic without title, its body dropped")
        << "#topic 1\n<p>perdido</p>\n#keywords x\n#topic 2 Dos\n<p>b</p>\n"
        << 1 << QStringList{"2"} << "<p>b</p>";
    QTest::newRow("topic without id") << "#topic\n#topic 2 Dos\n" << 1 << QStringList{"2"} << "";
    QTest::newRow("id not a number nor a name") << "#topic 1a Uno\n#topic 2 Dos\n" << 1 << QStringList{"2"} << "";
    QTest::newRow("context number out of range") << "#topic 99999999999 Uno\n#topic 2 Dos\n"
                                                 << 1 << QStringList{"2"} << "";
    QTest::newRow("repeated id keeps the first, drops the repeat's body")
        << "#topic 1 Uno\n<p>a</p>\n#topic 01 Otro\n<p>b</p>\n#topic 2 Dos\n"
        << 3 << QStringList{"1", "2"} << "<p>a</p>";
    // Two stray lines before the first topic give a single warning, for the first of them.
    QTest::newRow("text before the first topic, one warning") << "suelto\nmás suelto\n#topic 1 Uno\n<p>a</p>\n"
                                                              << 1 << QStringList{"1"} << "<p>a</p>";
    QTest::newRow("keywords before the first topic") << "#keywords a; b\n#topic 1 Uno\n" << 1 << QStringList{"1"} << "";
}

void HelpViewerTest::parseSkipsMalformedLines()
{
    QFETCH(QString, text);
    QFETCH(int, warningLine);
    QFETCH(QStringList, ids);
    QFETCH(QString, bodyOfFirst);

    const HelpFile file = HelpFile::parse(text);
    // Every row yields exactly one warning, which starts "línea N:" with the 1-based line number.
    QCOMPARE(file.warnings().size(), 1);
    QVERIFY2(file.warnings().first().startsWith(QStringLiteral("línea %1:").arg(warningLine)),
             qPrintable(file.warnings().first()));
    QCOMPARE(topicIds(file), ids);
    QCOMPARE(file.topics().first().body, bodyOfFirst);
    // In no row does a topic keep keywords, not even from the dropped directive lines.
    QVERIFY(file.topics().first().keywords.isEmpty());
}

void HelpViewerTest::keywordIndexIgnoresCaseAndAccents()
{
    const HelpFile file = HelpFile::parse(QString::fromUtf8(kViewerFixture));
    // Each keyword once, in its first spelling, sorted as a Spanish reader
    // expects: "Cálculos" with the c's, not after the z.
    QCOMPARE(file.keywords(), (QStringList{"Archivo", "Cálculos", "calibración", "guardar", "Guardar como", "nuevo"}));
    // Fixture topics are indexed 0 to 4 in file order; calculos is index 4.
    QCOMPARE(file.topicsForKeyword(QStringLiteral("CALCULOS")), QList<int>{4});
    // "Guardar" folds to "guardar", found in topic 1 (index 2) and calculos (index 4), but not in
    // "Guardar como": the whole key must match.
    QCOMPARE(file.topicsForKeyword(QStringLiteral("Guardar")), (QList<int>{2, 4}));
    // A prefix finds nothing here, unlike the viewer's search field.
    QCOMPARE(file.topicsForKeyword(QStringLiteral("guar")), QList<int>{});
    QCOMPARE(file.topicsForKeyword(QString()), QList<int>{});
    // Folding trims, squeezes inner runs of spaces to one, lowers case and removes accents.
    QCOMPARE(HelpFile::foldKey(QStringLiteral("  Límite de  DETECCIÓN ")), QStringLiteral("limite de deteccion"));
}

void HelpViewerTest::realFileIsCleanAndEveryTopicReachable()
{
    const HelpFile file = HelpFile::load(kRealHelpFile);
    QCOMPARE(file.warnings(), QStringList());
    QVERIFY(file.indexOfId(HelpFile::kContentsId) >= 0);
    QVERIFY(file.indexOfId(HelpFile::kHelpOnHelpId) >= 0);

    // Every link leads to a topic, and every topic can be reached from the
    // contents page by following links.
    static const QRegularExpression link(QStringLiteral("href=\"topic:([^\"]*)\""));
    // For each topic index, the indexes that its links point to, in order of appearance.
    QHash<int, QList<int>> linksOf;
    for (int i = 0; i < file.topics().size(); ++i) {
        const HelpTopic& topic = file.topics().at(i);
        // Every topic must have some body text and at least one keyword.
        QVERIFY2(!topic.body.trimmed().isEmpty(), qPrintable(topic.id));
        QVERIFY2(!topic.keywords.isEmpty(), qPrintable(topic.id));
        for (const QRegularExpressionMatch& m : link.globalMatch(topic.body)) {
            const int target = file.indexOfId(m.captured(1));
            // A link to an id the file lacks fails with "source -> target" in the message.
            QVERIFY2(target >= 0, qPrintable(topic.id + QStringLiteral(" -> ") + m.captured(1)));
            linksOf[i].append(target);
        }
    }
    // Breadth-first walk over linksOf from the contents topic; reached also keeps the queue from
    // taking a topic twice.
    QSet<int> reached{file.indexOfId(HelpFile::kContentsId)};
    QList<int> queue(reached.begin(), reached.end());
    while (!queue.isEmpty()) {
        for (int target : linksOf.value(queue.takeFirst())) {
            if (!reached.contains(target)) {
                reached.insert(target);
                queue.append(target);
            }
        }
    }
    // Any topic left unreached cannot be opened by following links from the contents.
    for (int i = 0; i < file.topics().size(); ++i)
        QVERIFY2(reached.contains(i), qPrintable(file.topics().at(i).id));

    // Each listed keyword must lead back to at least one topic.
    for (const QString& keyword : file.keywords())
        QVERIFY2(!file.topicsForKeyword(keyword).isEmpty(), qPrintable(keyword));
}

// The chapter on the lab archive: its topics are in the contents, each a
// link away from the chapter's first topic, and found by their keywords.
void HelpViewerTest::archiveChapterIsLinkedFromTheContents()
{
    const HelpFile file = HelpFile::load(kRealHelpFile);
    const QString contents = file.topics().at(file.indexOfId(HelpFile::kContentsId)).body;
    const int chapter = file.indexOfId(QStringLiteral("40"));
    QVERIFY(chapter >= 0);
    QVERIFY(contents.contains(QStringLiteral("href=\"topic:40\"")));
    const struct {
        const char* id;
        const char* keyword;
    } topics[] = {{"41", "servidor del laboratorio"},    {"42", "inactividad"},
                  {"cuentas", "administrador"},          {"versiones", "motivo del cambio"},
                  {"registro", "registro de auditoría"}, {"comprobar", "verify-archive"}};
    // Each topic of the chapter must exist, be linked from both the contents and topic 40, and be
    // found by its keyword.
    for (const auto& topic : topics) {
        const int index = file.indexOfId(QString::fromLatin1(topic.id));
        QVERIFY2(index >= 0, topic.id);
        const QString link = QStringLiteral("href=\"topic:%1\"").arg(QLatin1String(topic.id));
        QVERIFY2(contents.contains(link), topic.id);
        QVERIFY2(file.topics().at(chapter).body.contains(link), topic.id);
        QVERIFY2(file.topicsForKeyword(QString::fromUtf8(topic.keyword)).contains(index), topic.keyword);
    }
    QVERIFY(file.topicsForKeyword(QStringLiteral("Archivo del laboratorio")).contains(chapter));
}

void HelpViewerTest::contextOpensItsTopic_data()
{
    // Every help context number of the menus and windows, with a word that
    // its topic's title must carry.
    QTest::addColumn<int>("context");
    QTest::addColumn<QString>("titleWord");
    QTest::newRow("1 menú Archivo") << 1 << "Archivo";
    QTest::newRow("2 Nuevo, ventana de captura") << 2 << "Nuevo";
    QTest::newRow("3 Abrir") << 3 << "Abrir";
    QTest::newRow("4 Cerrar") << 4 << "Cerrar";
    QTest::newRow("5 Guardar") << 5 << "Guardar";
    QTest::newRow("6 Guardar como") << 6 << "Guardar como";
    QTest::newRow("7 Imprimir") << 7 << "Imprimir";
    QTest::newRow("8 Salir") << 8 << "Salir";
    QTest::newRow("10 menú Cálculos") << 10 << "Cálculos";
    QTest::newRow("11 Detección y Cuantificación, resultados") << 11 << "Detección y Cuantificación";
    QTest::newRow("19 Informe") << 19 << "Informe";
    // The window menu's topic is checked by "Mosaico", a word in its title.
    QTest::newRow("20 menú Ventana") << 20 << "Mosaico";
    QTest::newRow("40 menú Archivo del laboratorio") << 40 << "archivo del laboratorio";
    QTest::newRow("41 Configurar") << 41 << "Configurar";
    QTest::newRow("42 Iniciar sesión") << 42 << "Iniciar sesión";
    QTest::newRow("30 menú Ayuda") << 30 << "Ayuda";
    QTest::newRow("31 Contenido") << 31 << "Contenido";
    QTest::newRow("32 Buscar ayuda sobre") << 32 << "Buscar ayuda";
    QTest::newRow("33 Acerca de") << 33 << "Acerca de";
    QTest::newRow("34 Verificación del programa") << 34 << "Verificación del programa";
}

void HelpViewerTest::contextOpensItsTopic()
{
    QFETCH(int, context);
    QFETCH(QString, titleWord);

    // invoke hands back the viewer it shows, a top-level window even though it has an owner.
    HelpViewer* viewer = HelpViewer::invoke(owner_.get(), kRealHelpFile, HelpCommand::Context, context);
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    QVERIFY(viewer->isWindow());
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Ayuda - Límite de Detección y Cuantificación del Sistema"));
    QCOMPARE(viewer->currentContext(), context);
    QVERIFY2(viewer->currentTitle().contains(titleWord), qPrintable(viewer->currentTitle()));
    // The page shown starts with the topic's title.
    QVERIFY(viewer->browser()->toPlainText().startsWith(viewer->currentTitle()));
    QVERIFY(!viewer->searchVisible());
    // The contents list follows the topic being shown.
    QCOMPARE(viewer->contentsList()->currentItem()->text(), viewer->currentTitle());
}

void HelpViewerTest::unknownContextShowsContents_data()
{
    QTest::addColumn<int>("context");
    QTest::newRow("0") << 0;
    QTest::newRow("9, between two topics") << 9;
    QTest::newRow("999") << 999;
    QTest::newRow("negative") << -1;
}

void HelpViewerTest::unknownContextShowsContents()
{
    QFETCH(int, context);
    // The viewer first shows topic 11, so falling back to the contents is a real change; the
    // second call reuses this viewer, which is why its return value is ignored.
    HelpViewer* viewer = HelpViewer::invoke(owner_.get(), kRealHelpFile, HelpCommand::Context, 11);
    HelpViewer::invoke(owner_.get(), kRealHelpFile, HelpCommand::Context, context);
    QCOMPARE(viewer->currentContext(), HelpViewer::kContentsContext);
    QCOMPARE(viewer->currentTitle(), QStringLiteral("Contenido"));
}

void HelpViewerTest::contentsAndHelpOnHelp()
{
    HelpViewer* viewer = HelpViewer::invoke(owner_.get(), kRealHelpFile, HelpCommand::HelpOnHelp);
    QCOMPARE(viewer->currentContext(), HelpViewer::kHelpOnHelpContext);
    QCOMPARE(viewer->currentTitle(), QStringLiteral("Cómo usar la ayuda"));

    // Contents from the search tab goes back to the contents tab.
    HelpViewer::invoke(owner_.get(), kRealHelpFile, HelpCommand::PartialKey);
    QVERIFY(viewer->searchVisible());
    HelpViewer::invoke(owner_.get(), kRealHelpFile, HelpCommand::Contents);
    QCOMPARE(viewer->currentContext(), HelpViewer::kContentsContext);
    QCOMPARE(viewer->currentTopicId(), HelpFile::kContentsId);
    QVERIFY(!viewer->searchVisible());
    QVERIFY(viewer->browser()->toPlainText().contains(QStringLiteral("NOLVIR v.w. 3.1")));
}

void HelpViewerTest::partialKeyWithEmptyKeywordListsEveryKeyword()
{
    HelpViewer* viewer = HelpViewer::invoke(owner_.get(), kRealHelpFile, HelpCommand::PartialKey, 0, QString());
    QVERIFY(viewer->searchVisible());
    QCOMPARE(viewer->searchText(), QString());
    // A new viewer shows the contents page beside the search.
    QCOMPARE(viewer->currentContext(), HelpViewer::kContentsContext);

    // A keyword shared by n topics appears n times in the search list, so entries counts keyword
    // and topic pairs rather than keywords.
    int entries = 0;
    for (const QString& keyword : viewer->file().keywords())
        entries += viewer->file().topicsForKeyword(keyword).size();
    // More than 30 entries is the least the real file must give.
    QVERIFY(entries > 30);
    QCOMPARE(viewer->visibleKeywords().size(), entries);
    QCOMPARE(viewer->keywordList()->count(), entries);

    // The lab's words are there.
    const QStringList all = viewer->file().keywords();
    for (const char* word : {"límite de detección", "límite de cuantificación", "blancos", "w8b", "Imprimir"})
        QVERIFY2(all.contains(QString::fromUtf8(word), Qt::CaseInsensitive), word);
}

void HelpViewerTest::searchFiltersAndChoosesKeyword()
{
    HelpViewer* viewer =
        HelpViewer::invoke(owner_.get(), fixturePath_, HelpCommand::PartialKey, 0, QStringLiteral("gu"));
    QVERIFY(viewer->searchVisible());
    QCOMPARE(viewer->searchText(), QStringLiteral("gu"));
    // "guardar" belongs to two topics and is listed once for each.
    QCOMPARE(viewer->visibleKeywords(), (QStringList{"guardar (Menú Archivo)", "guardar (Cálculos)", "Guardar como"}));

    // Typing filters from the start of the keyword, without regard to accents.
    viewer->searchField()->clear();
    // An empty field hides nothing, so what the list holds is exactly what is visible.
    QCOMPARE(viewer->visibleKeywords().size(), viewer->keywordList()->count());
    QTest::keyClicks(viewer->searchField(), QStringLiteral("CALC"));
    QCOMPARE(viewer->visibleKeywords(), QStringList{"Cálculos"});
    viewer->searchField()->clear();
    QTest::keyClicks(viewer->searchField(), QStringLiteral("ar"));
    // "ar" gives only Archivo and not Guardar: the filter matches the start of the keyword, not
    // text inside it.
    QCOMPARE(viewer->visibleKeywords(), QStringList{"Archivo"});
    viewer->searchField()->clear();
    QTest::keyClicks(viewer->searchField(), QStringLiteral("ca"));
    // "ca" folds to match both "Cálculos" and "calibración".
    QCOMPARE(viewer->visibleKeywords(), (QStringList{"Cálculos", "calibración"}));

    // Enter in the field shows the topic of the selected keyword; the down
    // arrow moves the selection without leaving the field.
    viewer->searchField()->clear();
    QTest::keyClicks(viewer->searchField(), QStringLiteral("gu"));
    // Two Down presses from the first of the three "gu" entries reach "Guardar como".
    QTest::keyClick(viewer->searchField(), Qt::Key_Down);
    QTest::keyClick(viewer->searchField(), Qt::Key_Down);
    QCOMPARE(viewer->keywordList()->currentItem()->text(), QStringLiteral("Guardar como"));
    QTest::keyClick(viewer->searchField(), Qt::Key_Return);
    // "Guardar como" belongs to topic "2", context 2, and the search tab stays open.
    QCOMPARE(viewer->currentContext(), 2);
    QVERIFY(viewer->searchVisible());

    // Enter in the keyword list does the same.
    viewer->searchField()->setText(QStringLiteral("arch"));
    QTest::keyClick(viewer->keywordList(), Qt::Key_Return);
    QCOMPARE(viewer->currentContext(), 1);

    // Nothing matches: the list is empty and Enter leaves the topic alone.
    viewer->searchField()->setText(QStringLiteral("zzz"));
    QCOMPARE(viewer->visibleKeywords(), QStringList());
    QTest::keyClick(viewer->searchField(), Qt::Key_Return);
    // With nothing selected, Enter keeps topic 1 on screen.
    QCOMPARE(viewer->currentContext(), 1);

    // A later search with an empty keyword shows every keyword again.
    HelpViewer::invoke(owner_.get(), fixturePath_, HelpCommand::PartialKey);
    QCOMPARE(viewer->searchText(), QString());
    // Seven entries: the fixture's six keywords with "guardar" counted twice.
    QCOMPARE(viewer->visibleKeywords().size(), 7);
}

void HelpViewerTest::linksContentsListAndBack()
{
    HelpViewer* viewer = HelpViewer::invoke(owner_.get(), fixturePath_, HelpCommand::Contents);
    // Nothing has been shown before the contents, so there is nothing to go back to.
    QVERIFY(!viewer->backButton()->isEnabled());

    // Emitting the signal stands for a click on the link in the page.
    emit viewer->browser()->anchorClicked(QUrl(QStringLiteral("topic:2")));
    QCOMPARE(viewer->currentContext(), 2);
    emit viewer->browser()->anchorClicked(QUrl(QStringLiteral("topic:calculos")));
    QCOMPARE(viewer->currentTopicId(), QStringLiteral("calculos"));
    // A topic with a named id reports kNamedTopicContext rather than a number.
    QCOMPARE(viewer->currentContext(), HelpViewer::kNamedTopicContext);
    // A link to a topic the file does not have changes nothing.
    emit viewer->browser()->anchorClicked(QUrl(QStringLiteral("topic:99")));
    QCOMPARE(viewer->currentTopicId(), QStringLiteral("calculos"));

    // Choosing in the contents list shows that topic.
    viewer->contentsList()->setCurrentRow(2);
    QCOMPARE(viewer->currentContext(), 1);

    QVERIFY(viewer->backButton()->isEnabled());
    // History so far is contents, 2, calculos, 1; each step back undoes one of them.
    QTest::mouseClick(viewer->backButton(), Qt::LeftButton);
    QCOMPARE(viewer->currentTopicId(), QStringLiteral("calculos"));
    viewer->goBack();
    QCOMPARE(viewer->currentContext(), 2);
    viewer->goBack();
    QCOMPARE(viewer->currentContext(), HelpViewer::kContentsContext);
    // Back at the first page the button turns off, and a further goBack leaves the page as it is.
    QVERIFY(!viewer->backButton()->isEnabled());
    viewer->goBack();
    QCOMPARE(viewer->currentContext(), HelpViewer::kContentsContext);
}

void HelpViewerTest::fileWithoutContentsOrHelpPageGetsBuiltInOnes()
{
    // The file is overwritten with two topics and neither a contents nor a help-on-help topic.
    QVERIFY(writeBytes(fixturePath_, "#topic 5 Guardar\n<p>Guarda.</p>\n#topic 7 Imprimir\n<p>Imprime.</p>\n"));
    HelpViewer* viewer = HelpViewer::invoke(owner_.get(), fixturePath_, HelpCommand::Contents);
    QCOMPARE(viewer->currentContext(), HelpViewer::kContentsContext);
    // The built-in contents page lists the file's topics, and its links open them.
    QVERIFY(viewer->browser()->toPlainText().contains(QStringLiteral("Imprimir")));
    emit viewer->browser()->anchorClicked(QUrl(QStringLiteral("topic:7")));
    QCOMPARE(viewer->currentContext(), 7);

    HelpViewer::invoke(owner_.get(), fixturePath_, HelpCommand::HelpOnHelp);
    QCOMPARE(viewer->currentContext(), HelpViewer::kHelpOnHelpContext);
    // The built-in help-on-help page has some text.
    QVERIFY(!viewer->browser()->toPlainText().trimmed().isEmpty());
}

void HelpViewerTest::unreadableFileThrowsNamingThePath_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << "missing"
                             << "No se encontró el archivo de ayuda";
    // An empty path is reported as a file not found.
    QTest::newRow("empty path") << "empty"
                                << "No se encontró el archivo de ayuda";
    QTest::newRow("a folder") << "folder"
                              << "No se pudo leer el archivo de ayuda";
    QTest::newRow("no topic in it") << "notopics"
                                    << "no contiene ningún tema";
}

void HelpViewerTest::unreadableFileThrowsNamingThePath()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);

    QString path;
    if (kind == QLatin1String("missing")) {
        // A path under folders that do not exist.
        path = dir_->filePath(QStringLiteral("no/existe/AYUDA8B.HLP"));
    } else if (kind == QLatin1String("folder")) {
        path = dir_->filePath(QStringLiteral("carpeta.HLP"));
        // A folder with the help file's name, which exists but cannot be read as a file.
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("notopics")) {
        path = fixturePath_;
        QVERIFY(writeBytes(path, "## sólo un comentario\n\n"));
    }

    // The message must carry the path in the platform's separators and end with a period, and a
    // failed call leaves no viewer behind.
    const QString error = invokeError(owner_.get(), path);
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
    QVERIFY(error.endsWith(QLatin1Char('.')));
    QCOMPARE(owner_->findChildren<HelpViewer*>().size(), 0);
}

void HelpViewerTest::changedOrRemovedFileAfterOpening()
{
    HelpViewer* viewer = HelpViewer::invoke(owner_.get(), fixturePath_, HelpCommand::Context, 2);

    // An edited help file is read again on the next call.
    QVERIFY(writeBytes(fixturePath_, QByteArray(kViewerFixture) + "#topic 40 Tema añadido\n<p>Nuevo texto.</p>\n"));
    QCOMPARE(HelpViewer::invoke(owner_.get(), fixturePath_, HelpCommand::Context, 40), viewer);
    QCOMPARE(viewer->currentTitle(), QStringLiteral("Tema añadido"));

    // A help file that has gone is reported; the open viewer keeps its page.
    QVERIFY(QFile::remove(fixturePath_));
    // Once the file is removed the call throws, but the viewer already shown keeps topic 40 and
    // stays the only one.
    const QString error = invokeError(owner_.get(), fixturePath_);
    QVERIFY2(error.startsWith(QStringLiteral("No se encontró el archivo de ayuda")), qPrintable(error));
    QCOMPARE(viewer->currentContext(), 40);
    QCOMPARE(owner_->findChildren<HelpViewer*>().size(), 1);
}

void HelpViewerTest::oneViewerPerOwnerReused()
{
    HelpViewer* first = HelpViewer::invoke(owner_.get(), fixturePath_, HelpCommand::Contents);
    QCOMPARE(HelpViewer::invoke(owner_.get(), fixturePath_, HelpCommand::Context, 1), first);
    QCOMPARE(owner_->findChildren<HelpViewer*>().size(), 1);

    // Closed by the analyst, it comes back on the next call.
    first->close();
    QVERIFY(!first->isVisible());
    QCOMPARE(HelpViewer::invoke(owner_.get(), fixturePath_, HelpCommand::Context, 2), first);
    QVERIFY(first->isVisible());
    QCOMPARE(first->currentContext(), 2);

    // Another owner has a viewer of its own; each goes with its owner.
    auto other = std::make_unique<QWidget>();
    // A QPointer turns null when its viewer is deleted, which shows whether it went with its
    // owner.
    QPointer<HelpViewer> second = HelpViewer::invoke(other.get(), kRealHelpFile, HelpCommand::Contents);
    QVERIFY(second && second != first);
    // Each viewer keeps its own help file: the second one's real file does not change the first
    // one's path.
    QCOMPARE(first->helpFile(), fixturePath_);
    other.reset();
    QVERIFY(second.isNull());

    // Calls without an owner share one viewer.
    QPointer<HelpViewer> unowned = HelpViewer::invoke(nullptr, fixturePath_, HelpCommand::Contents);
    QVERIFY(unowned && unowned != first);
    QCOMPARE(HelpViewer::invoke(nullptr, fixturePath_, HelpCommand::HelpOnHelp), unowned.data());
    // No owner will delete the shared viewer, so the test does.
    delete unowned.data();
}

void HelpViewerTest::helpFilePathPrefersTheCopyBesideTheProgram()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/AYUDA8B.HLP");
    // A help file already beside the test program would make the first comparison wrong.
    QVERIFY2(!QFile::exists(beside), "a help file is already beside the test program");
    // Without one, the installed place relative to the program is named.
    QCOMPARE(limdet::helpFilePath(),
             QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/limdet/AYUDA8B.HLP")));

    QVERIFY(writeBytes(beside, kViewerFixture));
    const QString found = limdet::helpFilePath();
    // The copy is removed before the comparison, since a failing QCOMPARE returns at once and
    // would leave the file behind.
    QFile::remove(beside);
    QCOMPARE(found, beside);
}

QTEST_MAIN(HelpViewerTest)
#include "help_viewer_test.moc"
