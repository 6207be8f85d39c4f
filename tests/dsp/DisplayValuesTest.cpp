#include "dsp/DisplayValues.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (DisplayValues, SquareRootScaleClampedAtFullScale)
{
    struct Case
    {
        double x, expected;
    };

    const Case cases[] = {
        { 0.0, 0.5 },
        { -0.0, 0.5 },
        { 0.25, 0.75 },
        { -0.25, 0.25 },
        { -1.0, 0.0 },
        { -3.0, 0.0 },
        { 1.0, 1.0 },
        { 2.0, 1.0 }
    };

    for (const auto& c : cases)
        EXPECT_EQ (kesmo::displayValueOf (c.x), c.expected) << c.x;
}

TEST (DisplayValues, PushHistoryShiftsTowardsTheOldestAndCapsAtOne)
{
    kesmo::DisplayHistory history;
    for (size_t i = 0; i < history.size(); ++i)
        history[i] = static_cast<double> (i);

    kesmo::pushHistory (history, 1.7);
    EXPECT_EQ (history[0].load(), 1.0);
    EXPECT_EQ (history[198].load(), 199.0);
    EXPECT_EQ (history[199].load(), 1.0);

    kesmo::pushHistory (history, 0.25);
    EXPECT_EQ (history[198].load(), 1.0);
    EXPECT_EQ (history[199].load(), 0.25);
}
