// The laboratory's worked example as the analyst leaves it in the
// data-entry window once every page has been filled and accepted: the one
// worked example of the core tests, loaded through the window's own door.
#pragma once

#include "core/regional_separator.h"
#include "core/study_file.h"
#include "entry/study_entry_window.h"
#include "study_builder.h"

#include <QStringList>

namespace limdet::testing {

// The window keeps its caption (a new study's or an opened file's). The
// numbers as typed with `separator` for the decimal point.
inline void fillWorkedExample(StudyEntryWindow* f, char separator = '.')
{
    StudyRecord example = typedWithSeparator(workedExample(), separator);
    example.setText(StudyField::DocumentName, f->windowTitle().toStdString());
    f->loadStudy(example);
}

// The worked example's file as an analyst of this PC saves it: typed with
// the decimal separator of its regional settings.
inline std::string workedExampleSavedHere()
{
    return encodeStudyFile(typedWithSeparator(workedExample(), regionalDecimalSeparatorOfSystem().front()));
}

// The worked example's cells in the order the analyst types them: the
// blanks down their column; the added quantities and then the replicate
// counts across the levels grid; the responses down the data column.
inline QStringList workedExampleCells(StudyGrid grid)
{
    const StudyRecord example = workedExample();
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

} // namespace limdet::testing
