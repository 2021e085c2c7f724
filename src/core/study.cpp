#include "core/study.h"

#include "core/conversions.h"

#include <algorithm>

namespace limdet {

std::string replicateCountText(const StudyView& study, int level) { return study.cell(StudyGrid::Levels, level, 2); }

std::int64_t totalReplicates(const StudyView& study)
{
    const int levels = toWholeNumber(study.text(StudyField::LevelCount));
    std::int64_t total = 0;
    for (int i = 1; i <= levels; ++i)
        total += toWholeNumber(replicateCountText(study, i));
    return total;
}

std::int64_t dataRowOf(const StudyView& study, int level, int replicate)
{
    std::int64_t row = 0;
    for (int i = 1; i < level; ++i)
        row += toWholeNumber(replicateCountText(study, i));
    return row + replicate;
}

TextGrid::TextGrid(int columns, int rows, int extraColumns)
    : columns_(std::max(1, columns)), rows_(std::max(1, rows)), extraColumns_(std::max(0, extraColumns)),
      cells_(static_cast<std::size_t>(width()) * static_cast<std::size_t>(rows_))
{
}

void TextGrid::setColumnCount(int columns) { resize(std::max(1, columns), rows_); }

void TextGrid::setRowCount(int rows) { resize(columns_, std::max(1, rows)); }

bool TextGrid::inside(int col, int row) const { return col >= 0 && row >= 0 && row < rows_ && col < width(); }

void TextGrid::resize(int columns, int rows)
{
    if (columns == columns_ && rows == rows_)
        return;
    const int oldWidth = width();
    const int keptRows = std::min(rows, rows_);
    columns_ = columns;
    rows_ = rows;
    if (width() == oldWidth) {
        // Same row length: the first rows stay where they are.
        cells_.resize(static_cast<std::size_t>(width()) * static_cast<std::size_t>(rows_));
        return;
    }
    std::vector<std::string> cells(static_cast<std::size_t>(width()) * static_cast<std::size_t>(rows_));
    const int keptColumns = std::min(width(), oldWidth);
    for (int row = 0; row < keptRows; ++row)
        for (int col = 0; col < keptColumns; ++col)
            cells[static_cast<std::size_t>(row) * width() + col] =
                std::move(cells_[static_cast<std::size_t>(row) * oldWidth + col]);
    cells_ = std::move(cells);
}

std::string TextGrid::cell(int col, int row) const
{
    if (!inside(col, row))
        return {};
    return cells_[static_cast<std::size_t>(row) * width() + col];
}

void TextGrid::setCell(int col, int row, const std::string& text)
{
    if (inside(col, row))
        cells_[static_cast<std::size_t>(row) * width() + col] = text;
}

void TextGrid::setCell(int col, int row, std::string&& text)
{
    if (inside(col, row))
        cells_[static_cast<std::size_t>(row) * width() + col] = std::move(text);
}

StudyRecord::StudyRecord() : blanks_(2, 6), levels_(4, 3), data_(2, 10, 1) {}

StudyRecord StudyRecord::newStudy()
{
    StudyRecord study;
    study.setText(StudyField::BlankCount, "5");
    study.setText(StudyField::LevelCount, "2");
    study.setText(StudyField::DocumentName, "Nuevo");
    study.setCell(StudyGrid::Blanks, 1, 0, "Blancos");
    for (int k = 1; k <= 5; ++k)
        study.setCell(StudyGrid::Blanks, 0, k, std::to_string(k) + " >>");
    for (int k = 1; k <= 2; ++k)
        study.setCell(StudyGrid::Levels, k, 0, "Nivel " + std::to_string(k));
    study.setCell(StudyGrid::Levels, 0, 1, "Valor >>");
    study.setCell(StudyGrid::Levels, 0, 2, "Replicación >>");
    return study;
}

std::string StudyRecord::text(StudyField field) const
{
    const auto it = texts_.find(field);
    return it == texts_.end() ? std::string() : it->second;
}

std::string StudyRecord::cell(StudyGrid which, int col, int row) const { return grid(which).cell(col, row); }
int StudyRecord::columnCount(StudyGrid which) const { return grid(which).columnCount(); }
int StudyRecord::rowCount(StudyGrid which) const { return grid(which).rowCount(); }

void StudyRecord::setText(StudyField field, const std::string& value) { texts_[field] = value; }
void StudyRecord::setCell(StudyGrid which, int col, int row, const std::string& value)
{
    grid(which).setCell(col, row, value);
}
void StudyRecord::setCell(StudyGrid which, int col, int row, std::string&& value)
{
    grid(which).setCell(col, row, std::move(value));
}
void StudyRecord::setColumnCount(StudyGrid which, int columns) { grid(which).setColumnCount(columns); }
void StudyRecord::setRowCount(StudyGrid which, int rows) { grid(which).setRowCount(rows); }

TextGrid& StudyRecord::grid(StudyGrid which)
{
    return const_cast<TextGrid&>(static_cast<const StudyRecord*>(this)->grid(which));
}

const TextGrid& StudyRecord::grid(StudyGrid which) const
{
    switch (which) {
    case StudyGrid::Blanks:
        return blanks_;
    case StudyGrid::Levels:
        return levels_;
    case StudyGrid::Data:
        break;
    }
    return data_;
}

} // namespace limdet
