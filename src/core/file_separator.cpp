#include "core/file_separator.h"

#include "core/conversions.h"
#include "core/errors.h"

#include <algorithm>
#include <optional>

namespace limdet {

namespace {

const std::string kPoint = ".";
const std::string kComma = ",";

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
                         quoted(first.text) + ") usa " + separatorInWords(firstSeparator) + " y " + second.name + " (" +
                         quoted(second.text) + ") usa " + separatorInWords(secondSeparator) +
                         "; todos deben usar el mismo");
    }
    const std::string& other = regional == kPoint ? kComma : kPoint;
    const NamedCell* usesRegional = regional == kPoint ? firstPoint : firstComma;
    const NamedCell* usesOther = regional == kPoint ? firstComma : firstPoint;
    return usesOther && !usesRegional ? other : regional;
}

namespace {

// Where a number cell lies: blank `row` when `level` is 0, else the level's
// response `row`, or its added quantity when `row` is 0.
struct CellPlace {
    int level = 0;
    int row = 0;
};

std::string nameOf(const CellPlace& place)
{
    if (place.level == 0)
        return "Blanco " + std::to_string(place.row);
    const std::string level = "Nivel " + std::to_string(place.level);
    return place.row == 0 ? level + ", cantidad adicionada" : level + ", réplica " + std::to_string(place.row);
}

// Calls visit(place, text) for the number cells that the calculation reads,
// in its reading order, while visit returns true.
template <class Visit>
void visitNumberCells(const StudyView& study, Visit visit)
{
    const std::optional<int> blanks = wholeNumber(study.text(StudyField::BlankCount));
    if (!blanks)
        return;
    // Cells beyond the grid read empty: the calculation stops there.
    const int blanksInGrid = std::min(*blanks, study.rowCount(StudyGrid::Blanks) - 1);
    for (int k = 1; k <= blanksInGrid; ++k)
        if (!visit(CellPlace{0, k}, study.cell(StudyGrid::Blanks, 1, k)))
            return;

    const std::optional<int> levels = wholeNumber(study.text(StudyField::LevelCount));
    if (!levels)
        return;
    const int dataRows = study.rowCount(StudyGrid::Data);
    int rowOffset = 0;
    for (int i = 1; i <= *levels; ++i) {
        const std::optional<int> replicates = wholeNumber(replicateCountText(study, i));
        // The calculation refuses such counts before reading the level.
        if (!replicates || *replicates < 0 || *replicates > kMaxDataRows - rowOffset)
            return;
        for (int j = 1; j <= *replicates; ++j) {
            const int row = rowOffset + j;
            if (row < dataRows && !visit(CellPlace{i, j}, study.cell(StudyGrid::Data, 1, row)))
                return;
            if (j == 1 && !visit(CellPlace{i, 0}, study.cell(StudyGrid::Levels, i, 1)))
                return;
        }
        rowOffset += *replicates;
    }
}

} // namespace

std::vector<NamedCell> numberCellsOfStudy(const StudyView& study)
{
    std::vector<NamedCell> cells;
    visitNumberCells(study, [&cells](const CellPlace& place, std::string text) {
        cells.push_back({nameOf(place), std::move(text)});
        return true;
    });
    return cells;
}

std::string separatorInWords(const std::string& separator)
{
    return separator == kPoint ? "el punto" : separator == kComma ? "la coma" : "'" + separator + "'";
}

std::string separatorNotice(const std::string& used, const std::string& regional)
{
    return "Aviso: los números del archivo usan " + separatorInWords(used) + " como separador decimal, no " +
           separatorInWords(regional) + " de la configuración regional; se leyeron con " + separatorInWords(used) + ".";
}

std::string separatorOfStudy(const StudyView& study, const std::string& regional)
{
    if (regional != kPoint && regional != kComma)
        return regional;
    // Only the first cell written with each separator decides, so only
    // those are named, and the reading stops once both are found.
    std::vector<NamedCell> deciding;
    bool point = false, comma = false;
    visitNumberCells(study, [&](const CellPlace& place, std::string text) {
        const bool firstPoint = !point && text.find('.') != std::string::npos;
        const bool firstComma = !comma && text.find(',') != std::string::npos;
        if (firstPoint || firstComma)
            deciding.push_back({nameOf(place), std::move(text)});
        point = point || firstPoint;
        comma = comma || firstComma;
        return !(point && comma);
    });
    return separatorOfCells(deciding, regional);
}

} // namespace limdet
