#include "FuzzSupport.h"

void fuzz::initialiseJuce()
{
    static juce::ScopedJuceInitialiser_GUI juce;
}
