#include "dsp/DisplayValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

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

TEST (DisplayValues, HistoryShiftsTowardsTheOldestAndReadsOnTheDisplayScale)
{
    kesmo::DisplayHistory history;
    for (size_t i = 0; i < history.size(); ++i)
        EXPECT_EQ (history[i], 0.5) << i;

    for (int i = 0; i < kesmo::displayHistorySize; ++i)
        history.push (i / 10000.0);

    // 0.0001 and 0.0199 read as 0.5 + 0.5 * 0.01 and as 0.5 + 0.5 * 0.141067...; 1.7 is past full scale.
    history.push (1.7);
    EXPECT_DOUBLE_EQ (history[0], 0.505);
    EXPECT_DOUBLE_EQ (history[198], 0.5 + 0.5 * 0.14106735979665885);
    EXPECT_EQ (history[199], 1.0);

    history.push (-0.25);
    EXPECT_DOUBLE_EQ (history[0], 0.5 + 0.5 * 0.01414213562373095);
    EXPECT_EQ (history[198], 1.0);
    EXPECT_EQ (history.back(), 0.25);
}

// A block's values go in together; the result must be the history that one push per frame gives, whatever
// the block's length and wherever the previous blocks left the ring's start.
TEST (DisplayValues, AppendingABlockEqualsOnePushPerFrame)
{
    kesmo::DisplayHistory history;
    std::vector<double> expected (kesmo::displayHistorySize, 0.5);
    int frame = 0;

    // Distinct signal values, so that a value in the wrong place shows: display values 0.5 + 0.5 * sqrt (|x|).
    const auto signalOf = [] (int f)
    { return (f % 2 == 0 ? 1.0 : -1.0) * (1.0 + f % 9973) / 10000.0; };

    for (const auto count : { 1, 37, 199, 200, 201, 0, 512, 3, 1000, 163, 200, 17 })
    {
        const auto first = frame;
        history.append (count, [&] (int j)
                        { return signalOf (first + j); });

        for (int j = 0; j < count; ++j)
        {
            const auto x = signalOf (frame++);
            expected.erase (expected.begin());
            expected.push_back (0.5 + 0.5 * (x < 0.0 ? -1.0 : 1.0) * std::sqrt (std::abs (x)));
        }

        for (size_t i = 0; i < history.size(); ++i)
            ASSERT_NEAR (history[i], expected[i], 1e-15) << "after a block of " << count << ", entry " << i;
    }
}

TEST (DisplayValues, AppendingAsksOnlyForTheFramesThatStayVisible)
{
    for (const auto count : { 1, 199, 200, 201, 512 })
    {
        kesmo::DisplayHistory history;
        std::vector<int> asked;
        history.append (count, [&] (int j)
                        { asked.push_back (j);
                                       return 0.0; });

        ASSERT_EQ (asked.size(), static_cast<size_t> (std::min (count, kesmo::displayHistorySize))) << count;
        EXPECT_EQ (asked.front(), count - static_cast<int> (asked.size())) << count;
        EXPECT_EQ (asked.back(), count - 1) << count;
    }
}
