/*
 * Builds the plugin core the way the processor does and drives it block by block through
 * processEntryPoint, with seeded noise and sine signals as input. Core owns the heap-held
 * persistent data and the stack data; prepareStateBlock runs before getPluginInstance, and p must
 * be set before prepare, sync, block or run are used. StateSnapshot gathers the listed filter,
 * delay-line, resampler and crossfade states plus lifecycle flags, so two cores, or one core
 * across a call, can be compared bitwise.
 */
#pragma once

// Shared helpers for the core tests: a heap-held core (the object is large),
// block-wise processing through processEntryPoint, and test signals.

#include "Tarvik_Ambrivel_EQv6_0Core.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

struct Stereo
{
    std::vector<double> l, r;
    Stereo() = default;
    explicit Stereo(std::size_t n) : l(n, 0.0), r(n, 0.0) {}
    std::size_t size() const { return l.size(); }
};

// One generator draws left then right for each frame, so a seed always gives the same signal and a
// longer n starts with the shorter signal's frames.
inline Stereo noise(std::size_t n, double amplitude = 0.5, unsigned seed = 1)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> dist(-amplitude, amplitude);
    Stereo s(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        s.l[i] = dist(rng);
        s.r[i] = dist(rng);
    }
    return s;
}

// Phase is 0 at frame 0; with antiphase the right channel is the exact negation of the left, so L
// + R is exactly 0 at every frame.
inline Stereo sine(std::size_t n, double freq, double fs, double amplitude, bool antiphase)
{
    Stereo s(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        s.l[i] = amplitude * std::sin(2.0 * 3.141592653589793 * freq * double(i) / fs);
        s.r[i] = antiphase ? -s.l[i] : s.l[i];
    }
    return s;
}

struct Core
{
    std::unique_ptr<Tarvik_Ambrivel_EQv6_0PersistentData> storage =
        std::make_unique<Tarvik_Ambrivel_EQv6_0PersistentData>();
    Tarvik_Ambrivel_EQv6_0StackData sd;
    // Set by getPluginInstance in the constructor; every other member works through it.
    derivedAudioPlugin* p = nullptr;

    // As the processor does: prepare, construct, set up.
    explicit Core(bool setUp = true)
    {
        prepareStateBlock(&sd, storage.get());
        p = getPluginInstance(&sd);
        if (setUp)
            completeSetup(p);
    }

    // As activation does.
    void prepare(double fs)
    {
        p->sampleRate = fs;
        p->resetImpl();
    }

    // A 0-frame block: applies what the setters left pending, moves nothing.
    void sync()
    {
        double dummy = 0.0;
        // Both input sizes are 0 and s1, s2 start at -1; dummy is passed for every buffer since no
        // frame is read or written.
        std::int32_t zero = 0, s1 = -1, s2 = -1;
        processEntryPoint(&sd, 0.0, &dummy, &zero, &dummy, &zero, &dummy, &s1, &dummy, &s2);
    }

    // One call; returns the written size.
    std::int32_t block(const double* inL, const double* inR, double* outL, double* outR, int n)
    {
        std::int32_t n1 = n, n2 = n, s1 = -1, s2 = -1;
        processEntryPoint(&sd, double(n), inL, &n1, inR, &n2, outL, &s1, outR, &s2);
        // s1 and s2 start at -1 so a size never written shows; channels reporting different sizes
        // also give -1.
        return s1 == s2 ? s1 : -1;
    }

    // Processes `in` in consecutive blocks whose sizes cycle through `sizes`.
    Stereo run(const Stereo& in, const std::vector<int>& sizes = { 512 })
    {
        Stereo out(in.size());
        std::size_t pos = 0, i = 0;
        while (pos < in.size())
        {
            // Sizes cycle and the last block is clipped to what is left: {1, 7} over 10 frames
            // gives blocks of 1, 7, 1 and 1.
            int n = sizes[i++ % sizes.size()];
            if (std::size_t(n) > in.size() - pos)
                n = int(in.size() - pos);
            block(in.l.data() + pos, in.r.data() + pos, out.l.data() + pos, out.r.data() + pos, n);
            pos += std::size_t(n);
        }
        return out;
    }
};

// Everything a block may change, for "nothing moved" checks.
struct StateSnapshot
{
    std::vector<double> values;
    std::vector<std::int32_t> ints;

    explicit StateSnapshot(const derivedAudioPlugin& p, bool withDelayLine = true)
    {
        auto add = [this](const double* a, std::size_t n) { values.insert(values.end(), a, a + n); };
        add(p.shelfFilter.filterStates, 8);
        add(p.crossoverFilter.filterStates, 16);
        if (withDelayLine)
            add(p.latencyDelay.delayLine, 10);
        add(p.halfbandInterpolator.branch0States, 24);
        add(p.halfbandInterpolator.branch1States, 20);
        add(p.halfbandDecimator.branch0States, 28);
        add(p.halfbandDecimator.branch1States, 28);
        add(p.halfbandDecimator.branch1Delay, 2);
        values.push_back(p.osMixCurrent);
        values.push_back(p.osMixStep);
        values.push_back(p.osMixTarget);
        // Without the delay line, 0 takes the place of delayIndex so ints keeps six entries either
        // way.
        ints = { withDelayLine ? p.latencyDelay.delayIndex : 0, p.latencyDelay.lifecycleState, p.shelfFilter.lifecycleState,
                 p.crossoverFilter.lifecycleState, p.halfbandInterpolator.lifecycleState,
                 p.halfbandDecimator.lifecycleState };
    }

    // Bitwise, so NaN states compare equal to themselves.
    bool operator==(const StateSnapshot& o) const
    {
        if (ints != o.ints || values.size() != o.values.size())
            return false;
        for (std::size_t i = 0; i < values.size(); ++i)
            if (std::memcmp(&values[i], &o.values[i], sizeof(double)) != 0)
                return false;
        return true;
    }
};
