// The line-by-line filling of the results and report texts.
#pragma once

class QPlainTextEdit;
class QString;

namespace limdet {

// Adds one line to the text, an empty first line included.
void appendTextLine(QPlainTextEdit* text, const QString& line);

} // namespace limdet
