// What the results and report windows share: a closing rule that returns
// the main window's commands to the state without a study when the last
// child window closes.
#pragma once

class QPlainTextEdit;
class QString;

namespace limdet {

// Adds one line to the text, an empty first line included.
void appendTextLine(QPlainTextEdit* text, const QString& line);

class TMainForm;

// Called from a child window's close handler, while it is still one of the
// main window's children.
void childWindowClosing(TMainForm& main);

} // namespace limdet
