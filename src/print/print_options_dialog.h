// What the laser and DeskJet print-options dialogs share: a choice of
// page, "Aceptar" that prints it after the system print dialog, "Cancelar"
// that hides. Made when a print command first needs one, hidden when
// closed; the choices last for the run.
#pragma once

#include "core/detection.h"
#include "core/print_layout.h"
#include "core/record_footer.h"

#include <QDialog>
#include <QPrinter>
#include <QStringList>

#include <memory>

class QButtonGroup;
class QGroupBox;
class QPushButton;

namespace limdet {

class StudyHost;

class PrintOptionsDialog : public QDialog {
    Q_OBJECT
public:
    PrintOptionsDialog(StudyHost* host, const QString& groupCaption, QWidget* parent);
    QGroupBox* pageChoice;
    QButtonGroup* pageButtons;
    QPushButton* acceptButton;
    QPushButton* cancelButton;

    int chosenPage() const;
    void setChosenPage(int index);
    // The printer the system print dialog is run on; made when a print
    // first needs it (opening the print system is slow) and kept between
    // prints.
    QPrinter& printer();
    // The path's own result record, refilled before every results page.
    const DetectionResult& result() const { return result_; }

    void acceptClicked();
    void cancelClicked();

protected:
    // With a lab archive set up every page carries `footer`; without one it is none.
    virtual void printGeneralPage(PrintCanvas& canvas, const StudyView& study, const PrintFooter* footer) = 0;
    virtual void printResultsPage(PrintCanvas& canvas, const StudyView& study, const DetectionResult& result,
                                  const std::string& separator, const PrintFooter* footer) = 0;
    // The layout as the audit trail names it: laser or deskjet.
    virtual QString layoutCode() const = 0;
    StudyHost* host_;

private:
    std::unique_ptr<QPrinter> printer_;
    DetectionResult result_;
};

// A group of radio buttons, one per item, `selected` checked.
QButtonGroup* radioGroup(QGroupBox* box, const QStringList& items, int selected);

} // namespace limdet
