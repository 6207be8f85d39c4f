/*
 * Runs every editor test under gtest with JUCE's GUI initialised. X errors are recorded from
 * before JUCE starts until the tests end, and XErrorCheck then fails the run for each one except
 * errors about another client's vanished window.
 */
#include "../support/WindowManagerAtoms.h"
#include "XErrorLog.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
// Whatever X errors the tests caused, only a question about another client's vanished window is accepted.
class XErrorCheck : public ::testing::Environment
{
public:
    void TearDown() override
    {
        for (const auto& error : kesmo::test::recordedXErrors())
        {
            if (kesmo::test::isForeignWindowGone (error))
                std::cout << "accepted: " << kesmo::test::describe (error) << '\n';
            else
                ADD_FAILURE() << kesmo::test::describe (error);
        }
    }
};
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    // Started before the JUCE initialiser, so errors raised while JUCE sets up are recorded too.
    kesmo::test::recordXErrors();
    ::testing::AddGlobalTestEnvironment (new XErrorCheck);
    WindowManagerAtoms atoms;
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
