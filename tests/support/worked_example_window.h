// The laboratory's worked example as the analyst leaves it in the
// data-entry window once every page has been filled and accepted: the one
// worked example of the core tests, loaded through the window's own door.
#pragma once

#include "entry/study_entry_window.h"
#include "study_builder.h"

namespace limdet::testing {

// The window keeps its caption (a new study's or an opened file's).
inline void fillWorkedExample(StudyEntryWindow* f)
{
    StudyRecord example = workedExample();
    example.setText(StudyField::DocumentName, f->windowTitle().toStdString());
    f->loadStudy(example);
}

} // namespace limdet::testing
