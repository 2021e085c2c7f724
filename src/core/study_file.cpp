#include "core/study_file.h"

#include "core/completeness.h"
#include "core/conversions.h"
#include "core/cp1252.h"
#include "core/errors.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace limdet {

namespace {

const std::string kCannotSave = "No se puede guardar el estudio: ";

std::string numbered(const std::string& name, long long number) { return name + " " + std::to_string(number); }

// Collects the file's lines, each checked and converted to Windows-1252 as
// it is written.
class FileWriter {
public:
    void line(const std::string& text, const std::string& field)
    {
        // A CR would end the line early and a 0x1A would end the readable
        // text: the study would not reopen as it was saved.
        if (text.find_first_of("\r\x1A") != std::string::npos)
            throw StudyError(kCannotSave + "«" + field +
                             "» contiene un retorno de carro o un carácter de fin de archivo, "
                             "que el archivo no admite");
        const std::optional<std::string> bytes = utf8ToCp1252(text);
        if (!bytes)
            throw StudyError(kCannotSave + "«" + field +
                             "» contiene caracteres que el archivo (Windows-1252) no admite");
        if (firstBeyondAscii_.empty() &&
            std::any_of(bytes->begin(), bytes->end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            firstBeyondAscii_ = field;
        if (bytes_.empty() && bytes->compare(0, 3, "\xEF\xBB\xBF") == 0)
            throw StudyError(kCannotSave + "«" + field +
                             "» empieza con «ï»¿», que al abrir el archivo se "
                             "tomaría por una marca de texto UTF-8 y se perdería");
        bytes_ += *bytes;
        bytes_ += "\r\n";
    }

    // The reader takes a file that is valid UTF-8 with characters beyond
    // ASCII for a file saved again by a modern editor. Windows-1252 text
    // with accents never is, except text that already shows the marks of
    // that mix-up ("MÃ©todo"); such a file would reopen changed ("Método"),
    // so it is not written.
    std::string take()
    {
        if (!firstBeyondAscii_.empty() && isValidUtf8(bytes_))
            throw StudyError(kCannotSave + "«" + firstBeyondAscii_ +
                             "» y los demás textos con acentos se leerían de otra manera al abrir el archivo "
                             "(por ejemplo, «Ã©» como «é»); corrija esos caracteres");
        return std::move(bytes_);
    }

private:
    std::string bytes_;
    std::string firstBeyondAscii_; // the first field with a byte beyond ASCII
};

[[noreturn]] void refuseWrite(long long count, const char* what, int capacity)
{
    throw StudyError(kCannotSave + "tiene " + std::to_string(count) + " " + what +
                     " y el programa sólo puede abrir estudios de " + std::to_string(capacity) + " " + what +
                     " como máximo");
}

// The readable text of a study file in UTF-8: 0x1A ends it, and a UTF-8
// byte-order mark at its start is no part of the method name and is
// dropped. A study file is Windows-1252, but one that a modern editor saved
// again may be UTF-8: a text that is valid UTF-8 and holds at least one
// character beyond ASCII is taken as UTF-8 (text with accents in
// Windows-1252 is never valid UTF-8). Characters that Windows-1252 cannot
// hold are kept as they are; a later save refuses them naming the field.
// The code page maps every byte alone and CR and LF to themselves, so the
// whole text converts at once and splits into the same lines as each line
// converted alone.
std::string readableText(const std::string& bytes)
{
    static constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
    std::size_t size = std::min(bytes.find('\x1A'), bytes.size());
    std::size_t start = 0;
    if (size >= 3 && bytes.compare(0, 3, kByteOrderMark) == 0) {
        start = 3;
        size -= 3;
    }
    std::string text = bytes.substr(start, size);
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii || isValidUtf8(text) ? text : cp1252ToUtf8(text);
}

// Converts a count line when it is reached and refuses a count beyond what
// the reader holds before any line past it is read.
int readCount(const std::string& text, int capacity, const char* what)
{
    const int count = toWholeNumber(text);
    if (count > capacity)
        throw StudyError("El archivo contiene " + std::to_string(count) + " " + what +
                         " y el programa sólo puede leer " + std::to_string(capacity) + " " + what + " como máximo");
    return count;
}

} // namespace

std::string encodeStudyFile(const StudyView& study)
{
    FileWriter out;
    out.line(study.text(StudyField::MethodName), "Nombre del método");
    out.line(study.text(StudyField::AnalystName), "Nombre del analista");
    out.line(study.text(StudyField::AnalysisDate), "Fecha");
    out.line(study.text(StudyField::QuantityUnits), "Unidades de la cantidad adicionada");
    out.line(study.text(StudyField::PropertyName), "Nombre de la propiedad medida");

    const std::string blankCountText = study.text(StudyField::BlankCount);
    out.line(blankCountText, "Número de blancos");
    const int blanks = toWholeNumber(blankCountText);
    if (blanks > kMaxBlanks)
        refuseWrite(blanks, "blancos", kMaxBlanks);
    for (int i = 1; i <= blanks; ++i)
        out.line(study.cell(StudyGrid::Blanks, 1, i), numbered("blanco", i));

    const std::string levelCountText = study.text(StudyField::LevelCount);
    out.line(levelCountText, "Número de niveles");
    const int levels = toWholeNumber(levelCountText);
    if (levels > kMaxLevels)
        refuseWrite(levels, "niveles", kMaxLevels);
    for (int j = 1; j <= levels; ++j) {
        out.line(study.cell(StudyGrid::Levels, j, 1), numbered("valor del nivel", j));
        out.line(replicateCountText(study, j), numbered("replicación del nivel", j));
    }

    // A negative replicate count would move the data rows of the later
    // levels, so the study is refused rather than saved that way.
    long long rows = 0;
    for (int j = 1; j <= levels; ++j) {
        const int replicates = toWholeNumber(replicateCountText(study, j));
        if (replicates < 0)
            throw StudyError(kCannotSave + "la replicación del nivel " + std::to_string(j) + " es negativa (" +
                             std::to_string(replicates) + ")");
        rows += replicates;
    }
    if (rows > kMaxDataRows)
        refuseWrite(rows, "datos", kMaxDataRows);
    out.line(std::to_string(rows), "número de datos");

    for (int k = 1; k <= rows; ++k)
        out.line(study.cell(StudyGrid::Data, 1, k), numbered("dato", k));
    for (int k = 1; k <= rows; ++k)
        out.line(study.cell(StudyGrid::Data, kHiddenDataColumn, k), numbered("columna oculta del dato", k));
    return out.take();
}

StudyFileView::StudyFileView(const std::string& bytes, const std::string& path)
    : text_(readableText(bytes)), path_(path)
{
    // Read everything first, in file order, as the counts allow.
    std::size_t pos = 0;
    const auto readLines = [&](int count) {
        for (int i = 0; i < count; ++i)
            lines_.push_back(nextLine(pos));
    };
    lines_.reserve(kMaxLines);
    readLines(kBlanksAt);

    blanks_ = readCount(lineText(kBlankCountAt), kMaxBlanks, "blancos");
    readLines(std::max(0, blanks_));

    levelCountAt_ = lines_.size();
    readLines(1);
    levels_ = readCount(lineText(levelCountAt_), kMaxLevels, "niveles");
    readLines(2 * std::max(0, levels_));

    readLines(1);
    rows_ = readCount(lineText(lines_.size() - 1), kMaxDataRows, "datos");
    responsesAt_ = lines_.size();
    readLines(2 * std::max(0, rows_));

    // The data rows of the levels are labelled from their replicate counts,
    // which must be whole numbers that give rows the data grid can have:
    // none negative (it would move the rows of the levels after it) and no
    // more rows in all than the grid takes, the rule of the data-entry
    // window when it builds the grid.
    replicates_.reserve(static_cast<std::size_t>(std::max(0, levels_)));
    for (int j = 1; j <= levels_; ++j)
        replicates_.push_back(toWholeNumber(lineText(levelTextAt(j, 2))));
    if (const auto problem = replicateCountProblem(replicates_))
        throw StudyError(*problem);
}

// CR ends a line, one LF right after it belongs to the line end, a lone LF
// is an ordinary character, and lines past the end read empty.
StudyFileView::Line StudyFileView::nextLine(std::size_t& pos) const
{
    const std::size_t size = text_.size();
    if (pos >= size)
        return {size, 0};
    const std::size_t start = pos;
    // Lines are short: a plain search finds the CR soonest.
    const std::size_t end =
        static_cast<std::size_t>(std::find(text_.begin() + start, text_.end(), '\r') - text_.begin());
    pos = end;
    if (end < size) {
        ++pos;
        if (pos < size && text_[pos] == '\n')
            ++pos;
    }
    return {start, end - start};
}

std::string StudyFileView::text(StudyField field) const
{
    switch (field) {
    case StudyField::MethodName:
        return lineText(0);
    case StudyField::AnalystName:
        return lineText(1);
    case StudyField::AnalysisDate:
        return lineText(2);
    case StudyField::QuantityUnits:
        return lineText(3);
    case StudyField::PropertyName:
        return lineText(4);
    case StudyField::BlankCount:
        return lineText(kBlankCountAt);
    case StudyField::LevelCount:
        return lineText(levelCountAt_);
    case StudyField::DocumentName:
        return path_;
    }
    return {};
}

// The grids as decodeStudyFile sizes them from the counts.
int StudyFileView::columnCount(StudyGrid grid) const { return columns(grid); }

int StudyFileView::rowCount(StudyGrid grid) const { return rows(grid); }

std::string StudyFileView::cell(StudyGrid grid, int col, int row) const
{
    // Inside the grid's size (the data grid's hidden column too), a cell
    // holds what the file put there, or else a label or the new study's
    // cell at that place: resizing the new study's grids kept those.
    if (!inside(grid, col, row))
        return {};
    switch (grid) {
    case StudyGrid::Blanks:
        if (row >= 1 && col == 1)
            return lineText(kBlanksAt + static_cast<std::size_t>(row - 1));
        break;
    case StudyGrid::Levels:
        if (col >= 1 && row >= 1)
            return lineText(levelTextAt(col, row));
        break;
    case StudyGrid::Data:
        if (row >= 1 && col == 1)
            return lineText(responsesAt_ + static_cast<std::size_t>(row - 1));
        if (row >= 1 && col == kHiddenDataColumn)
            return lineText(responsesAt_ + static_cast<std::size_t>(rows_ + row - 1));
        break;
    }
    return labelCell(grid, col, row);
}

std::string StudyFileView::labelCell(StudyGrid grid, int col, int row) const
{
    switch (grid) {
    case StudyGrid::Blanks:
        if (row >= 1 && col == 0)
            return std::to_string(row) + " >>";
        break;
    case StudyGrid::Levels:
        if (col >= 1 && row == 0)
            return "     Nivel " + std::to_string(col);
        break;
    case StudyGrid::Data:
        if (row >= 1 && col == 0) {
            // "Nivel j , Replica k" on the rows of level j; rows past the
            // replicate counts have no label.
            int offset = 0;
            for (int j = 1; j <= levels_; ++j) {
                const int count = replicates_[static_cast<std::size_t>(j - 1)];
                if (row <= offset + count)
                    return "Nivel " + std::to_string(j) + " , Replica " + std::to_string(row - offset);
                offset += count;
            }
            return {};
        }
        break;
    }
    static const StudyRecord kNewStudy = StudyRecord::newStudy();
    return kNewStudy.cell(grid, col, row);
}

StudyRecord decodeStudyFile(const std::string& bytes, const std::string& path)
{
    // The view holds the file's layout rules; the study is filled from it
    // the way the data-entry window is filled on Open.
    const StudyFileView file(bytes, path);
    StudyRecord study = StudyRecord::newStudy();
    for (StudyField field :
         {StudyField::MethodName, StudyField::AnalystName, StudyField::AnalysisDate, StudyField::QuantityUnits,
          StudyField::PropertyName, StudyField::BlankCount, StudyField::LevelCount, StudyField::DocumentName})
        study.setText(field, file.text(field));
    for (StudyGrid grid : {StudyGrid::Blanks, StudyGrid::Levels, StudyGrid::Data}) {
        study.setColumnCount(grid, file.columnCount(grid));
        study.setRowCount(grid, file.rowCount(grid));
        // The data grid's hidden column is read within the row count too.
        const int width = file.columnCount(grid) + (grid == StudyGrid::Data ? 1 : 0);
        for (int row = 0; row < file.rowCount(grid); ++row)
            for (int col = 0; col < width; ++col)
                study.setCell(grid, col, row, file.cell(grid, col, row));
    }
    return study;
}

} // namespace limdet
