// The changes of a study against the one saved before it: each text, count
// and cell whose value differs, with its old and new value, in the order
// the study window shows them. The archive keeps them with each version.
#pragma once

#include "archive/archive.h"
#include "core/study.h"

#include <vector>

namespace limdet {

// Field names are language-neutral: method, analyst, date, property, units,
// blanks, levels, level 3 replicates (counts), blank 2, level 3, response 7,
// response 7 note (cells). A cell present in one study only counts as empty
// in the other.
std::vector<VersionChange> studyChanges(const StudyView& before, const StudyView& after);

} // namespace limdet
