#pragma once

// Shared by the fuzz targets: JUCE set-up, the abort that makes libFuzzer keep
// an input, and the checks on the processor that every target applies.

#include "Tarvik_Ambrivel_EQv6_0Parameters.h"
#include "Tarvik_Ambrivel_EQv6_0PluginProcessor.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The entry points libFuzzer calls.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

namespace fuzz
{
using Processor = Tarvik_Ambrivel_EQv6_0AudioProcessor;

// The value-tree state starts a timer, which needs the message manager; it
// lives for the whole run. Messages are never dispatched, so every input
// sees the same processor behaviour. Never shut down: at exit JUCE's own
// statics are already gone.
inline void initialiseJuce()
{
    static const auto* juce = new juce::ScopedJuceInitialiser_GUI();
    (void) juce;
}

// Printed and aborted rather than thrown: libFuzzer saves the input.
[[noreturn]] inline void fail (const char* what, const char* detail = "")
{
    std::fprintf (stderr, "fuzz check failed: %s %s\n", what, detail);
    std::fflush (stderr);
    std::abort();
}

// A processor with both buses enabled in the given layout, as a host leaves
// it before activation.
inline std::unique_ptr<Processor> makeProcessor (int channels = 2)
{
    auto p = std::make_unique<Processor>();
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    p->setBusesLayout (layout);
    return p;
}

// A processor for the whole run, never deleted, like the initialiser: its
// value-tree state's timer would unregister at exit from JUCE 8 statics that
// are already gone.
inline Processor* makeProcessorForTheRun (int channels = 2)
{
    return makeProcessor (channels).release();
}

// Every parameter of the processor holds a plain value inside its range.
// Returns the first one that does not, or nullptr.
inline const char* parameterOutOfRange (Processor& p)
{
    for (const auto& spec : paramIDs)
    {
        const float v = p.apvts.getRawParameterValue (spec.id)->load();

        if (! (v >= spec.start && v <= spec.end))
            return spec.id;
    }
    return nullptr;
}

// A stereo 64-frame block of moderate noise through the 32-bit path; with
// the parameters in range the output must be finite.
inline void processShortBlock (Processor& p)
{
    p.setRateAndBufferSizeDetails (48000.0, 64);
    p.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::Random random (1);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                fail ("non-finite output after a restore with every parameter in range");
}
}
