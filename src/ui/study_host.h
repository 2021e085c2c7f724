// What a child window knows of the window that holds it: the open study and
// its document, the command events and the gate before a study command. The
// main window implements it; the study, results, report and print windows
// see only this. It learns of their closing by watching them: they tell it
// nothing.
#pragma once

#include "ui/command_states.h"

#include <QtGlobal>

#include <memory>
#include <string>

class QMenu;

namespace limdet {

class StudyDocument;
class StudyView;

class StudyHost {
public:
    virtual ~StudyHost() = default;

    // The study open now, read from its window's controls whenever it is
    // asked for a text; nullptr while no study window is open.
    virtual std::unique_ptr<StudyView> currentStudy() const = 0;

    // The document of the open study; nullptr while no study window is open.
    virtual StudyDocument* studyDocument() const = 0;

    // The decimal separator the numbers of the open study are read and
    // shown with, by every calculation of it (results, report, analysis,
    // printing): its document's (StudyDocument::decimalSeparator); the
    // regional one while no study is open.
    virtual std::string decimalSeparator() const = 0;

    // Sets the commands as the state table says after `event`.
    virtual void applyCommandEvent(CommandEvent event) = 0;

    // The gate before save, results, report and printing: true when the
    // study's counts are complete; otherwise the analyst has been told why
    // and the focus is on the field to correct.
    virtual bool checkStudyComplete() = 0;

    // Save as the File menu runs it, for the closing question: true when
    // the study was written.
    virtual bool saveStudy() = 0;

    // The detection and quantification results of the open study.
    virtual void showResults() = 0;

    // Version `number` of the lab archive's study `study` in the study
    // window, read-only (results, report, analysis and printing work on
    // it), captioned with the study and version; refused with a message
    // while another study is open.
    virtual void openArchivedVersion(qint64 study, qint64 number) = 0;

    // A menu outside the menu bar (the grid's popup) reports its hints and
    // highlights disabled items like the program's menus.
    virtual void watchMenu(QMenu* menu) = 0;
};

} // namespace limdet
