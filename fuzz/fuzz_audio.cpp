// The audio path under arbitrary parameter changes and blocks (format in
// AudioStream.h). Parameter values may be anything, NaN and infinities
// included, through the host's normalised values or straight into the
// core's setters. Blocks of 0 to 10000 frames, 32- or 64-bit, mono or stereo.
//
// Besides running clean under the sanitizers: from one activation on, as
// long as every block met samples within +-1000 and every parameter inside
// its range, every output sample is finite.

#include "AudioStream.h"
#include "FuzzSupport.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>

namespace
{
using namespace audio_stream;
using fuzz::fail;
using fuzz::Processor;

constexpr int totalFramesPerInput = 60000;

// The core's value of each numeric parameter, by ID.
struct CoreField
{
    const char* id;
    std::atomic<double> derivedAudioPlugin::*field;
};

constexpr CoreField coreFields[] = {
    { "LowShelfCutoff", &derivedAudioPlugin::LowShelfCutoff },
    { "LowShelfGain", &derivedAudioPlugin::LowShelfGain },
    { "LowShelfSlope", &derivedAudioPlugin::LowShelfSlope },
    { "HighShelfCutoff", &derivedAudioPlugin::HighShelfCutoff },
    { "HighShelfGain", &derivedAudioPlugin::HighShelfGain },
    { "HighShelfSlope", &derivedAudioPlugin::HighShelfSlope },
    { "Volume", &derivedAudioPlugin::Volume },
    { "Input", &derivedAudioPlugin::Input },
    { "GainDisto", &derivedAudioPlugin::GainDisto },
    { "StereoWidth", &derivedAudioPlugin::StereoWidth },
    { "FCross", &derivedAudioPlugin::FCross },
};

const ParamSpec& specFor (const char* id)
{
    for (const auto& spec : paramIDs)
        if (std::strcmp (spec.id, id) == 0)
            return spec;
    fail ("no parameter", id);
}

// What the core holds is what the block will use; the switches are always
// in range.
bool coreParametersInRange (derivedAudioPlugin& core)
{
    for (const auto& f : coreFields)
    {
        const auto& spec = specFor (f.id);
        const double v = (core.*f.field).load();
        if (! (v >= double (spec.start) && v <= double (spec.end)))
            return false;
    }
    return true;
}

float toFloat (double v)
{
    // Saturates rather than relying on an out-of-range conversion.
    constexpr double largest = std::numeric_limits<float>::max();
    if (v > largest)
        return std::numeric_limits<float>::infinity();
    if (v < -largest)
        return -std::numeric_limits<float>::infinity();
    return float (v);
}

// One processor for the whole run: making one per input costs most of the time.
Processor* sharedProcessor = nullptr;

struct Harness
{
    Processor* processor = nullptr;
    int channels = 2;
    // Every block since the last activation had in-range samples and parameters.
    bool clean = true;
    std::uint32_t noiseState = 1;
    int framesLeft = totalFramesPerInput;

    void activate (int newChannels, double rate, int largestBlock)
    {
        channels = newChannels;
        processor->releaseResources();
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        processor->setBusesLayout (layout);
        processor->setRateAndBufferSizeDetails (rate, largestBlock);
        processor->prepareToPlay (rate, largestBlock);
        clean = true;
    }

    // Every parameter and the core's copy of it back to the default; the
    // activation that follows clears the core's signal state.
    void defaults()
    {
        for (size_t i = 0; i < paramIDs.size(); ++i)
        {
            auto* parameter = processor->getParameters()[(int) i];
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
            coreChange ((int) i, double (paramIDs[i].defaultValue));
        }
    }

    // As the VST3 client applies a host parameter change before a block.
    void hostChange (int index, float normalised)
    {
        auto* parameter = processor->getParameters()[index];
        if (! std::equal_to<float>() (parameter->getValue(), normalised))
            parameter->setValueNotifyingHost (normalised);
    }

    void coreChange (int index, double plain)
    {
        const auto& spec = paramIDs[(size_t) index];
        auto& core = processor->getCore();
        if (spec.setSwitch != nullptr)
            (core.*spec.setSwitch) (plain != 0.0);
        else
            (core.*spec.setNumber) (plain);
    }

    double nextNoise()
    {
        noiseState = noiseState * 1664525u + 1013904223u;
        return 0.5 + 0.5 * double (noiseState >> 8) / double (1u << 24);
    }

    template <typename Sample>
    void runBlock (const std::vector<double>& pattern, int frames)
    {
        juce::AudioBuffer<Sample> buffer (channels, frames);
        bool inputInRange = true;

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
            {
                // The pattern scaled by 0.5..1: stays within the pattern's bounds.
                const double v = pattern[size_t (i + c) % pattern.size()] * nextNoise();
                const Sample s = sizeof (Sample) == sizeof (float) ? Sample (toFloat (v)) : Sample (v);
                buffer.setSample (c, i, s);
                inputInRange = inputInRange && s >= Sample (-1000) && s <= Sample (1000);
            }

        const bool checked = clean && inputInRange && coreParametersInRange (processor->getCore());

        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);

        if (checked)
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < frames; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        fail ("non-finite output from in-range samples and parameters");

        clean = checked;
    }

    void block (Reader& in)
    {
        const int frames = std::min (int (in.u16() % (maxFrames + 1)), framesLeft);
        const bool doublePrecision = (in.u8() & 1) != 0;
        const int count = 1 + in.u8() % 16;

        std::vector<double> pattern;
        for (int k = 0; k < count; ++k)
        {
            switch (in.u8() % 4)
            {
                case anyBits: pattern.push_back (in.f64()); break;
                case loud:    pattern.push_back (-1000.0 + 2000.0 * in.u16() / 65535.0); break;
                case unit:    pattern.push_back (-1.0 + 2.0 * in.u16() / 65535.0); break;
                default:      pattern.push_back (0.0); break;
            }
        }

        framesLeft -= frames;
        if (doublePrecision)
            runBlock<double> (pattern, frames);
        else
            runBlock<float> (pattern, frames);
    }
};
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseJuce();
    sharedProcessor = fuzz::makeProcessorForTheRun();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    Reader in (data, size);
    Harness h;
    h.processor = sharedProcessor;
    h.defaults();
    h.activate (2, 48000.0, 512);

    while (! in.atEnd() && h.framesLeft > 0)
    {
        switch (in.u8() % 4)
        {
            case configure:
            {
                const int channels = (in.u8() & 1) != 0 ? 1 : 2;
                const double rate = rates[in.u8() % numRates];
                h.activate (channels, rate, in.u16() % (maxFrames + 1));
                break;
            }
            case hostChange:
            {
                const int index = in.u8() % 15;
                const float value = (in.u8() & 1) == 0 ? in.f32() : float (in.u16()) / 65535.0f;
                h.hostChange (index, value);
                break;
            }
            case coreChange:
            {
                const int index = in.u8() % 15;
                const auto& spec = paramIDs[(size_t) index];
                const double value = (in.u8() & 1) == 0
                                         ? in.f64()
                                         : double (spec.start) + (double (spec.end) - double (spec.start)) * in.u16() / 65535.0;
                h.coreChange (index, value);
                break;
            }
            default:
                h.block (in);
                break;
        }
    }

    return 0;
}
