// The string grid: counts and texts (hidden columns, resizing), the editor
// kept open on the current cell, keys typed, Enter, Tab in both settings,
// arrows, clicks, focus, a disabled grid, and sizes.
#include "entry/string_grid.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using limdet::StringGrid;

namespace {

using Cell = QPair<int, int>; // (col, row)

// Cell holds (column, row) in that order, matching col(), row(), setCells and cells.
Cell current(const StringGrid& grid) { return {grid.col(), grid.row()}; }

// A model index takes the row first, so the pair is swapped here.
QModelIndex indexOf(const StringGrid& grid, Cell cell) { return grid.model()->index(cell.second, cell.first); }

// The keys reported so far, one character each.
QString typed(const QSignalSpy& spy)
{
    // Each keyTyped emission carries one QChar as its first argument; joining them gives the
    // sequence, where Enter shows as '\r', Backspace as '\b' and Tab as '\t'.
    QString keys;
    for (const QList<QVariant>& args : spy)
        keys += args.at(0).value<QChar>();
    return keys;
}

// Types `keys` one key each; QTest's key clicks know ASCII only, so other
// characters go as key events carrying their text.
void typeKeys(QWidget* target, const QString& keys)
{
    // A character such as 'ñ' goes with the key code of its upper case and with 'ñ' itself as the
    // event text.
    for (const QChar c : keys) {
        if (c.unicode() < 128)
            QTest::keyClicks(target, QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    }
}

// Counts the presses of one key that reach a widget.
struct KeyCounter : QObject {
    explicit KeyCounter(int key) : key(key) {}
    // Only the key code is compared, so Ctrl+PageDown counts as a PageDown; returning false lets
    // every event go on to its target, so counting never swallows a key.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == key)
            ++count;
        return false;
    }
    int key;
    int count = 0;
};

// A line edit, the grid, and another line edit, in that tab order.
struct Form {
    // The layout parents the three widgets to window, so destroying window deletes them; before
    // and after are made by their member initialisers, grid in the constructor.
    QWidget window;
    QLineEdit* before = new QLineEdit;
    StringGrid* grid;
    QLineEdit* after = new QLineEdit;

    Form(int columns, int rows, StringGrid::TabSetting tab = StringGrid::TabSetting::CellToCell)
        : grid(new StringGrid(columns, rows))
    {
        grid->setTabSetting(tab);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(grid);
        layout->addWidget(after);
        window.resize(400, 300);
    }

    // Showing, activating and waiting are all needed before focus and key events go where the
    // tests expect; the result is checked with QVERIFY by every caller.
    bool showActive()
    {
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }

    // The grid's editor holds the focus, on the current cell.
    bool editorFocused() const
    {
        // currentEditor can be null when no data cell is current, so a null editor counts as not
        // focused.
        QWidget* editor = grid->currentEditor();
        return editor && QApplication::focusWidget() == editor;
    }
};

} // namespace

// Needed so Cell can be a column of the data-driven tests, through QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(Cell)

class StringGridTest : public QObject {
    Q_OBJECT

private slots:
    void startsOnFirstDataCellWithLabelsFixed();
    // Each _data slot supplies the rows that QtTest feeds, one run each, to the slot of the same
    // name without the suffix.
    void cellsInsideAndOutside_data();
    void cellsInsideAndOutside();
    void resizing_data();
    void resizing();
    void cutRowsStayForgottenWhenGrowingBack();
    void editorFollowsCurrentCell();
    void typingWritesCellThenReports_data();
    void typingWritesCellThenReports();
    void backspaceIsTyped();
    void keysNotTyped_data();
    void keysNotTyped();
    void navigationStaysWithinDataCells_data();
    void navigationStaysWithinDataCells();
    void unusedKeysGoOnToWindow_data();
    void unusedKeysGoOnToWindow();
    void enterStaysOnCell();
    void handlerMayMoveAndResize();
    void tabWalksCellsRowByRow();
    void tabLeavesGrid();
    void clickMakesDataCellCurrent_data();
    void clickMakesDataCellCurrent();
    void focusInGoesToEditor();
    void currentCellIsDrawnWhileFocused();
    void disabledGridTakesNoFocusOrKeys();
    void readOnlyGridTakesTheFocusButNoEdits();
    void labelsStayWhileTheCellsScroll_data();
    void labelsStayWhileTheCellsScroll();
    void pasteFillsCellsFromTheCurrentOne_data();
    void pasteFillsCellsFromTheCurrentOne();
    void sizes();
};

void StringGridTest::startsOnFirstDataCellWithLabelsFixed()
{
    // The third argument counts hidden columns; row 0 and column 0 are labels, so the first data
    // cell (1, 1) starts current with its editor open.
    StringGrid grid(3, 4, 1);
    QCOMPARE(grid.colCount(), 3);
    QCOMPARE(grid.rowCount(), 4);
    QCOMPARE(grid.columnCount(), 3); // the hidden column is not shown
    QCOMPARE(current(grid), Cell(1, 1));
    QVERIFY(grid.isPersistentEditorOpen(grid.item(1, 1)));
    QVERIFY(grid.horizontalHeader()->isHidden());
    QVERIFY(grid.verticalHeader()->isHidden());

    // (2, 0) lies in the label row and (0, 3) in the label column; item takes the row first, hence
    // fixed.second before fixed.first.
    for (const Cell& fixed : {Cell(0, 0), Cell(2, 0), Cell(0, 3)}) {
        const Qt::ItemFlags flags = grid.item(fixed.second, fixed.first)->flags();
        QVERIFY2(!(flags & Qt::ItemIsEditable) && !(flags & Qt::ItemIsSelectable), "label cells are fixed");
    }
    // item(3, 2) is row 3, column 2, a data cell, which stays editable.
    QVERIFY(grid.item(3, 2)->flags() & Qt::ItemIsEditable);
}

