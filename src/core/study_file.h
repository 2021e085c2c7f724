// The study file (.w8b): plain Windows-1252 text, one value per line, every
// line ended by CR LF, in this order: method, analyst, date, units,
// property, blank count b, b blanks, level count n, n pairs (added quantity,
// replicate count), N, N responses, N texts of the hidden data column.
#pragma once

#include "core/study.h"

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
    // The file's lines in file order, as the counts allowed them to be read.
    std::string method_, analyst_, date_, units_, property_, blankCountText_, levelCountText_, path_;
    int blanks_ = 0, levels_ = 0, rows_ = 0;
    std::vector<std::string> blankValues_;
    std::vector<std::string> levelTexts_; // added quantity, replicate count, for each level
    std::vector<std::string> block1_;     // the responses
    std::vector<std::string> block2_;     // the hidden data column
    std::vector<int> replicates_;
};

} // namespace limdet
