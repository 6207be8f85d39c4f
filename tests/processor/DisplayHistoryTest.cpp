#include "BlockTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace blocktest;

namespace
{
/** The display scale worked out by hand: 0.5 + 0.5 sign (x) sqrt (|x|), for |x| <= 1. */
double displayScale (double x)
{
    return 0.5 + 0.5 * (x < 0.0 ? -1.0 : 1.0) * std::sqrt (std::abs (x));
}

enum class Mode
{
    run,
    stop,
    disabled
};

struct Block
{
    int frames;
    Mode mode;
};

/** The processor's history next to one kept the plain way: every frame shifts it and appends its value. */
struct HistoryCheck
{
    std::vector<double> expected = std::vector<double> (kesmo::displayHistorySize, 0.5);

    void push (double value)
    {
        expected.erase (expected.begin());
        expected.push_back (value);
    }

    void expectMatches (const KesmoAudioProcessor& processor, int blockIndex) const
    {
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_NEAR (processor.displayHistory[i], expected[i], 1e-12) << "block " << blockIndex << ", entry " << i;
    }
};
} // namespace

// A block's display values reach the history together at its end. Whatever the block lengths (shorter than
// the history, as long, longer), with a tape stop whose ramp and end fade run out inside blocks, a release
// whose return fade ends inside a block, and disabled blocks in between (also during the stop), the history
// must hold after every block what one shift and append per frame gives.
TEST (DisplayHistory, EveryBlockEndHoldsTheValuesOfOneAppendPerFrame)
{
    const Block blocks[] = {
        { 150, Mode::run },
        { 200, Mode::run },
        { 37, Mode::run },
        { 512, Mode::run },
        { 1, Mode::run },
        { 64, Mode::disabled },
        { 199, Mode::run },
        { 201, Mode::stop },
        { 512, Mode::stop },
        { 750, Mode::stop }, // the ramp of 1440 frames runs out at frame 727
        { 10, Mode::disabled },
        { 300, Mode::stop }, // the end fade reaches silence at frame 290
        { 3, Mode::run },    // the return fade of 4.8 frames goes on into the next block
        { 90, Mode::run },
        { 5, Mode::disabled },
        { 250, Mode::run },
        { 130, Mode::stop },
        { 200, Mode::stop },
        { 1000, Mode::run },
        { 2, Mode::stop },
        { 199, Mode::stop },
        { 201, Mode::run },
    };

    KesmoAudioProcessor processor;
    TestPlayHead playHead;
    playHead.bpm = 1000.0; // a 1/8 stop of 1440 frames at 48 kHz
    processor.setPlayHead (&playHead);
    prepare (processor, 48000.0, 1000);

    // Below the limiter's threshold the engine's output, and so its display sample, is the input itself.
    makeTransparent (processor);

    HistoryCheck check;
    int first = 0;
    int blockIndex = 0;

    for (const auto& block : blocks)
    {
        *processor.enableParam = block.mode != Mode::disabled;
        *processor.stop1_8Param = block.mode == Mode::stop;

        const auto input = makeBlock<double> (2, block.frames, first);
        auto buffer = input;
        process (processor, buffer);
        first += block.frames;

        for (int i = 0; i < block.frames; ++i)
        {
            if (block.mode == Mode::run)
                check.push (displayScale ((input.getSample (0, i) + input.getSample (1, i)) * 0.5));
            else if (block.mode == Mode::stop)
                check.push (displayScale ((buffer.getSample (1, i) + buffer.getSample (0, i)) * 0.5));
        }

        check.expectMatches (processor, blockIndex);

        if (block.mode == Mode::stop)
        {
            EXPECT_EQ (processor.stopDisplayValue.load(), processor.displayHistory.back()) << blockIndex;
        }
        ++blockIndex;
    }

    EXPECT_FALSE (processor.tapeStop.stopActive);
}

// The same with the host's single-precision entry and a mono layout, where the engine's display sample is
// half its one output and the stop's is that channel's sample itself.
TEST (DisplayHistory, MonoFloatBlocksAppendOneValuePerFrame)
{
    KesmoAudioProcessor processor;
    ASSERT_TRUE (processor.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } }));
    TestPlayHead playHead;
    playHead.bpm = 1000.0;
    processor.setPlayHead (&playHead);
    prepare (processor, 48000.0, 600);
    makeTransparent (processor);

    HistoryCheck check;
    int first = 0;
    int blockIndex = 0;

    for (const auto& block : { Block { 120, Mode::run }, Block { 600, Mode::stop }, Block { 90, Mode::stop }, Block { 200, Mode::run }, Block { 33, Mode::disabled }, Block { 250, Mode::run } })
    {
        *processor.enableParam = block.mode != Mode::disabled;
        *processor.stop1_8Param = block.mode == Mode::stop;

        const auto input = makeBlock<float> (1, block.frames, first);
        auto buffer = input;
        juce::MidiBuffer midi;
        static_cast<juce::AudioProcessor&> (processor).processBlock (buffer, midi);
        first += block.frames;

        for (int i = 0; i < block.frames; ++i)
        {
            if (block.mode == Mode::run)
                check.push (displayScale (static_cast<double> (input.getSample (0, i)) * 0.5));
            else if (block.mode == Mode::stop)
                check.push (displayScale (static_cast<double> (buffer.getSample (0, i))));
        }

        // The stop's values come from its double-precision output; the float block holds them rounded.
        for (size_t i = 0; i < check.expected.size(); ++i)
            ASSERT_NEAR (processor.displayHistory[i], check.expected[i], 1e-7) << "block " << blockIndex << ", entry " << i;
        ++blockIndex;
    }
}
