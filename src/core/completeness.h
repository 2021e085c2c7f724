// The gate run before a study is saved, computed, reported or printed: its
// two counts present and in range, the level grid sized to the level count,
// and replicate counts that fit the data grid.
#pragma once

#include "core/study.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace limdet {

// Notebook pages of the data-entry window.
enum class StudyPage { General = 0, Blanks = 1, Levels = 2, Data = 3 };

// The control that receives the focus after a failed test.
enum class StudyControl { BlankCount, LevelCount, LevelGrid };

struct CheckFailure {
    std::string message;
    StudyPage page;
    StudyControl focus;
};

enum class LevelGridTest {
    Include, // the data-entry window: the level grid must have count + 1 columns
    Skip,    // a study read from a file, whose grid is sized from its count
};

// The message for replicate counts (levels 1, 2, ... in order) that the
// data grid cannot take: a negative count, which would shift the rows of
// the levels after it, or more rows in all than the data grid and the
// study file hold. Nothing when they fit.
std::optional<std::string> replicateCountProblem(const std::vector<int>& counts);

// The same for the replicate counts of levels 1..levels of a study, each
// converted; a count that is not a whole number counts as 0 here (the
// command that needs it stops on its conversion), and so does a level
// beyond the level grid.
std::optional<std::string> replicateCountProblem(const StudyView& study, int levels);

// The completeness check's messages for a blank count or a level count
// outside 2..10; nothing when the count is in range. Whatever lays out or
// loops over a study's rows refuses such counts with them.
std::optional<std::string> blankCountProblem(int blanks);
std::optional<std::string> levelCountProblem(int levels);

// The first failed test, or nothing when the study passes. A count that is
// not a whole number throws ConversionError (no page or focus change).
std::optional<CheckFailure> checkStudyCounts(const StudyView& study, LevelGridTest levelGrid = LevelGridTest::Include);

} // namespace limdet
