// The results window: the 20 lines of one calculation, read-only.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QPlainTextEdit;

namespace limdet {

class ResultsWindow : public QWidget {
    Q_OBJECT
public:
    explicit ResultsWindow(QWidget* parent = nullptr);
    QPlainTextEdit* linesView;

    void appendLines(const std::vector<std::string>& lines);

private:
    // The client width the window is made with.
    static constexpr int kMadeWidth = 540;
    // The height of the text showing `visualLines` lines.
    int heightOfLines(int visualLines) const;
    // The height the whole text takes in a window `width` pixels wide.
    int textHeight(int width) const;
    void fitTextHeight();
};

// The font of the results and report windows.
QFont resultsFont();

} // namespace limdet
