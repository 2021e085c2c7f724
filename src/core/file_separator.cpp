#include "core/file_separator.h"

#include "core/conversions.h"
#include "core/errors.h"

#include <algorithm>
#include <optional>

namespace limdet {

namespace {

const std::string kPoint = ".";
const std::string kComma = ",";

// The name of a separator in the message.
std::string separatorName(const std::string& separator) { return separator == kPoint ? "el punto" : "la coma"; }

// A cell's text as the message quotes it: a NUL byte would end the message
// where it stands, so it is written as the two characters \0.
std::string quoted(const std::string& text)
{
    std::string shown = "'";
    for (char c : text) {
        if (c == '\0')
            shown += "\\0";
        else
            shown += c;
    }
    return shown + "'";
}

std::optional<int> wholeNumber(const std::string& text)
{
    try {
        return toWholeNumber(text);
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

} // namespace

std::string separatorOfCells(const std::vector<NamedCell>& cells, const std::string& regional)
{
    if (regional != kPoint && regional != kComma)
        return regional;
    const NamedCell* firstPoint = nullptr;
    const NamedCell* firstComma = nullptr;
    for (const NamedCell& cell : cells) {
        if (!firstPoint && cell.text.find('.') != std::string::npos)
            firstPoint = &cell;
        if (!firstComma && cell.text.find(',') != std::string::npos)
            firstComma = &cell;
    }
    if (firstPoint && firstComma) {
        // Named in the order they are read.
        const bool pointFirst = firstPoint <= firstComma;
        const NamedCell& first = pointFirst ? *firstPoint : *firstComma;
        const NamedCell& second = pointFirst ? *firstComma : *firstPoint;
        const std::string& firstSeparator = pointFirst ? kPoint : kComma;
        const std::string& secondSeparator = pointFirst ? kComma : kPoint;
        throw StudyError("Los números mezclan los dos separadores decimales: " + first.name + " (" +
                         quoted(first.text) + ") usa " + separatorName(firstSeparator) + " y " + second.name + " (" +
                         quoted(second.text) + ") usa " + separatorName(secondSeparator) +
                         "; todos deben usar el mismo");
    }
    const std::string& other = regional == kPoint ? kComma : kPoint;
    const NamedCell* usesRegional = regional == kPoint ? firstPoint : firstComma;
    const NamedCell* usesOther = regional == kPoint ? firstComma : firstPoint;
    return usesOther && !usesRegional ? other : regional;
}

std::vector<NamedCell> numberCellsOfStudy(const StudyView& study)
{
    std::vector<NamedCell> cells;
    const std::optional<int> blanks = wholeNumber(study.text(StudyField::BlankCount));
    if (!blanks)
        return cells;
    // Cells beyond the grid read empty: the calculation stops there.
    const int blanksInGrid = std::min(*blanks, study.rowCount(StudyGrid::Blanks) - 1);
    for (int k = 1; k <= blanksInGrid; ++k)
        cells.push_back({"Blanco " + std::to_string(k), study.cell(StudyGrid::Blanks, 1, k)});

    const std::optional<int> levels = wholeNumber(study.text(StudyField::LevelCount));
    if (!levels)
        return cells;
    int rowOffset = 0;
    for (int i = 1; i <= *levels; ++i) {
        const std::optional<int> replicates = wholeNumber(replicateCountText(study, i));
        // The calculation refuses such counts before reading the level.
        if (!replicates || *replicates < 0 || *replicates > kMaxDataRows - rowOffset)
            break;
        const std::string level = "Nivel " + std::to_string(i);
        for (int j = 1; j <= *replicates; ++j) {
            const int row = rowOffset + j;
            if (row < study.rowCount(StudyGrid::Data))
                cells.push_back({level + ", réplica " + std::to_string(j), study.cell(StudyGrid::Data, 1, row)});
            if (j == 1)
                cells.push_back({level + ", cantidad adicionada", study.cell(StudyGrid::Levels, i, 1)});
        }
        rowOffset += *replicates;
    }
    return cells;
}

std::string separatorOfStudy(const StudyView& study, const std::string& regional)
{
    if (regional != kPoint && regional != kComma)
        return regional;
    return separatorOfCells(numberCellsOfStudy(study), regional);
}

} // namespace limdet
