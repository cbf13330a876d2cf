// processEntryPoint throughput on stereo blocks at 48 kHz. The counter
// "realtime" is seconds of audio processed per second of CPU time.

#include "Tarvik_Ambrivel_EQv6_0Core.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace
{
constexpr double kRate = 48000.0;

struct Bench
{
    std::unique_ptr<Tarvik_Ambrivel_EQv6_0PersistentData> storage =
        std::make_unique<Tarvik_Ambrivel_EQv6_0PersistentData>();
    Tarvik_Ambrivel_EQv6_0StackData sd;
    derivedAudioPlugin* p;
    std::vector<double> inL, inR, outL, outR;

    explicit Bench(int frames) : inL(std::size_t(frames)), inR(std::size_t(frames)), outL(inL), outR(inR)
    {
        prepareStateBlock(&sd, storage.get());
        p = getPluginInstance(&sd);
        completeSetup(p);
        p->sampleRate = kRate;
        p->resetImpl();
        std::mt19937 rng(1);
        std::uniform_real_distribution<double> dist(-0.5, 0.5);
        for (std::size_t k = 0; k < inL.size(); ++k)
        {
            inL[k] = dist(rng);
            inR[k] = dist(rng);
        }
    }

    void block()
    {
        std::int32_t n = std::int32_t(inL.size()), s1, s2;
        processEntryPoint(&sd, double(n), inL.data(), &n, inR.data(), &n, outL.data(), &s1, outR.data(), &s2);
    }
};

void heaviest(derivedAudioPlugin& p)
{
    p.setSat(true);
    p.setGainDisto(10.0);
    p.setOverSampling(true);
    p.setLowShelfGain(6.0);
    p.setHighShelfGain(-4.0);
    p.setStereoWidth(2.0);
    p.setMono(true);
}

void run(benchmark::State& state, bool heavy)
{
#if defined(__SSE__)
    // As the host processor runs the core: flush-to-zero, denormals-are-zero.
    _mm_setcsr(_mm_getcsr() | 0x8040);
#endif
    const int frames = int(state.range(0));
    Bench b(frames);
    if (heavy)
        heaviest(*b.p);
    for (int i = 0; i < 512 / frames + 2; ++i) // let the 256-frame crossfade finish
        b.block();
    if (heavy && b.p->osMixCurrent != 1.0)
        state.SkipWithError("crossfade did not finish");

    for (auto _ : state)
    {
        b.block();
        benchmark::DoNotOptimize(b.outL.data());
        benchmark::ClobberMemory();
    }
    state.counters["realtime"] =
        benchmark::Counter(double(state.iterations()) * frames / kRate, benchmark::Counter::kIsRate);
}

void BM_Defaults(benchmark::State& state) { run(state, false); }
void BM_Heaviest(benchmark::State& state) { run(state, true); }
} // namespace

BENCHMARK(BM_Defaults)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_Heaviest)->Arg(64)->Arg(512)->Arg(4096);

BENCHMARK_MAIN();