void StringGridTest::cellsInsideAndOutside_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("readBack");

    // Grid of 3 columns, 4 rows and 2 hidden columns (3 and 4).
    QTest::newRow("data cell") << 2 << 3 << "x";
    // Label cells and hidden columns still store text written by setCells; only cells past column
    // 4, past row 3 or at a negative index drop it and read back empty.
    QTest::newRow("label row") << 1 << 0 << "x";
    QTest::newRow("label column") << 0 << 2 << "x";
    QTest::newRow("first hidden column") << 3 << 1 << "x";
    QTest::newRow("last hidden column, label row") << 4 << 0 << "x";
    QTest::newRow("past the hidden columns") << 5 << 1 << "";
    QTest::newRow("past the last row") << 1 << 4 << "";
    QTest::newRow("hidden column past the last row") << 3 << 4 << "";
    QTest::newRow("negative column") << -1 << 1 << "";
    QTest::newRow("negative row") << 1 << -1 << "";
}

void StringGridTest::cellsInsideAndOutside()
{
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QString, readBack);

    // Storage spans columns 0 to 4 (three shown, two hidden) and rows 0 to 3.
    StringGrid grid(3, 4, 2);
    grid.setCells(col, row, "x");
    QCOMPARE(grid.cells(col, row), readBack);
    QCOMPARE(grid.colCount(), 3);
    QCOMPARE(grid.rowCount(), 4);
    // No other cell was touched.
    for (int c = -1; c <= 6; ++c) {
        for (int r = -1; r <= 5; ++r) {
            if (c != col || r != row)
                QCOMPARE(grid.cells(c, r), QString());
        }
    }
}

void StringGridTest::resizing_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<Cell>("start");
    QTest::addColumn<Cell>("expected");

    // From 4 columns × 5 rows with one hidden column.
    QTest::newRow("shrink rows below the current") << 4 << 3 << Cell(2, 4) << Cell(2, 2);
    QTest::newRow("shrink rows above the current") << 4 << 4 << Cell(3, 2) << Cell(3, 2);
    QTest::newRow("grow rows") << 4 << 8 << Cell(2, 4) << Cell(2, 4);
    QTest::newRow("shrink columns") << 2 << 5 << Cell(3, 2) << Cell(1, 2);
    QTest::newRow("grow columns") << 6 << 5 << Cell(3, 4) << Cell(3, 4);
    // Three columns leave column 2 as the last data column and two rows leave row 1 as the last,
    // so the current cell (3, 4) is pulled to (2, 1).
    QTest::newRow("shrink both") << 3 << 2 << Cell(3, 4) << Cell(2, 1);
    // A single row leaves no data cell at all, so the current cell falls back to the corner (0, 0)
    // with no editor.
    QTest::newRow("label row only") << 4 << 1 << Cell(2, 2) << Cell(0, 0);
    QTest::newRow("label column only") << 1 << 5 << Cell(2, 2) << Cell(0, 0);
}

void StringGridTest::resizing()
{
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(Cell, start);
    QFETCH(Cell, expected);

    // Each text records its own cell, so a cell moved by the resize would be caught.
    const auto text = [](int c, int r) { return QString("%1,%2").arg(c).arg(r); };
    StringGrid grid(4, 5, 1);
    // c runs to 4 to fill the hidden column as well.
    for (int c = 0; c < 5; ++c) {
        for (int r = 0; r < 5; ++r)
            grid.setCells(c, r, text(c, r));
    }
    grid.setCurrentCellAt(start.first, start.second);
    QCOMPARE(current(grid), start);

    grid.setColCount(columns);
    grid.setRowCount(rows);

    QCOMPARE(grid.colCount(), columns);
    QCOMPARE(grid.rowCount(), rows);
    QCOMPARE(grid.columnCount(), columns);
    QCOMPARE(current(grid), expected);
    // Column 0 as the expected cell means no data cell is left, and then there must be no editor.
    if (expected.first > 0) {
        QVERIFY(grid.currentEditor());
        QCOMPARE(grid.indexWidget(indexOf(grid, expected)), grid.currentEditor());
    } else {
        QVERIFY(!grid.currentEditor());
    }
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            // Cells in the old 4 × 5 range keep their text; cells added by growing read empty.
            const QString kept = c < 4 && r < 5 ? text(c, r) : QString();
            QCOMPARE(grid.cells(c, r), kept);
        }
    }
    // The hidden column follows the shown ones and keeps its texts.
    for (int r = 0; r < rows; ++r)
        QCOMPARE(grid.cells(columns, r), r < 5 ? text(4, r) : QString());
    QCOMPARE(grid.cells(columns, rows), QString());
}

