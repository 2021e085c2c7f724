// What a child window knows of the window that holds it: the open study,
// its modified mark, the command events, the gate before a study command
// and the rule of the last child window. The main window implements it; the
// study, results, report and print windows see only this.
#pragma once

#include "ui/command_states.h"

#include <memory>
#include <string>

class QMenu;
class QWidget;

namespace limdet {

class StudyView;

class StudyHost {
public:
    virtual ~StudyHost() = default;

    // The study open now, read from its window's controls whenever it is
    // asked for a text; nullptr while no study window is open.
    virtual std::unique_ptr<StudyView> currentStudy() const = 0;

    // The decimal separator the numbers of the open study are read and
    // shown with, by every calculation of it (results, report, analysis,
    // printing): the regional one for a study typed here; for a study
    // opened from a file, the one its numbers are written with, decided
    // once when it was opened. The regional one while no study is open.
    virtual std::string decimalSeparator() const = 0;

    // The study has changes that were not saved (shown on the status bar).
    virtual bool isModified() const = 0;
    virtual void setModified(bool modified) = 0;

    // Sets the commands as the state table says after `event`.
    virtual void applyCommandEvent(CommandEvent event) = 0;

    // The gate before save, results, report and printing: true when the
    // study's counts are complete; otherwise the analyst has been told why
    // and the focus is on the field to correct.
    virtual bool checkStudyComplete() = 0;

    // Save as the closing question runs it: true when the study was written.
    virtual bool saveStudy() = 0;

    // The detection and quantification results of the open study.
    virtual void showResults() = 0;

    // A menu outside the menu bar (the grid's popup) reports its hints and
    // highlights disabled items like the program's menus.
    virtual void watchMenu(QMenu* menu) = 0;

    // Called by a results, report or analysis window as it closes: the last
    // child window to close returns the commands to the state without a study.
    virtual void childWindowClosing(const QWidget* closing) = 0;

    // Called by the study window as it closes.
    virtual void studyWindowClosing(const QWidget* closing) = 0;
};

} // namespace limdet
