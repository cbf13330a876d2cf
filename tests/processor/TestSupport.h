#pragma once

#include "MessageQueue.h"
#include "ReferenceCore.h"
#include "Tarvik_Ambrivel_EQv6_0PluginProcessor.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// A processor with both buses enabled in the given layout, as a host leaves
// it after activation.
inline std::unique_ptr<Tarvik_Ambrivel_EQv6_0AudioProcessor> makeProcessor (int channels = 2)
{
    auto p = std::make_unique<Tarvik_Ambrivel_EQv6_0AudioProcessor>();
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    p->setBusesLayout (layout);
    return p;
}

// Deterministic test signal: a decaying noise burst, loud enough to drive the
// saturation.
inline std::vector<double> testSignal (int frames, unsigned seed)
{
    std::vector<double> s ((size_t) frames);
    juce::Random random ((juce::int64) seed);
    for (int i = 0; i < frames; ++i)
        s[(size_t) i] = (random.nextDouble() * 2.0 - 1.0) * 0.8 * std::exp (-i / 3000.0);
    return s;
}

// Runs f on a thread of its own, as a host saves or restores from its own
// threads (the test's thread is the message thread).
inline void onAnotherThread (const std::function<void()>& f)
{
    std::thread thread (f);
    thread.join();
}

// Runs the message loop for a while, as a host's would between calls.
inline void runMessageLoop (int milliseconds = 200)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
        if (! message_queue::dispatchNext())
            juce::Thread::sleep (1);
}
