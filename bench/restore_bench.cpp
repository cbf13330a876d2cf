// A restore of a state of about 60 KB from one of the host's own threads:
// alone, and while another host thread restores a small state without pause
// (a preset browser stepping through presets, say). The message thread
// dispatches meanwhile, as a host's does, and so hands restored trees over.
//
// Each timed call: setStateInformation of the large state on a thread of its
// own, from its start to its return. Ends with a table of the medians in
// milliseconds, the ratio of the two, and how many small restores returned
// during each large one.

#include "Tarvik_Ambrivel_EQv6_0Parameters.h"
#include "Tarvik_Ambrivel_EQv6_0PluginProcessor.h"

#include "MessageQueue.h"
#include "bench_common.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace
{
using Processor = Tarvik_Ambrivel_EQv6_0AudioProcessor;

juce::MemoryBlock blobOf (const std::string& children)
{
    juce::MemoryBlock blob;
    const auto xml = juce::parseXML ("<Tarvik_Ambrivel_EQv6_0>" + children + "</Tarvik_Ambrivel_EQv6_0>");
    juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    return blob;
}

// Every parameter at the top of its range, then unknown children up to about
// 60 KB, as a restore keeps them.
juce::MemoryBlock largeState()
{
    std::string children;
    for (const auto& spec : paramIDs)
        children += std::string ("<PARAM id=\"") + spec.id + "\" value=\"" + std::to_string (spec.end) + "\"/>";
    for (int i = 0; children.size() < 60000; ++i)
        children += "<Other n=\"" + std::to_string (i) + "\"/>";
    return blobOf (children);
}

// Every parameter at the bottom of its range: each restore moves them all.
juce::MemoryBlock smallState()
{
    std::string children;
    for (const auto& spec : paramIDs)
        children += std::string ("<PARAM id=\"") + spec.id + "\" value=\"" + std::to_string (spec.start) + "\"/>";
    return blobOf (children);
}

const std::string alone = "restore/alone";
const std::string contended = "restore/against a thread that keeps restoring";

void timeRestores (benchmark::State& st, bool withOther)
{
    const auto large = largeState();
    const auto small = smallState();
    auto p = std::make_unique<Processor>();

    std::atomic<bool> stop { false };
    std::atomic<long> others { 0 };
    std::thread other;
    if (withOther)
        other = std::thread ([&] {
            while (! stop.load())
            {
                p->setStateInformation (small.getData(), int (small.getSize()));
                ++others;
            }
        });

    long othersDuring = 0;
    for (auto _ : st)
    {
        std::atomic<bool> done { false };
        double seconds = 0.0;
        const auto before = others.load();
        std::thread restoring ([&] {
            const auto start = std::chrono::steady_clock::now();
            p->setStateInformation (large.getData(), int (large.getSize()));
            seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            done = true;
        });
        while (! done.load())
            if (! message_queue::dispatchNext())
                std::this_thread::sleep_for (std::chrono::microseconds (100));
        restoring.join();
        othersDuring += others.load() - before;
        st.SetIterationTime (seconds);
        // Its own hand-over too, before the next call.
        message_queue::dispatchAll();
    }

    stop = true;
    if (other.joinable())
        other.join();
    message_queue::dispatchAll();
    st.counters["others per restore"] = double (othersDuring) / double (st.iterations());
}
} // namespace

int main (int argc, char** argv)
{
    // The hand-over's messages need the message manager; no window opens.
    juce::ScopedJuceInitialiser_GUI juce;

    if (! bench::initialise (argc, argv, { "--benchmark_repetitions=9", "--benchmark_report_aggregates_only=true" }))
        return 1;

    benchmark::RegisterBenchmark (alone.c_str(), timeRestores, false)
        ->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (20);
    benchmark::RegisterBenchmark (contended.c_str(), timeRestores, true)
        ->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (20);

    bench::MedianTimes collector;
    benchmark::RunSpecifiedBenchmarks (&collector);
    benchmark::Shutdown();

    const auto a = collector.medians.find (alone);
    const auto c = collector.medians.find (contended);
    if (a == collector.medians.end() || c == collector.medians.end())
        return 0;

    std::printf ("\nA restore of %zu bytes from a host thread, median in ms:\n\n%8s | %28s | %s\n",
                 largeState().getSize(), "alone", "another thread keeps restoring", "ratio");
    std::printf ("%8.2f | %28.2f | %5.2f\n", a->second, c->second, c->second / a->second);
    return 0;
}
