// The help viewer window; see help_viewer.h.
#include "help/help_viewer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace limdet {

namespace {

const QString kTopicScheme = QStringLiteral("topic");

// Both lists store an index into file_.topics(), so they must be refilled whenever file_ is
// replaced.
constexpr int kTopicRole = Qt::UserRole;   // index into the file's topics
constexpr int kKeyRole = Qt::UserRole + 1; // folded keyword, for filtering

// The contents page of a help file that has none: a link to every topic.
HelpTopic generatedContents(const HelpFile& file)
{
    HelpTopic topic;
    topic.id = HelpFile::kContentsId;
    topic.title = QCoreApplication::translate("HelpViewer", "Contenido");
    QString body = QCoreApplication::translate("HelpViewer", "<p>Temas de la ayuda:</p>\n<ul>\n");
    for (const HelpTopic& t : file.topics()) {
        // Titles are HTML-escaped so that characters such as '<' show as text. The links use the
        // topic: scheme that followLink resolves.
        body += QStringLiteral("<li><a href=\"topic:%1\">%2</a></li>\n").arg(t.id, t.title.toHtmlEscaped());
    }
    body += QStringLiteral("</ul>");
    topic.body = body;
    return topic;
}

// How to use the viewer, for a help file without its own page on it.
HelpTopic builtInHelpOnHelp()
{
    HelpTopic topic;
    topic.id = HelpFile::kHelpOnHelpId;
    topic.title = QCoreApplication::translate("HelpViewer", "Cómo usar la ayuda");
    topic.body = QStringLiteral(
        "<p>La pestaña <b>Contenido</b> lista todos los temas; seleccione uno para verlo.</p>\n"
        "<p>En la pestaña <b>Buscar</b> escriba las primeras letras de la palabra buscada; la lista muestra "
        "las palabras clave que empiezan así. Pulse Intro o haga doble clic en una palabra para ver su tema.</p>\n"
        "<p>Los textos subrayados llevan a otros temas; <b>Atrás</b> vuelve al tema anterior. "
        "Esc cierra la ventana de ayuda.</p>");
    return topic;
}

} // namespace

QString helpFilePath() { return helpFileLocation(QCoreApplication::applicationDirPath()); }

