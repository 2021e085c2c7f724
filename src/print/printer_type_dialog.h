// The printer-type and margin dialog: DeskJet or laser, and the margin of
// the DeskJet pages. No menu item of the program opens it in normal use
// (its command's item is hidden); it is kept for the DeskJet path, which
// reads the printer type from it.
#pragma once

#include "core/print_layout.h"

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QPushButton;

namespace limdet {

class PrinterTypeDialog : public QDialog {
    Q_OBJECT
public:
    PrinterTypeDialog(QWidget* parent);
    QGroupBox* printerChoice;
    QGroupBox* marginChoice;
    QButtonGroup* printerButtons;
    QButtonGroup* marginButtons;
    QPushButton* acceptButton;

    PrinterType printerType() const;
    // The dialogs acceptButton opens: DeskJet for "Impresora DeskJet", laser otherwise.
    void setPrintDialogs(QDialog* deskJet, QDialog* laser);

    void acceptClicked();

private:
    QDialog* deskJet_ = nullptr;
    QDialog* laser_ = nullptr;
};

} // namespace limdet
