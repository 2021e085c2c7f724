// The results window: the 20 lines of one calculation, read-only.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QPlainTextEdit;

namespace limdet {

class TMainForm;

class TFinfo : public QWidget {
    Q_OBJECT
public:
    explicit TFinfo(TMainForm* mainForm, QWidget* parent = nullptr);
    QPlainTextEdit* memo;

    void appendLines(const std::vector<std::string>& lines);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormClose();
    void fitTextHeight();
    TMainForm* main_;
};

// The font of the results and report windows.
QFont resultsFont();

} // namespace limdet