HelpViewer::HelpViewer(QWidget* owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(tr("Ayuda - Límite de Detección y Cuantificación del Sistema"));

    auto* contentsButton = new QPushButton(tr("&Contenido"), this);
    auto* searchButton = new QPushButton(tr("&Buscar"), this);
    // Stays disabled until showTopic finds a topic in history_.
    back_ = new QPushButton(tr("&Atrás"), this);
    back_->setEnabled(false);
    auto* helpButton = new QPushButton(tr("Cómo &usar la ayuda"), this);
    for (QPushButton* b : {contentsButton, searchButton, back_, helpButton})
        b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contentsButton);
    buttons->addWidget(searchButton);
    buttons->addWidget(back_);
    buttons->addWidget(helpButton);
    buttons->addStretch(1);

    tabs_ = new QTabWidget;
    contents_ = new QListWidget;
    contents_->setObjectName(QStringLiteral("contenido"));
    tabs_->addTab(contents_, tr("Contenido"));

    searchPage_ = new QWidget;
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("buscar"));
    search_->setClearButtonEnabled(true);
    keywords_ = new QListWidget;
    keywords_->setObjectName(QStringLiteral("palabras"));
    auto* showButton = new QPushButton(tr("&Mostrar"));
    showButton->setAutoDefault(false);
    auto* searchLayout = new QVBoxLayout(searchPage_);
    auto* fieldLabel = new QLabel(tr("&Escriba las primeras letras de la palabra buscada:"));
    fieldLabel->setBuddy(search_);
    fieldLabel->setWordWrap(true);
    searchLayout->addWidget(fieldLabel);
    searchLayout->addWidget(search_);
    auto* listLabel = new QLabel(tr("Seleccione una &palabra clave y pulse Intro:"));
    listLabel->setBuddy(keywords_);
    listLabel->setWordWrap(true);
    searchLayout->addWidget(listLabel);
    searchLayout->addWidget(keywords_, 1);
    searchLayout->addWidget(showButton, 0, Qt::AlignRight);
    tabs_->addTab(searchPage_, tr("Buscar"));

    browser_ = new QTextBrowser;
    browser_->setObjectName(QStringLiteral("tema"));
    // The browser does not follow links itself. anchorClicked goes to followLink, which turns
    // topic: URLs into topic indexes.
    browser_->setOpenLinks(false);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(tabs_);
    splitter->addWidget(browser_);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({330, 570});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(splitter, 1);
    resize(920, 620);

    connect(contentsButton, &QPushButton::clicked, this, &HelpViewer::showContents);
    // Reopens the search page with the field's current text, so the filter the user typed is kept.
    connect(searchButton, &QPushButton::clicked, this, [this] { showSearch(search_->text()); });
    connect(back_, &QPushButton::clicked, this, &HelpViewer::goBack);
    connect(helpButton, &QPushButton::clicked, this, &HelpViewer::showHelpOnHelp);
    connect(showButton, &QPushButton::clicked, this, &HelpViewer::chooseCurrentKeyword);
    // showTopic sets the current row with this list's signals blocked, so showing a topic never
    // comes back through this handler.
    connect(contents_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item)
            showTopic(item->data(kTopicRole).toInt());
    });
    connect(search_, &QLineEdit::textChanged, this, &HelpViewer::filterKeywords);
    connect(search_, &QLineEdit::returnPressed, this, &HelpViewer::chooseCurrentKeyword);
    connect(keywords_, &QListWidget::itemActivated, this, &HelpViewer::chooseKeyword);
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpViewer::followLink);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    // Up and down in the search field move through the keyword list.
    search_->installEventFilter(this);
}

namespace {

// The viewer shared by the calls without an owner.
QPointer<HelpViewer>& unownedViewer()
{
    // Holds the viewer made without an owner. QPointer becomes null when that window is destroyed,
    // so the next call creates a new one.
    static QPointer<HelpViewer> viewer;
    return viewer;
}

} // namespace

HelpViewer* HelpViewer::viewerOf(QWidget* owner)
{
    if (!owner)
        return unownedViewer();
    // A viewer made with an owner is created as its direct child, so later calls for that owner
    // reuse it.
    return owner->findChild<HelpViewer*>(QString(), Qt::FindDirectChildrenOnly);
}

HelpViewer* HelpViewer::invoke(QWidget* owner, const QString& helpFile, HelpCommand command, int context,
                               const QString& keyword)
{
    HelpViewer* viewer = viewerOf(owner);

    // Read the file for a new viewer, and again when it changed on disk or
    // another file is asked for; a file that is gone is reported even when
    // the viewer still holds its text.
    const QFileInfo info(helpFile);
    // A missing file gets -1 for both values and always forces a reload, so load reports it even
    // when a viewer still holds the old text.
    const qint64 time = info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1;
    const qint64 size = info.exists() ? info.size() : -1;
    if (!viewer || !info.exists() || viewer->path_ != helpFile || viewer->fileTime_ != time ||
        viewer->fileSize_ != size) {
        // Loaded before any viewer is created or changed, so when load throws, an existing viewer
        // keeps its current file.
        HelpFile file = HelpFile::load(helpFile); // throws when unreadable
        if (!viewer) {
            viewer = new HelpViewer(owner);
            if (!owner)
                unownedViewer() = viewer;
        }
        viewer->setFile(helpFile, std::move(file));
        // Recorded after setFile, so the next call compares against this read.
        viewer->fileTime_ = time;
        viewer->fileSize_ = size;
    }

    switch (command) {
    case HelpCommand::Context:
        viewer->showContext(context);
        break;
    case HelpCommand::HelpOnHelp:
        viewer->showHelpOnHelp();
        break;
    case HelpCommand::PartialKey:
        viewer->showSearch(keyword);
        break;
    case HelpCommand::Contents:
    // Any other command value shows the contents page.
    default:
        viewer->showContents();
        break;
    }

    // A minimized window only reappears through showNormal; show() alone would leave it minimized.
    if (viewer->isMinimized())
        viewer->showNormal();
    else
        viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return viewer;
}

