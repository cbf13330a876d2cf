// The floor: nothing but the transcendental calls the effect cannot avoid,
// over the same frames. In the heaviest setting with its crossfade finished
// that is one tanh and the library powers 3, 4 and 5 per sample at twice the
// rate, on both channels; the block-rate curve does not reach the output
// there. With every parameter at its default the effect makes no such call,
// so there is no floor to measure.

#include "bench_common.h"

#include <cmath>

namespace bench
{
namespace
{
// The weights for the full saturation amount.
constexpr double kW[5] = { 1.0, 2.6, 0.01, 1.8, 0.01 };

void run(benchmark::State& state, int frames)
{
    flushDenormals();
    // Twice the rate: every input frame and the midpoint to the next.
    const Signal in(frames + 1);
    std::vector<double> up(4 * std::size_t(frames)), out(up.size());
    for (int k = 0; k < frames; ++k)
    {
        up[2 * std::size_t(k)] = in.left[std::size_t(k)];
        up[2 * std::size_t(k) + 1] = 0.5 * (in.left[std::size_t(k)] + in.left[std::size_t(k) + 1]);
        up[2 * std::size_t(frames + k)] = in.right[std::size_t(k)];
        up[2 * std::size_t(frames + k) + 1] = 0.5 * (in.right[std::size_t(k)] + in.right[std::size_t(k) + 1]);
    }

    for (auto _ : state)
    {
        for (std::size_t i = 0; i < up.size(); ++i)
        {
            const double v = up[i];
            out[i] = std::tanh(v + kW[0] * (((kW[1] * (v * v) + kW[2] * std::pow(v, 3.0)) + kW[3] * std::pow(v, 4.0)) +
                                            kW[4] * std::pow(v, 5.0)));
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    countRealtime(state, frames);
}
} // namespace

void registerFloor()
{
    for (int frames : kFrameCounts)
        benchmark::RegisterBenchmark(benchName("floor", Setting::Heaviest, frames).c_str(),
                                     [frames](benchmark::State& st) { run(st, frames); });
}
} // namespace bench
