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

constexpr int kTopicRole = Qt::UserRole;       // index into the file's topics
constexpr int kKeyRole = Qt::UserRole + 1;     // folded keyword, for filtering

// The contents page of a help file that has none: a link to every topic.
HelpTopic generatedContents(const HelpFile& file)
{
    HelpTopic topic;
    topic.id = HelpFile::kContentsId;
    topic.title = QStringLiteral("Contenido");
    QString body = QStringLiteral("<p>Temas de la ayuda:</p>\n<ul>\n");
    for (const HelpTopic& t : file.topics()) {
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
    topic.title = QStringLiteral("Cómo usar la ayuda");
    topic.body = QStringLiteral(
        "<p>La pestaña <b>Contenido</b> lista todos los temas; seleccione uno para verlo.</p>\n"
        "<p>En la pestaña <b>Buscar</b> escriba las primeras letras de la palabra buscada; la lista muestra "
        "las palabras clave que empiezan así. Pulse Intro o haga doble clic en una palabra para ver su tema.</p>\n"
        "<p>Los textos subrayados llevan a otros temas; <b>Atrás</b> vuelve al tema anterior. "
        "Esc cierra la ventana de ayuda.</p>");
    return topic;
}

} // namespace

QString helpFilePath()
{
    return helpFileLocation(QCoreApplication::applicationDirPath());
}

HelpViewer::HelpViewer(QWidget* owner)
    : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("Ayuda - Límite de Detección y Cuantificación del Sistema"));

    auto* contentsButton = new QPushButton(QStringLiteral("&Contenido"), this);
    auto* searchButton = new QPushButton(QStringLiteral("&Buscar"), this);
    m_back = new QPushButton(QStringLiteral("&Atrás"), this);
    m_back->setEnabled(false);
    auto* helpButton = new QPushButton(QStringLiteral("Cómo &usar la ayuda"), this);
    for (QPushButton* b : {contentsButton, searchButton, m_back, helpButton})
        b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contentsButton);
    buttons->addWidget(searchButton);
    buttons->addWidget(m_back);
    buttons->addWidget(helpButton);
    buttons->addStretch(1);

    m_tabs = new QTabWidget;
    m_contents = new QListWidget;
    m_contents->setObjectName(QStringLiteral("contenido"));
    m_tabs->addTab(m_contents, QStringLiteral("Contenido"));

    m_searchPage = new QWidget;
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("buscar"));
    m_search->setClearButtonEnabled(true);
    m_keywords = new QListWidget;
    m_keywords->setObjectName(QStringLiteral("palabras"));
    auto* showButton = new QPushButton(QStringLiteral("&Mostrar"));
    showButton->setAutoDefault(false);
    auto* searchLayout = new QVBoxLayout(m_searchPage);
    auto* fieldLabel = new QLabel(QStringLiteral("&Escriba las primeras letras de la palabra buscada:"));
    fieldLabel->setBuddy(m_search);
    fieldLabel->setWordWrap(true);
    searchLayout->addWidget(fieldLabel);
    searchLayout->addWidget(m_search);
    auto* listLabel = new QLabel(QStringLiteral("Seleccione una &palabra clave y pulse Intro:"));
    listLabel->setBuddy(m_keywords);
    listLabel->setWordWrap(true);
    searchLayout->addWidget(listLabel);
    searchLayout->addWidget(m_keywords, 1);
    searchLayout->addWidget(showButton, 0, Qt::AlignRight);
    m_tabs->addTab(m_searchPage, QStringLiteral("Buscar"));

    m_browser = new QTextBrowser;
    m_browser->setObjectName(QStringLiteral("tema"));
    m_browser->setOpenLinks(false);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(m_tabs);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({330, 570});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(splitter, 1);
    resize(920, 620);

    connect(contentsButton, &QPushButton::clicked, this, &HelpViewer::showContents);
    connect(searchButton, &QPushButton::clicked, this, [this] { showSearch(m_search->text()); });
    connect(m_back, &QPushButton::clicked, this, &HelpViewer::goBack);
    connect(helpButton, &QPushButton::clicked, this, &HelpViewer::showHelpOnHelp);
    connect(showButton, &QPushButton::clicked, this, &HelpViewer::chooseCurrentKeyword);
    connect(m_contents, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item)
            showTopic(item->data(kTopicRole).toInt());
    });
    connect(m_search, &QLineEdit::textChanged, this, &HelpViewer::filterKeywords);
    connect(m_search, &QLineEdit::returnPressed, this, &HelpViewer::chooseCurrentKeyword);
    connect(m_keywords, &QListWidget::itemActivated, this, &HelpViewer::chooseKeyword);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpViewer::followLink);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    // Up and down in the search field move through the keyword list.
    m_search->installEventFilter(this);
}

