// Opens and closes the plug-in's editor through the VST3 view, as a host does.

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
std::unique_ptr<juce::AudioPluginInstance> loadPlugin()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, AMBRIVEL_VST3_BUNDLE);

    if (types.size() != 1)
        return {};

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types.getFirst(), 44100.0, 512, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}
}

TEST (EditorThroughTheHost, OpensAtItsFixedSizeAndClosesAgain)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    EXPECT_TRUE (plugin->hasEditor());

    // Each opening builds a new editor; closing deletes it.
    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE (opening);
        std::unique_ptr<juce::AudioProcessorEditor> window (plugin->createEditorIfNeeded());
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getWidth(), 880);
        EXPECT_EQ (window->getHeight(), 310);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        window.reset();
        EXPECT_EQ (plugin->getActiveEditor(), nullptr);
    }

    // The plug-in still works after its window has gone.
    plugin->prepareToPlay (44100.0, 64);
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    juce::MidiBuffer midi;
    plugin->processBlock (block, midi);
    plugin->releaseResources();
}
