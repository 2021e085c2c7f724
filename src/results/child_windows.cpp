#include "child_windows.h"

#include "command_states.h"
#include "main_form.h"

#include <QMdiArea>

namespace limdet {

void childWindowClosing(TMainForm& main)
{
    if (main.mdiArea()->subWindowList().size() == 1)
        applyCommandStates(main, StateColumn::H);
}

} // namespace limdet
