#pragma once

#include "Tarvik_Ambrivel_EQv6_0Core.h"

#include <algorithm>
#include <cstdint>
#include <memory>

// The core on its own, driven the way the processor drives it: the expected
// output of every audio test comes from here.
struct ReferenceCore
{
    explicit ReferenceCore (double sampleRate)
    {
        prepareStateBlock (&stackData, storage.get());
        core = getPluginInstance (&stackData);
        completeSetup (core);
        core->sampleRate = sampleRate;
        core->resetImpl();
    }

    ~ReferenceCore() { releaseCore (&stackData); }

    // Gives this core the parameter values of another one.
    void matchParameters (const derivedAudioPlugin& c)
    {
        core->setLowShelfCutoff (c.LowShelfCutoff);
        core->setLowShelfGain (c.LowShelfGain);
        core->setLowShelfSlope (c.LowShelfSlope);
        core->setHighShelfCutoff (c.HighShelfCutoff);
        core->setHighShelfGain (c.HighShelfGain);
        core->setHighShelfSlope (c.HighShelfSlope);
        core->setBypass (c.Bypass);
        core->setVolume (c.Volume);
        core->setInput (c.Input);
        core->setMono (c.Mono);
        core->setGainDisto (c.GainDisto);
        core->setStereoWidth (c.StereoWidth);
        core->setFCross (c.FCross);
        core->setOverSampling (c.overSampling);
        core->setSat (c.Sat);
    }

    // left in place; right read from rightIn and written to rightOut.
    void process (double* left, const double* rightIn, double* rightOut, int frames)
    {
        for (int offset = 0; offset < frames || offset == 0; offset += kMaxBlockFrames)
        {
            const std::int32_t n = std::min (kMaxBlockFrames, frames - offset);
            std::int32_t o1 = 0, o2 = 0;
            processEntryPoint (&stackData, n, left + offset, &n, rightIn + offset, &n,
                               left + offset, &o1, rightOut + offset, &o2);
        }
    }

    std::unique_ptr<Tarvik_Ambrivel_EQv6_0PersistentData> storage = std::make_unique<Tarvik_Ambrivel_EQv6_0PersistentData>();
    Tarvik_Ambrivel_EQv6_0StackData stackData;
    derivedAudioPlugin* core = nullptr;
};
