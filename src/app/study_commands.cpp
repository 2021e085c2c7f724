#include "app/study_commands.h"

#include "app/main_window.h"
#include "app/study_file_writer.h"
#include "core/completeness.h"
#include "core/regional_separator.h"
#include "print/deskjet_print_dialog.h"
#include "print/laser_print_dialog.h"
#include "print/printer_type_dialog.h"
#include "ui/child_window_layout.h"
#include "ui/help_context.h"

#include "app/validation_plugin.h"
#include "core/errors.h"
#include "core/file_separator.h"
#include "core/report_text.h"
#include "core/result_format.h"
#include "core/result_notes.h"
#include "core/study_file.h"
#include "core/study_file_disk.h"
#include "core/validation_report.h"
#include "entry/study_entry_window.h"
#include "entry/widget_study_view.h"
#include "results/report_window.h"
#include "results/results_window.h"
#include "ui/analysis_window_factory.h"
#include "ui/interaction.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

namespace limdet {

namespace {

const QString kNewDocument = QStringLiteral("Nuevo");

// The busy cursor while a study file is read or written, restored on every
// way out.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

FileDialogOptions studyFileDialog(const QString& title)
{
    FileDialogOptions options;
    options.title = title;
    options.filter = QCoreApplication::translate("StudyCommands", "Nolvir v.w. 3.0 (*.w8b)");
    options.defaultSuffix = QStringLiteral("w8b");
    return options;
}

} // namespace

StudyCommands::StudyCommands(MainWindow& window) : window_(window) {}

void StudyCommands::newStudy()
{
    window_.setModified(false);
    showStudyWindow(new StudyEntryWindow(&window_), CommandEvent::NewStudy);
}

void StudyCommands::addResultWindow(QWidget* window, const QSize& clientSize)
{
    QMdiSubWindow* sub = window_.addChildWindow(window);
    window_.setClientSize(sub, clientSize);
    window_.placeNewChildWindow(sub);
}

void StudyCommands::showStudyWindow(StudyEntryWindow* form, CommandEvent event)
{
    setHelpContext(form, 2);
    QMdiSubWindow* sub = window_.adoptDataEntryWindow(form);
    window_.setClientSize(sub, QSize(691, 382));
    window_.applyCommandEvent(event);
    window_.mdiArea()->setActiveSubWindow(sub);
    form->enterFirstField();
}

void StudyCommands::openStudy()
{
    FileDialogOptions options = studyFileDialog(QCoreApplication::translate("StudyCommands", "Abrir Documento"));
    options.mustExist = true;
    const std::optional<QString> chosen = interaction().openFileName(&window_, options);
    if (!chosen)
        return;
    BusyCursor busy;
    const QString path = QDir::toNativeSeparators(QFileInfo(*chosen).absoluteFilePath());

    // The file is read and checked before the window exists, so a file that
    // cannot be read leaves no window behind and the commands as they were.
    // Only a regular file of a study's size is read, and nothing waits on
    // a pipe or device (readStudyFile).
    const StudyRecord study = readStudyFile(QFile::encodeName(path).toStdString(), path.toStdString());
    // Its numbers are read with the separator they are written with, as on
    // the PC that typed them; a file that mixes both is refused here.
    const std::string separator = separatorOfStudy(study, regionalDecimalSeparatorOfSystem());

    auto* form = new StudyEntryWindow(&window_);
    // The caption is the file's path, as the decoded study names it.
    form->showOpenedStudy(study, separator);
    currentFileName_ = path;
    showStudyWindow(form, CommandEvent::StudyOpened);
}

// Only a study the analyst typed is written, once its counts are complete:
// an opened study is read-only, and its file stays as it is.
bool StudyCommands::mayWriteStudy()
{
    const StudyEntryWindow* form = window_.studyWindow();
    return form && !form->isReadOnlyStudy() && window_.checkStudyComplete();
}

bool StudyCommands::save()
{
    if (!mayWriteStudy())
        return false;
    if (window_.studyWindow()->windowTitle() == kNewDocument) {
        currentFileName_ = kNewDocument;
        return saveAs();
    }
    writeStudy(currentFileName_);
    return true;
}

bool StudyCommands::saveAs()
{
    if (!mayWriteStudy())
        return false;
    FileDialogOptions options = studyFileDialog(QCoreApplication::translate("StudyCommands", "Guardar como"));
    options.initialName = currentFileName_;
    options.overwritePrompt = true;
    const std::optional<QString> chosen = interaction().saveFileName(&window_, options);
    if (!chosen)
        return false;
    QString path = QDir::toNativeSeparators(QFileInfo(*chosen).absoluteFilePath());
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".w8b");
    currentFileName_ = path;
    writeStudy(path);
    window_.studyWindow()->setWindowTitle(path);
    return true;
}

void StudyCommands::writeStudy(const QString& path)
{
    BusyCursor busy;
    // The whole file is made first: a count that does not convert or a text
    // the code page cannot hold stops here, before the file is touched.
    writeStudyFileReplacing(path, encodeStudyFile(WidgetStudyView(*window_.studyWindow())));
    window_.setModified(false);
}

// The notes below the results and the report: what in the results means
// less than it seems, and the separator an opened study's numbers were read
// with when it is not the analyst's.
std::vector<std::string> StudyCommands::resultNotes(const std::string& reading, const std::string& shown) const
{
    std::vector<std::string> notes = detectionNotes(result_, shown);
    if (reading != shown)
        notes.push_back(separatorNotice(reading, shown));
    return notes;
}

