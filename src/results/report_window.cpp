#include "results/report_window.h"

#include "results/results_window.h"
#include "results/text_lines.h"
#include "ui/help_context.h"

#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace limdet {

namespace {

// Keys that only change what another key means: pressed alone they are no
// key of the report (Ctrl+F4 begins with one).
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

} // namespace

ReportWindow::ReportWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frminforme"));
    setWindowTitle(tr("Informe"));
    setFont(resultsFont());
    setHelpContext(this, 19);
    // A few lines and both scroll bars: the rest is reached by scrolling.
    setMinimumSize(320, 160);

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
        auto* key = static_cast<QKeyEvent*>(event);
        if (!isModifierKey(key->key()) && !scrollOnKey(*key))
            closeOnKey();
        return true;
    }
    if (watched == reportView->viewport() && event->type() == QEvent::MouseButtonPress) {
        closeOnClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool ReportWindow::scrollOnKey(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier && modifiers != Qt::ControlModifier)
        return false;
    // The navigation keys, with or without Ctrl, and the move of the text
    // each makes.
    static const struct {
        int key;
        bool upDown;
        QAbstractSlider::SliderAction move;
    } moves[] = {
        {Qt::Key_Up, true, QAbstractSlider::SliderSingleStepSub},
        {Qt::Key_Down, true, QAbstractSlider::SliderSingleStepAdd},
        {Qt::Key_PageUp, true, QAbstractSlider::SliderPageStepSub},
        {Qt::Key_PageDown, true, QAbstractSlider::SliderPageStepAdd},
        {Qt::Key_Home, true, QAbstractSlider::SliderToMinimum},
        {Qt::Key_End, true, QAbstractSlider::SliderToMaximum},
        {Qt::Key_Left, false, QAbstractSlider::SliderSingleStepSub},
        {Qt::Key_Right, false, QAbstractSlider::SliderSingleStepAdd},
    };
    for (const auto& move : moves) {
        if (move.key == key.key()) {
            QScrollBar* bar = move.upDown ? reportView->verticalScrollBar() : reportView->horizontalScrollBar();
            bar->triggerAction(move.move);
            return true;
        }
    }
    return false;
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

} // namespace limdet
