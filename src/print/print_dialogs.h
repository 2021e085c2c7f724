// The print-options dialogs of the laser and DeskJet paths, and the
// printer-type and margin dialog. Created once, hidden when closed; their
// choices last for the run.
#pragma once

#include "detection.h"
#include "print_layout.h"

#include <QDialog>
#include <QPrinter>

#include <memory>

class QButtonGroup;
class QGroupBox;
class QPushButton;

namespace limdet {

class TMainForm;
class TFOPPRT;

// What the laser and DeskJet dialogs share: a choice of page, "Aceptar"
// that prints it after the system print dialog, "Cancelar" that hides.
class PrintOptionsDialog : public QDialog {
    Q_OBJECT
public:
    PrintOptionsDialog(TMainForm* mainForm, const QString& groupCaption,
                       QWidget* parent);
    QGroupBox* opcion;
    QButtonGroup* opcionButtons;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

    int opcionIndex() const;
    void setOpcionIndex(int index);
    // The printer the system print dialog is run on; made when a print
    // first needs it (opening the print system is slow) and kept between
    // prints.
    QPrinter& printer();
    // The path's own result record, refilled before every results page.
    const DetectionResult& result() const { return result_; }

    void BitBtn1Click();
    void BitBtn2Click();

protected:
    virtual void printGeneralPage(PrintCanvas& canvas, const StudyView& study) = 0;
    virtual void printResultsPage(PrintCanvas& canvas, const StudyView& study, const DetectionResult& result,
                                  const std::string& separator) = 0;
    TMainForm* main_;

private:
    std::unique_ptr<QPrinter> printer_;
    DetectionResult result_;
};

class TFoprt1 : public PrintOptionsDialog {
    Q_OBJECT
public:
    TFoprt1(TMainForm* mainForm, QWidget* parent);

protected:
    void printGeneralPage(PrintCanvas& canvas, const StudyView& study) override;
    void printResultsPage(PrintCanvas& canvas, const StudyView& study, const DetectionResult& result,
                          const std::string& separator) override;

private:
    LaserPrintout printout_;
};

class TFoprt : public PrintOptionsDialog {
    Q_OBJECT
public:
    TFoprt(TMainForm* mainForm, TFOPPRT* printerType, QWidget* parent);

protected:
    void printGeneralPage(PrintCanvas& canvas, const StudyView& study) override;
    void printResultsPage(PrintCanvas& canvas, const StudyView& study, const DetectionResult& result,
                          const std::string& separator) override;

private:
    TFOPPRT* printerType_;
    DeskJetPrintout printout_;
};

class TFOPPRT : public QDialog {
    Q_OBJECT
public:
    TFOPPRT(QWidget* parent);
    QGroupBox* SELECPRT;
    QGroupBox* SELECMAR;
    QButtonGroup* printerButtons;
    QButtonGroup* marginButtons;
    QPushButton* BitBtn1;

    PrinterType printerType() const;
    // The dialogs BitBtn1 opens: DeskJet for "Impresora DeskJet", laser otherwise.
    void setPrintDialogs(QDialog* deskJet, QDialog* laser);

    void BitBtn1Click();

private:
    QDialog* deskJet_ = nullptr;
    QDialog* laser_ = nullptr;
};

} // namespace limdet
