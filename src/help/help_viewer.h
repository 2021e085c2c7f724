// The help viewer: shows topics of the program's help file (AYUDA8B.HLP).
// The main window reaches it with itself as owner, the help file and a
// command, as a help engine is called: contents, keyword search, help on
// help, or the topic of a help context number.
//
// The viewer is a top-level window with a "Contenido" tab (the list of all
// topics), a "Buscar" tab (a keyword field and the keyword list: typing
// filters the list by the beginning of the keyword, without regard to case
// or accents; Enter, a double click or a click on a keyword shows its topic)
// and the topic itself, whose links lead to other topics. "Atrás" goes back
// to the topic shown before.
#pragma once

#include "help/help_file.h"

#include <QList>
#include <QString>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class QUrl;

namespace limdet {

enum class HelpCommand {
    Context = 1,        // topic of a help context number
    Contents = 3,       // table of contents
    HelpOnHelp = 4,     // how to use the help viewer
    PartialKey = 0x105, // keyword search, the keyword given (may be empty)
};

// Where the program finds its help file: helpFileLocation() of the
// program's own folder.
QString helpFilePath();

class HelpViewer : public QWidget {
    Q_OBJECT
public:
    // currentContext() of the pages that have no context number.
    static constexpr int kContentsContext = -1;
    static constexpr int kHelpOnHelpContext = -2;
    static constexpr int kNamedTopicContext = -3; // any other named page

    // Runs a help command; the viewer window of `owner` is created on first
    // use and reused afterwards (shown again if it was closed, raised and
    // activated). A viewer with an owner is a window of its own that is
    // destroyed with its owner; all calls without an owner share one viewer.
    //
    // Context shows the topic of `context`; a context number that the file
    // does not have shows the contents page. Contents shows the contents
    // page, HelpOnHelp the page on how to use the help. PartialKey opens the
    // "Buscar" tab with `keyword` in the field and the keyword list filtered
    // by it (every keyword for an empty one); the topic shown stays as it was
    // (the contents page for a new viewer).
    //
    // The help file is read on the first call and again whenever its path or
    // modification time changes. When it cannot be read (missing, unreadable,
    // or without any topic) invoke throws std::runtime_error with a Spanish
    // message naming the path, e.g. "No se encontró el archivo de ayuda
    // "/ruta/AYUDA8B.HLP"." (UTF-8 in what()), for the program's error box;
    // it then returns nothing, and a viewer already open stays as it was.
    // It never returns nullptr.
    static HelpViewer* invoke(QWidget* owner, const QString& helpFile, HelpCommand command, int context = 0,
                              const QString& keyword = QString());

    // What the viewer shows now, for tests: the topic's context number (or
    // one of the k...Context values above), its id and title, the search
    // field's text and the keyword list's visibility.
    int currentContext() const;
    QString currentTopicId() const;
    QString currentTitle() const;
    bool searchVisible() const;
    QString searchText() const;
    // The keyword list's entries not filtered out, top to bottom.
    QStringList visibleKeywords() const;
    QString helpFile() const { return path_; }
    const HelpFile& file() const { return file_; }

    // The viewer's controls, for tests.
    QTextBrowser* browser() const { return browser_; }
    QListWidget* contentsList() const { return contents_; }
    QLineEdit* searchField() const { return search_; }
    QListWidget* keywordList() const { return keywords_; }
    QPushButton* backButton() const { return back_; }

public slots:
    void showContents();
    void showHelpOnHelp();
    void showSearch(const QString& keyword = QString());
    void goBack();

private:
    explicit HelpViewer(QWidget* owner);
    static HelpViewer* viewerOf(QWidget* owner);

    void setFile(const QString& path, HelpFile file);
    void fillLists();
    void showTopic(int index, bool remember = true);
    void showContext(int context);
    void filterKeywords(const QString& text);
    void chooseKeyword(QListWidgetItem* item);
    void chooseCurrentKeyword();
    void followLink(const QUrl& url);
    bool eventFilter(QObject* watched, QEvent* event) override;

    QString path_;
    qint64 fileTime_ = -1; // modification time (ms since epoch) when read
    qint64 fileSize_ = -1;
    HelpFile file_;
    int current_ = -1;   // index into file_.topics()
    QList<int> history_; // topics shown before the current one

    QTabWidget* tabs_ = nullptr;
    QWidget* searchPage_ = nullptr;
    QListWidget* contents_ = nullptr;
    QLineEdit* search_ = nullptr;
    QListWidget* keywords_ = nullptr;
    QTextBrowser* browser_ = nullptr;
    QPushButton* back_ = nullptr;
};

} // namespace limdet