void HelpViewer::setFile(const QString& path, HelpFile file)
{
    path_ = path;
    file_ = std::move(file);
    // Built-in pages are added only when the file lacks them. The contents page is generated
    // first, so it lists the file's topics but not the built-in help page added after it.
    if (file_.indexOfId(HelpFile::kContentsId) < 0)
        file_.addTopic(generatedContents(file_));
    if (file_.indexOfId(HelpFile::kHelpOnHelpId) < 0)
        file_.addTopic(builtInHelpOnHelp());
    // No topic is current after a new file, which also makes showSearch open the contents page
    // first.
    current_ = -1;
    history_.clear();
    back_->setEnabled(false);
    fillLists();
}

void HelpViewer::fillLists()
{
    {
        // Blocked so that clearing and refilling do not fire currentItemChanged and show topics
        // while the list is rebuilt.
        const QSignalBlocker block(contents_);
        contents_->clear();
        const QList<HelpTopic>& topics = file_.topics();
        for (int i = 0; i < topics.size(); ++i) {
            auto* item = new QListWidgetItem(topics.at(i).title, contents_);
            item->setData(kTopicRole, i);
        }
    }
    keywords_->clear();
    for (const QString& keyword : file_.keywords()) {
        const QList<int> topics = file_.topicsForKeyword(keyword);
        // For example, a keyword "límite" carried by topics titled A and B gives the items "límite
        // (A)" and "límite (B)", each holding its own topic index.
        for (int index : topics) {
            // A keyword of several topics is listed once for each, with the
            // topic's title after it.
            const QString text =
                topics.size() == 1 ? keyword : QStringLiteral("%1 (%2)").arg(keyword, file_.topics().at(index).title);
            auto* item = new QListWidgetItem(text, keywords_);
            item->setData(kTopicRole, index);
            item->setData(kKeyRole, HelpFile::foldKey(keyword));
        }
    }
    // Reapplies the search text typed so far to the new items.
    filterKeywords(search_->text());
}

void HelpViewer::showTopic(int index, bool remember)
{
    // Out-of-range indexes, such as the -1 from a failed lookup, are ignored.
    if (index < 0 || index >= file_.topics().size())
        return;
    // Only the topic being left is pushed, and never when re-showing the same topic. goBack passes
    // remember as false so that going back pushes nothing.
    if (remember && current_ >= 0 && current_ != index)
        history_.append(current_);
    current_ = index;
    const HelpTopic& topic = file_.topics().at(index);
    // The title is escaped, while the body goes in as the HTML written in the file.
    browser_->setHtml(QStringLiteral("<h2>%1</h2>\n%2").arg(topic.title.toHtmlEscaped(), topic.body));
    {
        const QSignalBlocker block(contents_);
        contents_->setCurrentRow(index);
    }
    back_->setEnabled(!history_.isEmpty());
}

void HelpViewer::showContext(int context)
{
    const int index = file_.indexOfContext(context);
    // An unknown context number falls back to the contents page.
    if (index < 0) {
        showContents();
        return;
    }
    tabs_->setCurrentWidget(contents_);
    showTopic(index);
}

void HelpViewer::showContents()
{
    tabs_->setCurrentWidget(contents_);
    showTopic(file_.indexOfId(HelpFile::kContentsId));
}

void HelpViewer::showHelpOnHelp()
{
    tabs_->setCurrentWidget(contents_);
    showTopic(file_.indexOfId(HelpFile::kHelpOnHelpId));
}

