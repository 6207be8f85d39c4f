/*
 * Renders the whole editor to two PNG files under KESMO_SCREENSHOT_DIR: one in the starting state,
 * and one after 200 ticks of a decaying stop signal in bar mode with several controls changed. It
 * also checks the editor's size and that both files exist.
 */
#include "EditorTestSupport.h"

#include <cmath>

using namespace kesmo::test;

namespace
{
juce::File screenshotFile (const char* name)
{
    return juce::File (KESMO_SCREENSHOT_DIR).getChildFile (name);
}

void writePng (const juce::Image& image, const juce::File& file)
{
    // juce::FileOutputStream appends to an existing file, so the file is deleted first. A failed
    // ASSERT here returns only from writePng; the existsAsFile checks in the test catch a failed
    // write.
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
}
} // namespace

// Renders the whole editor, controls included, to PNG files beside the build.
TEST_F (EditorFixture, RendersTheDefaultStateAndAStopInBarModeToPngFiles)
{
    tick();
    const auto defaultState = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    EXPECT_EQ (defaultState.getWidth(), 960);
    EXPECT_EQ (defaultState.getHeight(), 512);
    writePng (defaultState, screenshotFile ("editor-default.png"));

    setParameter (*processor->stop1_4Param, 1.0f);
    setParameter (*processor->distortionModeParam, 1.0f);
    setParameter (*processor->delayHalfParam, 1.0f);
    setParameter (*processor->distortionParam, 0.7f);
    setParameter (*processor->filterParam, 0.3f);
    setParameter (*processor->delayParam, 0.55f);
    processor->stopFactor.store (4.0);

    for (int i = 0; i < 200; ++i)
    {
        // A sine around 0.5 that shrinks slowly over time. Its 200 ticks fill every history slot,
        // with a bar on every fifth.
        processor->stopDisplayValue.store (0.5 + 0.45 * std::sin (0.21 * i) * std::exp (-0.004 * i));
        tick();
    }

    const auto stopped = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    writePng (stopped, screenshotFile ("editor-stop-bars.png"));

    EXPECT_TRUE (screenshotFile ("editor-default.png").existsAsFile());
    EXPECT_TRUE (screenshotFile ("editor-stop-bars.png").existsAsFile());
}
