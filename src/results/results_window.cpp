#include "results/results_window.h"

#include "results/text_lines.h"
#include "ui/child_window_layout.h"
#include "ui/fonts.h"
#include "ui/help_context.h"

#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace limdet {

QFont resultsFont() { return sansFont(13); }

ResultsWindow::ResultsWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Finfo"));
    setWindowTitle(tr("Límite de detección y cuantificación del sistema"));
    setFont(resultsFont());
    setHelpContext(this, 11);
    resize(kMadeWidth, 291);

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
    // Nor can it be made smaller than its whole text at its width as made.
    setMinimumSize(kMadeWidth, textHeight(kMadeWidth));
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        keepMinimumSize(sub);
    fitTextHeight();
    linesView->moveCursor(QTextCursor::Start);
    linesView->verticalScrollBar()->setValue(0);
}

int ResultsWindow::heightOfLines(int visualLines) const
{
    return visualLines * linesView->fontMetrics().lineSpacing() +
           2 * static_cast<int>(linesView->document()->documentMargin()) + 2 * linesView->frameWidth();
}

int ResultsWindow::textHeight(int width) const
{
    // The lines laid out as the text would show them at that width.
    const QTextDocument* document = linesView->document();
    const qreal lineWidth = width - 2 * linesView->frameWidth() - 2 * static_cast<int>(document->documentMargin());
    int visualLines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QTextLayout layout(block.text(), linesView->font());
        layout.setTextOption(document->defaultTextOption());
        layout.beginLayout();
        int lines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(lineWidth);
            ++lines;
        }
        layout.endLayout();
        visualLines += std::max(1, lines);
    }
    return heightOfLines(visualLines);
}

void ResultsWindow::fitTextHeight()
{
    // The lines as the text shows them now.
    int visualLines = 0;
    for (QTextBlock block = linesView->document()->begin(); block.isValid(); block = block.next())
        visualLines += block.layout() ? std::max(1, block.layout()->lineCount()) : 1;
    const int needed = heightOfLines(visualLines);
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!sub || needed <= linesView->viewport()->height())
        return;
    const int room = sub->parentWidget() ? sub->parentWidget()->height() - sub->y() : needed;
    const int extra = std::min(needed - linesView->viewport()->height(), std::max(0, room - sub->height()));
    sub->resize(sub->width(), sub->height() + extra);
    keepDesignedSize(sub);
}

} // namespace limdet
