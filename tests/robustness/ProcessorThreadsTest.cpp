// Host automation and blocks on an audio thread while the message thread
// changes the same parameters the way the editor, presets and state restores
// do, with the editor open. Built and run under ThreadSanitizer: any data race in the hand-off
// between the threads fails the run; the output must also stay finite.

#include "Tarvik_Ambrivel_EQv6_0PluginProcessor.h"

#include "HostedEditor.h"
#include "MessageQueue.h"
#include "PresetFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <thread>

namespace
{
using Processor = Tarvik_Ambrivel_EQv6_0AudioProcessor;

void enableStereo (Processor& p)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    p.setBusesLayout (layout);
}

// As the VST3 client applies a host change before a block: only a changed
// value is set, and it notifies the parameter's listeners on this thread.
void applyHostChange (juce::AudioProcessorParameter& parameter, float normalised)
{
    if (! std::equal_to<float>() (parameter.getValue(), normalised))
        parameter.setValueNotifyingHost (normalised);
}

juce::MemoryBlock stateWith (std::initializer_list<std::pair<const char*, float>> values)
{
    Processor p;
    for (const auto& [id, normalised] : values)
        p.apvts.getParameter (id)->setValueNotifyingHost (normalised);
    p.apvts.copyState(); // copies the values into the tree at once
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return blob;
}

// This thread as the host's message thread for a while: one round of work
// (given its number), then every message that is due, as the host's message
// loop would run them (timer callbacks of the value-tree state, posted
// clicks, hand-overs). Returns the number of rounds.
long runMessageThreadRounds (int milliseconds, const std::function<void (long)>& round)
{
    long rounds = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);

    while (std::chrono::steady_clock::now() < end)
    {
        round (rounds++);

        message_queue::dispatchAll();
    }

    return rounds;
}

// Two saved states that differ in most of the parameters.
std::array<juce::MemoryBlock, 2> twoStates()
{
    return { stateWith ({ { "GainDisto", 1.0f }, { "overSampling", 1.0f }, { "Mono", 1.0f }, { "StereoWidth", 0.7f } }),
             stateWith ({ { "LowShelfGain", 0.9f }, { "HighShelfGain", 0.1f }, { "FCross", 0.6f }, { "Sat", 0.0f } }) };
}
}

TEST (ProcessorThreads, AutomationAndBlocksRacingEditorPresetsAndRestores)
{
    Processor processor;
    enableStereo (processor);
    processor.prepareToPlay (48000.0, 512);

    // Inputs of the message thread, made before the audio thread starts.
    const auto blobs = twoStates();
    const auto presetFolder = juce::File::createTempFile ("presets");
    ASSERT_TRUE (presetFolder.createDirectory());
    {
        Processor source;
        source.apvts.getParameter ("LowShelfCutoff")->setValueNotifyingHost (0.8f);
        source.apvts.getParameter ("overSampling")->setValueNotifyingHost (1.0f);
        ASSERT_TRUE (PresetFiles::writePresetFile (presetFolder, "racing", source.apvts));
    }
    const auto presetFile = presetFolder.getChildFile ("racing.xml");

    // The editor's controls follow the parameters from whichever thread
    // changed them; it is never put on screen, so no display is needed.
    auto editor = gui_test::openEditor (processor);
    ASSERT_NE (editor, nullptr);

    std::atomic<bool> stop { false };
    std::atomic<long> blocks { 0 };
    std::atomic<bool> finite { true };

    std::thread audio ([&] {
        const auto& parameters = processor.getParameters();
        juce::AudioBuffer<float> single (2, 512);
        juce::AudioBuffer<double> twice (2, 512);
        juce::MidiBuffer midi;
        juce::Random random (7);
        const int sizes[] = { 512, 64, 1, 0, 333 };

        while (! stop.load())
        {
            for (int k = 0; k < 3; ++k)
                applyHostChange (*parameters[random.nextInt (parameters.size())], random.nextFloat());

            const int n = sizes[blocks % 5];
            const bool useDouble = blocks % 2 == 1;
            bool ok = true;

            if (useDouble)
            {
                twice.setSize (2, n, false, false, true);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < n; ++i)
                        twice.setSample (c, i, random.nextDouble() * 2.0 - 1.0);
                processor.processBlock (twice, midi);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < n; ++i)
                        ok = ok && std::isfinite (twice.getSample (c, i));
            }
            else
            {
                single.setSize (2, n, false, false, true);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < n; ++i)
                        single.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
                processor.processBlock (single, midi);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < n; ++i)
                        ok = ok && std::isfinite (single.getSample (c, i));
            }

            if (! ok)
                finite = false;
            ++blocks;
        }
    });

    juce::Random random (11);
    const auto rounds = runMessageThreadRounds (2000, [&] (long round)
    {
        switch (round % 5)
        {
            case 0: // the editor: a control moved, with its gesture
            case 1:
            {
                auto* parameter = processor.getParameters()[random.nextInt (15)];
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost (random.nextFloat());
                parameter->endChangeGesture();
                break;
            }
            case 2:
                EXPECT_TRUE (PresetFiles::loadPresetFile (presetFile, processor.apvts));
                break;
            case 3:
            {
                const auto& blob = blobs[(size_t) (round / 5 % 2)];
                processor.setStateInformation (blob.getData(), (int) blob.getSize());
                juce::MemoryBlock saved;
                processor.getStateInformation (saved);
                break;
            }
            default:
                PresetFiles::applyDefaults (processor.apvts);
                break;
        }
    });

    stop = true;
    audio.join();
    editor.reset();
    presetFolder.deleteRecursively();

    std::printf ("%ld blocks, %ld message-thread rounds\n", blocks.load(), rounds);
    EXPECT_TRUE (finite.load());
    EXPECT_GT (blocks.load(), 100);
    EXPECT_GT (rounds, 20);
}

