// Builds in-memory studies for the core tests, shaped as the data-entry
// window holds them once every grid has been sized.
#pragma once

#include "core/study.h"

#include <string>
#include <utility>
#include <vector>

namespace limdet::testing {

struct LevelData {
    std::string added;                  // added quantity
    std::vector<std::string> responses; // one per replicate
};

inline StudyRecord makeStudy(const std::vector<std::string>& blanks, const std::vector<LevelData>& levels)
{
    StudyRecord s = StudyRecord::newStudy();
    s.setText(StudyField::MethodName, "Valoración de cafeína");
    s.setText(StudyField::AnalystName, "Q. F. B. Ana López");
    s.setText(StudyField::AnalysisDate, "17/12/2026");
    s.setText(StudyField::PropertyName, "Absorbancia");
    s.setText(StudyField::QuantityUnits, "mg");
    s.setText(StudyField::BlankCount, std::to_string(blanks.size()));
    s.setRowCount(StudyGrid::Blanks, static_cast<int>(blanks.size()) + 1);
    for (std::size_t k = 0; k < blanks.size(); ++k) {
        s.setCell(StudyGrid::Blanks, 0, static_cast<int>(k) + 1, std::to_string(k + 1) + " >>");
        s.setCell(StudyGrid::Blanks, 1, static_cast<int>(k) + 1, blanks[k]);
    }
    s.setText(StudyField::LevelCount, std::to_string(levels.size()));
    s.setColumnCount(StudyGrid::Levels, static_cast<int>(levels.size()) + 1);
    int rows = 0;
    for (const auto& level : levels)
        rows += static_cast<int>(level.responses.size());
    s.setRowCount(StudyGrid::Data, rows + 1);
    s.setCell(StudyGrid::Data, 1, 0, "Absorbancia");
    int row = 1;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const int col = static_cast<int>(i) + 1;
        s.setCell(StudyGrid::Levels, col, 0, "Nivel " + std::to_string(col));
        s.setCell(StudyGrid::Levels, col, 1, levels[i].added);
        s.setCell(StudyGrid::Levels, col, 2, std::to_string(levels[i].responses.size()));
        for (std::size_t j = 0; j < levels[i].responses.size(); ++j) {
            s.setCell(StudyGrid::Data, 0, row, "Nivel " + std::to_string(col) + " , Replica " + std::to_string(j + 1));
            s.setCell(StudyGrid::Data, 1, row++, levels[i].responses[j]);
        }
    }
    return s;
}

// The laboratory's worked example: N = 9, t = 2.3646.
inline StudyRecord workedExample()
{
    return makeStudy(
        {"0.012", "0.010", "0.013", "0.011", "0.009"},
        {{"1", {"0.105", "0.103", "0.104"}}, {"2", {"0.203", "0.206", "0.201"}}, {"3", {"0.305", "0.302", "0.307"}}});
}

// `study` as typed with `separator` for the decimal point: every blank,
// added quantity and response.
inline StudyRecord typedWithSeparator(StudyRecord study, char separator)
{
    const auto retype = [&](StudyGrid grid, int col, int row) {
        std::string text = study.cell(grid, col, row);
        for (char& c : text)
            if (c == '.')
                c = separator;
        study.setCell(grid, col, row, text);
    };
    for (int row = 1; row < study.rowCount(StudyGrid::Blanks); ++row)
        retype(StudyGrid::Blanks, 1, row);
    for (int col = 1; col < study.columnCount(StudyGrid::Levels); ++col)
        retype(StudyGrid::Levels, col, 1);
    for (int row = 1; row < study.rowCount(StudyGrid::Data); ++row)
        retype(StudyGrid::Data, 1, row);
    return study;
}

} // namespace limdet::testing
