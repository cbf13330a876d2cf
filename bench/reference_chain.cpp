// The same stages built from JUCE's DSP module, as a plug-in developer would
// pick them: IIR filters with the same cookbook shelf coefficients, 2x
// oversampling with polyphase IIR half-band filters around the same
// saturation curve, a second-order Butterworth high-pass for the widener's
// crossover, JUCE gains, a 5-sample delay line and the mono sum. Stages that
// the core skips in a setting are skipped here too; the shelves run always,
// as in the core.

#include "Tarvik_Ambrivel_EQv6_0Core.h"
#include "bench_common.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <functional>
#include <memory>

namespace bench
{
namespace
{
using Filter = juce::dsp::IIR::Filter<double>;
using Coefficients = juce::dsp::IIR::Coefficients<double>;

// These are the settings the chain runs with. The defaults match the core's start values in
// getPluginInstance: saturation on, the crossover at 100 Hz, and every gain, width and switch at 0
// or off.
struct Parameters
{
    double inputDb = 0.0, volumeDb = 0.0;
    double gainDisto = 0.0;
    bool sat = true, overSampling = false, mono = false;
    double width = 0.0, fCross = 100.0;
    double lowGainDb = 0.0, highGainDb = 0.0;
};

class ReferenceChain
{
public:
    // Borrows a core instance only for its shelf coefficients and saturation weights; the
    // instance's storage is freed when the constructor returns.
    ReferenceChain(const Parameters& p, int maxFrames) : params(p)
    {
        const juce::dsp::ProcessSpec stereo { kRate, juce::uint32(maxFrames), 2 };
        const juce::dsp::ProcessSpec mono { kRate, juce::uint32(maxFrames), 1 };

        // The core's own design for the shelf coefficients and the weights.
        auto storage = std::make_unique<Tarvik_Ambrivel_EQv6_0PersistentData>();
        Tarvik_Ambrivel_EQv6_0StackData sd;
        prepareStateBlock(&sd, storage.get());
        // After prepareStateBlock clears pluginCreated, this call fills the instance with its
        // default parameters.
        derivedAudioPlugin* core = getPluginInstance(&sd);
        // Set before designing, so the shelves are computed for kRate rather than the instance's
        // default 44100 Hz.
        core->sampleRate = kRate;
        core->setLowShelfGain(p.lowGainDb);
        core->setHighShelfGain(p.highGainDb);
        core->setSat(p.sat);
        core->setGainDisto(p.gainDisto);
        // Called directly because the setters only raise pending flags, and with lifecycleState
        // still 0 nothing consumes them here.
        core->designShelves();
        core->calculateWetMix();
        for (int i = 0; i < 5; ++i)
            w[i] = core->wetMix[i];
        const double* b = core->shelfNum;
        const double* a = core->shelfDen;
        // shelfNum holds b0, b1, b2 of the low shelf, then of the high shelf; shelfDen holds their
        // a1, a2. With a0 given as 1, JUCE's normalisation by a0 changes nothing.
        const auto low = Coefficients::Ptr(new Coefficients(b[0], b[1], b[2], 1.0, a[0], a[1]));
        const auto high = Coefficients::Ptr(new Coefficients(b[3], b[4], b[5], 1.0, a[2], a[3]));
        const auto cross = Coefficients::makeHighPass(kRate, p.fCross); // Q = 1/sqrt(2): Butterworth

        // Each channel needs its own filter for its state, while the coefficient objects are
        // shared; each filter is prepared for one channel.
        for (int ch = 0; ch < 2; ++ch)
        {
            lowShelf[ch].coefficients = low;
            highShelf[ch].coefficients = high;
            crossover[ch].coefficients = cross;
            lowShelf[ch].prepare(mono);
            highShelf[ch].prepare(mono);
            crossover[ch].prepare(mono);
        }
        inputGain.prepare(stereo);
        // No ramp, so the gain applies in full from the first sample, as the core's per-block gain
        // does.
        inputGain.setRampDurationSeconds(0.0);
        inputGain.setGainDecibels(p.inputDb);
        outputGain.prepare(stereo);
        outputGain.setRampDurationSeconds(0.0);
        outputGain.setGainDecibels(p.volumeDb);
        oversampling.initProcessing(std::size_t(maxFrames));
        delay.prepare(stereo);
        // Five samples, the latency the core sets in resetImpl; the line's capacity of 16 must
        // stay above it.
        delay.setDelay(5.0);
        buffer.setSize(2, maxFrames);
        highBand.setSize(2, maxFrames);
    }

