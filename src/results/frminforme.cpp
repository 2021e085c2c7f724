#include "frminforme.h"

#include "child_windows.h"
#include "finfo.h"
#include "help_context.h"
#include "main_form.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace limdet {

Tfrminforme::Tfrminforme(TMainForm* mainForm, QWidget* parent) : QWidget(parent), main_(mainForm)
{
    setObjectName(QStringLiteral("frminforme"));
    setWindowTitle(QStringLiteral("Informe"));
    setFont(resultsFont());
    setHelpContext(this, 19);

    mminforme = new QPlainTextEdit(this);
    mminforme->setObjectName(QStringLiteral("mminforme"));
    mminforme->setReadOnly(true);
    mminforme->setTextInteractionFlags(Qt::NoTextInteraction);
    mminforme->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    mminforme->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mminforme->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mminforme->installEventFilter(this);
    mminforme->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mminforme);
}

void Tfrminforme::appendLine(const std::string& line) { appendTextLine(mminforme, QString::fromStdString(line)); }

void Tfrminforme::showFromTop()
{
    mminforme->moveCursor(QTextCursor::Start);
    mminforme->verticalScrollBar()->setValue(0);
}

bool Tfrminforme::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mminforme && event->type() == QEvent::KeyPress) {
        mminformeKeyDown();
        return true;
    }
    if (watched == mminforme->viewport() && event->type() == QEvent::MouseButtonPress) {
        mminformeMouseDown();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Tfrminforme::mminformeKeyDown() { closeWindow(); }
void Tfrminforme::mminformeMouseDown() { closeWindow(); }

void Tfrminforme::closeWindow()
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

void Tfrminforme::FormClose() { childWindowClosing(*main_, this); }

void Tfrminforme::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

} // namespace limdet
