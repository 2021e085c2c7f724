#include "results/report_window.h"

#include "results/results_window.h"
#include "results/text_lines.h"
#include "ui/help_context.h"
#include "ui/study_host.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace limdet {

ReportWindow::ReportWindow(StudyHost* host, QWidget* parent) : QWidget(parent), host_(host)
{
    setObjectName(QStringLiteral("frminforme"));
    setWindowTitle(tr("Informe"));
    setFont(resultsFont());
    setHelpContext(this, 19);

    reportView = new QPlainTextEdit(this);
    reportView->setObjectName(QStringLiteral("mminforme"));
    reportView->setReadOnly(true);
    reportView->setTextInteractionFlags(Qt::NoTextInteraction);
    reportView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    reportView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    reportView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    reportView->installEventFilter(this);
    reportView->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(reportView);
}

void ReportWindow::appendLine(const std::string& line) { appendTextLine(reportView, QString::fromStdString(line)); }

void ReportWindow::showFromTop()
{
    reportView->moveCursor(QTextCursor::Start);
    reportView->verticalScrollBar()->setValue(0);
}

bool ReportWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == reportView && event->type() == QEvent::KeyPress) {
        closeOnKey();
        return true;
    }
    if (watched == reportView->viewport() && event->type() == QEvent::MouseButtonPress) {
        closeOnClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ReportWindow::closeOnKey() { closeWindow(); }
void ReportWindow::closeOnClick() { closeWindow(); }

void ReportWindow::closeWindow()
{
    // Closed once, after the key or click has been dealt with.
    if (closing_)
        return;
    closing_ = true;
    QTimer::singleShot(0, this, [this] {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
    });
}

void ReportWindow::windowClosing() { host_->childWindowClosing(this); }

void ReportWindow::closeEvent(QCloseEvent* event)
{
    windowClosing();
    event->accept();
}

} // namespace limdet