void StudyCommands::showResults()
{
    if (!window_.checkStudyComplete())
        return;
    StudyEntryWindow* form = window_.studyWindow();
    const std::string reading = window_.decimalSeparator();
    const std::string shown = regionalDecimalSeparatorOfSystem();
    ComputeDetection(WidgetStudyView(*form), reading, result_);
    auto* window = new ResultsWindow(&window_);
    addResultWindow(window, QSize(540, 291));
    // The notes on results that mean less than they seem go below the 20 lines.
    std::vector<std::string> lines = resultsWindowLines(result_, form->unitsEdit->text().toStdString(), shown);
    const std::vector<std::string> notes = resultNotes(reading, shown);
    lines.insert(lines.end(), notes.begin(), notes.end());
    window->appendLines(lines);
}

// The validation analysis of the study as the window shows it now, beside
// the results: the same refusals, the same numbers. A study has one
// analysis window: the command raises it while it shows the study as it is,
// and replaces it once the study has changed. It names the study's file
// and closes with the study.
void StudyCommands::showValidationAnalysis()
{
    if (!window_.checkStudyComplete())
        return;
    StudyEntryWindow* form = window_.studyWindow();
    // Read with the separator the study's numbers use, shown with the analyst's.
    const std::string reading = window_.decimalSeparator();
    ValidationAnalysis analysis = AnalyseValidation(WidgetStudyView(*form), reading);
    const std::string separator = regionalDecimalSeparatorOfSystem();
    ValidationStudyHeading heading{form->methodEdit->text(), form->analystEdit->text(),  form->dateEdit->text(),
                                   form->unitsEdit->text(),  form->propertyEdit->text(), form->windowTitle()};
    if (reading != separator)
        heading.readingNotice = QString::fromStdString(separatorNotice(reading, separator));
    QStringList shown{heading.method, heading.analyst, heading.date, heading.units, heading.property};
    for (const std::string& line : validationAnalysisLines(analysis, heading.units.toStdString(), separator))
        shown << QString::fromStdString(line);
    const char* const kShownStudy = "shownStudy";
    for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList()) {
        const QWidget* open = sub->widget();
        if (!open || open->objectName() != QLatin1String("Fvalidacion") || sub->isHidden())
            continue;
        if (open->property(kShownStudy).toStringList() == shown) {
            if (sub->isMinimized())
                sub->showNormal();
            window_.mdiArea()->setActiveSubWindow(sub);
            return;
        }
        sub->close();
    }
    QWidget* window = makeValidationWindow(&window_, &window_, std::move(analysis), std::move(heading), separator);
    if (!window)
        return;
    window->setProperty(kShownStudy, shown);
    addResultWindow(window, QSize(860, 600));
    auto* sub = static_cast<QMdiSubWindow*>(window->parentWidget());
    QObject::connect(form, SIGNAL(windowTitleChanged(QString)), window, SLOT(setStudyDocument(QString)));
    // After the study window is gone, in its own turn of the event loop.
    QObject::connect(form, &QObject::destroyed, sub, &QWidget::close, Qt::QueuedConnection);
}

void StudyCommands::showReport()
{
    if (!window_.checkStudyComplete())
        return;
    StudyEntryWindow* form = window_.studyWindow();
    auto* window = new ReportWindow(&window_);
    addResultWindow(window, QSize(640, 420));
    // A count that does not convert or a calculation fault leaves the
    // window with the lines written so far.
    const std::string reading = window_.decimalSeparator();
    const std::string shown = regionalDecimalSeparatorOfSystem();
    try {
        buildReport(WidgetStudyView(*form), reading, shown, result_,
                    [window](const std::string& line) { window->appendLine(line); });
    } catch (...) {
        window->showFromTop();
        throw;
    }
    // Below the last line, after a blank one.
    const std::vector<std::string> notes = resultNotes(reading, shown);
    if (!notes.empty())
        window->appendLine("");
    for (const std::string& note : notes)
        window->appendLine(note);
    window->showFromTop();
}

// The print dialogs (laser options, printer type and margin, DeskJet
// options) are made together when a print command first needs one, then
// kept hidden between uses so their choices last for the run. Making them
// at start-up would open the print system before the first window shows.
void StudyCommands::ensurePrintDialogs() const
{
    if (laser_)
        return;
    laser_ = new LaserPrintDialog(&window_, &window_);
    printerType_ = new PrinterTypeDialog(&window_);
    deskJet_ = new DeskJetPrintDialog(&window_, printerType_, &window_);
    printerType_->setPrintDialogs(deskJet_, laser_);
}

LaserPrintDialog* StudyCommands::laserDialog() const
{
    ensurePrintDialogs();
    return laser_;
}

DeskJetPrintDialog* StudyCommands::deskJetDialog() const
{
    ensurePrintDialogs();
    return deskJet_;
}

PrinterTypeDialog* StudyCommands::printerTypeDialog() const
{
    ensurePrintDialogs();
    return printerType_;
}

namespace {
void showPrintDialog(QDialog* dialog)
{
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}
} // namespace

void StudyCommands::printLaser()
{
    if (window_.checkStudyComplete())
        showPrintDialog(laserDialog());
}

// The DeskJet path: its menu item and speed button are hidden, so this does
// not run in normal use (see print/deskjet_print_dialog.h for why it is kept).
void StudyCommands::printDeskJet()
{
    if (window_.checkStudyComplete())
        showPrintDialog(deskJetDialog());
}

// No menu item or button runs this in normal use (see
// print/printer_type_dialog.h for why it is kept).
void StudyCommands::choosePrinterType() { interaction().execDialog(*printerTypeDialog()); }

} // namespace limdet
