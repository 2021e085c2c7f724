/*
 * Answers the study's questions by reading the entry window's controls on every call, so nothing
 * is cached and each answer reflects the latest edits. text() maps each StudyField to one line
 * edit, or to the window title for the document name. The grid calls pick a StringGrid through
 * gridOf and forward the column, row and size queries to it.
 */
#include "entry/widget_study_view.h"

#include "entry/string_grid.h"
#include "entry/study_entry_window.h"

#include <QLineEdit>

namespace limdet {

namespace {
// Blanks and Levels have their own grids. Data, and any value outside the listed enumerators,
// falls through to the responses grid.
const StringGrid* gridOf(const StudyEntryWindow& form, StudyGrid grid)
{
    switch (grid) {
    case StudyGrid::Blanks:
        return form.blanksGrid;
    case StudyGrid::Levels:
        return form.levelsGrid;
    case StudyGrid::Data:
        break;
    }
    return form.responsesGrid;
}
} // namespace

std::string WidgetStudyView::text(StudyField field) const
{
    switch (field) {
    case StudyField::MethodName:
        return form_.methodEdit->text().toStdString();
    case StudyField::AnalystName:
        return form_.analystEdit->text().toStdString();
    case StudyField::AnalysisDate:
        return form_.dateEdit->text().toStdString();
    case StudyField::PropertyName:
        return form_.propertyEdit->text().toStdString();
    case StudyField::QuantityUnits:
        return form_.unitsEdit->text().toStdString();
    case StudyField::BlankCount:
        return form_.blankCountEdit->text().toStdString();
    case StudyField::LevelCount:
        return form_.levelCountEdit->text().toStdString();
    case StudyField::DocumentName:
        return form_.windowTitle().toStdString();
    }
    // Reached only for a value outside the listed enumerators, and then yields an empty string.
    return {};
}

std::string WidgetStudyView::cell(StudyGrid grid, int col, int row) const
{
    return gridOf(form_, grid)->cells(col, row).toStdString();
}

int WidgetStudyView::columnCount(StudyGrid grid) const { return gridOf(form_, grid)->colCount(); }
int WidgetStudyView::rowCount(StudyGrid grid) const { return gridOf(form_, grid)->rowCount(); }

} // namespace limdet
