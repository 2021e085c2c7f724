/*
 * Compares two studies field by field and lists each difference with its old and new value.
 * ChangeList holds references to both views and appends a VersionChange only where the two strings
 * differ. studyChanges walks the general texts and counts first, then the blank cells, each
 * level's value and replicate count, and each data response with its note, in a fixed order, and
 * moves the list out at the end.
 */
#include "archive/study_changes.h"

#include <algorithm>

namespace limdet {

namespace {

class ChangeList {
public:
    ChangeList(const StudyView& before, const StudyView& after) : before_(before), after_(after) {}

    void compare(VersionChange::Kind kind, const QString& field, const std::string& oldValue,
                 const std::string& newValue)
    {
        // The strings are compared exactly, so equal values add nothing and any difference in
        // spacing counts.
        if (oldValue != newValue)
            changes_.push_back({kind, field, QString::fromStdString(oldValue), QString::fromStdString(newValue)});
    }
    void text(StudyField field, const char* name, VersionChange::Kind kind = VersionChange::Kind::Text)
    {
        compare(kind, QString::fromLatin1(name), before_.text(field), after_.text(field));
    }
    void cell(StudyGrid grid, int col, int row, const QString& field,
              VersionChange::Kind kind = VersionChange::Kind::Cell)
    {
        compare(kind, field, before_.cell(grid, col, row), after_.cell(grid, col, row));
    }
    // The rows (or columns) past the fixed label one that either study has.
    int rows(StudyGrid grid) const { return std::max(before_.rowCount(grid), after_.rowCount(grid)) - 1; }
    int columns(StudyGrid grid) const { return std::max(before_.columnCount(grid), after_.columnCount(grid)) - 1; }
    // Moves the list out, leaving changes_ moved-from, so take is called once, at the end.
    std::vector<VersionChange> take() { return std::move(changes_); }

private:
    const StudyView& before_;
    const StudyView& after_;
    std::vector<VersionChange> changes_;
};

} // namespace

std::vector<VersionChange> studyChanges(const StudyView& before, const StudyView& after)
{
    using Kind = VersionChange::Kind;
    ChangeList list(before, after);
    list.text(StudyField::MethodName, "method");
    list.text(StudyField::AnalystName, "analyst");
    list.text(StudyField::AnalysisDate, "date");
    list.text(StudyField::PropertyName, "property");
    list.text(StudyField::QuantityUnits, "units");
    list.text(StudyField::BlankCount, "blanks", Kind::Count);
    list.text(StudyField::LevelCount, "levels", Kind::Count);
    // Blanks are a single column, one blank per row from row 1.
    for (int row = 1; row <= list.rows(StudyGrid::Blanks); ++row)
        list.cell(StudyGrid::Blanks, 1, row, QStringLiteral("blank %1").arg(row));
    // Levels run across columns: row 1 holds each level's value and row 2 its replicate count,
    // tagged as a count.
    for (int col = 1; col <= list.columns(StudyGrid::Levels); ++col) {
        list.cell(StudyGrid::Levels, col, 1, QStringLiteral("level %1").arg(col));
        list.cell(StudyGrid::Levels, col, 2, QStringLiteral("level %1 replicates").arg(col), Kind::Count);
    }
    for (int row = 1; row <= list.rows(StudyGrid::Data); ++row) {
        list.cell(StudyGrid::Data, 1, row, QStringLiteral("response %1").arg(row));
        // Each response's note is held in column kHiddenDataColumn of the same row as the
        // response.
        list.cell(StudyGrid::Data, kHiddenDataColumn, row, QStringLiteral("response %1 note").arg(row));
    }
    return list.take();
}

} // namespace limdet
