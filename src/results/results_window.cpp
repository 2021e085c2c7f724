#include "results/results_window.h"

#include "results/text_lines.h"
#include "ui/child_window_layout.h"
#include "ui/fonts.h"
#include "ui/help_context.h"
#include "ui/study_host.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace limdet {

QFont resultsFont() { return sansFont(13); }

ResultsWindow::ResultsWindow(StudyHost* host, QWidget* parent) : QWidget(parent), host_(host)
{
    setObjectName(QStringLiteral("Finfo"));
    setWindowTitle(tr("Límite de detección y cuantificación del sistema"));
    setFont(resultsFont());
    setHelpContext(this, 11);
    resize(540, 291);

    linesView = new QPlainTextEdit(this);
    linesView->setObjectName(QStringLiteral("memo"));
    linesView->setReadOnly(true);
    linesView->setEnabled(false); // nothing to edit, select or scroll
    linesView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    linesView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    linesView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A disabled text is drawn grey; results must stay as legible as any text.
    QPalette palette = linesView->palette();
    palette.setColor(QPalette::Disabled, QPalette::Text, palette.color(QPalette::Active, QPalette::Text));
    palette.setColor(QPalette::Disabled, QPalette::Base, palette.color(QPalette::Active, QPalette::Base));
    linesView->setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(linesView);
}

void ResultsWindow::appendLines(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        appendTextLine(linesView, QString::fromStdString(line));
    // The text cannot be scrolled: it is shown from its first line, and the
    // window grows (within the main window) so that no result is cut off.
    fitTextHeight();
    linesView->moveCursor(QTextCursor::Start);
    linesView->verticalScrollBar()->setValue(0);
}

void ResultsWindow::fitTextHeight()
{
    int visualLines = 0;
    for (QTextBlock block = linesView->document()->begin(); block.isValid(); block = block.next())
        visualLines += block.layout() ? std::max(1, block.layout()->lineCount()) : 1;
    const int needed = visualLines * linesView->fontMetrics().lineSpacing() +
                       2 * static_cast<int>(linesView->document()->documentMargin()) + 2 * linesView->frameWidth();
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!sub || needed <= linesView->viewport()->height())
        return;
    const int room = sub->parentWidget() ? sub->parentWidget()->height() - sub->y() : needed;
    const int extra = std::min(needed - linesView->viewport()->height(), std::max(0, room - sub->height()));
    sub->resize(sub->width(), sub->height() + extra);
    keepDesignedSize(sub);
}

void ResultsWindow::windowClosing() { host_->childWindowClosing(this); }

void ResultsWindow::closeEvent(QCloseEvent* event)
{
    windowClosing();
    event->accept();
}

} // namespace limdet
