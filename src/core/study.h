// A study as the analyst typed it: every value is text, converted by each
// consumer at the moment it runs. The data-entry window's live controls and
// a plain in-memory record are both read through StudyView.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace limdet {

enum class StudyField {
    MethodName,    // methodEdit
    AnalystName,   // analystEdit
    AnalysisDate,  // dateEdit
    PropertyName,  // propertyEdit
    QuantityUnits, // unitsEdit
    BlankCount,    // blankCountEdit
    LevelCount,    // levelCountEdit
    DocumentName,  // caption of the data-entry window
};

// The three grids, addressed (column, row) with row 0 and column 0 as the
// fixed label row and column.
enum class StudyGrid {
    Blanks, // blanksGrid: blank k in (1, k)
    Levels, // levelsGrid: level i in (i, 1), its replicate count in (i, 2)
    Data,   // responsesGrid: responses in (1, r); column 2 is stored text, never shown
};

// The column of the data grid that is kept only through the study file.
constexpr int kHiddenDataColumn = 2;

// Capacity of the study file reader.
constexpr int kMaxBlanks = 10;
constexpr int kMaxLevels = 10;
constexpr int kMaxDataRows = 100;

class StudyView {
public:
    virtual ~StudyView() = default;
    virtual std::string text(StudyField field) const = 0;
    // Cells outside the grid's current size read as empty; the data grid's
    // hidden column 2 reads within its row count.
    virtual std::string cell(StudyGrid grid, int col, int row) const = 0;
    // Counts include the fixed label row and column.
    virtual int columnCount(StudyGrid grid) const = 0;
    virtual int rowCount(StudyGrid grid) const = 0;
};

// The replicate count of level `level` (1-based) as typed: the levels
// grid's cell (level, 2). Empty beyond the grid.
std::string replicateCountText(const StudyView& study, int level);

// N: the sum of the replicate counts of levels 1..L, each converted again
// (the calculation's N).
// Throws ConversionError on a count that is not a whole number. Summed in
// 64 bits, so counts that no study can hold give their true sum.
std::int64_t totalReplicates(const StudyView& study);

// Data row of replicate j of level i: r1 + ... + r(i-1) + j, in 64 bits
// (the rows the validation analysis reads, as the calculation consumed them).
std::int64_t dataRowOf(const StudyView& study, int level, int replicate);

// A grid of texts with a size; writes outside the size are dropped and a
// shrink forgets the cells it cuts off. extraColumns are stored beyond the
// column count without being part of it (the data grid's hidden column).
class TextGrid {
public:
    TextGrid(int columns = 1, int rows = 1, int extraColumns = 0);
    int columnCount() const { return columns_; }
    int rowCount() const { return rows_; }
    void setColumnCount(int columns);
    void setRowCount(int rows);
    std::string cell(int col, int row) const;
    void setCell(int col, int row, const std::string& text);
    void setCell(int col, int row, std::string&& text);

private:
    bool inside(int col, int row) const;
    int width() const { return columns_ + extraColumns_; }
    // Keeps the cells that lie inside the new size, at their new places.
    void resize(int columns, int rows);

    int columns_;
    int rows_;
    int extraColumns_;
    std::vector<std::string> cells_; // row by row, width() cells a row
};

// A study held in memory, shaped exactly as the data-entry window holds it.
class StudyRecord : public StudyView {
public:
    StudyRecord();

    // A new study as the data-entry window opens it: blank count "5", level
    // count "2", caption "Nuevo", the window's grid sizes and labels.
    static StudyRecord newStudy();

    std::string text(StudyField field) const override;
    std::string cell(StudyGrid grid, int col, int row) const override;
    int columnCount(StudyGrid grid) const override;
    int rowCount(StudyGrid grid) const override;

    void setText(StudyField field, const std::string& value);
    void setCell(StudyGrid grid, int col, int row, const std::string& value);
    // The same, taking over the text (a file being read builds every cell).
    void setCell(StudyGrid grid, int col, int row, std::string&& value);
    void setColumnCount(StudyGrid grid, int columns);
    void setRowCount(StudyGrid grid, int rows);

private:
    TextGrid& grid(StudyGrid which);
    const TextGrid& grid(StudyGrid which) const;

    std::map<StudyField, std::string> texts_;
    TextGrid blanks_;
    TextGrid levels_;
    TextGrid data_;
};

} // namespace limdet
