// The laboratory's worked example as the analyst leaves it in the
// data-entry window once every page has been filled and accepted: the one
// worked example of the core tests, loaded through the window's own door.
#pragma once

#include "core/regional_separator.h"
#include "core/study_file.h"
#include "entry/study_entry_window.h"
#include "file_bytes.h"
#include "study_builder.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace limdet::testing {

// The worked example as an analyst types it on this PC: its numbers
// written with the regional decimal separator.
inline StudyRecord workedExampleTypedHere()
{
    const std::string regional = regionalDecimalSeparatorOfSystem();
    return regional == "." ? workedExample() : typedWithSeparator(workedExample(), regional.front());
}

// A number written with the point, as an analyst types it on this PC.
inline QString typedHere(QString number)
{
    return number.replace(QLatin1Char('.'), QString::fromStdString(regionalDecimalSeparatorOfSystem()));
}

// The worked example's file as this PC saves it: the fixture's bytes, its
// numbers written with the regional decimal separator.
inline QByteArray workedExampleFileTypedHere()
{
    if (regionalDecimalSeparatorOfSystem() != ".")
        return QByteArray::fromStdString(encodeStudyFile(workedExampleTypedHere()));
    return readBytes(fixturePath("worked_example.w8b"));
}

// The window keeps its caption (a new study's or an opened file's).
inline void fillWorkedExample(StudyEntryWindow* f)
{
    StudyRecord example = workedExampleTypedHere();
    example.setText(StudyField::DocumentName, f->windowTitle().toStdString());
    f->loadStudy(example);
}

// The worked example's cells in the order the analyst types them: the
// blanks down their column; the added quantities and then the replicate
// counts across the levels grid; the responses down the data column.
inline QStringList workedExampleCells(StudyGrid grid)
{
    const StudyRecord example = workedExampleTypedHere();
    QStringList cells;
    const auto add = [&](int col, int row) { cells << QString::fromStdString(example.cell(grid, col, row)); };
    if (grid == StudyGrid::Levels) {
        for (int row = 1; row <= 2; ++row)
            for (int col = 1; col < example.columnCount(grid); ++col)
                add(col, row);
    } else {
        for (int row = 1; row < example.rowCount(grid); ++row)
            add(1, row);
    }
    return cells;
}

// Types the worked example into a new study window as the analyst does,
// along the guided keys: the general fields with Enter, each count
// accepted with its button, the cells with Tab, and Tab out of the last
// datum, which checks them all.
inline void typeWorkedExample(StudyEntryWindow* f)
{
    const auto focused = [] { return QApplication::focusWidget(); };
    const auto type = [&](const QString& text) {
        for (const QChar ch : text) {
            if (ch.unicode() < 0x80)
                QTest::keyClick(focused(), ch.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, focused(), Qt::Key(ch.toUpper().unicode()), QString(ch),
                                    Qt::NoModifier);
        }
    };
    const auto key = [&](Qt::Key k) { QTest::keyClick(focused(), k); };
    const auto typeCells = [&](const QStringList& cells) {
        for (int i = 0; i < cells.size(); ++i) {
            if (i > 0)
                key(Qt::Key_Tab);
            type(cells[i]);
        }
    };
    const auto showPage = [&](int index) {
        QTabBar* tabs = f->pages->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    };
    const StudyRecord example = workedExample();
    for (StudyField field : {StudyField::MethodName, StudyField::AnalystName, StudyField::AnalysisDate,
                             StudyField::QuantityUnits, StudyField::PropertyName}) {
        type(QString::fromStdString(example.text(field)));
        if (field != StudyField::PropertyName)
            key(Qt::Key_Return); // Enter goes from the date to the units, then the property
    }
    showPage(1);
    QTest::mouseClick(f->blankCountEdit, Qt::LeftButton, {}, QPoint(5, 5));
    key(Qt::Key_Return); // the count "5": to "Aceptar número de blancos"
    key(Qt::Key_Return); // pressed: into the blanks
    typeCells(workedExampleCells(StudyGrid::Blanks));
    key(Qt::Key_Return); // the last blank: to the levels page
    f->levelCountEdit->selectAll();
    type(QStringLiteral("3"));
    key(Qt::Key_Return);
    key(Qt::Key_Return); // "Aceptar niveles"
    typeCells(workedExampleCells(StudyGrid::Levels));
    key(Qt::Key_Return); // the last replicate count: to "Aceptar replicas por nivel"
    QVERIFY(focused() == f->acceptReplicatesButton);
    key(Qt::Key_Return); // pressed: the data page
    key(Qt::Key_Tab);    // into the data grid, built as the focus enters it
    typeCells(workedExampleCells(StudyGrid::Data));
    key(Qt::Key_Tab);
}

} // namespace limdet::testing
