/*
 * Brings JUCE's GUI support up once per process and aims update checks at a loopback address.
 */
#include "FuzzSupport.h"

void fuzz::initialiseJuce()
{
    static juce::ScopedJuceInitialiser_GUI juce;
}

UpdateCheckSettings fuzz::offlineUpdateCheck()
{
    UpdateCheckSettings settings;
    settings.baseAddress = "http://127.0.0.1:9/kesmo_update.php?v=";
    return settings;
}
