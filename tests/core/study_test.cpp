#include "core/conversions.h"
#include "core/errors.h"
#include "core/study.h"

#include <gtest/gtest.h>

using namespace limdet;

TEST(StudyRecord, NewStudyHasTheWindowDefaults)
{
    const StudyRecord s = StudyRecord::newStudy();
    EXPECT_EQ(s.text(StudyField::BlankCount), "5");
    EXPECT_EQ(s.text(StudyField::LevelCount), "2");
    EXPECT_EQ(s.text(StudyField::DocumentName), "Nuevo");
    EXPECT_EQ(s.text(StudyField::MethodName), "");
    EXPECT_EQ(s.rowCount(StudyGrid::Blanks), 6);
    EXPECT_EQ(s.columnCount(StudyGrid::Levels), 4);
    EXPECT_EQ(s.rowCount(StudyGrid::Data), 10);
    EXPECT_EQ(s.columnCount(StudyGrid::Data), 2);
    EXPECT_EQ(s.cell(StudyGrid::Blanks, 1, 0), "Blancos");
    EXPECT_EQ(s.cell(StudyGrid::Blanks, 0, 5), "5 >>");
    EXPECT_EQ(s.cell(StudyGrid::Levels, 2, 0), "Nivel 2");
    EXPECT_EQ(s.cell(StudyGrid::Levels, 3, 0), "");
    EXPECT_EQ(s.cell(StudyGrid::Levels, 0, 2), "Replicación >>");
    for (int row = 1; row < 6; ++row)
        EXPECT_EQ(s.cell(StudyGrid::Blanks, 1, row), "");
}

TEST(StudyRecord, CellsOutsideTheSizeReadEmptyAndShrinkForgets)
{
    StudyRecord s = StudyRecord::newStudy();
    s.setCell(StudyGrid::Blanks, 1, 5, "0.1");
    s.setCell(StudyGrid::Blanks, 1, 6, "lost"); // beyond 6 rows: dropped
    EXPECT_EQ(s.cell(StudyGrid::Blanks, 1, 6), "");
    EXPECT_EQ(s.cell(StudyGrid::Blanks, 2, 1), "");
    EXPECT_EQ(s.cell(StudyGrid::Blanks, -1, 1), "");
    s.setRowCount(StudyGrid::Blanks, 3);
    s.setRowCount(StudyGrid::Blanks, 6);
    EXPECT_EQ(s.cell(StudyGrid::Blanks, 1, 5), "");
}

TEST(StudyRecord, DataGridKeepsTheHiddenColumnWithinItsRows)
{
    StudyRecord s = StudyRecord::newStudy();
    s.setCell(StudyGrid::Data, kHiddenDataColumn, 3, "nota");
    EXPECT_EQ(s.columnCount(StudyGrid::Data), 2);
    EXPECT_EQ(s.cell(StudyGrid::Data, kHiddenDataColumn, 3), "nota");
    EXPECT_EQ(s.cell(StudyGrid::Data, 3, 3), "");
    s.setRowCount(StudyGrid::Data, 3);
    EXPECT_EQ(s.cell(StudyGrid::Data, kHiddenDataColumn, 3), "");
}

TEST(StudyRecord, ReplicateCountsGiveRowsWithoutGaps)
{
    StudyRecord s = StudyRecord::newStudy();
    s.setText(StudyField::LevelCount, "3");
    s.setColumnCount(StudyGrid::Levels, 4);
    s.setCell(StudyGrid::Levels, 1, 2, "3");
    s.setCell(StudyGrid::Levels, 2, 2, "0");
    s.setCell(StudyGrid::Levels, 3, 2, " 2");
    EXPECT_EQ(replicateCountText(s, 3), " 2");
    EXPECT_EQ(replicateCountText(s, 4), ""); // beyond the levels grid
    EXPECT_EQ(totalReplicates(s), 5);
    EXPECT_EQ(dataRowOf(s, 1, 1), 1);
    EXPECT_EQ(dataRowOf(s, 1, 3), 3);
    EXPECT_EQ(dataRowOf(s, 3, 1), 4); // the empty level adds no rows
    EXPECT_EQ(dataRowOf(s, 3, 2), 5);

    s.setCell(StudyGrid::Levels, 2, 2, "2.5");
    EXPECT_THROW(totalReplicates(s), ConversionError);
}

TEST(StudyRecord, ReplicateSumsAndRowsDoNotOverflow)
{
    StudyRecord s = StudyRecord::newStudy();
    s.setText(StudyField::LevelCount, "3");
    s.setColumnCount(StudyGrid::Levels, 4);
    for (int i = 1; i <= 3; ++i)
        s.setCell(StudyGrid::Levels, i, 2, "2147483647");
    EXPECT_EQ(totalReplicates(s), 6442450941);
    EXPECT_EQ(dataRowOf(s, 3, 1), 4294967295);

    s.setCell(StudyGrid::Levels, 1, 2, "-2147483648");
    s.setCell(StudyGrid::Levels, 2, 2, "-1");
    s.setCell(StudyGrid::Levels, 3, 2, "0");
    EXPECT_EQ(totalReplicates(s), -2147483649);
    EXPECT_EQ(dataRowOf(s, 3, 2), -2147483647);
}