namespace {

// The viewer shared by the calls without an owner.
QPointer<HelpViewer>& unownedViewer()
{
    static QPointer<HelpViewer> viewer;
    return viewer;
}

} // namespace

HelpViewer* HelpViewer::viewerOf(QWidget* owner)
{
    if (!owner)
        return unownedViewer();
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
    const qint64 time = info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1;
    const qint64 size = info.exists() ? info.size() : -1;
    if (!viewer || !info.exists() || viewer->m_path != helpFile || viewer->m_fileTime != time
        || viewer->m_fileSize != size) {
        HelpFile file = HelpFile::load(helpFile); // throws when unreadable
        if (!viewer) {
            viewer = new HelpViewer(owner);
            if (!owner)
                unownedViewer() = viewer;
        }
        viewer->setFile(helpFile, std::move(file));
        viewer->m_fileTime = time;
        viewer->m_fileSize = size;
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
    default:
        viewer->showContents();
        break;
    }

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
    m_path = path;
    m_file = std::move(file);
    if (m_file.indexOfId(HelpFile::kContentsId) < 0)
        m_file.addTopic(generatedContents(m_file));
    if (m_file.indexOfId(HelpFile::kHelpOnHelpId) < 0)
        m_file.addTopic(builtInHelpOnHelp());
    m_current = -1;
    m_history.clear();
    m_back->setEnabled(false);
    fillLists();
}

void HelpViewer::fillLists()
{
    {
        const QSignalBlocker block(m_contents);
        m_contents->clear();
        const QList<HelpTopic>& topics = m_file.topics();
        for (int i = 0; i < topics.size(); ++i) {
            auto* item = new QListWidgetItem(topics.at(i).title, m_contents);
            item->setData(kTopicRole, i);
        }
    }
    m_keywords->clear();
    for (const QString& keyword : m_file.keywords()) {
        const QList<int> topics = m_file.topicsForKeyword(keyword);
        for (int index : topics) {
            // A keyword of several topics is listed once for each, with the
            // topic's title after it.
            const QString text = topics.size() == 1
                ? keyword
                : QStringLiteral("%1 (%2)").arg(keyword, m_file.topics().at(index).title);
            auto* item = new QListWidgetItem(text, m_keywords);
            item->setData(kTopicRole, index);
            item->setData(kKeyRole, HelpFile::foldKey(keyword));
        }
    }
    filterKeywords(m_search->text());
}

void HelpViewer::showTopic(int index, bool remember)
{
    if (index < 0 || index >= m_file.topics().size())
        return;
    if (remember && m_current >= 0 && m_current != index)
        m_history.append(m_current);
    m_current = index;
    const HelpTopic& topic = m_file.topics().at(index);
    m_browser->setHtml(QStringLiteral("<h2>%1</h2>\n%2").arg(topic.title.toHtmlEscaped(), topic.body));
    {
        const QSignalBlocker block(m_contents);
        m_contents->setCurrentRow(index);
    }
    m_back->setEnabled(!m_history.isEmpty());
}