void StringGridTest::cutRowsStayForgottenWhenGrowingBack()
{
    StringGrid grid(2, 4, 1);
    for (int r = 1; r < 4; ++r) {
        grid.setCells(1, r, "v" + QString::number(r));
        grid.setCells(2, r, "h" + QString::number(r));
    }
    // Rows 1 to 3 go, shown and hidden cells alike, leaving only the label row.
    grid.setRowCount(1); // no data cell left
    QCOMPARE(current(grid), Cell(0, 0));
    grid.setRowCount(4);
    // Growing back makes the first data cell current again and opens its editor, but the cut rows
    // come back empty.
    QCOMPARE(current(grid), Cell(1, 1)); // the first data cell, editor and all
    QVERIFY(grid.currentEditor());
    for (int r = 1; r < 4; ++r) {
        QCOMPARE(grid.cells(1, r), QString());
        QCOMPARE(grid.cells(2, r), QString());
    }

    grid.setCells(1, 2, "kept");
    grid.setCells(2, 2, "hidden kept");
    // Row 2 survives the shrink to three rows, so its texts, in the shown and the hidden column,
    // are still there after growing to six.
    grid.setRowCount(3);
    grid.setRowCount(6);
    QCOMPARE(grid.cells(1, 2), QString("kept"));
    QCOMPARE(grid.cells(2, 2), QString("hidden kept"));
}

void StringGridTest::editorFollowsCurrentCell()
{
    // No hidden-column count is passed here, so (4, 1) below is already outside the grid.
    StringGrid grid(4, 5);
    grid.setCells(2, 3, "1,5");
    const QModelIndex first = indexOf(grid, {1, 1});
    const QModelIndex target = indexOf(grid, {2, 3});

    grid.setCurrentCellAt(2, 3);
    QCOMPARE(current(grid), Cell(2, 3));
    QVERIFY(grid.isPersistentEditorOpen(target));
    // Only one persistent editor exists: moving the current cell closes the editor of the old one.
    QVERIFY(!grid.isPersistentEditorOpen(first));
    QVERIFY(!grid.indexWidget(first));
    auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(target));
    QVERIFY(editor);
    QCOMPARE(grid.currentEditor(), editor);
    QCOMPARE(editor->text(), QString("1,5"));

    // Writes to the current cell show in its editor; the editor's changes
    // are in the cell at once.
    grid.setCells(2, 3, "2,5");
    QCOMPARE(editor->text(), QString("2,5"));
    editor->setText("3");
    QCOMPARE(grid.cells(2, 3), QString("3"));

    // Fixed and outside cells never become current.
    for (const Cell& refused : {Cell(0, 2), Cell(2, 0), Cell(4, 1), Cell(1, 5), Cell(-1, 1)}) {
        grid.setCurrentCellAt(refused.first, refused.second);
        QCOMPARE(current(grid), Cell(2, 3));
    }
}

void StringGridTest::typingWritesCellThenReports_data()
{
    QTest::addColumn<bool>("toEditor");
    QTest::addColumn<QString>("keys");

    // Keys go either to the grid widget or to its focused editor, and both routes must give the
    // same result; the accented row goes through typeKeys' non-ASCII path.
    QTest::newRow("sent to the grid") << false << "12,5";
    QTest::newRow("sent to the focused editor") << true << "0.25";
    QTest::newRow("letters and space") << false << "n d";
    QTest::newRow("accented") << true << QStringLiteral("ñá µ");
}

void StringGridTest::typingWritesCellThenReports()
{
    QFETCH(bool, toEditor);
    QFETCH(QString, keys);

    Form form(3, 3);
    QVERIFY(form.showActive());
    form.grid->setCurrentCellAt(2, 2);
    form.grid->setFocus();
    QVERIFY(form.editorFocused());

    QSignalSpy spy(form.grid, &StringGrid::keyTyped);
    QStringList seen; // the cell's text as each key is reported
    // Recording the cell at each report shows the cell is written before keyTyped fires: "12,5"
    // must give "1", "12", "12," and "12,5".
    connect(form.grid, &StringGrid::keyTyped, form.grid, [&] { seen << form.grid->cells(2, 2); });

    typeKeys(toEditor ? QApplication::focusWidget() : static_cast<QWidget*>(form.grid), keys);

    QCOMPARE(form.grid->cells(2, 2), keys);
    QCOMPARE(typed(spy), keys);
    QStringList expected;
    for (int i = 1; i <= keys.size(); ++i)
        expected << keys.left(i);
    QCOMPARE(seen, expected);
    QCOMPARE(current(*form.grid), Cell(2, 2));
    // The keys went to the current cell (2, 2), not the first data cell.
    QCOMPARE(form.grid->cells(1, 1), QString());
}

void StringGridTest::backspaceIsTyped()
{
    Form form(3, 3);
    QVERIFY(form.showActive());
    form.grid->setCells(1, 1, "12");
    form.grid->setFocus();
    // end(false) puts the caret after "12" without selecting, so Backspace removes only the "2".
    form.grid->currentEditor()->end(false);
    QSignalSpy spy(form.grid, &StringGrid::keyTyped);

    QTest::keyClick(form.grid, Qt::Key_Backspace);

    QCOMPARE(form.grid->cells(1, 1), QString("1"));
    QCOMPARE(typed(spy), QString("\b"));
}

