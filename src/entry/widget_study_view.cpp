#include "widget_study_view.h"

#include "finforma.h"
#include "regional_separator.h"
#include "string_grid.h"

#include <QLineEdit>

namespace limdet {

namespace {
const StringGrid* gridOf(const TFinforma& form, StudyGrid grid)
{
    switch (grid) {
    case StudyGrid::Blanks:
        return form.stgblanco;
    case StudyGrid::Levels:
        return form.stgnivel;
    case StudyGrid::Data:
        break;
    }
    return form.stgdatos;
}
} // namespace

std::string WidgetStudyView::text(StudyField field) const
{
    switch (field) {
    case StudyField::MethodName:
        return form_.esistema->text().toStdString();
    case StudyField::AnalystName:
        return form_.eanalista->text().toStdString();
    case StudyField::AnalysisDate:
        return form_.efecha->text().toStdString();
    case StudyField::PropertyName:
        return form_.epmedida->text().toStdString();
    case StudyField::QuantityUnits:
        return form_.ecanad->text().toStdString();
    case StudyField::BlankCount:
        return form_.eblanco->text().toStdString();
    case StudyField::LevelCount:
        return form_.enivel->text().toStdString();
    case StudyField::DocumentName:
        return form_.windowTitle().toStdString();
    }
    return {};
}

std::string WidgetStudyView::cell(StudyGrid grid, int col, int row) const
{
    return gridOf(form_, grid)->cells(col, row).toStdString();
}

int WidgetStudyView::columnCount(StudyGrid grid) const { return gridOf(form_, grid)->colCount(); }
int WidgetStudyView::rowCount(StudyGrid grid) const { return gridOf(form_, grid)->rowCount(); }

// The same reading as limdet-calc's, so that a study computes alike in both.
std::string regionalDecimalSeparator() { return regionalDecimalSeparatorOfSystem(); }

} // namespace limdet
