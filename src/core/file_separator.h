// The decimal separator of numbers that come from a file or a pasted
// block rather than from typing. A study typed on a PC whose separator is
// "," and read on one whose separator is "." holds numbers the regional
// conversion cannot take; they are read with the separator they are
// written with, as long as it is one and the same for all of them.
#pragma once

#include "core/study.h"

#include <string>
#include <vector>

namespace limdet {

// A number cell of a study or of a pasted block, named as the messages name it.
struct NamedCell {
    std::string name;
    std::string text;
};

// The decimal separator the numbers of `cells` are written with, for numbers that come
// from a file or a pasted block rather than from typing: `regional`, unless at least one
// number uses the other of "." and "," and none uses `regional`; then the other one.
// Throws StudyError with a Spanish message naming the first cell written with each
// separator when both occur. A regional separator other than "." and "," is returned as is.
// A cell uses a separator when its text holds that character; whether the text is a
// number at all is left to the conversion.
std::string separatorOfCells(const std::vector<NamedCell>& cells, const std::string& regional);

// The number cells of a study that the calculation reads, in its reading order: blanks
// 1..b ("Blanco k"), then for each level its responses ("Nivel i, réplica j") with the
// added quantity ("Nivel i, cantidad adicionada") after the level's first response, none
// for a level without replicates. The reading stops where the calculation stops before
// reading a number: a count that is not a whole number, a negative replicate count or
// counts beyond the data grid; cells beyond a grid's size are not listed (they read empty).
std::vector<NamedCell> numberCellsOfStudy(const StudyView& study);

// The same over every number of a study that the calculation reads (blank values, level
// quantities, responses), in reading order, cells named in Spanish as the analyst knows them.
std::string separatorOfStudy(const StudyView& study, const std::string& regional);

} // namespace limdet
