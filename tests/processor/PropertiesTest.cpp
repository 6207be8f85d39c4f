/*
 * Checks the fixed answers the processor gives a host: its name, double precision, no MIDI, an
 * editor, and one program whose index and name cannot change. It also checks the single stereo
 * input and output bus, which input and output layout pairs are accepted, that each createEditor
 * call makes a separate editor, and that prepareToPlay resizes the engine's buffers. Each test
 * builds its own processor.
 */
#include "processor/KesmoAudioProcessor.h"

#include <gtest/gtest.h>

using juce::AudioChannelSet;

TEST (PluginProperties, ConstantAnswers)
{
    KesmoAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Kesmo");
    EXPECT_TRUE (processor.supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // Index 5 is out of range, and it still gives an empty name rather than failing.
    EXPECT_EQ (processor.getProgramName (5), "");

    // Index 3 is out of range, so the current program stays 0. Renaming program 0 is also ignored,
    // because its name stays empty afterwards.
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getProgramName (0), "");
}

TEST (PluginProperties, DeclaredBuses)
{
    KesmoAudioProcessor processor;
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getCurrentLayout(), AudioChannelSet::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), AudioChannelSet::stereo());
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabledByDefault());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabledByDefault());
}

TEST (PluginProperties, BusLayoutRule)
{
    struct Case
    {
        AudioChannelSet in, out;
        bool supported;
    };

    // Only pairs where input and output match and are mono or stereo are accepted. A matched 5.1
    // pair and any disabled bus are refused.
    const Case cases[] = {
        { AudioChannelSet::stereo(), AudioChannelSet::stereo(), true },
        { AudioChannelSet::mono(), AudioChannelSet::mono(), true },
        { AudioChannelSet::mono(), AudioChannelSet::stereo(), false },
        { AudioChannelSet::stereo(), AudioChannelSet::mono(), false },
        { AudioChannelSet::create5point1(), AudioChannelSet::create5point1(), false },
        { AudioChannelSet::stereo(), AudioChannelSet::create5point1(), false },
        { AudioChannelSet::disabled(), AudioChannelSet::disabled(), false },
        { AudioChannelSet::stereo(), AudioChannelSet::disabled(), false },
    };

    KesmoAudioProcessor processor;
    for (const auto& c : cases)
    {
        // Each layout has exactly one input and one output bus, matching the bus counts checked in
        // DeclaredBuses.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        // The streamed layout descriptions name the failing pair in the test output.
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (PluginProperties, CreateEditorGivesANewEditorEachTime)
{
    KesmoAudioProcessor processor;
    // The unique_ptrs own the editors. They are declared after the processor, so they are
    // destroyed before it.
    std::unique_ptr<juce::AudioProcessorEditor> first (processor.createEditor());
    std::unique_ptr<juce::AudioProcessorEditor> second (processor.createEditor());
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_NE (first.get(), second.get());
    EXPECT_EQ (first->getAudioProcessor(), &processor);
}

TEST (PluginProperties, PrepareToPlaySizesTheEngine)
{
    KesmoAudioProcessor processor;
    // Before prepareToPlay the engine already holds 768000 frames. At 96 kHz it is resized to
    // 384000, which is four seconds at that rate.
    EXPECT_EQ (processor.engine->bufferLength, 768000);
    processor.prepareToPlay (96000.0, 512);
    EXPECT_EQ (processor.engine->bufferLength, 384000);
    EXPECT_EQ (processor.engine->holdLength, 105);
}