namespace
{
juce::TextButton* buttonWithText (juce::Component& editor, const juce::String& text)
{
    for (auto* child : editor.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == text)
            return b;

    return nullptr;
}

// What a host reads back: the blob is whole, with a value for every parameter.
bool isWholeState (const juce::MemoryBlock& blob)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());

    if (xml == nullptr || ! xml->hasTagName ("Tarvik_Ambrivel_EQv6_0") || xml->getNumChildElements() != 15)
        return false;

    for (auto* child : xml->getChildIterator())
        if (! child->hasAttribute ("id") || ! child->hasAttribute ("value"))
            return false;

    return true;
}
}

// Hosts save and restore on threads of their own (autosave, loading) while
// the message thread works on the same value tree and undo history: the
// editor's gestures, undo, redo and slots, and the value-tree state's timer.
TEST (ProcessorThreads, HostThreadsSaveAndRestoreWhileTheMessageThreadUndoesAndRedoes)
{
    Processor processor;
    enableStereo (processor);
    processor.prepareToPlay (48000.0, 512);

    const auto blobs = twoStates();

    auto editor = gui_test::openEditor (processor);
    ASSERT_NE (editor, nullptr);
    auto* slotA = buttonWithText (*editor, "A");
    auto* slotB = buttonWithText (*editor, "B");
    auto* undo = buttonWithText (*editor, juce::String (juce::CharPointer_UTF8 ("\xe2\x86\xba")));
    auto* redo = buttonWithText (*editor, juce::String (juce::CharPointer_UTF8 ("\xe2\x86\xbb")));
    ASSERT_TRUE (slotA != nullptr && slotB != nullptr && undo != nullptr && redo != nullptr);

    std::atomic<bool> stop { false };
    std::atomic<long> blocks { 0 }, saves { 0 }, restores { 0 };
    std::atomic<bool> allSavesWhole { true };

    std::thread audio ([&] {
        const auto& parameters = processor.getParameters();
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (3);

        while (! stop.load())
        {
            applyHostChange (*parameters[random.nextInt (parameters.size())], random.nextFloat());
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
            processor.processBlock (buffer, midi);
            ++blocks;
        }
    });

    std::thread saver ([&] {
        while (! stop.load())
        {
            juce::MemoryBlock blob;
            processor.getStateInformation (blob);
            if (! isWholeState (blob))
                allSavesWhole = false;
            ++saves;
        }
    });

    // Two loaders: restores also overlap one another.
    const auto load = [&] (long first) {
        for (long k = first; ! stop.load(); ++k)
        {
            const auto& blob = blobs[(size_t) (k % 2)];
            processor.setStateInformation (blob.getData(), (int) blob.getSize());
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            if (! isWholeState (saved))
                allSavesWhole = false;
            ++restores;
        }
    };
    std::thread loader (load, 0), otherLoader (load, 1);

    juce::Random random (5);
    const auto rounds = runMessageThreadRounds (2000, [&] (long round)
    {
        switch (round % 6)
        {
            case 0: // a control moved, as its attachment does it
            case 1:
            {
                auto* parameter = processor.getParameters()[random.nextInt (15)];
                processor.undoManager.beginNewTransaction();
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost (random.nextFloat());
                parameter->endChangeGesture();
                break;
            }
            case 2: undo->triggerClick(); break;
            case 3: redo->triggerClick(); break;
            case 4: slotB->triggerClick(); break;
            default: slotA->triggerClick(); break;
        }
    });

    stop = true;
    audio.join();
    saver.join();
    loader.join();
    otherLoader.join();

    // Once the message loop has run, tree and parameters agree.
    runMessageThreadRounds (100, [] (long) { juce::Thread::sleep (2); });
    const auto tree = processor.apvts.copyState();
    for (auto* parameter : processor.getParameters())
    {
        const auto& id = dynamic_cast<juce::AudioProcessorParameterWithID&> (*parameter).paramID;
        EXPECT_EQ ((float) tree.getChildWithProperty ("id", id).getProperty ("value"),
                   processor.apvts.getRawParameterValue (id)->load()) << id;
    }

    editor.reset();

    std::printf ("%ld blocks, %ld saves, %ld restores, %ld message-thread rounds\n",
                 blocks.load(), saves.load(), restores.load(), rounds);
    EXPECT_TRUE (allSavesWhole.load());
    EXPECT_GT (saves.load(), 20);
    EXPECT_GT (restores.load(), 20);
    EXPECT_GT (rounds, 20);
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
