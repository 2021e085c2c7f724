/*
 * Tests how the decimal separator of a study is chosen. separatorOfCells picks point or comma from
 * named cell texts and the regional separator, and throws StudyError naming the first cell of each
 * kind when both appear. numberCellsOfStudy lists the cells ComputeDetection would read, in its
 * reading order, and separatorOfStudy applies the choice to them. The last tests compute a
 * comma-typed study under a point region, and every .w8b fixture under both regional separators.
 */
#include "core/file_separator.h"

#include "core/detection.h"
#include "core/errors.h"
#include "core/study_file.h"
#include "scratch_files.h"
#include "study_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace limdet;
using limdet::testing::makeStudy;
using limdet::testing::typedWithSeparator;
using limdet::testing::workedExample;

namespace {

// Returns the StudyError text, or "(no error)" when nothing is thrown, so both outcomes compare as
// strings. Other exceptions are not caught.
std::string messageOf(const std::vector<NamedCell>& cells, const std::string& regional)
{
    try {
        separatorOfCells(cells, regional);
    } catch (const StudyError& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace

TEST(SeparatorOfCells, TheFileSeparatorWinsOnlyWhenItIsTheOnlyOne)
{
    struct Case {
        const char* what;
        std::vector<NamedCell> cells;
        std::string regional;
        std::string expected;
    };
    // A cell such as "12", "1E-3" or "" has no separator and leaves the regional one standing. A
    // regional separator other than point or comma is returned even for mixed cells.
    const std::vector<Case> cases = {
        {"all point under comma", {{"A", "0.5"}, {"B", "12"}, {"C", "1.2E-3"}}, ",", "."},
        {"all comma under point", {{"A", "0,5"}, {"B", "-3,25"}}, ".", ","},
        {"all point under point", {{"A", "0.5"}, {"B", "0.7"}}, ".", "."},
        {"all comma under comma", {{"A", "0,5"}}, ",", ","},
        {"no separator under comma", {{"A", "5"}, {"B", "1E-3"}, {"C", ""}}, ",", ","},
        {"no separator under point", {{"A", "12"}}, ".", "."},
        {"no cells", {}, ",", ","},
        {"regional other keeps points", {{"A", "0.5"}}, "\xD9\xAB", "\xD9\xAB"},
        {"regional other keeps mixed", {{"A", "0.5"}, {"B", "0,5"}}, "'", "'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(separatorOfCells(c.cells, c.regional), c.expected) << c.what;
}

TEST(SeparatorOfCells, MixedSeparatorsNameTheFirstCellOfEachInReadingOrder)
{
    // "Blanco 1" holds no separator and is skipped, so the comma is first met in Blanco 2 and the
    // point in Nivel 1, réplica 1. The message names whichever kind comes first.
    const std::vector<NamedCell> cells = {{"Blanco 1", "5"},
                                          {"Blanco 2", "0,25"},
                                          {"Blanco 3", "0,5"},
                                          {"Nivel 1, réplica 1", "0.105"},
                                          {"Nivel 1, cantidad adicionada", "1.5"}};
    const std::string expected = "Los números mezclan los dos separadores decimales: Blanco 2 ('0,25') usa la coma y "
                                 "Nivel 1, réplica 1 ('0.105') usa el punto; todos deben usar el mismo";
    // The same refusal whichever separator is regional.
    EXPECT_EQ(messageOf(cells, "."), expected);
    EXPECT_EQ(messageOf(cells, ","), expected);
    EXPECT_EQ(messageOf({{"A", "1.5"}, {"B", "1,5"}}, ","),
              "Los números mezclan los dos separadores decimales: A ('1.5') usa el punto y B ('1,5') usa la coma; "
              "todos deben usar el mismo");
    // One cell holding both is the first of each.
    EXPECT_EQ(messageOf({{"A", "1,234.5"}}, "."),
              "Los números mezclan los dos separadores decimales: A ('1,234.5') usa el punto y A ('1,234.5') usa la "
              "coma; todos deben usar el mismo");
}

TEST(SeparatorOfStudy, ListsWhatTheCalculationReadsInItsOrder)
{
    // Level 2 ("9.9") has no replicates, so its quantity is never read.
    StudyRecord study = makeStudy({"0.1", "0.2"}, {{"1.5", {"0.3", "0.4"}}, {"9.9", {}}, {"2.5", {"0.6"}}});
    // Cells the calculation never reads: a blank beyond the count, the
    // quantity of a level without replicates (above), the hidden column.
    study.setRowCount(StudyGrid::Blanks, 4);
    // Each planted "9,9" would cause a mixed-separator refusal if it were read, so the "." result
    // below proves these cells are skipped.
    study.setCell(StudyGrid::Blanks, 1, 3, "9,9");
    study.setCell(StudyGrid::Data, kHiddenDataColumn, 1, "9,9");
    study.setCell(StudyGrid::Levels, 2, 1, "9,9");
    std::vector<std::string> read;
    for (const NamedCell& cell : numberCellsOfStudy(study))
        read.push_back(cell.name + "=" + cell.text);
    // A level's added quantity is listed right after its first replicate. The data rows run
    // straight from level 1 to level 3.
    EXPECT_EQ(read, (std::vector<std::string>{"Blanco 1=0.1", "Blanco 2=0.2", "Nivel 1, réplica 1=0.3",
                                              "Nivel 1, cantidad adicionada=1.5", "Nivel 1, réplica 2=0.4",
                                              "Nivel 3, réplica 1=0.6", "Nivel 3, cantidad adicionada=2.5"}));
    EXPECT_EQ(separatorOfStudy(study, ","), ".");

    // The calculation stops at a count it cannot convert or a refused
    // replicate count: nothing after it is read.
    StudyRecord stops = study;
    stops.setCell(StudyGrid::Levels, 3, 2, "x");
    // Data row 3 is level 3's first replicate. Level 3's count "x" is read first and fails, so the
    // comma in this row is never seen.
    stops.setCell(StudyGrid::Data, 1, 3, "0,6");
    EXPECT_EQ(separatorOfStudy(stops, ","), ".");
    stops.setCell(StudyGrid::Levels, 3, 2, "-1");
    EXPECT_EQ(separatorOfStudy(stops, ","), ".");
    stops.setText(StudyField::BlankCount, "dos");
    // The blank count comes before everything else, so when it fails no cell is listed at all.
    EXPECT_TRUE(numberCellsOfStudy(stops).empty());
}

TEST(SeparatorOfStudy, AStudyTypedWithEitherSeparatorComputesUnderTheOther)
{
    DetectionResult typed, moved;
    ComputeDetection(workedExample(), ".", typed);
    const StudyRecord comma = typedWithSeparator(workedExample(), ',');
    // Under a point region the all-comma study yields ",", and computing with it gives limits
    // exactly equal to the point-typed original.
    const std::string sep = separatorOfStudy(comma, ".");
    EXPECT_EQ(sep, ",");
    ComputeDetection(comma, sep, moved);
    EXPECT_EQ(moved.detectionLimit, typed.detectionLimit);
    EXPECT_EQ(moved.quantificationLimit, typed.quantificationLimit);
    EXPECT_EQ(separatorNotice(",", "."), "Aviso: los números del archivo usan la coma como separador decimal, no el "
                                         "punto de la configuración regional; se leyeron con la coma.");

    StudyRecord mixed = workedExample();
    // Data row 5 is level 2's second replicate, since each level of the worked example has three.
    // The message therefore names Blanco 1 for the point and this cell for the comma.
    mixed.setCell(StudyGrid::Data, 1, 5, "0,206");
    try {
        separatorOfStudy(mixed, ",");
        ADD_FAILURE() << "a mixed study was accepted";
    } catch (const StudyError& e) {
        EXPECT_EQ(std::string(e.what()), "Los números mezclan los dos separadores decimales: Blanco 1 ('0.012') usa "
                                         "el punto y Nivel 2, réplica 2 ('0,206') usa la coma; todos deben usar "
                                         "el mismo");
    }
}

// The repository's own study files were saved on a PC whose separator is
// the point (one with the comma): each computes under the other separator.
TEST(SeparatorOfStudy, TheFixturesComputeUnderEitherRegionalSeparator)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(LIMDET_FIXTURES)) {
        // Only .w8b files count; other entries in the directory are skipped.
        if (entry.path().extension() != ".w8b")
            continue;
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        const std::string bytes = limdet::testing::fileBytes(entry.path().string());
        const StudyFileView study(bytes, entry.path().string());
        for (const std::string regional : {",", "."}) {
            DetectionResult result;
            EXPECT_NO_THROW(ComputeDetection(study, separatorOfStudy(study, regional), result)) << regional;
        }
    }
    // Requiring at least five files keeps an empty or wrong fixture directory from passing with no
    // checks run.
    EXPECT_GE(files, 5);
}
