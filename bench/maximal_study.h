// The largest study the file reader takes (10 blanks, 10 levels of 10
// replicates), shared by the benchmarks and the crash-during-save driver.
#pragma once

#include "core/study.h"

#include <string>

namespace limdet::bench {

// Each variant differs from the others in every value.
inline StudyRecord maximalStudy(int variant = 0)
{
    StudyRecord s = StudyRecord::newStudy();
    s.setText(StudyField::BlankCount, "10");
    s.setRowCount(StudyGrid::Blanks, 11);
    for (int k = 1; k <= 10; ++k)
        s.setCell(StudyGrid::Blanks, 1, k, "0.01" + std::to_string((k + variant) % 10));
    s.setText(StudyField::LevelCount, "10");
    s.setColumnCount(StudyGrid::Levels, 11);
    s.setRowCount(StudyGrid::Data, 101);
    for (int i = 1; i <= 10; ++i) {
        s.setCell(StudyGrid::Levels, i, 1, std::to_string(i + variant));
        s.setCell(StudyGrid::Levels, i, 2, "10");
        for (int j = 1; j <= 10; ++j)
            s.setCell(StudyGrid::Data, 1, (i - 1) * 10 + j, "0." + std::to_string(100 * i + 3 * j + variant));
    }
    return s;
}

} // namespace limdet::bench