void StringGridTest::keysNotTyped_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    // None of these keys may type or change the text; Delete at the end has nothing after the
    // caret to delete, and Ctrl+C and Ctrl+A do not edit.
    QTest::newRow("Esc") << int(Qt::Key_Escape) << Qt::KeyboardModifiers();
    QTest::newRow("F1") << int(Qt::Key_F1) << Qt::KeyboardModifiers();
    QTest::newRow("F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers();
    QTest::newRow("Home") << int(Qt::Key_Home) << Qt::KeyboardModifiers();
    QTest::newRow("End") << int(Qt::Key_End) << Qt::KeyboardModifiers();
    QTest::newRow("PageUp") << int(Qt::Key_PageUp) << Qt::KeyboardModifiers();
    QTest::newRow("PageDown") << int(Qt::Key_PageDown) << Qt::KeyboardModifiers();
    QTest::newRow("Shift") << int(Qt::Key_Shift) << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("Control") << int(Qt::Key_Control) << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Alt") << int(Qt::Key_Alt) << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Delete at the end") << int(Qt::Key_Delete) << Qt::KeyboardModifiers();
}

void StringGridTest::keysNotTyped()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    Form form(3, 3);
    QVERIFY(form.showActive());
    form.grid->setCells(1, 1, "7,5");
    form.grid->setFocus();
    // The caret at the end keeps Delete from removing anything.
    form.grid->currentEditor()->end(false);
    QSignalSpy spy(form.grid, &StringGrid::keyTyped);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);

    QCOMPARE(spy.count(), 0);
    QCOMPARE(form.grid->cells(1, 1), QString("7,5"));
    // PageUp and PageDown may move within the data cells, no further.
    QVERIFY(form.grid->col() >= 1 && form.grid->row() >= 1);
    QVERIFY(form.grid->isPersistentEditorOpen(indexOf(*form.grid, current(*form.grid))));
    QVERIFY(form.editorFocused());
}

void StringGridTest::navigationStaysWithinDataCells_data()
{
    QTest::addColumn<Cell>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<Cell>("expected");

    // Data cells 1..3 × 1..3.
    QTest::newRow("right") << Cell(1, 1) << int(Qt::Key_Right) << Cell(2, 1);
    // The data cells span 1 to 3 in each direction, so keys at an edge of that block leave the
    // current cell where it is.
    QTest::newRow("right at the last column") << Cell(3, 2) << int(Qt::Key_Right) << Cell(3, 2);
    QTest::newRow("left") << Cell(3, 3) << int(Qt::Key_Left) << Cell(2, 3);
    QTest::newRow("left onto the label column") << Cell(1, 2) << int(Qt::Key_Left) << Cell(1, 2);
    QTest::newRow("down") << Cell(2, 1) << int(Qt::Key_Down) << Cell(2, 2);
    QTest::newRow("down at the last row") << Cell(2, 3) << int(Qt::Key_Down) << Cell(2, 3);
    QTest::newRow("up") << Cell(2, 3) << int(Qt::Key_Up) << Cell(2, 2);
    QTest::newRow("up onto the label row") << Cell(2, 1) << int(Qt::Key_Up) << Cell(2, 1);
    // PageUp from row 3 stops at row 1, never the label row 0.
    QTest::newRow("page up stops at the first data row") << Cell(2, 3) << int(Qt::Key_PageUp) << Cell(2, 1);
    QTest::newRow("page down") << Cell(3, 1) << int(Qt::Key_PageDown) << Cell(3, 3);
}

void StringGridTest::navigationStaysWithinDataCells()
{
    QFETCH(Cell, start);
    QFETCH(int, key);
    QFETCH(Cell, expected);

    Form form(4, 4);
    QVERIFY(form.showActive());
    // With a caret that can move inside "ab", the arrows would move the caret if the grid did not
    // take them.
    form.grid->setCells(start.first, start.second, "ab"); // the caret could move within it, not so arrows
    form.grid->setCurrentCellAt(start.first, start.second);
    form.grid->setFocus();
    form.grid->currentEditor()->setCursorPosition(1);
    QSignalSpy spy(form.grid, &StringGrid::keyTyped);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));

    QCOMPARE(current(*form.grid), expected);
    QCOMPARE(spy.count(), 0);
    QVERIFY(form.editorFocused());
    // The open editor moves along with the current cell.
    QCOMPARE(form.grid->indexWidget(indexOf(*form.grid, expected)), form.grid->currentEditor());
    if (expected != start)
        QVERIFY(!form.grid->isPersistentEditorOpen(indexOf(*form.grid, start)));
}

void StringGridTest::unusedKeysGoOnToWindow_data()
{
    QTest::addColumn<bool>("toEditor");
    QTest::newRow("sent to the focused editor") << true;
    QTest::newRow("sent to the grid") << false;
}

