// The results window: the 20 lines of one calculation, read-only.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QPlainTextEdit;

namespace limdet {

class StudyHost;

class ResultsWindow : public QWidget {
    Q_OBJECT
public:
    explicit ResultsWindow(StudyHost* host, QWidget* parent = nullptr);
    QPlainTextEdit* linesView;

    void appendLines(const std::vector<std::string>& lines);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void windowClosing();
    void fitTextHeight();
    StudyHost* host_;
};

// The font of the results and report windows.
QFont resultsFont();

} // namespace limdet
