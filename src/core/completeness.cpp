#include "completeness.h"

#include "conversions.h"
#include "errors.h"

namespace limdet {

std::optional<std::string> replicateCountProblem(const std::vector<int>& counts)
{
    long total = 0;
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

std::optional<CheckFailure> checkStudyCounts(const StudyView& study, LevelGridTest levelGrid)
{
    const std::string blankText = study.text(StudyField::BlankCount);
    if (blankText.empty())
        return CheckFailure{"Falta capturar el número de determinaciones del blanco", StudyPage::Blanks,
                            StudyControl::BlankCount};
    const int blanks = toWholeNumber(blankText);
    if (blanks < 2 || blanks > 10)
        return CheckFailure{"Datos fuera de rango, 2-10 determinaciones del blanco", StudyPage::Blanks,
                            StudyControl::BlankCount};

    const std::string levelText = study.text(StudyField::LevelCount);
    if (levelText.empty())
        return CheckFailure{"Falta capturar el número de niveles.", StudyPage::Levels, StudyControl::LevelCount};
    const int levels = toWholeNumber(levelText);
    if (levels < 2 || levels > 10)
        return CheckFailure{"Datos fuera de rango, 2-10 Número de Niveles", StudyPage::Levels,
                            StudyControl::LevelCount};

    if (levelGrid == LevelGridTest::Include && levels != study.columnCount(StudyGrid::Levels) - 1)
        return CheckFailure{"El número de celdas de captura para los niveles, no coincide con el número de "
                            "niveles especificado.",
                            StudyPage::Levels, StudyControl::LevelCount};

    // A replicate count that is not a whole number is left to the command,
    // which stops on it with the conversion message.
    std::vector<int> counts;
    for (int i = 1; i <= levels; ++i) {
        int count = 0;
        try {
            count = toWholeNumber(study.cell(StudyGrid::Levels, i, 2));
        } catch (const ConversionError&) {
        }
        counts.push_back(count);
    }
    if (const auto problem = replicateCountProblem(counts))
        return CheckFailure{*problem, StudyPage::Levels, StudyControl::LevelGrid};
    return std::nullopt;
}

} // namespace limdet
