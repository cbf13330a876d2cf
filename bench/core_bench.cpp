// processEntryPoint, the core's block entry, as the processor calls it.

#include "Tarvik_Ambrivel_EQv6_0Core.h"
#include "bench_common.h"

#include <functional>
#include <memory>

namespace bench
{
namespace
{
// Holds one core instance with its own persistent storage, and feeds it the same noise block into
// outL and outR on every call.
struct CoreRunner
{
    std::unique_ptr<Tarvik_Ambrivel_EQv6_0PersistentData> storage =
        std::make_unique<Tarvik_Ambrivel_EQv6_0PersistentData>();
    Tarvik_Ambrivel_EQv6_0StackData sd;
    derivedAudioPlugin* p;
    Signal in;
    std::vector<double> outL, outR;

    CoreRunner(Setting setting, int frames) : in(frames), outL(std::size_t(frames)), outR(std::size_t(frames))
    {
        prepareStateBlock(&sd, storage.get());
        p = getPluginInstance(&sd);
        completeSetup(p);
        if (setting == Setting::Heaviest)
        {
            p->setSat(true);
            p->setGainDisto(kGainDisto);
            p->setLowShelfGain(kLowShelfGainDb);
            p->setHighShelfGain(kHighShelfGainDb);
            p->setStereoWidth(kStereoWidth);
            p->setMono(true);
            p->setOverSampling(true);
        }
        p->sampleRate = kRate;
        // Runs last, after the settings and the sample rate are in place.
        p->resetImpl();
    }

    void block()
    {
        // n is both the block length and each input's size; s1 and s2 receive the output sizes and
        // are not read.
        std::int32_t n = std::int32_t(outL.size()), s1, s2;
        processEntryPoint(&sd, double(n), in.left.data(), &n, in.right.data(), &n, outL.data(), &s1, outR.data(),
                          &s2);
    }
};

void run(benchmark::State& state, Setting setting, int frames)
{
    flushDenormals();
    CoreRunner r(setting, frames);
    // Warm-up of 512 / frames + 2 blocks: 10 blocks (640 frames) at 64, 3 (1536) at 512, 2 (8192)
    // at 4096, so the oversampling crossfade can reach 1 before timing.
    for (int i = 0; i < 512 / frames + 2; ++i)
        r.block();
    // An exact comparison; on failure the timed loop does not run.
    if (setting == Setting::Heaviest && ! std::equal_to<double>()(r.p->osMixCurrent, 1.0))
        state.SkipWithError("the oversampling crossfade did not finish");

    for (auto _ : state)
    {
        r.block();
        benchmark::DoNotOptimize(r.outL.data());
        benchmark::DoNotOptimize(r.outR.data());
        benchmark::ClobberMemory();
    }
    countRealtime(state, frames);
}
} // namespace

void registerCore()
{
    // Six benchmarks: two settings times three frame counts.
    for (Setting s : { Setting::Heaviest, Setting::Defaults })
        for (int frames : kFrameCounts)
            benchmark::RegisterBenchmark(benchName("core", s, frames).c_str(),
                                         [s, frames](benchmark::State& st) { run(st, s, frames); });
}
} // namespace bench
