// The one main window of a widget test: the scripted dialogs installed
// before the window exists, the window shown (and active, where the test
// follows the focus), a temporary folder for study files; on tear-down the
// study's changes are dropped, so no closing question is asked, and
// everything is freed in the reverse order.
#pragma once

#include "app/main_window.h"
#include "entry/string_grid.h"
#include "fake_interaction.h"
#include "file_bytes.h"
#include "worked_example_window.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace limdet::testing {

class MainWindowFixture {
protected:
    // Call from the test's init(); false when the window never became active.
    [[nodiscard]] bool openMainWindow(QSize size = QSize(1200, 900), bool waitUntilActive = true)
    {
        fake_ = std::make_unique<ScopedFakeInteraction>();
        main_ = std::make_unique<MainWindow>();
        dir_ = std::make_unique<QTemporaryDir>();
        main_->resize(size);
        main_->show();
        if (!waitUntilActive)
            return true;
        main_->activateWindow();
        return QTest::qWaitForWindowActive(main_.get());
    }

    // Call from the test's cleanup().
    void closeMainWindow()
    {
        if (main_)
            main_->setModified(false);
        main_.reset();
        fake_.reset();
        dir_.reset();
    }

    // Clicks the speed button `name`; false when it is missing or disabled.
    [[nodiscard]] bool clickButton(const char* name)
    {
        auto* button = main_->findChild<QToolButton*>(QString::fromLatin1(name));
        if (!button || !button->isEnabled())
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }

    // The worked example typed in a new window, its data grid entered (which
    // makes Save available) and saved with the speed button at `path`;
    // nullptr when no study window opened.
    StudyEntryWindow* savedWorkedExample(const QString& path)
    {
        if (!clickButton("spdnuevo") || !main_->studyWindow())
            return nullptr;
        StudyEntryWindow* f = main_->studyWindow();
        fillWorkedExample(f);
        f->responsesGrid->setFocus();
        (*fake_)->fileAnswers = {path};
        return clickButton("spdguardar") ? f : nullptr;
    }

    std::unique_ptr<ScopedFakeInteraction> fake_;
    std::unique_ptr<MainWindow> main_;
    std::unique_ptr<QTemporaryDir> dir_;
};

// The modified mark as the analyst reads it on the status bar.
inline QString modifiedMark(const MainWindow& window)
{
    const auto* panel = window.findChild<QLabel*>(QStringLiteral("estado"));
    return panel ? panel->text() : QStringLiteral("(no estado panel)");
}

// A new study with the worked example filled in, as the analyst leaves it.
inline StudyEntryWindow* newWorkedExample(MainWindow& window)
{
    window.newStudy();
    StudyEntryWindow* study = window.studyWindow();
    if (study)
        fillWorkedExample(study);
    return study;
}

// The worked example as an analyst of this PC saves it (with its decimal
// separator), written to `path` and opened from there with Open; nullptr
// when it did not open.
inline StudyEntryWindow* openWorkedExample(MainWindow& window, ScopedFakeInteraction& fake, const QString& path)
{
    if (!writeBytes(path, workedExampleFileTypedHere()))
        return nullptr;
    fake->fileAnswers = {path};
    window.openStudy();
    return window.studyWindow();
}

} // namespace limdet::testing
