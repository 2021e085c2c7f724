// The main window's commands on the study: Open, Save, Save As, and the
// results and report windows.
#include "main_form.h"

#include "command_states.h"
#include "errors.h"
#include "finfo.h"
#include "finforma.h"
#include "frminforme.h"
#include "interaction.h"
#include "report_text.h"
#include "result_format.h"
#include "study_file.h"
#include "study_file_disk.h"
#include "validation_window.h"
#include "widget_study_view.h"

#include <QApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSaveFile>

#include <algorithm>
#include <chrono>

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
    options.filter = QStringLiteral("Nolvir v.w. 3.0 (*.w8b)");
    options.defaultSuffix = QStringLiteral("w8b");
    return options;
}

} // namespace

void TMainForm::FileOpen()
{
    FileDialogOptions options = studyFileDialog(QStringLiteral("Abrir Documento"));
    options.mustExist = true;
    const std::optional<QString> chosen = interaction().openFileName(this, options);
    if (!chosen)
        return;
    BusyCursor busy;
    const QString path = QDir::toNativeSeparators(QFileInfo(*chosen).absoluteFilePath());

    // The file is read and checked before the window exists, so a file that
    // cannot be read leaves no window behind and the commands as they were.
    // Only a regular file of a study's size is read, and nothing waits on
    // a pipe or device (readStudyFile).
    const StudyRecord study = readStudyFile(QFile::encodeName(path).toStdString(), path.toStdString());

    auto* form = new TFinforma(this);
    // The caption is the file's path, as the decoded study names it.
    form->loadStudy(study);
    currentFileName_ = path;
    form->setReadOnlyStudy();
    showStudyWindow(form, StateColumn::C);
}

void TMainForm::FileSave() { saveStudy(); }
void TMainForm::FileSaveAs() { saveStudyAs(); }

bool TMainForm::saveStudy()
{
    CheckStudyComplete();
    if (studyIncomplete)
        return false;
    if (studyWindow()->windowTitle() == kNewDocument) {
        currentFileName_ = kNewDocument;
        return saveStudyAs();
    }
    writeStudy(currentFileName_);
    return true;
}

bool TMainForm::saveStudyAs()
{
    CheckStudyComplete();
    if (studyIncomplete)
        return false;
    FileDialogOptions options = studyFileDialog(QStringLiteral("Guardar como"));
    options.initialName = currentFileName_;
    options.overwritePrompt = true;
    const std::optional<QString> chosen = interaction().saveFileName(this, options);
    if (!chosen)
        return false;
    QString path = QDir::toNativeSeparators(QFileInfo(*chosen).absoluteFilePath());
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".w8b");
    currentFileName_ = path;
    writeStudy(path);
    studyWindow()->setWindowTitle(path);
    return true;
}

void TMainForm::writeStudy(const QString& path)
{
    BusyCursor busy;
    const auto saveStart = std::chrono::system_clock::now();
    // The whole file is made first: a count that does not convert or a text
    // the code page cannot hold stops here, before the file is touched.
    const std::string bytes = encodeStudyFile(WidgetStudyView(*studyWindow()));
    // Written beside the old file and put in its place only when complete,
    // so a failure never leaves a truncated study behind.
    QSaveFile file(path);
    // Unbuffered, so that a short write (a full disk, a size limit) is seen
    // here rather than lost in a final flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw StudyError(file.errorString().toStdString());
    const char* next = bytes.data();
    qint64 left = static_cast<qint64>(bytes.size());
    while (left > 0) {
        const qint64 written = file.write(next, left);
        if (written <= 0) {
            const std::string reason = file.errorString().toStdString();
            file.cancelWriting();
            throw StudyError(reason);
        }
        next += written;
        left -= written;
    }
    if (!file.commit())
        throw StudyError(file.errorString().toStdString());
    // A save cut short by a crash leaves its complete copy beside the file
    // under a temporary name; those of earlier saves are cleared now. The
    // copies lie beside the real file when the path is a link.
    removeInterruptedSaveCopies(QFile::encodeName(QFileInfo(path).canonicalFilePath()).toStdString(), saveStart);
    setEstado(QString());
}

void TMainForm::mnudunetClick()
{
    CheckStudyComplete();
    if (studyIncomplete)
        return;
    TFinforma* form = studyWindow();
    const std::string separator = regionalDecimalSeparator();
    ComputeDetection(WidgetStudyView(*form), separator, result_);
    auto* window = new TFinfo(this);
    QMdiSubWindow* sub = addChildWindow(window);
    setClientSize(sub, QSize(540, 291));
    placeNewChildWindow(sub);
    window->appendLines(resultsWindowLines(result_, form->ecanad->text().toStdString(), separator));
}

// The validation analysis of the study as the window shows it now, beside
// the results: the same refusals, the same numbers.
void TMainForm::mnuvalidacionClick()
{
    CheckStudyComplete();
    if (studyIncomplete)
        return;
    TFinforma* form = studyWindow();
    const std::string separator = regionalDecimalSeparator();
    ValidationAnalysis analysis = AnalyseValidation(WidgetStudyView(*form), separator);
    ValidationStudyHeading heading{form->esistema->text(), form->eanalista->text(), form->efecha->text(),
                                   form->ecanad->text(), form->epmedida->text()};
    auto* window = new ValidationWindow(this, std::move(analysis), std::move(heading), separator);
    QMdiSubWindow* sub = addChildWindow(window);
    setClientSize(sub, QSize(860, 600));
    placeNewChildWindow(sub);
}

void TMainForm::mnuinformeClick()
{
    CheckStudyComplete();
    if (studyIncomplete)
        return;
    TFinforma* form = studyWindow();
    auto* window = new Tfrminforme(this);
    QMdiSubWindow* sub = addChildWindow(window);
    setClientSize(sub, QSize(640, 420));
    placeNewChildWindow(sub);
    // A count that does not convert or a calculation fault leaves the
    // window with the lines written so far.
    try {
        buildReport(WidgetStudyView(*form), regionalDecimalSeparator(), result_,
                    [window](const std::string& line) { window->appendLine(line); });
    } catch (...) {
        window->showFromTop();
        throw;
    }
    window->showFromTop();
}

} // namespace limdet
