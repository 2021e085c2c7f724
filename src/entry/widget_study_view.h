// The open study read straight from the data-entry window's controls, so
// every command sees the texts as they are at the moment it runs.
#pragma once

#include "study.h"

namespace limdet {

class TFinforma;

class WidgetStudyView : public StudyView {
public:
    explicit WidgetStudyView(const TFinforma& form) : form_(form) {}
    std::string text(StudyField field) const override;
    std::string cell(StudyGrid grid, int col, int row) const override;
    int columnCount(StudyGrid grid) const override;
    int rowCount(StudyGrid grid) const override;

private:
    const TFinforma& form_;
};

// The regional decimal separator, as both number conversions use it.
std::string regionalDecimalSeparator();

} // namespace limdet
