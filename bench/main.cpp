// One run: every benchmark, then the side-by-side table of realtime factors
// (seconds of audio per CPU second) and ratios of CPU time per block.
//
// Defaults to 20 short repetitions per benchmark, run in random order, and reports
// their medians; any Google Benchmark flag given on the command line
// overrides that.

#include "bench_common.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <set>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

#ifdef AMBRIVEL_BENCH_WITH_PLUGIN
#include <juce_events/juce_events.h>
#endif

namespace bench
{
Signal::Signal(int frames) : left(std::size_t(frames)), right(std::size_t(frames))
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> dist(-0.5, 0.5);
    for (std::size_t k = 0; k < left.size(); ++k)
    {
        left[k] = dist(rng);
        right[k] = dist(rng);
    }
}

void flushDenormals()
{
#if defined(__SSE__) || defined(_M_X64)
    _mm_setcsr(_mm_getcsr() | 0x8040);
#endif
}

void countRealtime(benchmark::State& state, int frames)
{
    state.counters["realtime"] =
        benchmark::Counter(double(state.iterations()) * frames / kRate, benchmark::Counter::kIsRate);
}

std::string benchName(const char* implementation, Setting s, int frames)
{
    return std::string(implementation) + "/" + settingName(s) + "/" + std::to_string(frames);
}

namespace
{
// Keeps the realtime factor of every run: the median when repetitions give
// aggregates, otherwise the single run.
class Collector : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> realtime;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (run.error_occurred)
                continue;
            const auto counter = run.counters.find("realtime");
            if (counter == run.counters.end())
                continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
            {
                realtime[run.run_name.str()] = counter->second.value;
                medians.insert(run.run_name.str());
            }
            else if (run.run_type == Run::RT_Iteration && medians.count(run.run_name.str()) == 0)
                realtime[run.run_name.str()] = counter->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::set<std::string> medians;
};

std::string cell(double v, const char* format)
{
    if (!(v > 0.0) || !std::isfinite(v))
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

void printTable(const Collector& c)
{
    auto get = [&c](const char* impl, Setting s, int frames) {
        const auto it = c.realtime.find(benchName(impl, s, frames));
        return it == c.realtime.end() ? 0.0 : it->second;
    };
    // Ratio of CPU time per block, ours / other: below 1 means ours is faster.
    auto timeRatio = [](double oursRealtime, double otherRealtime) {
        return oursRealtime > 0.0 && otherRealtime > 0.0 ? otherRealtime / oursRealtime : 0.0;
    };

    std::printf("\nRealtime factor: seconds of stereo 48 kHz audio per CPU second (higher is faster).\n"
                "Ratios: CPU time per block, ours / other (below 1: ours is faster).\n"
                "core = processEntryPoint, processor = processBlock (32-bit), reference = JUCE dsp chain,\n"
                "floor = the transcendental calls alone (none with defaults).\n\n");
    std::printf("%-9s %6s | %9s %9s %9s %9s | %9s %9s | %10s %10s\n", "setting", "frames", "core", "processor",
                "reference", "floor", "core/ref", "proc/ref", "core/floor", "proc/floor");
    std::printf("%.*s\n", 104, "-----------------------------------------------------------------------------"
                                 "-----------------------------------------------------------------------------");
    for (Setting s : { Setting::Heaviest, Setting::Defaults })
        for (int frames : kFrameCounts)
        {
            const double core = get("core", s, frames), proc = get("processor", s, frames),
                         ref = get("reference", s, frames), floor = get("floor", s, frames);
            std::printf("%-9s %6d | %9s %9s %9s %9s | %9s %9s | %10s %10s\n", settingName(s), frames,
                        cell(core, "%.1f").c_str(), cell(proc, "%.1f").c_str(), cell(ref, "%.1f").c_str(),
                        cell(floor, "%.1f").c_str(), cell(timeRatio(core, ref), "%.2f").c_str(),
                        cell(timeRatio(proc, ref), "%.2f").c_str(), cell(timeRatio(core, floor), "%.2f").c_str(),
                        cell(timeRatio(proc, floor), "%.2f").c_str());
        }

    // The goals: faster than the reference in the heaviest setting at 512
    // frames, and within 1.5 times the floor.
    const double core = get("core", Setting::Heaviest, 512), proc = get("processor", Setting::Heaviest, 512),
                 ref = get("reference", Setting::Heaviest, 512), floor = get("floor", Setting::Heaviest, 512);
    std::printf("\nGoals, heaviest setting at 512 frames:\n");
    auto goal = [](const char* what, double ratio, double limit) {
        if (ratio > 0.0)
            std::printf("  %-34s %5.2f  (goal < %.1f: %s)\n", what, ratio, limit, ratio < limit ? "met" : "NOT met");
        else
            std::printf("  %-34s     -  (not measured)\n", what);
    };
    goal("core / reference", timeRatio(core, ref), 1.0);
    goal("core / floor", timeRatio(core, floor), 1.5);
    goal("processor / reference", timeRatio(proc, ref), 1.0);
    goal("processor / floor", timeRatio(proc, floor), 1.5);
}
} // namespace
} // namespace bench

int main(int argc, char** argv)
{
#ifdef AMBRIVEL_BENCH_WITH_PLUGIN
    // The processor's parameter tree runs a timer, which needs the message
    // manager; no window opens.
    juce::ScopedJuceInitialiser_GUI juce;
#endif
    // Repetitions in random order, so that a burst of load from elsewhere
    // on the machine spreads over all benchmarks instead of hitting one.
    if (!bench::initialise(argc, argv, { "--benchmark_repetitions=20", "--benchmark_min_time=0.05",
                                         "--benchmark_enable_random_interleaving=true",
                                         "--benchmark_report_aggregates_only=true" }))
        return 1;

    bench::registerCore();
#ifdef AMBRIVEL_BENCH_WITH_PLUGIN
    bench::registerProcessor();
    bench::registerReference();
#endif
    bench::registerFloor();

    bench::Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    if (!collector.realtime.empty())
        bench::printTable(collector);
    return 0;
}
