#include "core/student_t.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace limdet;

TEST(StudentT95, EntriesAtTheListedEdges)
{
    const struct {
        int dof;
        double value;
    } cases[] = {
        {1, 12.706},   {7, 2.3646},   {10, 2.2281},  {25, 2.059},   {29, 2.0452}, {30, 2.0423},
        {34, 2.0423},  {35, 2.0301},  {49, 2.0141},  {50, 2.0086},  {59, 2.0086}, {60, 2.0003},
        {70, 1.9945},  {98, 1.9867},  {99, 1.9867},  {100, 1.984},  {119, 1.984}, {120, 1.9799},
        {180, 1.9733}, {199, 1.9733}, {200, 1.9719}, {324, 1.9719},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StudentT95(c.dof), c.value) << "entry " << c.dof;
}

TEST(StudentT95, IsStepwiseAndDecreasing)
{
    for (int k = 2; k <= kStudentTEntries; ++k)
        EXPECT_LE(StudentT95(k), StudentT95(k - 1)) << k;
}

TEST(StudentT95, HasNoEntryOutsideOneTo324)
{
    EXPECT_THROW(StudentT95(0), std::out_of_range);
    EXPECT_THROW(StudentT95(325), std::out_of_range);
}