    void process(const double* inL, const double* inR, double* outL, double* outR, int n) noexcept
    {
        buffer.copyFrom(0, 0, inL, n);
        buffer.copyFrom(1, 0, inR, n);
        auto block = juce::dsp::AudioBlock<double>(buffer).getSubBlock(0, std::size_t(n));
        juce::dsp::ProcessContextReplacing<double> context(block);

        inputGain.process(context);

        // Same test as the core's active flag: an exact comparison with 0, so a NaN amount also
        // saturates.
        if (params.sat && ! std::equal_to<double>()(params.gainDisto, 0.0))
        {
            if (params.overSampling)
            {
                // up is the oversampler's own 2n-sample block. Saturation runs on it in place, and
                // the down step writes n samples back into block. Here the path switches outright,
                // with no crossfade between the rates.
                auto up = oversampling.processSamplesUp(block);
                saturate(up);
                oversampling.processSamplesDown(block);
            }
            else
            {
                saturate(block);
            }
        }

        for (std::size_t ch = 0; ch < 2; ++ch)
        {
            auto channel = block.getSingleChannelBlock(ch);
            juce::dsp::ProcessContextReplacing<double> channelContext(channel);
            lowShelf[ch].process(channelContext);
            highShelf[ch].process(channelContext);
        }

        delay.process(context);

        if (params.width > 0.1)
        {
            // The high band is filtered in a copy, so block keeps the full band and l - hl below
            // is the part under the crossover.
            auto high = juce::dsp::AudioBlock<double>(highBand).getSubBlock(0, std::size_t(n));
            high.copyFrom(block);
            for (std::size_t ch = 0; ch < 2; ++ch)
            {
                auto channel = high.getSingleChannelBlock(ch);
                juce::dsp::ProcessContextReplacing<double> channelContext(channel);
                crossover[ch].process(channelContext);
            }
            double* l = block.getChannelPointer(0);
            double* r = block.getChannelPointer(1);
            const double* hl = high.getChannelPointer(0);
            const double* hr = high.getChannelPointer(1);
            // With width 1, sideGain is 2. Then hl 0.5 and hr 0.1 give mid 0.6 and side 0.8, so
            // left's high band becomes 0.7 and right's -0.1. A sideGain of 1 would return hl and
            // hr unchanged.
            const double sideGain = params.width + 1.0;
            for (int k = 0; k < n; ++k)
            {
                const double mid = hl[k] + hr[k];
                const double side = (hl[k] - hr[k]) * sideGain;
                l[k] = (l[k] - hl[k]) + (mid + side) * 0.5;
                r[k] = (r[k] - hr[k]) + (mid - side) * 0.5;
            }
        }

        // Volume comes after the widener and before the mono sum, in the same order the core
        // applies gOut.
        outputGain.process(context);

        if (params.mono)
        {
            double* l = block.getChannelPointer(0);
            double* r = block.getChannelPointer(1);
            for (int k = 0; k < n; ++k)
            {
                const double sum = (l[k] + r[k]) * 0.5;
                l[k] = sum;
                r[k] = sum;
            }
        }

        // The block lives in the chain's own buffer, so the result is copied to the caller's
        // arrays.
        juce::FloatVectorOperations::copy(outL, block.getChannelPointer(0), n);
        juce::FloatVectorOperations::copy(outR, block.getChannelPointer(1), n);
    }

private:
    // Uses the core's curve with the same pow calls. A NaN sample is left as it is, which tanh of
    // a NaN argument would give anyway.
    void saturate(juce::dsp::AudioBlock<double>& b) const noexcept
    {
        for (std::size_t ch = 0; ch < b.getNumChannels(); ++ch)
        {
            double* x = b.getChannelPointer(ch);
            for (std::size_t i = 0; i < b.getNumSamples(); ++i)
            {
                const double v = x[i];
                if (std::isnan(v))
                    continue;
                x[i] = std::tanh(v + w[0] * (((w[1] * (v * v) + w[2] * std::pow(v, 3.0)) + w[3] * std::pow(v, 4.0)) +
                                             w[4] * std::pow(v, 5.0)));
            }
        }
    }

    Parameters params;
    double w[5] = {};
    Filter lowShelf[2], highShelf[2], crossover[2];
    juce::dsp::Gain<double> inputGain, outputGain;
    // Two channels, factor 1, that is 2 to the power 1 = 2x.
    juce::dsp::Oversampling<double> oversampling { 2, 1, juce::dsp::Oversampling<double>::filterHalfBandPolyphaseIIR };
    juce::dsp::DelayLine<double, juce::dsp::DelayLineInterpolationTypes::None> delay { 16 };
    juce::AudioBuffer<double> buffer, highBand;
};

void run(benchmark::State& state, Setting setting, int frames)
{
    flushDenormals();
    Parameters p;
    if (setting == Setting::Heaviest)
    {
        p.gainDisto = kGainDisto;
        p.overSampling = true;
        p.lowGainDb = kLowShelfGainDb;
        p.highGainDb = kHighShelfGainDb;
        p.width = kStereoWidth;
        p.mono = true;
    }
    ReferenceChain chain(p, frames);
    const Signal in(frames);
    std::vector<double> outL(static_cast<std::size_t>(frames)), outR(static_cast<std::size_t>(frames));
    // Four untimed blocks run first, so the timed ones start with filled filter and delay states.
    for (int i = 0; i < 4; ++i)
        chain.process(in.left.data(), in.right.data(), outL.data(), outR.data(), frames);

    for (auto _ : state)
    {
        chain.process(in.left.data(), in.right.data(), outL.data(), outR.data(), frames);
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
        benchmark::ClobberMemory();
    }
    countRealtime(state, frames);
}
} // namespace

// Registers one benchmark per setting and frame count. The lambda captures both by value, since it
// runs after this loop ends.
void registerReference()
{
    for (Setting s : { Setting::Heaviest, Setting::Defaults })
        for (int frames : kFrameCounts)
            benchmark::RegisterBenchmark(benchName("reference", s, frames).c_str(),
                                         [s, frames](benchmark::State& st) { run(st, s, frames); });
}
} // namespace bench
