#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Counts the value changes that a processor reports for its 25 parameters (a wrapper's own bypass is left out). */
class NotificationCounter : public juce::AudioProcessorListener
{
public:
    explicit NotificationCounter (juce::AudioProcessor& processorToWatch)
        : processor (processorToWatch)
    {
        processor.addListener (this);
    }

    ~NotificationCounter() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        if (index < 25)
            ++count;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    /** Notifications so far; JUCE and both hosts deliver them on the calling thread. */
    int count = 0;

private:
    juce::AudioProcessor& processor;
};
