// The open study read straight from the data-entry window's controls, so
// every command sees the texts as they are at the moment it runs.
#pragma once

#include "core/study.h"

namespace limdet {

class StudyEntryWindow;

class WidgetStudyView : public StudyView {
public:
    explicit WidgetStudyView(const StudyEntryWindow& form) : form_(form) {}
    std::string text(StudyField field) const override;
    std::string cell(StudyGrid grid, int col, int row) const override;
    int columnCount(StudyGrid grid) const override;
    int rowCount(StudyGrid grid) const override;

private:
    const StudyEntryWindow& form_;
};

} // namespace limdet
