#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Tarvik_Ambrivel_EQv6_0Core.h"

// Carries every parameter change into the core, synchronously on the thread
// that made it (the audio thread for host automation): no allocation, no lock.
class onParamChangeListener : public juce::AudioProcessorValueTreeState::Listener
{
public:
    explicit onParamChangeListener (Tarvik_Ambrivel_EQv6_0StackData* stackData) noexcept
        : stackDataPtr (stackData)
    {
    }

    ~onParamChangeListener() override = default;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

private:
    Tarvik_Ambrivel_EQv6_0StackData* const stackDataPtr;
};