// Keys the grid has no use for reach its window once: Esc closes the
// dialog holding the grid, and leaves the editor be.
void StringGridTest::unusedKeysGoOnToWindow()
{
    QFETCH(bool, toEditor);

    // A QDialog rejects itself on Esc, so a rejected signal proves the key reached the window.
    QDialog dialog;
    auto* grid = new StringGrid(3, 3);
    (new QVBoxLayout(&dialog))->addWidget(grid);
    dialog.show();
    dialog.activateWindow();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    grid->setFocus();
    QLineEdit* editor = grid->currentEditor();
    QCOMPARE(QApplication::focusWidget(), editor);
    QWidget* target = toEditor ? QApplication::focusWidget() : static_cast<QWidget*>(grid);

    KeyCounter f5(Qt::Key_F5);
    dialog.installEventFilter(&f5);
    // The count of exactly one shows the key is passed up once, whether it was sent to the editor
    // or to the grid.
    QTest::keyClick(target, Qt::Key_F5);
    QCOMPARE(f5.count, 1);

    // Ctrl+PageUp and Ctrl+PageDown are the window's (its pages), not the
    // grid's page keys.
    KeyCounter pageDown(Qt::Key_PageDown);
    KeyCounter pageUp(Qt::Key_PageUp);
    dialog.installEventFilter(&pageDown);
    dialog.installEventFilter(&pageUp);
    QTest::keyClick(target, Qt::Key_PageDown, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(pageDown.count, 1);
    QCOMPARE(pageUp.count, 1);

    QSignalSpy rejected(&dialog, &QDialog::rejected);
    QTest::keyClick(target, Qt::Key_Escape);
    QCOMPARE(rejected.count(), 1);
    // Esc reaches the dialog without closing or replacing the grid's editor.
    QCOMPARE(grid->currentEditor(), editor);
}

void StringGridTest::enterStaysOnCell()
{
    Form form(3, 3);
    QVERIFY(form.showActive());
    form.grid->setCurrentCellAt(2, 1);
    form.grid->setFocus();
    QLineEdit* editor = form.grid->currentEditor();
    QSignalSpy spy(form.grid, &StringGrid::keyTyped);

    // The "4" sent to the grid lands in the editor; Return to the editor and keypad Enter to the
    // grid are both reported as '\r' and neither moves the current cell.
    QTest::keyClicks(form.grid, "4");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(form.grid, Qt::Key_Enter, Qt::KeypadModifier);

    QCOMPARE(typed(spy), QString("4\r\r"));
    QCOMPARE(current(*form.grid), Cell(2, 1));
    QCOMPARE(form.grid->currentEditor(), editor);
    QVERIFY(form.editorFocused());
    QCOMPARE(form.grid->cells(2, 1), QString("4"));
}

// The window moves on Enter, adding a row at the bottom, while the old
// cell's editor is still handling the key.
void StringGridTest::handlerMayMoveAndResize()
{
    Form form(2, 2);
    QVERIFY(form.showActive());
    form.grid->setFocus();
    StringGrid* grid = form.grid;
    // On Enter in the last row the handler adds a row and then moves down, all while the old
    // cell's editor is still handling the key, so the grid must bear its editor being swapped
    // inside the event.
    connect(grid, &StringGrid::keyTyped, grid, [grid](QChar key) {
        if (key != QLatin1Char('\r'))
            return;
        if (grid->row() == grid->rowCount() - 1)
            grid->setRowCount(grid->rowCount() + 1);
        grid->setCurrentCellAt(grid->col(), grid->row() + 1);
    });

    // Starting in (1, 1) with rows 0 and 1, each Enter finds the last row current, grows the grid
    // and moves down; "3" then lands in (1, 3), and the Backspace and "4" below turn it into "4",
    // leaving 4 rows.
    QTest::keyClicks(grid, "1\r2\r3");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    QTest::keyClicks(QApplication::focusWidget(), "4");

    QCOMPARE(grid->rowCount(), 4);
    QCOMPARE(grid->cells(1, 1), QString("1"));
    QCOMPARE(grid->cells(1, 2), QString("2"));
    QCOMPARE(grid->cells(1, 3), QString("4"));
    QCOMPARE(current(*grid), Cell(1, 3));
    QVERIFY(form.editorFocused());
    // QTRY_COMPARE retries while events are processed, so old editors removed through the event
    // loop still count as gone.
    QTRY_COMPARE(grid->viewport()->findChildren<QLineEdit*>().size(), 1); // the old editors go
}

void StringGridTest::tabWalksCellsRowByRow()
{
    Form form(3, 3); // data cells 1..2 × 1..2
    QVERIFY(form.showActive());
    form.grid->setFocus();
    QSignalSpy spy(form.grid, &StringGrid::keyTyped);
    QList<Cell> seen; // the current cell as each Tab is reported
    // The lambda runs at each report, so it records where the current cell already stands when Tab
    // is reported.
    connect(form.grid, &StringGrid::keyTyped, form.grid, [&] { seen << current(*form.grid); });

    // The data cells are 1 to 2 in each direction: Tab goes right, then to the start of the next
    // row, and from the last data cell wraps back to the first.
    const QList<Cell> forward = {{2, 1}, {1, 2}, {2, 2}, {1, 1}};
    for (const Cell& expected : forward) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(current(*form.grid), expected);
        QVERIFY(form.editorFocused());
    }
    QCOMPARE(typed(spy), QString(4, QLatin1Char('\t')));
    QCOMPARE(seen, forward);

    // Shift+Tab walks back, wrapping, and is not a key typed; so is Backtab
    // sent to the grid itself.
    spy.clear();
    // From (1, 1), Shift+Tab wraps back to the last data cell (2, 2), then walks left and up.
    const QList<Cell> backward = {{2, 2}, {1, 2}, {2, 1}, {1, 1}};
    for (const Cell& expected : backward) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(current(*form.grid), expected);
    }
    // From (1, 1) again, Backtab sent straight to the grid also wraps to (2, 2).
    QTest::keyClick(form.grid, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(current(*form.grid), Cell(2, 2));
    QCOMPARE(spy.count(), 0);
    QVERIFY(form.editorFocused());
}

