// The commands on the study: New, Open, Save, Save As, the results, report
// and validation-analysis windows and the print dialogs. Owned by the main
// window, which dispatches its menu items and speed buttons here.
#pragma once

#include "core/detection.h"
#include "ui/command_states.h"

#include <QString>

#include <string>
#include <vector>

class QSize;
class QWidget;

namespace limdet {

class DeskJetPrintDialog;
class LaserPrintDialog;
class MainWindow;
class PrinterTypeDialog;
class StudyEntryWindow;

class StudyCommands {
public:
    explicit StudyCommands(MainWindow& window);

    void newStudy();
    void openStudy();
    // True when the study was written.
    bool save();
    bool saveAs();
    void showResults();
    void showValidationAnalysis();
    void showReport();
    void printLaser();
    void printDeskJet();
    void choosePrinterType();

    // The path Save writes to, shared by the windows opened one after another.
    QString currentFileName() const { return currentFileName_; }
    // The result record of the results and report commands.
    const DetectionResult& detectionResult() const { return result_; }

    // The print dialogs, made when first asked for.
    LaserPrintDialog* laserDialog() const;
    DeskJetPrintDialog* deskJetDialog() const;
    PrinterTypeDialog* printerTypeDialog() const;

private:
    // Shows a new or opened study's window with the commands of `event`
    // and its first focus.
    void showStudyWindow(StudyEntryWindow* form, CommandEvent event);
    bool mayWriteStudy();
    void writeStudy(const QString& path);
    // A new results, report or analysis window with a client area of
    // `clientSize`, one title bar below and right of the others.
    void addResultWindow(QWidget* window, const QSize& clientSize);
    void ensurePrintDialogs() const;
    std::vector<std::string> resultNotes(const std::string& reading, const std::string& shown) const;

    MainWindow& window_;
    QString currentFileName_ = QStringLiteral("Nuevo");
    DetectionResult result_;
    mutable LaserPrintDialog* laser_ = nullptr;
    mutable DeskJetPrintDialog* deskJet_ = nullptr;
    mutable PrinterTypeDialog* printerType_ = nullptr;
};

} // namespace limdet
