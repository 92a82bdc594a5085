#include "ui/ScrollIntoView.h"

#include "tests/CaseName.h"

#include <gtest/gtest.h>

struct ScrollCase {
    const char* name;
    int start, end, visible;
    int scroll;
};

class ScrollIntoViewTest : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ScrollIntoViewTest, ScrollsOnlyAsFarAsNeeded)
{
    const ScrollCase& c = GetParam();
    EXPECT_EQ(ScrollToShow(c.start, c.end, c.visible), c.scroll);
}

INSTANTIATE_TEST_SUITE_P(, ScrollIntoViewTest,
                         ::testing::Values(ScrollCase{"WhollyInView", 10, 50, 100, 0},
                                           ScrollCase{"FillsTheView", 0, 100, 100, 0},
                                           ScrollCase{"PastTheEnd", 812, 1003, 851, 152},
                                           ScrollCase{"WhollyPastTheEnd", 900, 950, 851, 99},
                                           ScrollCase{"BeforeTheStart", -40, 10, 100, -40},
                                           ScrollCase{"WhollyBeforeTheStart", -300, -250, 100, -300},
                                           ScrollCase{"TooLongPastTheEndShowsItsStart", 15, 1016, 851, 15},
                                           ScrollCase{"TooLongOverBothEndsShowsItsStart", -20, 1016, 851, -20}),
                         CaseName());
