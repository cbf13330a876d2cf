#pragma once

// The effect as one self-contained object: plain C++17, no allocation, no
// locks. The processor owns the storage (Tarvik_Ambrivel_EQv6_0PersistentData)
// by value.

#include <atomic>
#include <cstdint>

#include "coder_array.h"

constexpr int kMaxBlockFrames = 4096;

using Block = coder::array<kMaxBlockFrames>;
using Block2x = coder::array<2 * kMaxBlockFrames>;

// Transposed direct-form II biquad cascade, two channels, shared coefficients.
template <int Sections>
struct BiquadCascade
{
    bool isDeleted = true;
    std::int32_t lifecycleState = 0;
    // channel 1: s1, s2 per section; then channel 2
    double filterStates[static_cast<unsigned>(2 * Sections * 2)] = {};

    void setupAndReset() noexcept;
    void resetStates() noexcept;
    // num: 3 per section (b0 b1 b2), den: 2 per section (a1 a2); in and out may alias.
    // Both channels frame by frame.
    void step(const double* num, const double* den, const Block& in, Block& out) noexcept;
    // The same operations, channel after channel in the original order (see
    // derivedAudioPlugin::stepImpl for why that order is kept).
    void stepPlain(const double* num, const double* den, const Block& in, Block& out) noexcept;
};

// 5-frame delay of both channels with one shared position.
struct SampleDelay
{
    std::int32_t lifecycleState = 0;
    std::int32_t delayIndex = 0;
    double delayLine[10] = {};

    void setupAndReset() noexcept;
    void resetStates() noexcept;
    // in and out must not alias
    void step(const Block& in, Block& out) noexcept;
};

namespace coder
{
namespace dsp
{
namespace private_
{
namespace AllpassMinMult
{
// Runs a 2-channel block (frames of channel 1, then of channel 2) in place
// through a cascade of first-order allpass sections, one section over the
// whole block after the other.
void stepMinMultCascade(double* block, int frames, double states[6 * 4], const double coeffs[6]) noexcept;
void b_stepMinMultCascade(double* block, int frames, double states[5 * 4], const double coeffs[5]) noexcept;
void stepCascade7(double* block, int frames, double states[7 * 4], const double coeffs[7]) noexcept;
} // namespace AllpassMinMult
} // namespace private_

class IIRHalfbandInterpolator
{
public:
    bool isDeleted = true;
    std::int32_t lifecycleState = 0;
    double branch0States[6 * 4] = {};
    double branch1States[5 * 4] = {};
    double branch0Coeffs[6] = {};
    double branch1Coeffs[5] = {};

    void setupAndReset() noexcept;
    void resetStates() noexcept;
    // in: N frames, out: 2N frames. step runs every section per frame for
    // both channels; stepPlain runs the branch cascades section by section
    // on copies in scratch (4N values, shared with the decimator). Same
    // operations on every value.
    void step(const Block& in, Block2x& out, Block2x& scratch) noexcept;
    void stepPlain(const Block& in, Block2x& out, Block2x& scratch) noexcept;
};

class IIRHalfbandDecimator
{
public:
    bool isDeleted = true;
    std::int32_t lifecycleState = 0;
    double branch0States[7 * 4] = {};
    double branch1States[7 * 4] = {};
    double branch1Delay[2] = {};
    double branch0Coeffs[7] = {};
    double branch1Coeffs[7] = {};

    void setupAndReset() noexcept;
    void resetStates() noexcept;
    // in: M = 2N frames, out: N frames. As for the interpolator: step works
    // frame by frame, stepPlain section by section on the even and odd
    // phases in scratch (2N values each).
    void step(const Block2x& in, Block& out, Block2x& scratch) noexcept;
    void stepPlain(const Block2x& in, Block& out, Block2x& scratch) noexcept;
};
} // namespace dsp

// Butterworth high-pass crossover as four biquad sections (only the first one
// filters). num: 12 values, den: 8 values.
void designVarSlopeFilter(double normalizedCutoff, double num[12], double den[8]) noexcept;
} // namespace coder

// Thread hand-off: a setter may run on any thread (message thread for the
// editor and state restores, audio thread for host automation), also while a
// block is being processed. Parameter fields are atomics, so each value is
// read whole. Derived coefficient sets (crossover, wetMix, crossfade target
// and step) are published as pending requests and built by the audio side at
// the start of the next block (or by a reset), so a block only ever sees
// complete sets and the audio thread never waits. For any serial order of
// setter calls and blocks this gives the same samples as computing the sets
// inside the setters.
class derivedAudioPlugin
{
public:
    bool isDeleted = true;
    std::int32_t lifecycleState = 0;
    std::atomic<bool> tunablePropertyChanged { false };
    // Written only at activation, when no block runs; setters only read it.
    double sampleRate = 44100.0;
    std::int32_t latencySamples = 0;

    std::atomic<double> LowShelfCutoff { 140.0 };
    std::atomic<double> LowShelfSlope { 1.5 };
    std::atomic<double> LowShelfGain { 0.0 };
    std::atomic<double> HighShelfCutoff { 6000.0 };
    std::atomic<double> HighShelfSlope { 1.5 };
    std::atomic<double> HighShelfGain { 0.0 };
    std::atomic<bool> Bypass { false };
    std::atomic<double> Volume { 0.0 };
    std::atomic<double> Input { 0.0 };
    std::atomic<bool> Mono { false };
    std::atomic<double> GainDisto { 0.0 };
    std::atomic<double> StereoWidth { 0.0 };
    std::atomic<double> FCross { 100.0 };
    std::atomic<bool> overSampling { false };
    std::atomic<bool> Sat { true };

