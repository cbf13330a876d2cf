/*
 * Defines an audio processor that processes nothing and whose only content is a value tree state
 * with fifteen parameters of fixed IDs, ranges and defaults. The constructor builds that state
 * from makeLayout, so the parameters exist as soon as the object does, in the order they are added
 * there. Every other override returns an empty or fixed answer.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Stand-in with the plug-in's 15 parameters (IDs, ranges, defaults) until
// the tests can use the real processor.
class StubProcessor : public juce::AudioProcessor
{
public:
    // apvts is initialised after undoManager because it is declared after it, so the state is
    // given the address of an already constructed undo manager.
    StubProcessor()
        : AudioProcessor (BusesProperties()), apvts (*this, &undoManager, "Tarvik_Ambrivel_EQv6_0", makeLayout())
    {
    }

    const juce::String getName() const override { return "Stub"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    // Keeps up to 30000 units of undo history and at least 10 transactions.
    juce::UndoManager undoManager { 30000, 10 };
    juce::AudioProcessorValueTreeState apvts;

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        using P = juce::AudioProcessorValueTreeState::Parameter;
        const auto lin = [] (float a, float b) { return juce::NormalisableRange<float> (a, b); };
        // Maps 0..1 exponentially from s to e: p = 0.5 on 20..4000 gives 20 × √200 ≈ 283 Hz. The
        // inverse takes the log ratio, so both ends must be above zero.
        const auto log = [] (float a, float b)
        {
            return juce::NormalisableRange<float> (
                a, b,
                [] (float s, float e, float p) { return s * std::pow (e / s, p); },
                [] (float s, float e, float v) { return std::log (v / s) / std::log (e / s); });
        };
        // A step of 1 leaves only 0 and 1, and this range is used for the four on/off parameters.
        const auto choice = juce::NormalisableRange<float> (0.0f, 1.0f, 1.0f);
        // Each parameter is named by its ID, with version hint 0, and is marked discrete when it
        // has only two states.
        const auto add = [] (auto& layout, const char* id, juce::NormalisableRange<float> r, float def, bool discrete)
        {
            layout.add (std::make_unique<P> (juce::ParameterID { id, 0 }, id, r, def,
                                             juce::AudioProcessorValueTreeStateParameterAttributes().withDiscrete (discrete)));
        };

        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        add (layout, "LowShelfCutoff", log (20.0f, 4000.0f), 140.0f, false);
        add (layout, "LowShelfGain", lin (-12.0f, 12.0f), 0.0f, false);
        add (layout, "LowShelfSlope", lin (0.2f, 5.0f), 1.5f, false);
        add (layout, "HighShelfCutoff", log (400.0f, 20000.0f), 6000.0f, false);
        add (layout, "HighShelfGain", lin (-12.0f, 12.0f), 0.0f, false);
        add (layout, "HighShelfSlope", lin (0.2f, 5.0f), 1.5f, false);
        add (layout, "Bypass", choice, 0.0f, true);
        add (layout, "Volume", lin (-15.0f, 15.0f), 0.0f, false);
        add (layout, "Input", lin (-5.0f, 5.0f), 0.0f, false);
        add (layout, "Mono", choice, 0.0f, true);
        add (layout, "GainDisto", lin (0.0f, 10.0f), 0.0f, false);
        add (layout, "StereoWidth", lin (0.0f, 3.0f), 0.0f, false);
        add (layout, "FCross", log (100.0f, 8000.0f), 100.0f, false);
        add (layout, "overSampling", choice, 0.0f, true);
        add (layout, "Sat", choice, 1.0f, true);
        return layout;
    }
};
