// The main window: a multiple-document frame with the menu bar, the speed
// bar, the three-panel status bar, and the dispatch of every command.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include "command_states.h"
#include "detection.h"
#include "splash.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolButton;

namespace limdet {


class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);

    // The splash window whose timer starts when this window becomes active.
    void setSplash(TFshow* splash) { splash_ = splash; }

    // Command states, by control name (menu, menu item or speed button).
    void setControlEnabled(const QString& name, bool enabled);
    bool controlEnabled(const QString& name) const;
    bool controlVisible(const QString& name) const;

    // The study's modified marker and the hint line.
    QString estado() const;
    void setEstado(const QString& text);
    QString statusLine() const;

    QMdiArea* mdiArea() const { return mdiArea_; }
    QMdiSubWindow* addChildWindow(QWidget* child);
    // Sizes a child window so that its client area has `size`.
    void setClientSize(QMdiSubWindow* sub, const QSize& size);
    // Takes a child window's present size as the one Cascade gives it back.
    static void keepChildWindowSize(QMdiSubWindow* sub);
    // Places a new results or report window one title bar below and to the
    // right of the other child windows, inside the client area.
    void placeNewChildWindow(QMdiSubWindow* sub);
    // The data-entry window, while one is open (at most one exists).
    QWidget* dataEntryWindow() const;
    QMdiSubWindow* adoptDataEntryWindow(QWidget* window);

    // The study window, when the data-entry window is one (tests may adopt
    // a plain widget in its place).
    class TFinforma* studyWindow() const;
    // Called by the data-entry window as it closes.
    void releaseDataEntryWindow(QWidget* window);

    // Hint handler: the long part of the current hint on the status line.
    void ShowHint(const QString& hint);
    // Menus outside the menu bar (the data grid's popup) report their hints here.
    void watchMenu(QMenu* menu);

    // The gate before save, results, report and printing: sets
    // studyIncomplete when a count is missing or out of range, after telling
    // the analyst and putting the focus on the field to correct.
    void CheckStudyComplete();
    bool studyIncomplete = false;

    // Save as the closing question runs it: true when the study was written.
    bool saveStudy();
    bool saveStudyAs();

    // The path Save writes to, shared by the windows opened one after another.
    QString currentFileName() const { return currentFileName_; }

    // The print dialogs, created once with the main window.
    // The print dialogs, made when first asked for.
    class TFoprt1* laserDialog() const;
    class TFoprt* deskJetDialog() const;
    class TFOPPRT* printerTypeDialog() const;

    // The result record of the results and report commands.
    const DetectionResult& detectionResult() const { return result_; }

public slots:
    void FileNew();
    void FileOpen();
    void FileSave();
    void FileSaveAs();
    void FilePrint();
    void PrintLasserClick();
    void mnudunetClick();
    void mnuvalidacionClick();
    void mnuinformeClick();
    void mnucloseClick();
    void FileExit();
    void WindowTile();
    void WindowCascade();
    void HelpContents();
    void HelpSearch();
    void HelpHowToUse();
    void HelpAbout();
    void mnuoprtClick();

    // The help topic of a help context number.
    void showHelpContext(int context);
    // F1 on `target`: the topic of the highlighted menu item or of the open
    // menu, of the control or its window, or else the contents.
    void contextHelp(QWidget* target);
    // Ctrl+F4: closes the active child window through its close query.
    void closeActiveChildWindow();

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormActivate();
    void buildMenus();
    void buildSpeedBar(QWidget* bar);
    QWidget* buildStatusBar();
    void connectCommand(QAction* action, void (TMainForm::*handler)());

    QMdiArea* mdiArea_ = nullptr;
    QLabel* statusLine_ = nullptr;
    QLabel* paneld_ = nullptr;
    QLabel* estado_ = nullptr;
    QHash<QString, QAction*> actions_;  // menu items, and speed buttons by their shared action
    QHash<QString, QMenu*> menus_;
    QHash<QString, QToolButton*> buttons_;
    QPointer<QWidget> dataEntry_;
    void writeStudy(const QString& path);
    // Shows a new or opened study's window with the commands of `column`
    // and its first focus.
    void showStudyWindow(class TFinforma* form, StateColumn column);

    QPointer<TFshow> splash_;
    QString currentFileName_ = QStringLiteral("Nuevo");
    void ensurePrintDialogs() const;
    mutable TFoprt1* foprt1_ = nullptr;
    mutable TFoprt* foprt_ = nullptr;
    mutable TFOPPRT* fopprt_ = nullptr;
    DetectionResult result_;
    class QStyle* menuStyle_ = nullptr;
};

} // namespace limdet
