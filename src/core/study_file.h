// The study file (.w8b): plain Windows-1252 text, one value per line, every
// line ended by CR LF, in this order: method, analyst, date, units,
// property, blank count b, b blanks, level count n, n pairs (added quantity,
// replicate count), N, N responses, N texts of the hidden data column.
#pragma once

#include "core/study.h"

#include <string>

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

} // namespace limdet
