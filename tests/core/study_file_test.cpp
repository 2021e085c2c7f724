/*
 * Checks the study file format from both sides: encodeStudyFile turns a StudyRecord into
 * Windows-1252 lines ended by CR LF, decodeStudyFile turns bytes and a path back into a
 * StudyRecord, and StudyFileView must read every file exactly as decodeStudyFile does. The tests
 * build a study as typed through Typed and typedStudy, compare what is read with expectSameValues,
 * and check byte-for-byte round trips against fixture files. A file holds, in order, five header
 * texts, the blank count and one line per blank, the level count and a value and replicate line
 * per level, the N line, then N data lines and N hidden-column lines. A study with B blanks, L
 * levels and N data therefore has 8 + B + 2L + 2N lines. The other tests pin down line ends, the
 * 0x1A end of text, counts that are zero, negative or unconvertible, the capacity limits, the
 * guess of the text encoding and the texts the writer refuses.
 */
#include "core/study_file.h"

#include "core/errors.h"
#include "core/study.h"
#include "scratch_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

using namespace limdet;
using limdet::testing::fixtureBytes;

namespace {

// Joins lines (Windows-1252 bytes) with CR LF after each.
std::string crlf(const std::vector<std::string>& lines)
{
    // Every line, the last included, gets its own CR LF, so {"a", ""} gives a, CR, LF, CR, LF; an
    // empty vector gives no bytes at all.
    std::string bytes;
    for (const auto& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// A study as typed in the data-entry window (UTF-8 texts), its grids sized
// the way the window sizes them.
struct Typed {
    // blankCount and levelCount stay strings so a case can hold counts that are padded, negative
    // or not numbers, and they need not agree with the sizes of the vectors below.
    std::string method, analyst, date, units, property;
    std::string blankCount;
    std::vector<std::string> blanks;
    std::string levelCount;
    std::vector<std::pair<std::string, std::string>> levels; // added quantity, replicate count
    std::vector<std::string> data;
    // Texts of the Data grid's hidden column, row by row; it may be shorter than data, and
    // expectSameValues then expects the rows past its end to read empty.
    std::vector<std::string> hidden;
};

// Each grid gets one row or column more than its values because index 0 holds the labels: blanks
// go down column 1 of the Blanks grid, each level fills rows 1 (value) and 2 (replicate count) of
// its own column, and data go down column 1 of the Data grid. The Data grid is sized for the
// longer of data and hidden so neither list is cut off.
StudyRecord typedStudy(const Typed& t)
{
    StudyRecord study = StudyRecord::newStudy();
    study.setText(StudyField::MethodName, t.method);
    study.setText(StudyField::AnalystName, t.analyst);
    study.setText(StudyField::AnalysisDate, t.date);
    study.setText(StudyField::QuantityUnits, t.units);
    study.setText(StudyField::PropertyName, t.property);
    study.setText(StudyField::BlankCount, t.blankCount);
    study.setText(StudyField::LevelCount, t.levelCount);
    study.setRowCount(StudyGrid::Blanks, int(t.blanks.size()) + 1);
    study.setColumnCount(StudyGrid::Levels, int(t.levels.size()) + 1);
    study.setRowCount(StudyGrid::Data, int(std::max(t.data.size(), t.hidden.size())) + 1);
    for (std::size_t i = 0; i < t.blanks.size(); ++i)
        study.setCell(StudyGrid::Blanks, 1, int(i) + 1, t.blanks[i]);
    for (std::size_t j = 0; j < t.levels.size(); ++j) {
        study.setCell(StudyGrid::Levels, int(j) + 1, 1, t.levels[j].first);
        study.setCell(StudyGrid::Levels, int(j) + 1, 2, t.levels[j].second);
    }
    for (std::size_t k = 0; k < t.data.size(); ++k)
        study.setCell(StudyGrid::Data, 1, int(k) + 1, t.data[k]);
    for (std::size_t k = 0; k < t.hidden.size(); ++k)
        study.setCell(StudyGrid::Data, kHiddenDataColumn, int(k) + 1, t.hidden[k]);
    return study;
}

// Compares only the cells the typed study fills, so labels and grid sizes are not checked here.
// For each datum row the hidden cell must equal the typed hidden text or, past the end of that
// list, the empty string, which is what an empty hidden line reads as.
void expectSameValues(const StudyView& read, const Typed& t)
{
    EXPECT_EQ(read.text(StudyField::MethodName), t.method);
    EXPECT_EQ(read.text(StudyField::AnalystName), t.analyst);
    EXPECT_EQ(read.text(StudyField::AnalysisDate), t.date);
    EXPECT_EQ(read.text(StudyField::QuantityUnits), t.units);
    EXPECT_EQ(read.text(StudyField::PropertyName), t.property);
    EXPECT_EQ(read.text(StudyField::BlankCount), t.blankCount);
    EXPECT_EQ(read.text(StudyField::LevelCount), t.levelCount);
    for (std::size_t i = 0; i < t.blanks.size(); ++i)
        EXPECT_EQ(read.cell(StudyGrid::Blanks, 1, int(i) + 1), t.blanks[i]) << "blank " << i + 1;
    for (std::size_t j = 0; j < t.levels.size(); ++j) {
        EXPECT_EQ(read.cell(StudyGrid::Levels, int(j) + 1, 1), t.levels[j].first) << "level " << j + 1;
        EXPECT_EQ(read.cell(StudyGrid::Levels, int(j) + 1, 2), t.levels[j].second) << "level " << j + 1;
    }
    for (std::size_t k = 0; k < t.data.size(); ++k) {
        EXPECT_EQ(read.cell(StudyGrid::Data, 1, int(k) + 1), t.data[k]) << "datum " << k + 1;
        const std::string hidden = k < t.hidden.size() ? t.hidden[k] : "";
        EXPECT_EQ(read.cell(StudyGrid::Data, kHiddenDataColumn, int(k) + 1), hidden) << "datum " << k + 1;
    }
}

// Five blanks, three levels of three replicates and no hidden texts: 8 + 5 + 6 + 18 = 37 lines,
// the last nine being the hidden column written empty.
const Typed kWorkedExample{
    "Valoración de cafeína",
    "Q. F. B. Ana López",
    "17/12/2026",
    "mg",
    "Absorbancia",
    "5",
    {"0.012", "0.010", "0.013", "0.011", "0.009"},
    "3",
    {{"1", "3"}, {"2", "3"}, {"3", "3"}},
    {"0.105", "0.103", "0.104", "0.203", "0.206", "0.201", "0.305", "0.302", "0.307"},
    {},
};

// Five blanks and two levels of three replicates: 29 lines.
const Typed kFiveBlanksTwoLevels{
    "Linealidad del sistema",
    "M. en C. José Núñez",
    "03/02/2027",
    "µg/mL",
    "Área",
    "5",
    {"102", "98", "105", "99", "101"},
    "2",
    {{"0.5", "3"}, {"1.0", "3"}},
    {"5210", "5198", "5225", "10433", "10391", "10458"},
    {},
};

// Two blanks, two levels with one and two replicates: 20 lines, the last
// three (the hidden column) empty.
const Typed kTwentyLines{
    "Prueba",
    "Analista",
    "01/01/2027",
    "g",
    "Peso",
    "2",
    {"0.001", "0.002"},
    "2",
    {{"10", "1"}, {"20", "2"}},
    {"1.5", "2.9", "3.1"},
    {},
};

// Texts kept exactly as typed: blanks around values, counts with leading
// zeros, comma decimals, characters beyond ASCII, and a hidden column that
// came from a file, one of its texts holding a lone LF.
const Typed kTextsAsTyped{
    " Método «B» ",
    "Sofía Ibáñez",
    "1º de marzo",
    "€",
    "Señal “bruta”",
    "02",
    {"0,5", " 0,7"},
    "02",
    {{"1", "01"}, {"2", "02"}},
    {"1,1", "2,0", "2,2"},
    {"revisó: Peña", "línea 1\nlínea 2", "—"},
};

// lines is the number of CR LF pairs the fixture must hold; it is checked before the bytes are
// compared, so a wrong layout shows up as a wrong count rather than only a byte mismatch.
const struct FixtureCase {
    const char* file;
    const Typed* study;
    int lines;
} kFixtures[] = {
    {"worked_example.w8b", &kWorkedExample, 37},
    {"five_blanks_two_levels.w8b", &kFiveBlanksTwoLevels, 29},
    {"twenty_lines.w8b", &kTwentyLines, 20},
    {"texts_as_typed.w8b", &kTextsAsTyped, 20},
};

// Counts CR LF pairs, resuming the search two bytes past each match so no pair is counted twice; a
// CR without an LF after it, or an LF without a CR before it, adds nothing.
std::size_t countLineEnds(const std::string& bytes)
{
    std::size_t count = 0;
    for (std::size_t pos = bytes.find("\r\n"); pos != std::string::npos; pos = bytes.find("\r\n", pos + 2))
        ++count;
    return count;
}

// A small valid study file, used as the base of the reading-rule cases.
const std::vector<std::string> kSmallLines = {
    "M", "A", "D", "U", "P", "2", "b1", "b2", "2", "10", "1", "20", "2", "3", "d1", "d2", "d3", "h1", "", "",
};

} // namespace

TEST(StudyFile, WritesTheFixturesByteForByte)
{
    for (const auto& c : kFixtures) {
        const std::string bytes = fixtureBytes(c.file);
        EXPECT_EQ(countLineEnds(bytes), std::size_t(c.lines)) << c.file;
        // The writer must reproduce each fixture exactly from the typed study, proving both the
        // line layout and the Windows-1252 encoding of every text.
        EXPECT_EQ(encodeStudyFile(typedStudy(*c.study)), bytes) << c.file;
    }
    // Windows-1252, one byte per character, no byte-order mark.
    EXPECT_EQ(fixtureBytes("worked_example.w8b").substr(0, 12), "Valoraci\xF3n d");
    // The last 11 bytes are the last datum and its CR LF followed by three empty lines: the hidden
    // column of the three data, written empty because kTwentyLines types no hidden texts.
    EXPECT_EQ(fixtureBytes("twenty_lines.w8b").substr(fixtureBytes("twenty_lines.w8b").size() - 11),
              "3.1\r\n\r\n\r\n\r\n");
}

TEST(StudyFile, ReadsTheFixturesBackToTheSameValuesAndBytes)
{
    for (const auto& c : kFixtures) {
        SCOPED_TRACE(c.file);
        const std::string bytes = fixtureBytes(c.file);
        const StudyRecord read = decodeStudyFile(bytes, c.file);
        expectSameValues(read, *c.study);
        // Decoding and then encoding gives back the same bytes, so nothing the reader keeps,
        // hidden column and spacing of texts included, is lost or changed on the way.
        EXPECT_EQ(encodeStudyFile(read), bytes);
    }
}

// Besides the values, reading sizes and labels the grids like the data-entry window. For the
// worked example's 5 blanks, 3 levels and 9 data: Blanks gets 2 columns and 6 rows, Levels 4
// columns (labels plus one per level) and 3 rows (labels, value, replicates), and Data 2 columns
// and 10 rows.
TEST(StudyFile, OpenFillsGridSizesAndLabelsLikeTheDataEntryWindow)
{
    const std::string path = "C:\\Estudios\\cafeína.w8b";
    const StudyRecord s = decodeStudyFile(fixtureBytes("worked_example.w8b"), path);

    // The path handed to decodeStudyFile becomes the DocumentName text unchanged.
    EXPECT_EQ(s.text(StudyField::DocumentName), path);

    EXPECT_EQ(s.columnCount(StudyGrid::Blanks), 2);
    EXPECT_EQ(s.rowCount(StudyGrid::Blanks), 6);
    EXPECT_EQ(s.cell(StudyGrid::Blanks, 1, 0), "Blancos");
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(s.cell(StudyGrid::Blanks, 0, i), std::to_string(i) + " >>");

    EXPECT_EQ(s.columnCount(StudyGrid::Levels), 4);
    EXPECT_EQ(s.rowCount(StudyGrid::Levels), 3);
    EXPECT_EQ(s.cell(StudyGrid::Levels, 0, 1), "Valor >>");
    EXPECT_EQ(s.cell(StudyGrid::Levels, 0, 2), "Replicación >>");
    for (int j = 1; j <= 3; ++j)
        EXPECT_EQ(s.cell(StudyGrid::Levels, j, 0), "     Nivel " + std::to_string(j));

    EXPECT_EQ(s.columnCount(StudyGrid::Data), 2);
    EXPECT_EQ(s.rowCount(StudyGrid::Data), 10);
    // The Data grid's header over column 1 stays empty, unlike the Blanks grid's header.
    EXPECT_EQ(s.cell(StudyGrid::Data, 1, 0), "");
    // Data rows are labelled by level and replicate in order, so row 3·(j − 1) + k is level j,
    // replicate k; with three replicates per level, row 5 is level 2, replicate 2.
    for (int j = 1; j <= 3; ++j)
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(s.cell(StudyGrid::Data, 0, 3 * (j - 1) + k),
                      "Nivel " + std::to_string(j) + " , Replica " + std::to_string(k));
}

TEST(StudyFile, ReadsEveryKindOfLineEndAndEndOfText)
{
    const std::string canonical = crlf(kSmallLines);
    // Joins the first count lines of kSmallLines, each followed by end; with a count below the
    // full size the trailing lines are left out, not written empty.
    auto join = [](const std::string& end, std::size_t count) {
        std::string bytes;
        for (std::size_t i = 0; i < count; ++i)
            bytes += kSmallLines[i] + end;
        return bytes;
    };
    // A CR alone ends a line, so CR-only and mixed files split the same as CR LF. Leaving out the
    // last two lines only drops the two empty hidden lines, which the reader supplies as empty. A
    // 0x1A byte ends the text, and what follows it, even the lines x and y standing where the
    // empty hidden lines would be, is ignored.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"CR LF", canonical},
        {"CR only", join("\r", kSmallLines.size())},
        {"mixed CR and CR LF", join("\r", 10) + crlf({kSmallLines.begin() + 10, kSmallLines.end()})},
        {"no line end after the last line", canonical.substr(0, canonical.size() - 2)},
        {"ends after the last non-empty line", join("\r\n", kSmallLines.size() - 2)},
        {"0x1A after the last line", canonical + "\x1A"
                                                 "basura\r\n"},
        {"0x1A before the last two lines", join("\r\n", kSmallLines.size() - 2) + "\x1A"
                                                                                  "x\r\ny\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StudyRecord read = decodeStudyFile(c.bytes, "x.w8b");
        // Every variant must re-encode to the canonical CR LF bytes, and the hidden cell of row 1
        // shows the reader kept its place through to the end.
        EXPECT_EQ(encodeStudyFile(read), canonical);
        EXPECT_EQ(read.cell(StudyGrid::Data, kHiddenDataColumn, 1), "h1");
    }
}

TEST(StudyFile, LoneLineFeedIsAnOrdinaryCharacter)
{
    // The LF right after a CR belongs to the line end; a second one starts the next line's text.
    std::vector<std::string> lines = kSmallLines;
    // An LF inside a CR LF file is kept as part of the text.
    lines[0] = "M\nN";
    const std::string bytes = crlf(lines);
    // The first five bytes are M, LF, N, CR, LF, the whole first line and its end; the extra LF
    // inserted after them lands at the start of the analyst line.
    const std::string withLeadingLf = bytes.substr(0, 5) + "\n" + bytes.substr(5);
    ASSERT_EQ(withLeadingLf.substr(0, 9), "M\nN\r\n\nA\r\n");

    const StudyRecord read = decodeStudyFile(withLeadingLf, "x.w8b");
    EXPECT_EQ(read.text(StudyField::MethodName), "M\nN");
    EXPECT_EQ(read.text(StudyField::AnalystName), "\nA");
    EXPECT_EQ(read.text(StudyField::AnalysisDate), "D");
    // The writer puts both LFs back where they were, so the file round-trips byte for byte.
    EXPECT_EQ(encodeStudyFile(read), withLeadingLf);
}

// A count of zero or less means no lines for that part, and its grid shrinks to the label row or
// column alone; the count text itself is kept as read, as the level counts 0 and -1 show.
TEST(StudyFile, CountOfZeroOrLessReadsNoLines)
{
    // In the no data cases the line sobra stands where the first datum would be; an N line of zero
    // or less leaves it unread, so cell (1, 1) is empty and the Data grid keeps only its label
    // row. Files that end before their hidden lines read without error.
    const struct {
        const char* name;
        std::vector<std::string> lines;
        int blankRows, levelColumns, dataRows;
        const char* levelCount;
        const char* firstDatum;
    } cases[] = {
        {"no blanks", {"M", "A", "D", "U", "P", "0", "2", "10", "1", "20", "1", "2", "d1", "d2"}, 1, 3, 3, "2", "d1"},
        {"negative blanks",
         {"M", "A", "D", "U", "P", "-2", "2", "10", "1", "20", "1", "2", "d1", "d2"},
         1,
         3,
         3,
         "2",
         "d1"},
        {"no levels", {"M", "A", "D", "U", "P", "1", "b1", "0", "1", "d1"}, 2, 1, 2, "0", "d1"},
        {"negative levels", {"M", "A", "D", "U", "P", "1", "b1", "-1", "1", "d1"}, 2, 1, 2, "-1", "d1"},
        {"no data", {"M", "A", "D", "U", "P", "1", "b1", "1", "10", "2", "0", "sobra"}, 2, 2, 1, "1", ""},
        {"negative data", {"M", "A", "D", "U", "P", "1", "b1", "1", "10", "2", "-3", "sobra"}, 2, 2, 1, "1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StudyRecord read = decodeStudyFile(crlf(c.lines), "x.w8b");
        EXPECT_EQ(read.rowCount(StudyGrid::Blanks), c.blankRows);
        EXPECT_EQ(read.columnCount(StudyGrid::Levels), c.levelColumns);
        EXPECT_EQ(read.rowCount(StudyGrid::Data), c.dataRows);
        EXPECT_EQ(read.text(StudyField::LevelCount), c.levelCount);
        EXPECT_EQ(read.cell(StudyGrid::Data, 1, 1), c.firstDatum);
        // The new study's default labels are cut with the grids.
        EXPECT_EQ(read.cell(StudyGrid::Blanks, 0, 2), "");
    }
}

// The N line alone sets how many data rows there are (N + 1 with the label row), while the row
// labels come from walking the replicate counts level by level.
TEST(StudyFile, DataRowLabelsFollowTheReplicateCountsNotTheNLine)
{
    // With counts 1 and 2 the labels run level 1 replicate 1, then level 2 replicates 1 and 2; an
    // N of 4 leaves row 4 unlabelled and an N of 2 drops the third label. A count of zero skips
    // its level, so after level 1's two rows the next label is level 3, replicate 1.
    const struct {
        const char* name;
        std::vector<std::string> replicates;
        int n;
        std::vector<std::string> labels; // rows 1..n
    } cases[] = {
        {"three then two",
         {"3", "2"},
         5,
         {"Nivel 1 , Replica 1", "Nivel 1 , Replica 2", "Nivel 1 , Replica 3", "Nivel 2 , Replica 1",
          "Nivel 2 , Replica 2"}},
        {"N line above the sum",
         {"1", "2"},
         4,
         {"Nivel 1 , Replica 1", "Nivel 2 , Replica 1", "Nivel 2 , Replica 2", ""}},
        {"N line below the sum", {"1", "2"}, 2, {"Nivel 1 , Replica 1", "Nivel 2 , Replica 1"}},
        {"replicate count zero",
         {"2", "0", "1"},
         3,
         {"Nivel 1 , Replica 1", "Nivel 1 , Replica 2", "Nivel 3 , Replica 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two blanks, then one value line numbered from 1 and one replicate line per level, the N
        // line and N data; the hidden lines are left out.
        std::vector<std::string> lines = {
            "M", "A", "D", "U", "P", "2", "b1", "b2", std::to_string(c.replicates.size())};
        for (std::size_t j = 0; j < c.replicates.size(); ++j) {
            lines.push_back(std::to_string(j + 1));
            lines.push_back(c.replicates[j]);
        }
        lines.push_back(std::to_string(c.n));
        for (int k = 1; k <= c.n; ++k)
            lines.push_back("d" + std::to_string(k));

        const StudyRecord read = decodeStudyFile(crlf(lines), "x.w8b");
        // ASSERT stops the case before cells are read from a grid of the wrong size.
        ASSERT_EQ(read.rowCount(StudyGrid::Data), c.n + 1);
        for (int k = 1; k <= c.n; ++k) {
            EXPECT_EQ(read.cell(StudyGrid::Data, 0, k), c.labels[k - 1]) << "row " << k;
            EXPECT_EQ(read.cell(StudyGrid::Data, 1, k), "d" + std::to_string(k)) << "row " << k;
        }
    }
}

// Every count line must convert to an integer; the ConversionError quotes the text exactly, and a
// line that is not there quotes the empty string.
TEST(StudyFile, ReadingFailsOnACountThatDoesNotConvert)
{
    // An LF is not a line end, so this whole file reads as one method line and the blank count
    // lies past its end.
    const std::string lfOnly = [] {
        std::string bytes;
        for (const auto& line : kSmallLines)
            bytes += line + "\n";
        return bytes;
    }();
    const struct {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        // The whole LF-only file is line 1; line 6, the blank count, lies past the end.
        {"LF-only line ends", lfOnly, "'' is not a valid integer value"},
        {"file ends before the blank count", crlf({"M", "A", "D", "U", "P"}), "'' is not a valid integer value"},
        {"0x1A before the blank count", crlf({"M", "A", "D", "U", "P"}) + "\x1A" + "2\r\n",
         "'' is not a valid integer value"},
        {"file ends before the level count", crlf({"M", "A", "D", "U", "P", "3", "b1", "b2", "b3"}),
         "'' is not a valid integer value"},
        {"blank count not a number", crlf({"M", "A", "D", "U", "P", "x"}), "'x' is not a valid integer value"},
        {"blank count in Windows-1252", crlf({"M", "A", "D", "U", "P", "5\xBA"}), "'5º' is not a valid integer value"},
        {"level count with decimals", crlf({"M", "A", "D", "U", "P", "1", "b", "2.5"}),
         "'2.5' is not a valid integer value"},
        {"N line not a number", crlf({"M", "A", "D", "U", "P", "1", "b", "1", "10", "2", "dos"}),
         "'dos' is not a valid integer value"},
        {"replicate count not a number",
         crlf({"M", "A", "D", "U", "P", "1", "b", "1", "10", "tres", "3", "d", "d", "d"}),
         "'tres' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            decodeStudyFile(c.bytes, "x.w8b");
            ADD_FAILURE() << "read without error";
        } catch (const ConversionError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

namespace {

// A study of the given size, built both as typed and, independently, as
// the lines of its file.
struct Sized {
    // bytes are built here line by line, not by encodeStudyFile, so comparing the writer's output
    // with them really tests the writer.
    Typed typed;
    std::string bytes;
};

// Every level gets the same replicate count, so N = levels × replicates, and each blank, datum and
// hidden text is numbered so a shifted line would show. For 2 blanks, 1 level and 101 replicates
// the file has 8 + 2 + 2 + 202 = 214 lines.
Sized sizedStudy(int blanks, int levels, int replicates)
{
    Sized s;
    Typed& t = s.typed;
    t.method = "M";
    t.blankCount = std::to_string(blanks);
    t.levelCount = std::to_string(levels);
    // Analyst, date, units and property are left empty both in these lines and in the Typed
    // record.
    std::vector<std::string> lines = {"M", "", "", "", "", t.blankCount};
    for (int i = 1; i <= blanks; ++i) {
        t.blanks.push_back("b" + std::to_string(i));
        lines.push_back(t.blanks.back());
    }
    lines.push_back(t.levelCount);
    for (int j = 1; j <= levels; ++j) {
        t.levels.push_back({std::to_string(j), std::to_string(replicates)});
        lines.push_back(t.levels.back().first);
        lines.push_back(t.levels.back().second);
    }
    const int n = levels * replicates;
    lines.push_back(std::to_string(n));
    for (int k = 1; k <= n; ++k) {
        t.data.push_back("d" + std::to_string(k));
        lines.push_back(t.data.back());
    }
    for (int k = 1; k <= n; ++k) {
        t.hidden.push_back("h" + std::to_string(k));
        lines.push_back(t.hidden.back());
    }
    s.bytes = crlf(lines);
    return s;
}

} // namespace

// The reader takes up to 10 blanks, 10 levels and 100 data rows, and the writer refuses exactly
// what the reader would; each refused case goes one past a single limit while the others stay
// small.
TEST(StudyFile, CapacityOfTheReaderBindsBothWays)
{
    const struct {
        const char* name;
        int blanks, levels, replicates;
        const char* refusal; // empty when the study fits
    } cases[] = {
        {"10 blanks, 10 levels, 100 data rows", 10, 10, 10, ""},
        {"11 blanks", 11, 2, 1, "11 blancos"},
        {"11 levels", 2, 11, 1, "11 niveles"},
        {"101 data rows", 2, 1, 101, "101 datos"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Sized s = sizedStudy(c.blanks, c.levels, c.replicates);
        // An empty refusal means the study fits: it must write to the hand-built bytes, read back
        // the same values and write again unchanged.
        if (std::string(c.refusal).empty()) {
            EXPECT_EQ(encodeStudyFile(typedStudy(s.typed)), s.bytes);
            const StudyRecord read = decodeStudyFile(s.bytes, "x.w8b");
            expectSameValues(read, s.typed);
            EXPECT_EQ(encodeStudyFile(read), s.bytes);
            continue;
        }
        // Refused before anything past the capacity is taken.
        try {
            decodeStudyFile(s.bytes, "x.w8b");
            ADD_FAILURE() << "read without error";
        } catch (const StudyError& e) {
            // The message names the count that broke the limit and mentions the file.
            EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("archivo"), std::string::npos) << e.what();
        }
        // A saved study must always reopen, so it is not written either.
        try {
            encodeStudyFile(typedStudy(s.typed));
            ADD_FAILURE() << "written without error";
        } catch (const StudyError& e) {
            EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
        }
    }
}

// Each case edits one field of an otherwise writable study, and the StudyError must name that
// field in the quoted form listed with it.
TEST(StudyFile, WritingRefusesTextTheFileCannotHoldNamingTheField)
{
    using Edit = std::function<void(StudyRecord&, const std::string&)>;
    auto text = [](StudyField field) -> Edit {
        return [field](StudyRecord& s, const std::string& v) { s.setText(field, v); };
    };
    // Captures grid, column and row by value, so the Edit stays usable after this lambda returns.
    auto cell = [](StudyGrid grid, int col, int row) -> Edit {
        return [=](StudyRecord& s, const std::string& v) { s.setCell(grid, col, row, v); };
    };
    // Every cell edited lies inside kTwentyLines' grids: blank 2, level 2 and datum 3 are its
    // last, so the writer reaches each of them.
    const struct {
        Edit edit;
        const char* field;
    } cases[] = {
        {text(StudyField::MethodName), "«Nombre del método»"},
        {text(StudyField::AnalystName), "«Nombre del analista»"},
        {text(StudyField::AnalysisDate), "«Fecha»"},
        {text(StudyField::QuantityUnits), "«Unidades de la cantidad adicionada»"},
        {text(StudyField::PropertyName), "«Nombre de la propiedad medida»"},
        {text(StudyField::BlankCount), "«Número de blancos»"},
        {cell(StudyGrid::Blanks, 1, 2), "«blanco 2»"},
        {text(StudyField::LevelCount), "«Número de niveles»"},
        {cell(StudyGrid::Levels, 2, 1), "«valor del nivel 2»"},
        {cell(StudyGrid::Levels, 2, 2), "«replicación del nivel 2»"},
        {cell(StudyGrid::Data, 1, 3), "«dato 3»"},
        {cell(StudyGrid::Data, kHiddenDataColumn, 3), "«columna oculta del dato 3»"},
    };
    // Characters outside Windows-1252 are never replaced by "?"; a CR or a
    // 0x1A inside a text would cut the file when it is read back.
    for (const char* bad : {"α", "😀", "a\rb",
                            "a\x1A"
                            "b"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.field) + " with " + bad);
            // A fresh study for each case, so only the one edit can cause the refusal.
            StudyRecord study = typedStudy(kTwentyLines);
            c.edit(study, bad);
            try {
                encodeStudyFile(study);
                ADD_FAILURE() << "written without error";
            } catch (const StudyError& e) {
                EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
            }
        }
    }
}

// A count that does not convert to an integer raises ConversionError with its text quoted, while a
// replicate count that converts but is negative raises StudyError naming the level.
TEST(StudyFile, WritingFailsOnCountsThatDoNotConvertOrAreNegative)
{
    const struct {
        const char* name;
        std::function<void(StudyRecord&)> edit;
        const char* conversion; // expected ConversionError text, or null
        const char* refusal;    // expected part of the StudyError text, or null
    } cases[] = {
        {"empty blank count", [](StudyRecord& s) { s.setText(StudyField::BlankCount, ""); },
         "'' is not a valid integer value", nullptr},
        {"level count not a number", [](StudyRecord& s) { s.setText(StudyField::LevelCount, "dos"); },
         "'dos' is not a valid integer value", nullptr},
        {"replicate count with decimals", [](StudyRecord& s) { s.setCell(StudyGrid::Levels, 2, 2, "2.5"); },
         "'2.5' is not a valid integer value", nullptr},
        {"empty replicate count", [](StudyRecord& s) { s.setCell(StudyGrid::Levels, 1, 2, ""); },
         "'' is not a valid integer value", nullptr},
        {"negative replicate count", [](StudyRecord& s) { s.setCell(StudyGrid::Levels, 1, 2, "-1"); }, nullptr,
         "nivel 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StudyRecord study = typedStudy(kTwentyLines);
        c.edit(study);
        try {
            encodeStudyFile(study);
            ADD_FAILURE() << "written without error";
        } catch (const ConversionError& e) {
            // ASSERT_TRUE fails when the exception is of the other kind than the case expects,
            // before its text is compared.
            ASSERT_TRUE(c.conversion) << e.what();
            EXPECT_STREQ(e.what(), c.conversion);
        } catch (const StudyError& e) {
            ASSERT_TRUE(c.refusal) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
        }
    }
}

TEST(StudyFile, WritesCountsAsTypedAndCellsOutsideTheGridsAsEmptyLines)
{
    // The blank count says 3 while the grid still has rows for 2: the third
    // blank is an empty line. Zero or negative counts write no lines.
    StudyRecord study = typedStudy(kTwentyLines);
    // The count is written with its leading blank, exactly as typed.
    study.setText(StudyField::BlankCount, " 3");
    EXPECT_EQ(encodeStudyFile(study),
              crlf({"Prueba", "Analista", "01/01/2027", "g", "Peso", " 3",  "0.001", "0.002", "", "2", "10",
                    "1",      "20",       "2",          "3", "1.5",  "2.9", "3.1",   "",      "", ""}));
    study.setText(StudyField::BlankCount, "-1");
    study.setText(StudyField::LevelCount, "0");
    // With no levels written the N line is 0, although the Data grid still holds three data, and
    // no data or hidden lines follow; the N line follows the replicate counts written, as 3 = 1 +
    // 2 did above.
    EXPECT_EQ(encodeStudyFile(study), crlf({"Prueba", "Analista", "01/01/2027", "g", "Peso", "-1", "0", "0"}));
}

namespace {

// The lines of a file with the given replicate counts and N line.
std::string withReplicates(const std::vector<std::string>& replicates, const std::string& n)
{
    // Ends at the N line with no data lines, so any refusal comes from the replicate counts and
    // the N line alone.
    std::vector<std::string> lines = {"M", "A", "D", "U", "P", "2", "b1", "b2", std::to_string(replicates.size())};
    for (std::size_t j = 0; j < replicates.size(); ++j) {
        lines.push_back(std::to_string(j + 1));
        lines.push_back(replicates[j]);
    }
    lines.push_back(n);
    return crlf(lines);
}

} // namespace

// Reading checks the replicate counts as the data grid is built: a negative count is refused
// naming its level, and a sum above 100 is refused even when the N line itself fits.
TEST(StudyFile, ReplicateCountsWhoseRowsCannotExistAreRefusedLikeTheDataGrid)
{
    // The data-entry window's messages when it builds the data grid.
    const std::string negative1 = "El número de replicaciones del nivel 1 no puede ser negativo.";
    const std::string negative2 = "El número de replicaciones del nivel 2 no puede ser negativo.";
    // The sum does not wrap, as 2147483647 + 1 reported as 2147483648 shows; for -2147483648 and
    // -1, whose sum would wrap in 32 bits, the negative first level is reported instead of any
    // sum.
    const struct {
        const char* name;
        std::vector<std::string> replicates;
        std::string n;
        std::string message;
    } cases[] = {
        {"largest whole number",
         {"2147483647", "1"},
         "2",
         "La suma de las replicaciones de los niveles es 2147483648; la captura de datos admite a lo más 100 datos."},
        {"two counts that overflow 32 bits", {"-2147483648", "-1"}, "0", negative1},
        {"negative first level", {"-1", "2"}, "2", negative1},
        {"negative second level", {"3", "-1"}, "2", negative2},
        {"one row more than the grid, whatever the N line says",
         {"60", "41"},
         "100",
         "La suma de las replicaciones de los niveles es 101; la captura de datos admite a lo más 100 datos."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            decodeStudyFile(withReplicates(c.replicates, c.n), "x.w8b");
            ADD_FAILURE() << "read without error";
        } catch (const StudyError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
    // The grid's full size is read, and so is a level without replicates.
    const StudyRecord full = decodeStudyFile(withReplicates({"0", "100"}, "100"), "x.w8b");
    EXPECT_EQ(full.rowCount(StudyGrid::Data), 101);
    EXPECT_EQ(full.cell(StudyGrid::Data, 0, 100), "Nivel 2 , Replica 100");
}

namespace {

// The lines of a small study whose method and analyst are the given texts
// (bytes as they stand in the file).
std::string withNames(const std::string& method, const std::string& analyst)
{
    // Replaces only the first two lines of kSmallLines, so the rest of the file, datum d3
    // included, is the same in every case.
    std::vector<std::string> lines = kSmallLines;
    lines[0] = method;
    lines[1] = analyst;
    return crlf(lines);
}

} // namespace

// Reading picks one encoding for the whole text up to any 0x1A: valid UTF-8 reads as UTF-8,
// otherwise the file reads as Windows-1252, and a byte-order mark at the very start is dropped
// either way.
TEST(StudyFile, ReadsAFileSavedAgainAsUtf8)
{
    const std::string cp1252File = fixtureBytes("worked_example.w8b");
    // The worked example saved as UTF-8, with and without a byte-order mark, must read the same
    // values as the Windows-1252 fixture and write back as that fixture.
    for (const char* name : {"worked_example_utf8.w8b", "worked_example_utf8_bom.w8b"}) {
        SCOPED_TRACE(name);
        const std::string bytes = fixtureBytes(name);
        ASSERT_NE(bytes, cp1252File);
        const StudyRecord read = decodeStudyFile(bytes, name);
        expectSameValues(read, kWorkedExample);
        // Saving writes Windows-1252 as always.
        EXPECT_EQ(encodeStudyFile(read), cp1252File);
    }

    const struct {
        const char* name;
        std::string bytes;
        const char* method;
        const char* analyst;
    } cases[] = {
        {"UTF-8 accents",
         withNames("M\xC3\xA9todo", "Pe\xC3\xB1"
                                    "a"),
         "Método", "Peña"},
        {"Windows-1252 accents",
         withNames("M\xE9todo", "Pe\xF1"
                                "a"),
         "Método", "Peña"},
        // One Windows-1252 byte makes the whole file Windows-1252: the
        // UTF-8 pair then reads as the two characters it is made of.
        {"UTF-8 and Windows-1252 mixed",
         withNames("M\xC3\xA9todo", "Pe\xF1"
                                    "a"),
         "MÃ©todo", "Peña"},
        {"byte-order mark and ASCII", "\xEF\xBB\xBF" + withNames("Metodo", "Ana"), "Metodo", "Ana"},
        // The mark is dropped also when the rest is not UTF-8.
        {"byte-order mark and Windows-1252", "\xEF\xBB\xBF" + withNames("M\xE9todo", "Ana"), "Método", "Ana"},
        // Only a mark at the very start is one.
        {"byte-order mark inside a line", withNames("M\xEF\xBB\xBF", "Ana"), "M\uFEFF", "Ana"},
        // Characters beyond Windows-1252 are shown as they are.
        {"characters beyond Windows-1252", withNames("\xCE\xB1-amilasa", "\xF0\x9F\x98\x80"), "α-amilasa", "😀"},
        // What follows 0x1A is not text and does not decide.
        {"Windows-1252 after the end of text",
         withNames("M\xC3\xA9todo", "Ana") + "\x1A"
                                             "\xE9",
         "Método", "Ana"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StudyRecord read = decodeStudyFile(c.bytes, "x.w8b");
        EXPECT_EQ(read.text(StudyField::MethodName), c.method);
        EXPECT_EQ(read.text(StudyField::AnalystName), c.analyst);
        // Datum d3 in row 3 confirms the rest of the file is read in place whatever the names
        // held.
        EXPECT_EQ(read.cell(StudyGrid::Data, 1, 3), "d3");
    }

    // A character the code page cannot hold stays in the study; a save
    // refuses it, naming the field, instead of writing something else.
    const StudyRecord foreign = decodeStudyFile(withNames("\xCE\xB1-amilasa", "Ana"), "x.w8b");
    try {
        encodeStudyFile(foreign);
        ADD_FAILURE() << "written without error";
    } catch (const StudyError& e) {
        EXPECT_NE(std::string(e.what()).find("«Nombre del método»"), std::string::npos) << e.what();
    }
    // A count in a UTF-8 file fails with the text as the analyst sees it.
    try {
        // The UTF-8 pair in the method makes the whole file UTF-8, so the count's bytes are quoted
        // as the character they spell, the same text the Windows-1252 case gave.
        decodeStudyFile(crlf({"M\xC3\xA9todo", "A", "D", "U", "P", "5\xC2\xBA"}), "x.w8b");
        ADD_FAILURE() << "read without error";
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'5º' is not a valid integer value");
    }
}

// What the writer writes must reopen as the same study. Two kinds of text
// would not, both found by fuzzing the reader and writer together: text
// that already shows the marks of UTF-8 read as Windows-1252, which written
// back makes a valid UTF-8 file, and a method starting with the bytes of a
// UTF-8 byte-order mark.
TEST(StudyFile, WritingRefusesTextThatWouldReopenChanged)
{
    // A method whose Windows-1252 bytes form valid UTF-8 would reopen as different text, so it is
    // refused. Adding a true accent anywhere makes the written file invalid as UTF-8, so it
    // reopens as Windows-1252 unchanged and is written; plain accents alone also round-trip.
    const struct {
        const char* name;
        std::string method;
        std::string property;
        const char* field; // empty: written, and read back the same
    } cases[] = {
        {"accents", "Método de valoración", "Absorbancia", ""},
        {"mixed-up accents", "MÃ©todo", "Absorbancia", "«Nombre del método»"},
        {"mixed-up accents in a later field", "Metodo", "AbsorbanciÃ¡", "«Nombre de la propiedad medida»"},
        {"mixed-up and true accents", "MÃ©todo", "Absorbancia á", ""},
        {"byte-order mark bytes", "ï»¿Método", "Absorbancia", "«Nombre del método» empieza con"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StudyRecord study = typedStudy(kTwentyLines);
        study.setText(StudyField::MethodName, c.method);
        study.setText(StudyField::PropertyName, c.property);
        // An empty field marks a case that must write and then read back with both texts
        // unchanged.
        if (*c.field == '\0') {
            const std::string bytes = encodeStudyFile(study);
            const StudyRecord back = decodeStudyFile(bytes, "x.w8b");
            EXPECT_EQ(back.text(StudyField::MethodName), c.method);
            EXPECT_EQ(back.text(StudyField::PropertyName), c.property);
            continue;
        }
        try {
            encodeStudyFile(study);
            ADD_FAILURE() << "written without error";
        } catch (const StudyError& e) {
            EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
        }
    }
    // The two files the fuzzer found: read, then refused on writing.
    for (const char* name : {"cp1252_that_reads_as_utf8.w8b", "method_starting_with_bom_bytes.w8b"}) {
        SCOPED_TRACE(name);
        const std::string bytes = limdet::testing::fileBytes(std::string(LIMDET_FUZZ_CORPUS) + "/" + name);
        // ASSERT_FALSE makes sure the corpus file has content before it is decoded.
        ASSERT_FALSE(bytes.empty());
        const StudyRecord study = decodeStudyFile(bytes, name);
        // Reading accepts each file, but writing it back must throw, since the result would reopen
        // changed.
        EXPECT_THROW(encodeStudyFile(study), StudyError);
    }
}

// limdet-calc reads a study through StudyFileView instead of the record
// Open builds: every text, grid size and cell, labels, defaults of a new
// study and the hidden column included, and the refusal of a file it cannot
// read, must be the same. Files of every shape: the fixtures, the fuzzer's
// corpus and the edge cases of the reader.
TEST(StudyFileView, ReadsEveryFileExactlyAsOpenDoes)
{
    // Collects every .w8b file in the fixture and corpus folders as its file name and bytes.
    std::vector<std::pair<std::string, std::string>> files; // name, bytes
    for (const char* folder : {LIMDET_FIXTURES, LIMDET_FUZZ_CORPUS}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() != ".w8b")
                continue;
            files.emplace_back(entry.path().filename().string(), limdet::testing::fileBytes(entry.path().string()));
        }
    }
    // At least 20 files keeps the comparison from passing on folders that turn out empty or hold
    // no study files.
    ASSERT_GE(files.size(), 20u);
    const std::vector<std::string> head = {"M", "A", "D", "U", "P"};
    const auto with = [&](std::vector<std::string> rest) {
        std::vector<std::string> lines = head;
        lines.insert(lines.end(), rest.begin(), rest.end());
        return crlf(lines);
    };
    // Added shapes cover zero and negative counts, an N line above or below the replicate sum, a
    // zero replicate count, a file that ends early, an empty file and each kind of refusal.
    const std::vector<std::pair<std::string, std::string>> edges = {
        {"no blanks, no levels", with({"0", "0", "0"})},
        {"negative counts", with({"-2", "-1", "-3", "sobra"})},
        {"one level", with({"3", "b1", "b2", "b3", "1", "10", "2", "2", "d1", "d2", "h1", "h2"})},
        {"N line above the sum", with({"2", "b1", "b2", "2", "1", "1", "2", "2", "5", "d1", "d2", "d3", "d4", "d5"})},
        {"N line below the sum", with({"2", "b1", "b2", "2", "1", "3", "2", "3", "2", "d1", "d2"})},
        {"replicate count zero", with({"2", "b1", "b2", "3", "1", "2", "2", "0", "3", "1", "3", "d1", "d2", "d3"})},
        {"file ends early", with({"5", "b1", "b2"})},
        {"empty file", ""},
        {"blank count does not convert", with({"dos", "b1"})},
        {"replicate count does not convert", with({"2", "b1", "b2", "2", "1", "x", "2", "1", "1", "d1"})},
        {"negative replicate count", with({"2", "b1", "b2", "2", "1", "-1", "2", "3", "2", "d1", "d2"})},
        {"too many rows", with({"2", "b1", "b2", "2", "1", "60", "2", "60", "100"})},
        {"too many levels", with({"2", "b1", "b2", "11"})},
    };
    files.insert(files.end(), edges.begin(), edges.end());

    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        std::optional<StudyRecord> record;
        std::optional<StudyFileView> view;
        std::string recordRefusal, viewRefusal;
        // A refusal is kept as the exception's type name plus its message, so the view must throw
        // the same type with the same text, not merely fail.
        try {
            // Both readers get the same path, so DocumentName can be compared too.
            record.emplace(decodeStudyFile(bytes, "carpeta/" + name));
        } catch (const std::exception& e) {
            recordRefusal = typeid(e).name() + std::string(": ") + e.what();
        }
        try {
            view.emplace(bytes, "carpeta/" + name);
        } catch (const std::exception& e) {
            viewRefusal = typeid(e).name() + std::string(": ") + e.what();
        }
        // ASSERT ends this file's checks when the refusals differ, since a record or view that was
        // never built cannot be compared.
        ASSERT_EQ(viewRefusal, recordRefusal);
        if (!record)
            continue;
        for (const StudyField field :
             {StudyField::MethodName, StudyField::AnalystName, StudyField::AnalysisDate, StudyField::PropertyName,
              StudyField::QuantityUnits, StudyField::BlankCount, StudyField::LevelCount, StudyField::DocumentName})
            EXPECT_EQ(view->text(field), record->text(field)) << "field " << static_cast<int>(field);
        for (const StudyGrid grid : {StudyGrid::Blanks, StudyGrid::Levels, StudyGrid::Data}) {
            ASSERT_EQ(view->columnCount(grid), record->columnCount(grid)) << "grid " << static_cast<int>(grid);
            ASSERT_EQ(view->rowCount(grid), record->rowCount(grid)) << "grid " << static_cast<int>(grid);
            // Columns run from -1 to two past the count and rows from -1 to one past it, so reads
            // outside each grid must agree as well as those inside.
            for (int col = -1; col <= record->columnCount(grid) + 2; ++col)
                for (int row = -1; row <= record->rowCount(grid) + 1; ++row)
                    EXPECT_EQ(view->cell(grid, col, row), record->cell(grid, col, row))
                        << "grid " << static_cast<int>(grid) << " cell (" << col << ", " << row << ")";
        }
    }
}
