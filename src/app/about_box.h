// The About box: product picture, product name and "Control de Calidad".
// A new one opens each time, without blocking the main window; OK closes
// it and a closed box is freed.
#pragma once

#include <QDialog>

class QPushButton;

namespace limdet {

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);
    QPushButton* okButton;

public slots:
    void okClicked();
};

} // namespace limdet
