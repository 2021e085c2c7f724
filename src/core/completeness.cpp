#include "core/completeness.h"

#include "core/conversions.h"
#include "core/errors.h"

#include <algorithm>

namespace limdet {

std::optional<std::string> replicateCountProblem(const std::vector<int>& counts)
{
    // Summed in 64 bits, which no list of 32-bit counts a study holds can overflow.
    std::int64_t total = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] < 0)
            return "El número de replicaciones del nivel " + std::to_string(i + 1) + " no puede ser negativo.";
        total += counts[i];
    }
    if (total > kMaxDataRows)
        return "La suma de las replicaciones de los niveles es " + std::to_string(total) +
               "; la captura de datos admite a lo más " + std::to_string(kMaxDataRows) + " datos.";
    return std::nullopt;
}

std::optional<std::string> replicateCountProblem(const StudyView& study, int levels)
{
    std::vector<int> counts;
    const int lastLevel = std::min(levels, study.columnCount(StudyGrid::Levels) - 1);
    for (int i = 1; i <= lastLevel; ++i) {
        int count = 0;
        try {
            count = toWholeNumber(replicateCountText(study, i));
        } catch (const ConversionError&) {
        }
        counts.push_back(count);
    }
    return replicateCountProblem(counts);
}

std::optional<std::string> blankCountProblem(int blanks)
{
    if (blanks < 2 || blanks > kMaxBlanks)
        return "Datos fuera de rango, 2-10 determinaciones del blanco";
    return std::nullopt;
}

std::optional<std::string> levelCountProblem(int levels)
{
    if (levels < 2 || levels > kMaxLevels)
        return "Datos fuera de rango, 2-10 Número de Niveles";
    return std::nullopt;
}

std::optional<CheckFailure> checkStudyCounts(const StudyView& study, LevelGridTest levelGrid)
{
    const std::string blankText = study.text(StudyField::BlankCount);
    if (blankText.empty())
        return CheckFailure{"Falta capturar el número de determinaciones del blanco", StudyPage::Blanks,
                            StudyControl::BlankCount};
    if (const auto problem = blankCountProblem(toWholeNumber(blankText)))
        return CheckFailure{*problem, StudyPage::Blanks, StudyControl::BlankCount};

    const std::string levelText = study.text(StudyField::LevelCount);
    if (levelText.empty())
        return CheckFailure{"Falta capturar el número de niveles.", StudyPage::Levels, StudyControl::LevelCount};
    const int levels = toWholeNumber(levelText);
    if (const auto problem = levelCountProblem(levels))
        return CheckFailure{*problem, StudyPage::Levels, StudyControl::LevelCount};

    if (levelGrid == LevelGridTest::Include && levels != study.columnCount(StudyGrid::Levels) - 1)
        return CheckFailure{"El número de celdas de captura para los niveles, no coincide con el número de "
                            "niveles especificado.",
                            StudyPage::Levels, StudyControl::LevelCount};

    // A replicate count that is not a whole number is left to the command,
    // which stops on it with the conversion message.
    if (const auto problem = replicateCountProblem(study, levels))
        return CheckFailure{*problem, StudyPage::Levels, StudyControl::LevelGrid};
    return std::nullopt;
}

} // namespace limdet
