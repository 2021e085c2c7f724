// The changes the archive keeps with a version, computed from the study
// saved before and the study saved now.
#include "archive/study_changes.h"

#include "study_builder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace limdet;
using limdet::testing::workedExample;

namespace {

using Kind = VersionChange::Kind;

// What the case is called, the edit made to a copy of the worked example, and the changes expected
// in order.
struct ChangeCase {
    const char* what;
    std::function<void(StudyRecord&)> edit;
    std::vector<VersionChange> expected;
};

// Writes the kind as its integer, then field, old and new values, one line per change, for failure
// messages.
std::string describe(const std::vector<VersionChange>& changes)
{
    std::string text;
    for (const VersionChange& c : changes)
        text += std::to_string(static_cast<int>(c.kind)) + " " + c.field.toStdString() + ": [" +
                c.oldValue.toStdString() + "] -> [" + c.newValue.toStdString() + "]\n";
    return text;
}

} // namespace

TEST(StudyChanges, EachChangedTextCountAndCellWithOldAndNewValue)
{
    // Values are compared as the texts the study holds, so the quotes and semicolons of the second
    // case come back verbatim.
    const std::vector<ChangeCase> cases = {
        {"nothing changed", [](StudyRecord&) {}, {}},
        {"a text",
         [](StudyRecord& s) { s.setText(StudyField::AnalystName, "Ana; 'DROP' \"x\""); },
         {{Kind::Text, "analyst", "Q. F. B. Ana López", "Ana; 'DROP' \"x\""}}},
        {"the window's caption is no change of the study",
         [](StudyRecord& s) { s.setText(StudyField::DocumentName, "/otro/camino.w8b"); },
         {}},
        {"a blank",
         [](StudyRecord& s) { s.setCell(StudyGrid::Blanks, 1, 2, "0.020"); },
         {{Kind::Cell, "blank 2", "0.010", "0.020"}}},
        {"a blank added: its count and its cell",
         [](StudyRecord& s) {
             // The blank count field and its row count change together; the new row's cell has no
             // old value.
             s.setText(StudyField::BlankCount, "6");
             s.setRowCount(StudyGrid::Blanks, 7);
             s.setCell(StudyGrid::Blanks, 1, 6, "0.014");
         },
         {{Kind::Count, "blanks", "5", "6"}, {Kind::Cell, "blank 6", "", "0.014"}}},
        {"a level's quantity and its replicate count",
         [](StudyRecord& s) {
             s.setCell(StudyGrid::Levels, 2, 1, "2.5");
             s.setCell(StudyGrid::Levels, 2, 2, "2");
         },
         {{Kind::Cell, "level 2", "2", "2.5"}, {Kind::Count, "level 2 replicates", "3", "2"}}},
        {"a level removed: every cell it had",
         [](StudyRecord& s) {
             // Shrinking the columns drops level 3; each of its values is reported with an empty
             // new value.
             s.setText(StudyField::LevelCount, "2");
             s.setColumnCount(StudyGrid::Levels, 3);
         },
         {{Kind::Count, "levels", "3", "2"},
          {Kind::Cell, "level 3", "3", ""},
          {Kind::Count, "level 3 replicates", "3", ""}}},
        {"a response and the stored note beside it",
         [](StudyRecord& s) {
             // Row 1 holds the response and row 2 its note, reported as "response 7 note".
             s.setCell(StudyGrid::Data, 1, 7, "0.300");
             s.setCell(StudyGrid::Data, 2, 7, "nota");
         },
         {{Kind::Cell, "response 7", "0.305", "0.300"}, {Kind::Cell, "response 7 note", "", "nota"}}},
        {"texts first, then counts, then cells in the window's order",
         [](StudyRecord& s) {
             // The edits are made in an order the report does not follow: texts come first, then
             // counts, then blanks before responses.
             s.setCell(StudyGrid::Data, 1, 9, "0.308");
             s.setCell(StudyGrid::Blanks, 1, 1, "0.011");
             s.setText(StudyField::QuantityUnits, "µg");
             s.setText(StudyField::MethodName, "");
         },
         {{Kind::Text, "method", "Valoración de cafeína", ""},
          {Kind::Text, "units", "mg", "µg"},
          {Kind::Cell, "blank 1", "0.012", "0.011"},
          {Kind::Cell, "response 9", "0.307", "0.308"}}},
    };
    for (const ChangeCase& c : cases) {
        // Each case edits a fresh copy, so no case sees another's edits.
        StudyRecord after = workedExample();
        c.edit(after);
        const std::vector<VersionChange> changes = studyChanges(workedExample(), after);
        EXPECT_EQ(changes, c.expected) << c.what << "\n got:\n"
                                       << describe(changes) << " expected:\n"
                                       << describe(c.expected);
        // Seen the other way round, every change has its values swapped.
        const std::vector<VersionChange> back = studyChanges(after, workedExample());
        ASSERT_EQ(back.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < back.size(); ++i)
            EXPECT_EQ(back[i].oldValue, c.expected[i].newValue) << c.what;
    }
}
