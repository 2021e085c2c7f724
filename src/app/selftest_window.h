// "Ayuda › Verificación del programa": the program computes its reference
// studies and shows the page of the verification (each value expected and
// obtained, PASS or FAIL, the verdict), the same page limdet-calc
// --selftest prints, to be printed or saved as PDF and filed. A new window
// opens each time, without blocking the main window; a closed one is freed.
#pragma once

#include "core/selftest.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

class QLabel;
class QPagedPaintDevice;
class QPlainTextEdit;
class QPushButton;

namespace limdet {

class SelfTestWindow : public QDialog {
    Q_OBJECT
public:
    // Runs the verification of `references` (the program's own unless a
    // test gives others), numbers with `decimalSeparator`.
    explicit SelfTestWindow(QWidget* parent, const std::vector<ReferenceStudy>& references = referenceStudies(),
                            const std::string& decimalSeparator = ".");

    const SelfTestReport& report() const { return report_; }

    QLabel* verdictLabel;
    QPlainTextEdit* pageText;
    QPushButton* printButton;
    QPushButton* pdfButton;
    QPushButton* closeButton;

    // Writes the page as a PDF file at `path` (whole or not at all; a
    // failure is told). True when written.
    bool writePdf(const QString& path);

public slots:
    void printClick();
    void pdfClick();

private:
    SelfTestReport report_;
};

// The page on a paged device (A4 PDF or printer): the lines in a fixed
// font sized so that the widest fits, a footer with the run and "Página i
// de n" on every page.
void paintSelfTestPage(QPagedPaintDevice& device, const SelfTestReport& report);
QByteArray selfTestPdf(const SelfTestReport& report);

} // namespace limdet
