#include "command_states.h"

#include "main_form.h"

namespace limdet {

namespace {
constexpr Setting on = Setting::On;
constexpr Setting off = Setting::Off;
constexpr Setting keep = Setting::Keep;
} // namespace

const std::vector<CommandStateRow>& commandStateTable()
{
    //                                                                         A    B     C     D     E     F     G     H
    static const std::vector<CommandStateRow> table = {
        {"New", {"FileNewItem", "spdnuevo"}, {on, off, off, keep, keep, on, keep, on}, false},
        {"Open", {"FileOpenItem", "spdabrir"}, {off, off, off, keep, keep, off, keep, on}, false},
        {"Close", {"mnuclose", "spdclose"}, {off, on, on, keep, keep, off, keep, off}, false},
        {"Save", {"FileSaveItem", "spdguardar"}, {off, off, off, on, on, off, off, off}, true},
        {"Save As", {"FileSaveAsItem"}, {off, off, off, on, on, off, off, off}, true},
        {"Print menu", {"FilePrintItem"}, {off, keep, on, keep, on, off, off, off}, true},
        {"Print, laser", {"PrintLasser", "spdprint"}, {off, keep, on, keep, on, off, off, off}, true},
        {"Print, DeskJet", {"PrintDeskjet", "spdprint1"}, {off, keep, on, keep, on, off, off, off}, true},
        {"Calculations menu", {"mnucalculos"}, {off, keep, keep, on, on, keep, keep, keep}, true},
        {"Detection and quantification", {"mnudunet"}, {off, keep, keep, keep, on, off, off, off}, true},
        {"Report", {"mnuinforme"}, {off, keep, keep, keep, on, off, off, off}, true},
        {"Tile", {"WindowTileItem", "spdmosaico"}, {off, keep, on, keep, keep, off, keep, off}, false},
        {"Cascade", {"WindowCascadeItem", "spdcascada"}, {off, keep, on, keep, keep, off, keep, off}, false},
        {"Exit", {"FileExitItem", "spdexit"}, {on, keep, keep, keep, keep, keep, keep, keep}, false},
        {"Help contents", {"spdcontenido"}, {off, keep, keep, keep, keep, keep, keep, keep}, false},
    };
    return table;
}

void applyCommandStates(TMainForm& form, StateColumn column)
{
    const bool studyOpen = form.dataEntryWindow() != nullptr;
    for (const CommandStateRow& row : commandStateTable()) {
        const Setting setting = row.settings[static_cast<std::size_t>(column)];
        if (setting == Setting::Keep)
            continue;
        const bool enabled = setting == Setting::On && (studyOpen || !row.needsStudy);
        for (const char* control : row.controls)
            form.setControlEnabled(control, enabled);
    }
}

} // namespace limdet
