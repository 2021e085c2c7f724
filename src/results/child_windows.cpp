#include "child_windows.h"

#include "command_states.h"
#include "main_form.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace limdet {

void appendTextLine(QPlainTextEdit* text, const QString& line)
{
    // The text starts as one empty block, which takes the first line.
    const bool first = text->property("hasLines").isNull();
    text->setProperty("hasLines", true);
    QTextCursor cursor(text->document());
    cursor.movePosition(QTextCursor::End);
    if (!first)
        cursor.insertBlock();
    cursor.insertText(line);
}

bool isLastChildWindow(TMainForm& main, const QWidget* closing)
{
    for (QMdiSubWindow* sub : main.mdiArea()->subWindowList()) {
        if (sub->widget() != closing && sub->isVisible())
            return false;
    }
    return true;
}

void childWindowClosing(TMainForm& main, const QWidget* closing)
{
    if (isLastChildWindow(main, closing))
        applyCommandStates(main, StateColumn::H);
}

} // namespace limdet