void StringGridTest::tabLeavesGrid()
{
    Form form(3, 3, StringGrid::TabSetting::LeaveGrid);
    // The LeaveGrid setting turns off the view's own Tab navigation, so Tab moves the focus
    // between controls.
    QVERIFY(!form.grid->tabKeyNavigation());
    QVERIFY(form.showActive());
    form.grid->setCurrentCellAt(2, 2);
    QSignalSpy spy(form.grid, &StringGrid::keyTyped);

    form.before->setFocus();
    QTest::keyClick(form.before, Qt::Key_Tab);
    // Entering the grid focuses the editor of the current cell (2, 2), not the first data cell.
    QVERIFY2(form.editorFocused(), "Tab from the control before enters the grid");

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.after);

    QTest::keyClick(form.after, Qt::Key_Tab, Qt::ShiftModifier);
    QVERIFY2(form.editorFocused(), "Shift+Tab from the control after enters the grid");

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), form.before);

    // The window's order wraps from the last control to the first, not into
    // the grid.
    form.after->setFocus();
    QTest::keyClick(form.after, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.before);

    // A Tab sent to the grid itself leaves as well.
    form.grid->setFocus();
    QTest::keyClick(form.grid, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.after);

    QCOMPARE(spy.count(), 0);
    // In LeaveGrid mode no Tab is reported as typed and the current cell never moves.
    QCOMPARE(current(*form.grid), Cell(2, 2));
}

void StringGridTest::clickMakesDataCellCurrent_data()
{
    QTest::addColumn<Cell>("clicked");
    QTest::addColumn<Cell>("expected");

    // The current cell starts at (2, 1).
    QTest::newRow("data cell") << Cell(3, 2) << Cell(3, 2);
    // The current cell starts at (2, 1); clicking a label leaves it there.
    QTest::newRow("data cell in the same row") << Cell(1, 1) << Cell(1, 1);
    QTest::newRow("label row") << Cell(3, 0) << Cell(2, 1);
    QTest::newRow("label column") << Cell(0, 2) << Cell(2, 1);
    QTest::newRow("corner") << Cell(0, 0) << Cell(2, 1);
}

void StringGridTest::clickMakesDataCellCurrent()
{
    QFETCH(Cell, clicked);
    QFETCH(Cell, expected);

    Form form(4, 4);
    QVERIFY(form.showActive());
    form.grid->setCurrentCellAt(2, 1);
    // The focus starts outside the grid, so the click must also bring it to the editor.
    form.before->setFocus();

    const QRect rect = form.grid->visualRect(indexOf(*form.grid, clicked));
    // visualRect is in viewport coordinates, so the click goes to the viewport at the cell's
    // centre.
    QTest::mouseClick(form.grid->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());

    QCOMPARE(current(*form.grid), expected);
    QVERIFY(form.editorFocused());
    QCOMPARE(form.grid->indexWidget(indexOf(*form.grid, expected)), form.grid->currentEditor());
}

void StringGridTest::focusInGoesToEditor()
{
    Form form(3, 3);
    QVERIFY(form.showActive());
    form.before->setFocus();

    // Moving the current cell while the focus is elsewhere leaves it there.
    form.grid->setCurrentCellAt(2, 2);
    QCOMPARE(QApplication::focusWidget(), form.before);

    form.grid->setFocus(Qt::OtherFocusReason);
    QVERIFY(form.editorFocused());
    QCOMPARE(form.grid->currentEditor(), form.grid->indexWidget(indexOf(*form.grid, {2, 2})));
}

// The current cell shows a frame in the highlight colour while the grid has
// the focus, also when it is empty; without the focus it looks like any
// other cell.
void StringGridTest::currentCellIsDrawnWhileFocused()
{
    Form form(3, 4);
    QVERIFY(form.showActive());
    form.grid->setCurrentCellAt(2, 2);
    // The Active colour group is taken because showActive made the window active.
    const QColor highlight = form.grid->palette().color(QPalette::Active, QPalette::Highlight);
    const auto edgeColour = [&form] {
        const QRect cell = form.grid->visualRect(indexOf(*form.grid, {2, 2}));
        const QImage image = form.grid->viewport()->grab().toImage();
        // One pixel inside the left edge, at mid height, lies on the frame; cell (2, 2) has no
        // text, which covers the empty case.
        return QColor(image.pixel(cell.left() + 1, cell.center().y()));
    };

    form.grid->setFocus();
    QVERIFY(form.editorFocused());
    QCOMPARE(edgeColour(), highlight);
    form.before->setFocus();
    QVERIFY(edgeColour() != highlight);
}

void StringGridTest::disabledGridTakesNoFocusOrKeys()
{
    Form form(3, 3);
    QVERIFY(form.showActive());
    form.grid->setFocus();
    QVERIFY(form.editorFocused());
    QSignalSpy spy(form.grid, &StringGrid::keyTyped);

    form.grid->setEnabled(false);
    // Disabling the grid must also move the focus out of it and its editor.
    QVERIFY(!form.editorFocused());
    QVERIFY(!form.grid->isAncestorOf(QApplication::focusWidget()));

    form.grid->setFocus();
    QVERIFY(!form.grid->hasFocus());
    QVERIFY(!form.editorFocused());

    // Keys sent straight to the disabled grid neither type, move with Tab, nor move with the
    // arrows.
    QTest::keyClicks(form.grid, "9");
    QTest::keyClick(form.grid, Qt::Key_Tab);
    QTest::keyClick(form.grid, Qt::Key_Right);
    QCOMPARE(form.grid->cells(1, 1), QString());
    QCOMPARE(current(*form.grid), Cell(1, 1));
    QCOMPARE(spy.count(), 0);

    form.grid->setEnabled(true);
    form.grid->setFocus();
    QVERIFY(form.editorFocused());
}

