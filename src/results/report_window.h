// The report window: the whole study and its results as one text. It is a
// viewer only: the first key or click in the text closes it; the scroll
// bars only scroll.
#pragma once

#include <QWidget>

#include <string>

class QPlainTextEdit;

namespace limdet {

class StudyHost;

class ReportWindow : public QWidget {
    Q_OBJECT
public:
    explicit ReportWindow(StudyHost* host, QWidget* parent = nullptr);
    QPlainTextEdit* reportView;

    void appendLine(const std::string& line);
    // Once filled, the report is read from its first line.
    void showFromTop();

    void closeOnKey();
    void closeOnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void windowClosing();
    void closeWindow();
    StudyHost* host_;
    bool closing_ = false;
};

} // namespace limdet