void HelpViewer::showContext(int context)
{
    const int index = m_file.indexOfContext(context);
    if (index < 0) {
        showContents();
        return;
    }
    m_tabs->setCurrentWidget(m_contents);
    showTopic(index);
}

void HelpViewer::showContents()
{
    m_tabs->setCurrentWidget(m_contents);
    showTopic(m_file.indexOfId(HelpFile::kContentsId));
}

void HelpViewer::showHelpOnHelp()
{
    m_tabs->setCurrentWidget(m_contents);
    showTopic(m_file.indexOfId(HelpFile::kHelpOnHelpId));
}

void HelpViewer::showSearch(const QString& keyword)
{
    if (m_current < 0)
        showTopic(m_file.indexOfId(HelpFile::kContentsId));
    m_tabs->setCurrentWidget(m_searchPage);
    m_search->setText(keyword);
    filterKeywords(keyword);
    m_search->setFocus();
    m_search->selectAll();
}

void HelpViewer::goBack()
{
    if (m_history.isEmpty())
        return;
    showTopic(m_history.takeLast(), false);
}

void HelpViewer::filterKeywords(const QString& text)
{
    const QString key = HelpFile::foldKey(text);
    QListWidgetItem* first = nullptr;
    for (int row = 0; row < m_keywords->count(); ++row) {
        QListWidgetItem* item = m_keywords->item(row);
        const bool match = item->data(kKeyRole).toString().startsWith(key);
        item->setHidden(!match);
        if (match && !first)
            first = item;
    }
    m_keywords->setCurrentItem(first);
    if (first)
        m_keywords->scrollToItem(first, QAbstractItemView::PositionAtTop);
}

void HelpViewer::chooseKeyword(QListWidgetItem* item)
{
    if (item && !item->isHidden())
        showTopic(item->data(kTopicRole).toInt());
}

void HelpViewer::chooseCurrentKeyword()
{
    QListWidgetItem* item = m_keywords->currentItem();
    if (!item || item->isHidden()) {
        item = nullptr;
        for (int row = 0; row < m_keywords->count() && !item; ++row) {
            if (!m_keywords->item(row)->isHidden())
                item = m_keywords->item(row);
        }
    }
    chooseKeyword(item);
}

void HelpViewer::followLink(const QUrl& url)
{
    if (url.scheme() == kTopicScheme) {
        const int index = m_file.indexOfId(url.path());
        if (index >= 0)
            showTopic(index);
    } else if (url.scheme().isEmpty() && url.hasFragment()) {
        m_browser->scrollToAnchor(url.fragment());
    }
}

bool HelpViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            QCoreApplication::sendEvent(m_keywords, event);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

int HelpViewer::currentContext() const
{
    if (m_current < 0)
        return kContentsContext;
    const HelpTopic& topic = m_file.topics().at(m_current);
    if (topic.context >= 0)
        return topic.context;
    if (topic.id == HelpFile::kContentsId)
        return kContentsContext;
    if (topic.id == HelpFile::kHelpOnHelpId)
        return kHelpOnHelpContext;
    return kNamedTopicContext;
}

QString HelpViewer::currentTopicId() const
{
    return m_current < 0 ? QString() : m_file.topics().at(m_current).id;
}

QString HelpViewer::currentTitle() const
{
    return m_current < 0 ? QString() : m_file.topics().at(m_current).title;
}

bool HelpViewer::searchVisible() const
{
    return isVisible() && m_keywords->isVisibleTo(this);
}

QString HelpViewer::searchText() const
{
    return m_search->text();
}

QStringList HelpViewer::visibleKeywords() const
{
    QStringList result;
    for (int row = 0; row < m_keywords->count(); ++row) {
        if (!m_keywords->item(row)->isHidden())
            result.append(m_keywords->item(row)->text());
    }
    return result;
}

} // namespace limdet
