#include "core/completeness.h"
#include "core/errors.h"
#include "study_builder.h"

#include <gtest/gtest.h>

using namespace limdet;
using limdet::testing::workedExample;

TEST(CheckStudyCounts, TestsInOrderWithMessagePageAndFocus)
{
    const struct {
        const char* blankCount;
        const char* levelCount;
        int levelColumns;
        const char* message; // nullptr: passes
        StudyPage page;
        StudyControl focus;
    } cases[] = {
        {"", "3", 4, "Falta capturar el número de determinaciones del blanco", StudyPage::Blanks,
         StudyControl::BlankCount},
        {"", "", 4, "Falta capturar el número de determinaciones del blanco", StudyPage::Blanks,
         StudyControl::BlankCount},
        {"1", "3", 4, "Datos fuera de rango, 2-10 determinaciones del blanco", StudyPage::Blanks,
         StudyControl::BlankCount},
        {"11", "3", 4, "Datos fuera de rango, 2-10 determinaciones del blanco", StudyPage::Blanks,
         StudyControl::BlankCount},
        {"-5", "3", 4, "Datos fuera de rango, 2-10 determinaciones del blanco", StudyPage::Blanks,
         StudyControl::BlankCount},
        {"5", "", 4, "Falta capturar el número de niveles.", StudyPage::Levels, StudyControl::LevelCount},
        {"5", "1", 4, "Datos fuera de rango, 2-10 Número de Niveles", StudyPage::Levels, StudyControl::LevelCount},
        {"5", "11", 4, "Datos fuera de rango, 2-10 Número de Niveles", StudyPage::Levels, StudyControl::LevelCount},
        {"5", "3", 3,
         "El número de celdas de captura para los niveles, no coincide con el número de niveles especificado.",
         StudyPage::Levels, StudyControl::LevelCount},
        {"5", "2", 4,
         "El número de celdas de captura para los niveles, no coincide con el número de niveles especificado.",
         StudyPage::Levels, StudyControl::LevelCount},
        {"2", "3", 4, nullptr, {}, {}},
        {"10", "3", 4, nullptr, {}, {}},
        {" 05", "3", 4, nullptr, {}, {}},
    };
    for (const auto& c : cases) {
        StudyRecord s = workedExample();
        s.setText(StudyField::BlankCount, c.blankCount);
        s.setText(StudyField::LevelCount, c.levelCount);
        s.setColumnCount(StudyGrid::Levels, c.levelColumns);
        const auto failure = checkStudyCounts(s);
        const std::string where = std::string("blanks '") + c.blankCount + "' levels '" + c.levelCount + "'";
        if (!c.message) {
            EXPECT_FALSE(failure) << where << ": " << failure->message;
            continue;
        }
        ASSERT_TRUE(failure) << where;
        EXPECT_EQ(failure->message, c.message) << where;
        EXPECT_EQ(failure->page, c.page) << where;
        EXPECT_EQ(failure->focus, c.focus) << where;
    }
}

TEST(CheckStudyCounts, FreshStudyFailsOnItsUnsizedLevelGrid)
{
    const auto failure = checkStudyCounts(StudyRecord::newStudy());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->page, StudyPage::Levels);
    EXPECT_FALSE(checkStudyCounts(StudyRecord::newStudy(), LevelGridTest::Skip));
}

TEST(CheckStudyCounts, CountThatIsNotAWholeNumberRaisesTheConversionError)
{
    for (const char* field : {"blank", "level"}) {
        StudyRecord s = workedExample();
        s.setText(field[0] == 'b' ? StudyField::BlankCount : StudyField::LevelCount, "x");
        try {
            checkStudyCounts(s);
            ADD_FAILURE() << field;
        } catch (const ConversionError& e) {
            EXPECT_STREQ(e.what(), "'x' is not a valid integer value");
        }
    }
}

TEST(CheckStudyCounts, ReplicateCountsMustFitTheDataGrid)
{
    const struct {
        std::vector<const char*> replicates;
        const char* message; // nullptr: passes
    } cases[] = {
        {{"3", "-1", "3"}, "El número de replicaciones del nivel 2 no puede ser negativo."},
        {{"50", "50", "1"},
         "La suma de las replicaciones de los niveles es 101; la captura de datos admite a lo más 100 datos."},
        {{"50", "50", "0"}, nullptr},
        {{"0", "0", "0"}, nullptr}, // the calculation refuses it, with its own message
        {{"3", "2.5", "-1"}, "El número de replicaciones del nivel 3 no puede ser negativo."},
        {{"3", "2.5", "3"}, nullptr}, // left to the command, which stops on the conversion
        // Counts at the ends of the 32-bit range, summed without overflow.
        {{"2147483647", "1", "0"},
         "La suma de las replicaciones de los niveles es 2147483648; la captura de datos admite a lo más 100 datos."},
        {{"2147483647", "2147483647", "2147483647"},
         "La suma de las replicaciones de los niveles es 6442450941; la captura de datos admite a lo más 100 datos."},
        {{"-2147483648", "-1", "3"}, "El número de replicaciones del nivel 1 no puede ser negativo."},
    };
    for (const auto& c : cases) {
        StudyRecord s = workedExample();
        for (int i = 0; i < 3; ++i)
            s.setCell(StudyGrid::Levels, i + 1, 2, c.replicates[i]);
        const auto failure = checkStudyCounts(s);
        if (!c.message) {
            EXPECT_FALSE(failure) << failure->message;
            continue;
        }
        ASSERT_TRUE(failure) << c.message;
        EXPECT_EQ(failure->message, c.message);
        EXPECT_EQ(failure->page, StudyPage::Levels);
        EXPECT_EQ(failure->focus, StudyControl::LevelGrid);
    }
}
