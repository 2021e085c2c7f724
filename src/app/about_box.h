// The About box: product picture, product name and "Control de Calidad".
// A new one opens each time, without blocking the main window; OK closes
// it and a closed box is freed.
#pragma once

#include <QDialog>

class QPushButton;

namespace limdet {

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
    QPushButton* OKButton;

public slots:
    void OKButtonClick();
};

} // namespace limdet