    double shelfNum[6] = {};
    double shelfDen[4] = {};
    BiquadCascade<2> shelfFilter;
    std::atomic<bool> shelfRedesignPending { false };
    BiquadCascade<4> crossoverFilter;
    double crossoverNum[12] = {};
    double crossoverDen[8] = {};
    coder::dsp::IIRHalfbandDecimator halfbandDecimator;
    coder::dsp::IIRHalfbandInterpolator halfbandInterpolator;
    SampleDelay latencyDelay;
    double osMixCurrent = 0.0;
    double osMixTarget = 0.0;
    double osMixStep = 0.0;
    double wetMix[5] = { 0.0, 0.6, 0.0, 0.3, 0.0 };
    // The host's bypass, set by the audio side before each block: the block
    // takes the same delay-only path as Bypass, so the latency stays and one
    // delay history serves both states.
    bool hostBypass = false;

    // Setters: callable from any thread.
    void setLowShelfCutoff(double v) noexcept;
    void setLowShelfGain(double v) noexcept;
    void setLowShelfSlope(double v) noexcept;
    void setHighShelfCutoff(double v) noexcept;
    void setHighShelfGain(double v) noexcept;
    void setHighShelfSlope(double v) noexcept;
    void setBypass(bool v) noexcept;
    void setVolume(double v) noexcept;
    void setInput(double v) noexcept;
    void setMono(bool v) noexcept;
    void setGainDisto(double v) noexcept;
    void setStereoWidth(double v) noexcept;
    void setFCross(double v) noexcept;
    void setOverSampling(bool v) noexcept;
    void setSat(bool v) noexcept;

    // Lifecycle and processing: not concurrent with each other.
    void resetImpl() noexcept;
    void calculateWetMix() noexcept;
    void designShelves() noexcept;
    // Builds the coefficient sets that setters left pending (audio side).
    void applyPendingChanges() noexcept;
    // The block. It takes the fast path unless a NaN is involved (in the
    // input, in a state, or arising on the way); then it is processed by
    // stepPlain from the states it started with. Without a NaN both paths
    // give the same bits: the fast one applies the same operations to every
    // value and skips only results that cannot reach the output. Where two
    // different NaNs meet in an addition, the result carries the payload of
    // whichever operand the compiled code happens to put first; only the
    // plain path keeps the order of operations the core has always had, so
    // only it reproduces such NaNs bit for bit.
    void stepImpl(const Block& in, Block& out) noexcept;
    // The whole effect in fast form: stages that work frame by frame on both
    // channels, and no block-rate saturation where the crossfade weight 1
    // keeps it from the output bits.
    void stepFast(const Block& in, Block& out) noexcept;
    // The whole effect in its original, straightforward form: stages that
    // work channel by channel (the resamplers also section by section).
    void stepPlain(const Block& in, Block& out) noexcept;

    // Pending requests from setters (written by any thread, consumed by
    // applyPendingChanges).
    std::atomic<bool> crossoverPending { false };
    std::atomic<double> pendingNormalizedCutoff { 100.0 / 22050.0 };
    std::atomic<bool> wetMixPending { false };
    std::atomic<bool> osMixPending { false };

    // Block temporaries, ready for the largest block, so processing never
    // allocates. entryIn/entryOut are the blocks of processEntryPoint; the
    // stages of stepImpl take turns on work1_/work2_ (each intermediate
    // signal is dead once the next one is built), the oversampled signal is
    // saturated in place in osBlock_, and the resamplers share osScratch_.
    Block entryIn, entryOut;
    Block work1_, work2_;
    Block2x osBlock_, osScratch_;

private:
    bool bypassed() const noexcept;
    void raiseTunable() noexcept;
    bool statesHaveNaN() const noexcept;
    // The block skeleton behind stepFast (Fast) and stepPlain.
    template <bool Fast>
    void stepBlock(const Block& in, Block& out) noexcept;
};

struct Tarvik_Ambrivel_EQv6_0PersistentData
{
    derivedAudioPlugin plugin;
    bool pluginCreated = false;
};

struct Tarvik_Ambrivel_EQv6_0StackData
{
    Tarvik_Ambrivel_EQv6_0PersistentData* pd = nullptr;
};

void prepareStateBlock(Tarvik_Ambrivel_EQv6_0StackData* sd, Tarvik_Ambrivel_EQv6_0PersistentData* pd) noexcept;
derivedAudioPlugin* getPluginInstance(Tarvik_Ambrivel_EQv6_0StackData* sd) noexcept;
void completeSetup(derivedAudioPlugin* obj) noexcept;
void releaseCore(Tarvik_Ambrivel_EQv6_0StackData* sd) noexcept;

void processEntryPoint(Tarvik_Ambrivel_EQv6_0StackData* sd, double frameCount,
                       const double* in1, const std::int32_t* in1Size,
                       const double* in2, const std::int32_t* in2Size,
                       double* out1, std::int32_t* out1Size,
                       double* out2, std::int32_t* out2Size) noexcept;
