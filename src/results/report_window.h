// The report window: the whole study and its results as one text. It is a
// viewer only: the first key or click in the text closes it; the scroll
// bars and the navigation keys (arrows, Page Up/Down, Home/End, with or
// without Ctrl) only scroll, and a modifier key pressed alone does nothing,
// so that Ctrl+F4 closes this window and no other.
#pragma once

#include <QWidget>

#include <string>

class QKeyEvent;
class QPlainTextEdit;

namespace limdet {

class ReportWindow : public QWidget {
    Q_OBJECT
public:
    explicit ReportWindow(QWidget* parent = nullptr);
    QPlainTextEdit* reportView;

    void appendLine(const std::string& line);
    // Once filled, the report is read from its first line.
    void showFromTop();

    void closeOnKey();
    void closeOnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when `key` is a navigation key, which scrolls the text.
    bool scrollOnKey(const QKeyEvent& key);
    void closeWindow();
    bool closing_ = false;
};

} // namespace limdet
