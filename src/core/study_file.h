// The study file (.w8b): plain Windows-1252 text, one value per line, every
// line ended by CR LF, in this order: method, analyst, date, units,
// property, blank count b, b blanks, level count n, n pairs (added quantity,
// replicate count), N, N responses, N texts of the hidden data column.
#pragma once

#include "core/study.h"

#include <algorithm>
#include <string>
#include <vector>

namespace limdet {

// The file's bytes for a study. Counts are converted as they are reached
// (ConversionError); text that Windows-1252 cannot hold throws StudyError
// naming the field, and so does a study whose data rows exceed what the
// reader can take back; nothing is produced in either case.
std::string encodeStudyFile(const StudyView& study);

// The study as Open leaves the data-entry window: a new study's defaults,
// then the file's texts, the grids sized from the counts, blank labels
// "k >>", level headers "     Nivel j" and data row labels
// "Nivel j , Replica k". `path` becomes the document name. Reading rules: CR
// ends a line (one LF after it belongs to the line end), a lone LF is an
// ordinary character, 0x1A ends the text, lines past the end read empty, a
// count of zero or less reads no lines. The bytes are Windows-1252, unless
// they are valid UTF-8 with characters beyond ASCII (a file saved again by
// a modern editor); a leading UTF-8 byte-order mark is dropped. Throws
// ConversionError for a count or replicate count that does not convert and
// StudyError for counts beyond the reader's capacity (10 blanks, 10 levels,
// 100 data rows) and for replicate counts the data grid cannot take (a
// negative one, or more than 100 rows in all), with the data-entry
// window's message.
StudyRecord decodeStudyFile(const std::string& bytes, const std::string& path);

// The study in a file as decodeStudyFile leaves it, answered straight from
// the file's lines: the same texts, cells (labels and the new study's
// defaults included) and grid sizes, and the same refusals while reading,
// without building the data-entry window's grids. For a program that only
// reads studies (limdet-calc).
class StudyFileView final : public StudyView {
public:
    StudyFileView(const std::string& bytes, const std::string& path);

    std::string text(StudyField field) const override;
    std::string cell(StudyGrid grid, int col, int row) const override;
    int columnCount(StudyGrid grid) const override;
    int rowCount(StudyGrid grid) const override;

private:
    // A line of the file: where it starts in text_ and its length.
    struct Line {
        std::size_t start = 0;
        std::size_t size = 0;
    };
    // The indexes in lines_ of the blank count and the first blank; the
    // five texts come first.
    static constexpr std::size_t kBlankCountAt = 5;
    static constexpr std::size_t kBlanksAt = 6;
    // The most lines a file the reader takes has.
    static constexpr std::size_t kMaxLines = kBlanksAt + kMaxBlanks + 1 + 2 * kMaxLevels + 1 + 2 * kMaxDataRows;

    // The grids as decodeStudyFile sizes them from the counts; inside()
    // holds the data grid's hidden column too. Defined here, so that every
    // cell read takes them in line.
    int columns(StudyGrid grid) const { return grid == StudyGrid::Levels ? std::max(1, levels_ + 1) : 2; }
    int rows(StudyGrid grid) const
    {
        return grid == StudyGrid::Blanks   ? std::max(1, blanks_ + 1)
               : grid == StudyGrid::Levels ? 3
                                           : std::max(1, rows_ + 1);
    }
    bool inside(StudyGrid grid, int col, int row) const
    {
        const int width = columns(grid) + (grid == StudyGrid::Data ? 1 : 0);
        return col >= 0 && row >= 0 && col < width && row < rows(grid);
    }

    Line nextLine(std::size_t& pos) const;
    std::string lineText(std::size_t index) const
    {
        const Line& line = lines_[index];
        return std::string(text_.data() + line.start, line.size);
    }
    // The index of the levels grid's cell (level, row), row 1 or 2.
    std::size_t levelTextAt(int level, int row) const
    {
        return levelCountAt_ + 1 + 2 * static_cast<std::size_t>(level - 1) + static_cast<std::size_t>(row - 1);
    }
    // A cell inside the grid that no line of the file fills: the labels of
    // the rows and columns, and the new study's cells.
    std::string labelCell(StudyGrid grid, int col, int row) const;

    std::string text_; // the file's readable text in UTF-8
    std::string path_;
    // The file's lines in file order, as the counts allowed them to be read:
    // the five texts, the blank count and the blanks, the level count and
    // each level's added quantity and replicate count, N, the responses and
    // the hidden data column.
    std::vector<Line> lines_;
    std::size_t levelCountAt_ = 0;
    std::size_t responsesAt_ = 0;
    int blanks_ = 0, levels_ = 0, rows_ = 0;
    std::vector<int> replicates_;
};

} // namespace limdet
