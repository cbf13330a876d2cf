#pragma once

// Shared by the benchmarks: the two settings, the block sizes, the test
// signal and the realtime-factor counter. Every benchmark processes stereo
// 48 kHz blocks of the same noise.

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace bench
{
constexpr double kRate = 48000.0;
constexpr int kFrameCounts[] = { 64, 512, 4096 };

// The heaviest setting: saturation on at full amount, oversampling on (its
// crossfade finished before timing starts), both shelves cutting or
// boosting, the widener at 2, mono on. Everything else at its default.
constexpr double kGainDisto = 10.0;
constexpr double kLowShelfGainDb = 6.0;
constexpr double kHighShelfGainDb = -4.0;
constexpr double kStereoWidth = 2.0;

enum class Setting
{
    Heaviest,
    Defaults
};

inline const char* settingName(Setting s) { return s == Setting::Heaviest ? "heaviest" : "defaults"; }

// Deterministic noise in +-0.5 on both channels.
struct Signal
{
    std::vector<double> left, right;
    explicit Signal(int frames);
};

// As the processor runs the core: flush-to-zero and denormals-are-zero.
void flushDenormals();

// "realtime": seconds of audio per CPU second.
void countRealtime(benchmark::State& state, int frames);

// Benchmark names are "<implementation>/<setting>/<frames>".
std::string benchName(const char* implementation, Setting s, int frames);

// Google Benchmark's set-up with our default flags ahead of the command
// line's, which override them. False on an unknown flag.
inline bool initialise(int argc, char** argv, std::initializer_list<const char*> defaults)
{
    std::vector<std::string> flags(defaults.begin(), defaults.end());
    std::vector<char*> args { argv[0] };
    for (auto& flag : flags)
        args.push_back(flag.data());
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

// Keeps the median of every benchmark's repetitions, in the benchmark's
// time unit, by the benchmark's name.
class MedianTimes : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> medians;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();

        ConsoleReporter::ReportRuns(runs);
    }
};

void registerCore();
void registerFloor();
#ifdef AMBRIVEL_BENCH_WITH_PLUGIN
void registerProcessor();
void registerReference();
#endif
} // namespace bench
