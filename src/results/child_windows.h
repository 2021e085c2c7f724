// What the results and report windows share: a closing rule that returns
// the main window's commands to the state without a study when the last
// child window closes.
#pragma once

class QPlainTextEdit;
class QString;
class QWidget;

namespace limdet {

// Adds one line to the text, an empty first line included.
void appendTextLine(QPlainTextEdit* text, const QString& line);

class TMainForm;

// True when `closing` is the main window's only child window still open
// (windows already closed wait in the list until they are freed).
bool isLastChildWindow(TMainForm& main, const QWidget* closing);

// Called from a child window's close handler: the last child window to
// close returns the commands to the state without a study.
void childWindowClosing(TMainForm& main, const QWidget* closing);

} // namespace limdet