void HelpViewer::showSearch(const QString& keyword)
{
    // Gives the browser a page when the viewer opens straight into the search.
    if (current_ < 0)
        showTopic(file_.indexOfId(HelpFile::kContentsId));
    tabs_->setCurrentWidget(searchPage_);
    search_->setText(keyword);
    // setText emits textChanged only when the text differs, so the filter is also applied directly
    // here.
    filterKeywords(keyword);
    search_->setFocus();
    search_->selectAll();
}

void HelpViewer::goBack()
{
    if (history_.isEmpty())
        return;
    showTopic(history_.takeLast(), false);
}

void HelpViewer::filterKeywords(const QString& text)
{
    const QString key = HelpFile::foldKey(text);
    QListWidgetItem* first = nullptr;
    for (int row = 0; row < keywords_->count(); ++row) {
        QListWidgetItem* item = keywords_->item(row);
        // Prefix match on folded keys. Typing "calc" shows "Cálculos", and an empty field matches
        // every item.
        const bool match = item->data(kKeyRole).toString().startsWith(key);
        item->setHidden(!match);
        if (match && !first)
            first = item;
    }
    // When nothing matches, first is null and the current item is cleared.
    keywords_->setCurrentItem(first);
    if (first)
        keywords_->scrollToItem(first, QAbstractItemView::PositionAtTop);
}

void HelpViewer::chooseKeyword(QListWidgetItem* item)
{
    // Hidden items are ignored, so a keyword that was filtered out can never be chosen.
    if (item && !item->isHidden())
        showTopic(item->data(kTopicRole).toInt());
}

void HelpViewer::chooseCurrentKeyword()
{
    QListWidgetItem* item = keywords_->currentItem();
    // When the current item is missing or hidden, the first visible item is used instead.
    if (!item || item->isHidden()) {
        item = nullptr;
        for (int row = 0; row < keywords_->count() && !item; ++row) {
            if (!keywords_->item(row)->isHidden())
                item = keywords_->item(row);
        }
    }
    chooseKeyword(item);
}

void HelpViewer::followLink(const QUrl& url)
{
    if (url.scheme() == kTopicScheme) {
        // For <a href="topic:Calculos">, path() gives "Calculos", which indexOfId lowers to match
        // the stored name. Unknown ids do nothing.
        const int index = file_.indexOfId(url.path());
        if (index >= 0)
            showTopic(index);
    } else if (url.scheme().isEmpty() && url.hasFragment()) {
        browser_->scrollToAnchor(url.fragment());
    }
}

bool HelpViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // These keys move the keyword selection while focus stays in the field. Returning true
        // keeps the line edit from handling them too.
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            QCoreApplication::sendEvent(keywords_, event);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

int HelpViewer::currentContext() const
{
    // With no topic shown yet, the contents context is reported.
    if (current_ < 0)
        return kContentsContext;
    const HelpTopic& topic = file_.topics().at(current_);
    if (topic.context >= 0)
        return topic.context;
    if (topic.id == HelpFile::kContentsId)
        return kContentsContext;
    if (topic.id == HelpFile::kHelpOnHelpId)
        return kHelpOnHelpContext;
    // Named topics other than the two reserved pages all report this one value.
    return kNamedTopicContext;
}

QString HelpViewer::currentTopicId() const { return current_ < 0 ? QString() : file_.topics().at(current_).id; }

QString HelpViewer::currentTitle() const { return current_ < 0 ? QString() : file_.topics().at(current_).title; }

// The keyword list lies on the search page, so it is visible to the window only while that tab is
// current.
bool HelpViewer::searchVisible() const { return isVisible() && keywords_->isVisibleTo(this); }

QString HelpViewer::searchText() const { return search_->text(); }

QStringList HelpViewer::visibleKeywords() const
{
    QStringList result;
    // Lists the display texts of the unfiltered items, in list order.
    for (int row = 0; row < keywords_->count(); ++row) {
        if (!keywords_->item(row)->isHidden())
            result.append(keywords_->item(row)->text());
    }
    return result;
}

} // namespace limdet
