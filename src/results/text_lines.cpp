#include "results/text_lines.h"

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

} // namespace limdet