// A read-only grid is for looking: it takes the focus, shows and moves its
// current cell, and Tab leaves it whatever its Tab setting; no key, paste
// or input method changes a cell, and nothing is reported as typed.
void StringGridTest::readOnlyGridTakesTheFocusButNoEdits()
{
    Form form(3, 4, StringGrid::TabSetting::CellToCell);
    // The text is written before the grid turns read-only, so there is something for the edits
    // below to change.
    form.grid->setCells(1, 1, "0.5");
    form.grid->setReadOnly(true);
    QVERIFY(form.showActive());
    QSignalSpy typedKeys(form.grid, &StringGrid::keyTyped);
    QSignalSpy edits(form.grid, &StringGrid::cellEdited);
    QSignalSpy noControl(form.grid, &StringGrid::tabFoundNoControl);

    form.before->setFocus();
    QTest::keyClick(form.before, Qt::Key_Tab);
    QVERIFY(form.editorFocused());
    QCOMPARE(current(*form.grid), Cell(1, 1));
    // Typing, Backspace, Enter, a single-value paste, a block paste and an input-method commit
    // each try to change the cell, and none may.
    typeKeys(QApplication::focusWidget(), "9x");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::clipboard()->setText("7");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    QApplication::clipboard()->setText("7\t8\r\n");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    QInputMethodEvent commit;
    commit.setCommitString("8");
    QApplication::sendEvent(QApplication::focusWidget(), &commit);
    QCOMPARE(form.grid->cells(1, 1), QString("0.5"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    // Down then Right moves from (1, 1) to (2, 2): navigation still works while read-only.
    QCOMPARE(current(*form.grid), Cell(2, 2));
    QVERIFY(form.editorFocused());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Tab leaves the grid even though the setting is CellToCell.
    QCOMPARE(QApplication::focusWidget(), form.after);
    QCOMPARE(typedKeys.count(), 0);
    QCOMPARE(edits.count(), 0);
    // A read-only grid raises no tabFoundNoControl either.
    QCOMPARE(noControl.count(), 0);

    // Made editable again, it edits as before.
    form.grid->setReadOnly(false);
    form.grid->setFocus();
    typeKeys(QApplication::focusWidget(), "4");
    QCOMPARE(form.grid->cells(2, 2), QString("4"));
}

void StringGridTest::labelsStayWhileTheCellsScroll_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("key");
    QTest::newRow("down 30 rows") << 2 << 31 << int(Qt::Key_Down);
    QTest::newRow("across 12 columns") << 13 << 3 << int(Qt::Key_Right);
}

// Walking to the last cell scrolls it into view clear of the labels, and
// the label row and label column look the same as before the scroll.
void StringGridTest::labelsStayWhileTheCellsScroll()
{
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(int, key);
    Form form(columns, rows);
    // Columns 100 wide and rows 24 high: 31 rows or 13 columns cannot fit in the 400 × 300 window,
    // so walking to the last cell must scroll.
    form.grid->setDefaultSizes(100, 24);
    for (int c = 1; c < columns; ++c)
        form.grid->setCells(c, 0, QStringLiteral("Col %1").arg(c));
    for (int r = 1; r < rows; ++r)
        form.grid->setCells(0, r, QStringLiteral("Fila %1").arg(r));
    for (int r = 1; r < rows; ++r)
        for (int c = 1; c < columns; ++c)
            form.grid->setCells(c, r, QString::number(r * 100 + c));
    QVERIFY(form.showActive());
    form.grid->setFocus();
    const int labelHeight = form.grid->rowHeight(0);
    const int labelWidth = form.grid->columnWidth(0);
    const bool down = key == Qt::Key_Down;
    // The strip holding the label row along the top, or the label column along the left, in
    // viewport coordinates.
    const QRect labels = down ? QRect(0, 0, form.grid->viewport()->width(), labelHeight)
                              : QRect(0, 0, labelWidth, form.grid->viewport()->height());
    // The grab is of the whole grid, so the strip is moved by the viewport's offset before
    // cropping.
    const QImage before = form.grid->grab().toImage().copy(labels.translated(form.grid->viewport()->pos()));
    const QRect wholeGrid = form.grid->rect();
    const QImage gridBefore = form.grid->grab(wholeGrid).toImage();

    // The walk goes from index 1 to the last index, count - 1, which takes count - 2 presses, e.g.
    // 29 presses for 31 rows.
    const int steps = down ? rows - 2 : columns - 2;
    for (int i = 0; i < steps; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    const Cell last = down ? Cell(1, rows - 1) : Cell(columns - 1, 1);
    QCOMPARE(current(*form.grid), last);
    QVERIFY(form.editorFocused());
    const QRect cell = form.grid->visualRect(indexOf(*form.grid, last));
    QVERIFY2(form.grid->viewport()->rect().contains(cell), "the last cell is in view");
    QVERIFY2(cell.top() >= labelHeight && cell.left() >= labelWidth, "and not under the labels");

    // A changed grid image proves a scroll did happen, so equal label strips below are not just an
    // unmoved view.
    QVERIFY(form.grid->grab(wholeGrid).toImage() != gridBefore); // the cells did scroll
    const QImage after = form.grid->grab().toImage().copy(labels.translated(form.grid->viewport()->pos()));
    QCOMPARE(after, before);
}

void StringGridTest::pasteFillsCellsFromTheCurrentOne_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<Cell>("from");
    QTest::addColumn<bool>("shiftInsert");
    // expected lists the nine data cells row by row; an empty list means the paste is refused and
    // every cell stays "-".
    QTest::addColumn<QStringList>("expected"); // data cells row by row; empty: refused
    // Grid of 4 columns and 4 rows (data cells 1..3 x 1..3), cells start "-".
    QTest::newRow("column, CR LF, trailing line end")
        << "0.105\r\n0.103\r\n0.104\r\n"
        << Cell(1, 1) << false << QStringList{"0.105", "-", "-", "0.103", "-", "-", "0.104", "-", "-"};
    // A trailing line end adds no empty row, and the block lands with its top left corner on the
    // current cell (2, 2).
    QTest::newRow("block of tabs and LF, from the current cell")
        << "1\t2\n3\t4" << Cell(2, 2) << false << QStringList{"-", "-", "-", "-", "1", "2", "-", "3", "4"};
    // Values go in as text, comma decimals kept; Shift+Insert pastes like Ctrl+V.
    QTest::newRow("comma decimals kept as typed, Shift+Insert")
        << "0,5\t1,25\n"
        << Cell(1, 3) << true << QStringList{"-", "-", "-", "-", "-", "-", "0,5", "1,25", "-"};
    // An empty value between two tabs clears its cell, and a shorter row fills only its own cells.
    QTest::newRow("ragged rows and an empty value")
        << "a\t\tc\nd\r\n"
        << Cell(1, 1) << false << QStringList{"a", "", "c", "d", "-", "-", "-", "-", "-"};
    // One value followed by a line end fills just the current cell.
    QTest::newRow("one value with a line end replaces the cell")
        << "7\n"
        << Cell(3, 3) << false << QStringList{"-", "-", "-", "-", "-", "-", "-", "-", "7"};
    // Three rows from row 2 would need row 4, past the last data row 3, so the whole paste is
    // refused.
    QTest::newRow("too many rows") << "1\n2\n3" << Cell(1, 2) << false << QStringList{};
    // Four values from column 1 would need column 4, past the last data column 3, so it is
    // refused.
    QTest::newRow("too many columns") << "1\t2\t3\t4" << Cell(1, 1) << false << QStringList{};
}

// A block copied from a spreadsheet fills the cells from the current one,
// down and across; a block larger than the room left is refused whole.
void StringGridTest::pasteFillsCellsFromTheCurrentOne()
{
    QFETCH(QString, clipboard);
    QFETCH(Cell, from);
    QFETCH(bool, shiftInsert);
    QFETCH(QStringList, expected);
    Form form(4, 4);
    // A label next to the first data row checks that pasting never writes into the label column.
    form.grid->setCells(0, 1, "label");
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            form.grid->setCells(c, r, "-");
    form.grid->setCurrentCellAt(from.first, from.second);
    QVERIFY(form.showActive());
    form.grid->setFocus();
    QSignalSpy edits(form.grid, &StringGrid::cellEdited);
    QSignalSpy refused(form.grid, &StringGrid::pasteDoesNotFit);
    QApplication::clipboard()->setText(clipboard);
    if (shiftInsert)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert, Qt::ShiftModifier);
    else
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);

    QStringList cells;
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            cells << form.grid->cells(c, r);
    QCOMPARE(form.grid->cells(0, 1), QString("label"));
    QCOMPARE(current(*form.grid), from);
    // After a paste the open editor shows the current cell's new text.
    QCOMPARE(form.grid->currentEditor()->text(), form.grid->cells(from.first, from.second));
    if (expected.isEmpty()) {
        QCOMPARE(cells, QStringList(9, "-"));
        QCOMPARE(refused.count(), 1);
        QCOMPARE(edits.count(), 0);
    } else {
        QCOMPARE(cells, expected);
        QCOMPARE(refused.count(), 0);
        // A paste that fits raises one cellEdited for the whole block, not one per cell.
        QCOMPARE(edits.count(), 1);
    }
}

void StringGridTest::sizes()
{
    StringGrid grid(3, 4);
    // The first argument is the default column width and the second the default row height.
    grid.setDefaultSizes(80, 14);
    QCOMPARE(grid.columnWidth(0), 80);
    QCOMPARE(grid.columnWidth(2), 80);
    QCOMPARE(grid.rowHeight(3), 14);

    grid.setColWidth(0, 30);
    // Column 3 does not exist in a 3-column grid; the call changes nothing and column 1 keeps the
    // default.
    grid.setColWidth(3, 50); // no such column
    QCOMPARE(grid.columnWidth(0), 30);
    QCOMPARE(grid.columnWidth(1), 80);

    // Rows added after setDefaultSizes also get the default height.
    grid.setRowCount(6); // new rows take the default height
    QCOMPARE(grid.rowHeight(5), 14);
}

QTEST_MAIN(StringGridTest)
#include "string_grid_test.moc"
