// Which commands are usable after each event, kept as one table: a column
// per event, a row per command with the menu items and speed buttons it
// governs.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace limdet {

// The events after which the commands change, in the order of the table's
// columns (A to H in the laboratory's documentation of the program).
enum class CommandEvent {
    Startup,              // A: the program starts
    NewStudy,             // B: New opened an empty study
    StudyOpened,          // C: Open opened a study from its file
    ResponsesGridEntered, // D: the responses grid receives the focus
    ResponseTyped,        // E: a key is typed in the responses grid
    StudyClosedByCommand, // F: Cerrar closed the study window
    StudyWindowClosed,    // G: the study window closed otherwise while other child windows remain
    LastWindowClosed,     // H: the last child window closed with its own close box
};
constexpr std::size_t kCommandEventCount = 8;

enum class Setting { On, Off, Keep };

struct CommandStateRow {
    const char* command;
    std::vector<const char*> controls;
    std::array<Setting, kCommandEventCount> settings; // by CommandEvent
    bool needsStudy;                                  // acts on the data-entry window
};

const std::vector<CommandStateRow>& commandStateTable();

// A control and the state a command event gives it.
struct ControlState {
    const char* control;
    bool enabled;
};

// The controls `event` changes and their new states; the others keep
// theirs. Commands that act on the study stay disabled while no study
// window is open.
std::vector<ControlState> commandStatesAfter(CommandEvent event, bool studyOpen);

} // namespace limdet
