// The splash window shown while the program starts: product name, product
// picture and "Control de Calidad", hidden 3000 ms after the main window
// first becomes active.
#pragma once

#include <QWidget>

#include <chrono>

class QTimer;

namespace limdet {

class SplashWindow : public QWidget {
    Q_OBJECT
public:
    // How long the splash stays once the main window is first active.
    static constexpr std::chrono::milliseconds kShownFor{3000};

    explicit SplashWindow(std::chrono::milliseconds shownFor = kShownFor, QWidget* parent = nullptr);
    QTimer* hideTimer; // one-shot, `shownFor`, created stopped

public slots:
    void hideSplash();
};

} // namespace limdet
