#include "finfo.h"

#include "child_windows.h"
#include "fonts.h"
#include "help_context.h"
#include "main_form.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace limdet {

QFont resultsFont() { return sansFont(13); }

TFinfo::TFinfo(TMainForm* mainForm, QWidget* parent) : QWidget(parent), main_(mainForm)
{
    setObjectName(QStringLiteral("Finfo"));
    setWindowTitle(QStringLiteral("Límite de detección y cuantificación del sistema"));
    setFont(resultsFont());
    setHelpContext(this, 11);
    resize(540, 291);

    memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("memo"));
    memo->setReadOnly(true);
    memo->setEnabled(false); // nothing to edit, select or scroll
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A disabled text is drawn grey; results must stay as legible as any text.
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Disabled, QPalette::Text, palette.color(QPalette::Active, QPalette::Text));
    palette.setColor(QPalette::Disabled, QPalette::Base, palette.color(QPalette::Active, QPalette::Base));
    memo->setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memo);
}

void TFinfo::appendLines(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        appendTextLine(memo, QString::fromStdString(line));
    // The text cannot be scrolled: it is shown from its first line, and the
    // window grows (within the main window) so that no result is cut off.
    fitTextHeight();
    memo->moveCursor(QTextCursor::Start);
    memo->verticalScrollBar()->setValue(0);
}

void TFinfo::fitTextHeight()
{
    int visualLines = 0;
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next())
        visualLines += block.layout() ? std::max(1, block.layout()->lineCount()) : 1;
    const int needed = visualLines * memo->fontMetrics().lineSpacing() +
                       2 * static_cast<int>(memo->document()->documentMargin()) + 2 * memo->frameWidth();
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!sub || needed <= memo->viewport()->height())
        return;
    const int room = sub->parentWidget() ? sub->parentWidget()->height() - sub->y() : needed;
    const int extra = std::min(needed - memo->viewport()->height(), std::max(0, room - sub->height()));
    sub->resize(sub->width(), sub->height() + extra);
    TMainForm::keepChildWindowSize(sub);
}

void TFinfo::FormClose() { childWindowClosing(*main_, this); }

void TFinfo::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

} // namespace limdet
