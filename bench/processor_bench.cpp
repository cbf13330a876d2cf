// The processor's 32-bit processBlock, with the parameters set through its
// parameter tree as a host would.

#include "Tarvik_Ambrivel_EQv6_0PluginProcessor.h"
#include "bench_common.h"

#include <functional>
#include <memory>

namespace bench
{
namespace
{
// Converts the plain value to the parameter's normalised 0..1 form through its own range, then
// sets it and notifies listeners, as a host's automation does; id must name a parameter in apvts.
void setParameter(Tarvik_Ambrivel_EQv6_0AudioProcessor& p, const char* id, float value)
{
    auto* param = p.apvts.getParameter(id);
    param->setValueNotifyingHost(param->convertTo0to1(value));
}

void run(benchmark::State& state, Setting setting, int frames)
{
    auto p = std::make_unique<Tarvik_Ambrivel_EQv6_0AudioProcessor>();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::stereo());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    // A processor that refuses a stereo-in, stereo-out layout cannot run these blocks, so the
    // benchmark reports an error instead of timing.
    if (!p->setBusesLayout(layout))
    {
        state.SkipWithError("stereo layout refused");
        return;
    }
    if (setting == Setting::Heaviest)
    {
        setParameter(*p, "Sat", 1.0f);
        setParameter(*p, "GainDisto", float(kGainDisto));
        setParameter(*p, "LowShelfGain", float(kLowShelfGainDb));
        setParameter(*p, "HighShelfGain", float(kHighShelfGainDb));
        setParameter(*p, "StereoWidth", float(kStereoWidth));
        setParameter(*p, "Mono", 1.0f);
        setParameter(*p, "overSampling", 1.0f);
    }
    p->prepareToPlay(kRate, frames);

    const Signal in(frames);
    juce::AudioBuffer<float> buffer(2, frames);
    juce::MidiBuffer midi;
    // processBlock works in place: each block starts from the same input,
    // as a host hands over fresh audio.
    auto refill = [&] {
        for (int k = 0; k < frames; ++k)
        {
            buffer.setSample(0, k, float(in.left[std::size_t(k)]));
            buffer.setSample(1, k, float(in.right[std::size_t(k)]));
        }
    };
    // Untimed warm-up of 512 / frames + 2 blocks, always more than 512 frames: 64 frames gives 10
    // blocks (640 frames), and 1024 gives 2 (2048).
    for (int i = 0; i < 512 / frames + 2; ++i)
    {
        refill();
        p->processBlock(buffer, midi);
    }
    // The timed blocks should measure the settled oversampled path, so the crossfade weight must
    // have landed exactly on 1 during the warm-up.
    if (setting == Setting::Heaviest && ! std::equal_to<double>()(p->getCore().osMixCurrent, 1.0))
        state.SkipWithError("the oversampling crossfade did not finish");

    for (auto _ : state)
    {
        refill();
        p->processBlock(buffer, midi);
        // Keeps the compiler from dropping the processing as unused.
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        benchmark::ClobberMemory();
    }
    countRealtime(state, frames);
    p->releaseResources();
}
} // namespace

void registerProcessor()
{
    for (Setting s : { Setting::Heaviest, Setting::Defaults })
        for (int frames : kFrameCounts)
            benchmark::RegisterBenchmark(benchName("processor", s, frames).c_str(),
                                         [s, frames](benchmark::State& st) { run(st, s, frames); });
}
} // namespace bench
