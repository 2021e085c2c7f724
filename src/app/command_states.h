// Which commands are usable after each event, kept as one table: a column
// per event, a row per command with the menu items and speed buttons it
// governs.
#pragma once

#include <array>
#include <vector>

namespace limdet {

class TMainForm;

enum class StateColumn {
    A, // start-up
    B, // after New
    C, // after Open
    D, // the data grid receives the focus
    E, // a key is typed in the data grid
    F, // Close closes the data-entry window
    G, // the data-entry window closes otherwise while other child windows remain
    H, // the last child window closes with its own close box
};

enum class Setting { On, Off, Keep };

struct CommandStateRow {
    const char* command;
    std::vector<const char*> controls;
    std::array<Setting, 8> settings; // columns A..H
    bool needsStudy;                 // acts on the data-entry window
};

const std::vector<CommandStateRow>& commandStateTable();

// Sets every command of the table as the column says. Commands that act on
// the study stay disabled while no data-entry window is open.
void applyCommandStates(TMainForm& form, StateColumn column);

} // namespace limdet
