#include "child_windows.h"

#include "command_states.h"
#include "main_form.h"

#include <QMdiArea>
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

void childWindowClosing(TMainForm& main)
{
    if (main.mdiArea()->subWindowList().size() == 1)
        applyCommandStates(main, StateColumn::H);
}

} // namespace limdet
