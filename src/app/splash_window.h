// The splash window shown while the program starts: product name, product
// picture and "Control de Calidad", hidden 3000 ms after the main window
// first becomes active.
#pragma once

#include <QWidget>

class QTimer;

namespace limdet {

class SplashWindow : public QWidget {
    Q_OBJECT
public:
    explicit SplashWindow(QWidget* parent = nullptr);
    QTimer* hideTimer; // one-shot, 3000 ms, created stopped

public slots:
    void hideSplash();
};

} // namespace limdet
