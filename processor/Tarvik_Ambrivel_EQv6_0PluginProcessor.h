#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

#include "StateHandOff.h"
#include "Tarvik_Ambrivel_EQv6_0Core.h"
#include "onParamChangeListener.h"

class Tarvik_Ambrivel_EQv6_0AudioProcessor : public juce::AudioProcessor
{
public:
    Tarvik_Ambrivel_EQv6_0AudioProcessor();
    ~Tarvik_Ambrivel_EQv6_0AudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&) override;
    // The host's bypass keeps the reported latency: the block goes through
    // the core's delay line alone.
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<double>&, juce::MidiBuffer&) override;
    bool supportsDoublePrecisionProcessing() const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    // Safe on any thread against what the message thread does with the
    // value tree and the undo history, and neither waits for it.
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Message thread: a restore made on another thread hands its tree over
    // to the message thread; the editor calls this before it works on the
    // undo history or the parameters, so that it finds the restored tree.
    void applyPendingRestore() { stateHandOff.applyPendingRestore(); }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // The core object; lives as long as the processor.
    derivedAudioPlugin& getCore() noexcept { return *getPluginInstance (&stackData); }

protected:
    // One call into the core for at most kMaxBlockFrames frames. Virtual so
    // that tests can watch how blocks are cut.
    virtual void processSlice (const double* inLeft, const double* inRight,
                               double* outLeft, double* outRight, int frames) noexcept;

private:
    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout() const;
    void runBlock (juce::AudioBuffer<float>&, bool hostBypassed);
    void runBlock (juce::AudioBuffer<double>&, bool hostBypassed);

    // Declaration order matters: the choice lists and the undo manager are
    // used by apvts, which must go first on destruction.
    juce::StringArray bypassChoices { "off", "on" };
    juce::StringArray monoChoices { "off", "on" };
    juce::StringArray overSamplingChoices { "off", "on" };
    juce::StringArray satChoices { "off", "on" };

public:
    juce::UndoManager undoManager { 30000, 10 };

private:
    Tarvik_Ambrivel_EQv6_0StackData stackData;
    Tarvik_Ambrivel_EQv6_0PersistentData persistentData;
    onParamChangeListener paramListener { &stackData };

public:
    juce::AudioProcessorValueTreeState apvts;

private:
    StateHandOff stateHandOff { apvts };

    // Scratch for the audio thread, sized in prepareToPlay so that steady
    // state processing never allocates: the 64-bit copy of a 32-bit block,
    // and the silent right channel (in and out) of a mono block.
    juce::AudioBuffer<double> doubleBlock;
    std::vector<double> monoRightIn;
    std::vector<double> monoRightOut;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tarvik_Ambrivel_EQv6_0AudioProcessor)
};
