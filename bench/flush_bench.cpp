// The value-tree state's copy of moved parameter values into its tree, which
// its timer makes up to 50 times a second while automation plays: in the
// plug-in's processor, against a bare value-tree state with the same 15
// parameter ids, the same undo manager and the same tree. The tree holds 0,
// 2,000 or 16,000 children that name no parameter, as a restored state from
// outside may (a restore keeps them; 16,000 fill a state at the size limit).
//
// Each timed call: the state's timer callback after all 15 parameters moved,
// then every message that the call left for the message thread. Ends with a
// table of the medians in milliseconds and the ratio ours / bare.

#include "Tarvik_Ambrivel_EQv6_0Parameters.h"
#include "Tarvik_Ambrivel_EQv6_0PluginProcessor.h"

#include "BareProcessor.h"
#include "MessageQueue.h"
#include "bench_common.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace
{
using Processor = Tarvik_Ambrivel_EQv6_0AudioProcessor;

constexpr int childCounts[] = { 0, 2000, 16000 };

// An audio processor with nothing but the value-tree state.
class Bare : public BareProcessor
{
public:
    Bare() : apvts (*this, &undoManager, "Tarvik_Ambrivel_EQv6_0", layout()) {}

    juce::UndoManager undoManager { 30000, 10 };
    juce::AudioProcessorValueTreeState apvts;

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout parameters;
        for (const auto& spec : paramIDs)
            parameters.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { spec.id, 0 }, spec.name,
                                                                         juce::NormalisableRange<float> (spec.start, spec.end),
                                                                         spec.defaultValue));
        return parameters;
    }
};

// The plug-in's own state text with `unknown` children more.
std::string stateText (int unknown)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Tarvik_Ambrivel_EQv6_0>";
    for (const auto& spec : paramIDs)
        text += std::string ("<PARAM id=\"") + spec.id + "\" value=\"" + std::to_string (spec.defaultValue) + "\"/>";
    for (int i = 0; i < unknown; ++i)
        text += "<a/>";
    return text + "</Tarvik_Ambrivel_EQv6_0>";
}

// What the state's timer runs (its callback is private to the state).
void timerFlush (juce::AudioProcessorValueTreeState& state)
{
    auto& timer = (juce::Timer&) state;
    timer.timerCallback();
}

void timeFlushes (benchmark::State& st, juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& state)
{
    const auto& parameters = processor.getParameters();
    bool high = false;

    for (auto _ : st)
    {
        high = ! high;
        for (auto* parameter : parameters)
            parameter->setValueNotifyingHost (high ? 0.75f : 0.25f);

        const auto start = std::chrono::steady_clock::now();
        timerFlush (state);
        message_queue::dispatchAll();
        st.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }
}

void ours (benchmark::State& st, int unknown)
{
    auto p = std::make_unique<Processor>();
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (juce::String (stateText (unknown))), blob);
    p->setStateInformation (blob.getData(), int (blob.getSize()));
    if (p->apvts.state.getNumChildren() != 15 + unknown)
        return st.SkipWithError ("state not restored");

    timeFlushes (st, *p, p->apvts);
}

void bare (benchmark::State& st, int unknown)
{
    auto b = std::make_unique<Bare>();
    const auto xml = juce::parseXML (juce::String (stateText (unknown)));
    b->apvts.state = juce::ValueTree::fromXml (*xml);
    if (b->apvts.state.getNumChildren() != 15 + unknown)
        return st.SkipWithError ("tree not assigned");

    timeFlushes (st, *b, b->apvts);
}
} // namespace

int main (int argc, char** argv)
{
    // The value-tree state's timer and the hand-over's messages need the
    // message manager; no window opens.
    juce::ScopedJuceInitialiser_GUI juce;

    if (! bench::initialise (argc, argv, { "--benchmark_repetitions=9", "--benchmark_report_aggregates_only=true" }))
        return 1;

    for (const auto unknown : childCounts)
    {
        benchmark::RegisterBenchmark (("bare/" + std::to_string (unknown)).c_str(), bare, unknown)
            ->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (200);
        benchmark::RegisterBenchmark (("ours/" + std::to_string (unknown)).c_str(), ours, unknown)
            ->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (200);
    }

    bench::MedianTimes collector;
    benchmark::RunSpecifiedBenchmarks (&collector);
    benchmark::Shutdown();

    std::printf ("\nOne flush of 15 moved parameters, median in ms:\n\n%16s | %8s %8s | %s\n", "unknown children",
                 "bare", "ours", "ours / bare");
    for (const auto unknown : childCounts)
    {
        const auto b = collector.medians.find ("bare/" + std::to_string (unknown));
        const auto o = collector.medians.find ("ours/" + std::to_string (unknown));
        if (b != collector.medians.end() && o != collector.medians.end())
            std::printf ("%16d | %8.3f %8.3f | %6.2f\n", unknown, b->second, o->second, o->second / b->second);
    }
    return 0;
}
