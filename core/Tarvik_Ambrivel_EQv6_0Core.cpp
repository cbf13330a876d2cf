#include "Tarvik_Ambrivel_EQv6_0Core.h"

#include <cmath>

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
constexpr auto release = std::memory_order_release;
constexpr auto acqRel = std::memory_order_acq_rel;

// Shelf set for the default shelf fields at 44100 Hz (both sections identity).
constexpr double kInitialShelfNum[6] = { 1.0, -1.9768380199309339, 0.9772313450844456,
                                         1.0, -0.9143622928330424, 0.3931487938447597 };
constexpr double kInitialShelfDen[4] = { -1.9768380199309339, 0.9772313450844456,
                                         -0.9143622928330424, 0.3931487938447597 };

// The powers go through the library pow (not products) so the curve matches
// the reference bit for bit; a NaN sample skips the calls.
inline double saturationCurve(double v, const double* w) noexcept
{
    double p3 = v, p4 = v, p5 = v;
    if (!std::isnan(v))
    {
        p3 = std::pow(v, 3.0);
        p4 = std::pow(v, 4.0);
        p5 = std::pow(v, 5.0);
    }
    return std::tanh(v + w[0] * (((w[1] * (v * v) + w[2] * p3) + w[3] * p4) + w[4] * p5));
}

void saturate(const double* in, double* out, int count, const double* wetMix) noexcept
{
    double w[5];
    for (int i = 0; i < 5; ++i)
        w[i] = wetMix[i];
    for (int i = 0; i < count; ++i)
        out[i] = saturationCurve(in[i], w);
}

// With |v| and every |weight| up to this size the curve's argument stays
// below about 1e43, finite, so its result is not NaN.
constexpr double kBoundedCurveInput = 1.0e6;

bool weightsBounded(const double* wetMix) noexcept
{
    for (int i = 0; i < 5; ++i)
        if (!(std::fabs(wetMix[i]) <= kBoundedCurveInput))
            return false;
    return true;
}

// Block-rate saturation in place for a block whose crossfade weight is
// exactly 1 throughout, so that m = y0 * 0 + y1 * 1. There y0 only matters
// if it is NaN or if y1 is -0 (the sign of the zero y0 * 0 decides the
// sign of the sum); everywhere else m has y1's bits whatever the non-NaN y0
// is. The curve runs where y0 can matter; elsewhere y0 becomes 0.0, which
// gives the same m without the tanh and the three powers.
void saturateWhereAudible(double* x, const double* y1, int count, const double* wetMix) noexcept
{
    double w[5];
    for (int i = 0; i < 5; ++i)
        w[i] = wetMix[i];
    for (int i = 0; i < count; ++i)
    {
        const double v = x[i];
        const bool y1NegativeZero = y1[i] == 0.0 && std::signbit(y1[i]);
        if (std::fabs(v) <= kBoundedCurveInput && !y1NegativeZero)
            x[i] = 0.0;
        else
            x[i] = saturationCurve(v, w);
    }
}

bool hasNaN(const double* v, int count) noexcept
{
    // No early exit, so that it vectorises.
    bool found = false;
    for (int i = 0; i < count; ++i)
        found |= v[i] != v[i];
    return found;
}

void clearBlock(Block& b, int frames) noexcept
{
    b.set_size(frames);
    for (int i = 0; i < 2 * frames; ++i)
        b[i] = 0.0;
}

void clearBlock(Block2x& b, int frames) noexcept
{
    b.set_size(frames);
    for (int i = 0; i < 2 * frames; ++i)
        b[i] = 0.0;
}
} // namespace

// ---- lifecycle ----------------------------------------------------------

void prepareStateBlock(Tarvik_Ambrivel_EQv6_0StackData* sd, Tarvik_Ambrivel_EQv6_0PersistentData* pd) noexcept
{
    sd->pd = pd;
    pd->pluginCreated = false;
    derivedAudioPlugin& p = pd->plugin;
    p.shelfFilter.isDeleted = true;
    p.crossoverFilter.isDeleted = true;
    p.halfbandDecimator.isDeleted = true;
    p.halfbandInterpolator.isDeleted = true;
    p.latencyDelay.lifecycleState = 0;
    p.isDeleted = true;
}

derivedAudioPlugin* getPluginInstance(Tarvik_Ambrivel_EQv6_0StackData* sd) noexcept
{
    Tarvik_Ambrivel_EQv6_0PersistentData* pd = sd->pd;
    derivedAudioPlugin& p = pd->plugin;
    if (pd->pluginCreated)
        return &p;

    p.LowShelfCutoff.store(140.0, relaxed);
    p.LowShelfSlope.store(1.5, relaxed);
    p.LowShelfGain.store(0.0, relaxed);
    p.HighShelfCutoff.store(6000.0, relaxed);
    p.HighShelfSlope.store(1.5, relaxed);
    p.HighShelfGain.store(0.0, relaxed);
    p.Bypass.store(false, relaxed);
    p.Volume.store(0.0, relaxed);
    p.Input.store(0.0, relaxed);
    p.Mono.store(false, relaxed);
    p.GainDisto.store(0.0, relaxed);
    p.StereoWidth.store(0.0, relaxed);
    p.FCross.store(100.0, relaxed);
    p.overSampling.store(false, relaxed);
    p.Sat.store(true, relaxed);
    p.osMixCurrent = 0.0;
    // Defined start values; the first reset or oversampling change sets them.
    p.osMixTarget = 0.0;
    p.osMixStep = 0.0;

    p.lifecycleState = 0;
    p.sampleRate = 44100.0;
    p.latencySamples = 0;
    p.tunablePropertyChanged.store(false, relaxed);

    p.shelfFilter.lifecycleState = 0;
    p.shelfFilter.isDeleted = false;
    p.crossoverFilter.lifecycleState = 0;
    p.crossoverFilter.isDeleted = false;
    p.halfbandDecimator.lifecycleState = 0;
    p.halfbandDecimator.isDeleted = false;
    p.halfbandInterpolator.lifecycleState = 0;
    p.halfbandInterpolator.isDeleted = false;
    p.latencyDelay.lifecycleState = 0;

    for (int i = 0; i < 6; ++i)
        p.shelfNum[i] = kInitialShelfNum[i];
    for (int i = 0; i < 4; ++i)
        p.shelfDen[i] = kInitialShelfDen[i];
    p.shelfRedesignPending.store(false, relaxed);

    p.crossoverPending.store(false, relaxed);
    p.wetMixPending.store(false, relaxed);
    p.osMixPending.store(false, relaxed);
    p.calculateWetMix();
    const double normalized = p.FCross.load(relaxed) / (p.sampleRate * 0.5);
    p.pendingNormalizedCutoff.store(normalized, relaxed);
    coder::designVarSlopeFilter(normalized, p.crossoverNum, p.crossoverDen);

    p.isDeleted = false;
    pd->pluginCreated = true;
    return &p;
}

void completeSetup(derivedAudioPlugin* obj) noexcept
{
    obj->lifecycleState = 1;
    obj->tunablePropertyChanged.store(false, relaxed);
}

void releaseCore(Tarvik_Ambrivel_EQv6_0StackData* sd) noexcept
{
    derivedAudioPlugin& p = sd->pd->plugin;
    if (!p.isDeleted)
    {
        p.isDeleted = true;
        if (p.lifecycleState == 1)
            p.lifecycleState = 2;
    }
    if (p.latencyDelay.lifecycleState == 1)
        p.latencyDelay.lifecycleState = 2;

    auto releaseSub = [](auto& sub) {
        if (!sub.isDeleted)
        {
            sub.isDeleted = true;
            if (sub.lifecycleState == 1)
                sub.lifecycleState = 2;
        }
    };
    releaseSub(p.halfbandInterpolator);
    releaseSub(p.halfbandDecimator);
    releaseSub(p.crossoverFilter);
    releaseSub(p.shelfFilter);
}

void derivedAudioPlugin::resetImpl() noexcept
{
    // Settle pending setter work first, so the reset sees what a setter that
    // computed at once would have left; the steps below then override.
    applyPendingChanges();

    if (shelfFilter.lifecycleState == 1)
        shelfFilter.resetStates();
    if (crossoverFilter.lifecycleState == 1)
        crossoverFilter.resetStates();
    designShelves();
    shelfRedesignPending.store(false, relaxed);
    coder::designVarSlopeFilter(FCross.load(relaxed) / (sampleRate * 0.5), crossoverNum, crossoverDen);
    if (halfbandInterpolator.lifecycleState == 1)
        halfbandInterpolator.resetStates();
    if (halfbandDecimator.lifecycleState == 1)
        halfbandDecimator.resetStates();
    latencySamples = 5;
    if (latencyDelay.lifecycleState == 1)
        latencyDelay.resetStates();

    const double gainDisto = GainDisto.load(relaxed);
    const bool oversampled = Sat.load(relaxed) && gainDisto != 0.0 && overSampling.load(relaxed);
    osMixCurrent = oversampled ? 1.0 : 0.0;
    osMixTarget = osMixCurrent;
    osMixStep = 0.0;
}

// ---- parameter hand-off -------------------------------------------------
//
// Each setter stores its value, then raises its request flags (release), and
// raises tunablePropertyChanged last: whoever consumes the tunable flag also
// sees every request raised before it.

void derivedAudioPlugin::raiseTunable() noexcept
{
    if (lifecycleState == 1)
        tunablePropertyChanged.store(true, release);
}

void derivedAudioPlugin::setLowShelfCutoff(double v) noexcept
{
    LowShelfCutoff.store(v, relaxed);
    shelfRedesignPending.store(true, release);
    raiseTunable();
}

void derivedAudioPlugin::setLowShelfGain(double v) noexcept
{
    LowShelfGain.store(v, relaxed);
    shelfRedesignPending.store(true, release);
    raiseTunable();
}

void derivedAudioPlugin::setLowShelfSlope(double v) noexcept
{
    LowShelfSlope.store(v, relaxed);
    shelfRedesignPending.store(true, release);
    raiseTunable();
}

void derivedAudioPlugin::setHighShelfCutoff(double v) noexcept
{
    HighShelfCutoff.store(v, relaxed);
    shelfRedesignPending.store(true, release);
    raiseTunable();
}

void derivedAudioPlugin::setHighShelfGain(double v) noexcept
{
    HighShelfGain.store(v, relaxed);
    shelfRedesignPending.store(true, release);
    raiseTunable();
}

void derivedAudioPlugin::setHighShelfSlope(double v) noexcept
{
    HighShelfSlope.store(v, relaxed);
    shelfRedesignPending.store(true, release);
    raiseTunable();
}

void derivedAudioPlugin::setBypass(bool v) noexcept
{
    Bypass.store(v, relaxed);
    raiseTunable();
}

void derivedAudioPlugin::setVolume(double v) noexcept
{
    Volume.store(v, relaxed);
    raiseTunable();
}

void derivedAudioPlugin::setInput(double v) noexcept
{
    Input.store(v, relaxed);
    raiseTunable();
}

void derivedAudioPlugin::setMono(bool v) noexcept
{
    Mono.store(v, relaxed);
    raiseTunable();
}

void derivedAudioPlugin::setGainDisto(double v) noexcept
{
    GainDisto.store(v, relaxed);
    wetMixPending.store(true, release);
    raiseTunable();
}

void derivedAudioPlugin::setStereoWidth(double v) noexcept
{
    StereoWidth.store(v, relaxed);
    raiseTunable();
}

void derivedAudioPlugin::setFCross(double v) noexcept
{
    FCross.store(v, relaxed);
    // Normalised with the sample rate of this moment, as a design done here
    // would be.
    pendingNormalizedCutoff.store(v / (sampleRate * 0.5), relaxed);
    crossoverPending.store(true, release);
    raiseTunable();
}

void derivedAudioPlugin::setOverSampling(bool v) noexcept
{
    overSampling.store(v, relaxed);
    osMixPending.store(true, release);
    raiseTunable();
}

void derivedAudioPlugin::setSat(bool v) noexcept
{
    Sat.store(v, relaxed);
    wetMixPending.store(true, release);
    raiseTunable();
}

void derivedAudioPlugin::applyPendingChanges() noexcept
{
    if (crossoverPending.exchange(false, acqRel))
        coder::designVarSlopeFilter(pendingNormalizedCutoff.load(relaxed), crossoverNum, crossoverDen);
    if (wetMixPending.exchange(false, acqRel))
        calculateWetMix();
    if (osMixPending.exchange(false, acqRel))
    {
        osMixTarget = overSampling.load(relaxed) ? 1.0 : 0.0;
        osMixStep = (osMixTarget - osMixCurrent) * 0.00390625;
    }
}

// ---- processing -----------------------------------------------------------

void processEntryPoint(Tarvik_Ambrivel_EQv6_0StackData* sd, double frameCount,
                       const double* in1, const std::int32_t* in1Size,
                       const double* in2, const std::int32_t* in2Size,
                       double* out1, std::int32_t* out1Size,
                       double* out2, std::int32_t* out2Size) noexcept
{
    derivedAudioPlugin* p = getPluginInstance(sd);
    if (p->lifecycleState != 1)
    {
        completeSetup(p);
        p->resetImpl();
    }
    p->applyPendingChanges();
    if (p->tunablePropertyChanged.exchange(false, acqRel))
    {
        if (p->shelfRedesignPending.exchange(false, acqRel))
            p->designShelves();
    }

    // Copy the input out first: the caller may pass out1 == in1, out2 == in2.
    Block& in = p->entryIn;
    in.set_size(*in1Size);
    const int n1 = in.frames();
    int n2 = *in2Size;
    n2 = n2 < 0 ? 0 : (n2 > n1 ? n1 : n2);
    double* c1 = in.channel(0);
    double* c2 = in.channel(1);
    for (int k = 0; k < n1; ++k)
        c1[k] = in1[k];
    for (int k = 0; k < n2; ++k)
        c2[k] = in2[k];
    for (int k = n2; k < n1; ++k)
        c2[k] = 0.0;

    Block& out = p->entryOut;
    p->stepImpl(in, out);

    // Output length follows frameCount, never past the frames processed.
    int n = 0;
    if (frameCount >= 1.0)
        n = frameCount >= static_cast<double>(out.frames()) ? out.frames() : static_cast<int>(frameCount);
    const double* o1 = out.channel(0);
    const double* o2 = out.channel(1);
    *out1Size = n;
    for (int k = 0; k < n; ++k)
        out1[k] = o1[k];
    *out2Size = n;
    for (int k = 0; k < n; ++k)
        out2[k] = o2[k];
}

bool derivedAudioPlugin::bypassed() const noexcept
{
    return hostBypass || Bypass.load(relaxed);
}

void derivedAudioPlugin::stepImpl(const Block& in, Block& out) noexcept
{
    if (bypassed())
    {
        // Nothing but the delay line, the same in either form.
        out.set_size(in.frames());
        latencyDelay.step(in, out);
        return;
    }

    // The fast path gives the plain path's bits as long as no NaN is
    // involved (see the header). A NaN never leaves the signal path
    // unnoticed: it ends up in the output or in a state. So: take the fast
    // path unless the block starts with a NaN, check afterwards, and if one
    // arose, redo the block the plain way from the saved states.
    if (!hasNaN(in.data(), 2 * in.frames()) && !statesHaveNaN())
    {
        const BiquadCascade<2> shelfSaved = shelfFilter;
        const BiquadCascade<4> crossoverSaved = crossoverFilter;
        const coder::dsp::IIRHalfbandInterpolator interpolatorSaved = halfbandInterpolator;
        const coder::dsp::IIRHalfbandDecimator decimatorSaved = halfbandDecimator;
        const SampleDelay delaySaved = latencyDelay;
        const double mixCurrentSaved = osMixCurrent;
        const double mixStepSaved = osMixStep;

        stepFast(in, out);
        if (!hasNaN(out.data(), 2 * out.frames()) && !statesHaveNaN())
            return;

        shelfFilter = shelfSaved;
        crossoverFilter = crossoverSaved;
        halfbandInterpolator = interpolatorSaved;
        halfbandDecimator = decimatorSaved;
        latencyDelay = delaySaved;
        osMixCurrent = mixCurrentSaved;
        osMixStep = mixStepSaved;
    }
    stepPlain(in, out);
}

bool derivedAudioPlugin::statesHaveNaN() const noexcept
{
    return hasNaN(shelfFilter.filterStates, 8) || hasNaN(crossoverFilter.filterStates, 16) ||
           hasNaN(latencyDelay.delayLine, 10) || hasNaN(halfbandInterpolator.branch0States, 24) ||
           hasNaN(halfbandInterpolator.branch1States, 20) || hasNaN(halfbandDecimator.branch0States, 28) ||
           hasNaN(halfbandDecimator.branch1States, 28) || hasNaN(halfbandDecimator.branch1Delay, 2);
}

namespace
{
// A stage in the form the block asks for: the fast or the plain one.
template <bool Fast, class Stage, class... Args>
void stepStage(Stage& stage, Args&... args) noexcept
{
    if constexpr (Fast)
        stage.step(args...);
    else
        stage.stepPlain(args...);
}

// Crossfade written over y0, one weight for both channels: m = y0 * (1 - c)
// + y1 * c, with c moving from mixCurrent towards target by mixStep per
// frame, landing on the target once a step would reach or pass it.
template <bool Fast>
void crossfade(Block& y0, const Block& y1, int n, double target, double& mixCurrent, double& mixStep) noexcept
{
    const double t = target;
    double cur = mixCurrent;
    double stepSize = mixStep;
    const double* a0 = y0.channel(0);
    const double* a1 = y0.channel(1);
    const double* b0 = y1.channel(0);
    const double* b1 = y1.channel(1);
    double* m0 = y0.channel(0);
    double* m1 = y0.channel(1);
    if constexpr (Fast)
    {
        if (cur == t)
        {
            // The weight stays put for the whole block: the same products
            // without the per-frame test, so the loop vectorises.
            const double c = cur;
            for (int k = 0; k < n; ++k)
            {
                m0[k] = a0[k] * (1.0 - c) + b0[k] * c;
                m1[k] = a1[k] * (1.0 - c) + b1[k] * c;
            }
            return;
        }
    }
    for (int k = 0; k < n; ++k)
    {
        double c = cur;
        if (!(c == t))
        {
            if (std::fabs(stepSize) >= std::fabs(t - c) || stepSize == 0.0)
            {
                c = t;
                cur = t;
                stepSize = 0.0;
            }
            else
            {
                c = std::fmax(std::fmin(c + stepSize, 1.0), 0.0);
                cur = c;
            }
        }
        const double l = a0[k] * (1.0 - c) + b0[k] * c;
        const double r = a1[k] * (1.0 - c) + b1[k] * c;
        m0[k] = l;
        m1[k] = r;
    }
    mixCurrent = cur;
    mixStep = stepSize;
}
} // namespace

void derivedAudioPlugin::stepFast(const Block& in, Block& out) noexcept
{
    stepBlock<true>(in, out);
}

void derivedAudioPlugin::stepPlain(const Block& in, Block& out) noexcept
{
    stepBlock<false>(in, out);
}

// The two forms differ only in the filters' and resamplers' step, the
// crossfade's constant-weight loop and the block-rate saturation skipped at
// weight 1; every value goes through the same expressions in both.
template <bool Fast>
void derivedAudioPlugin::stepBlock(const Block& in, Block& out) noexcept
{
    const int n = in.frames();
    out.set_size(n);

    if (bypassed())
    {
        latencyDelay.step(in, out);
        return;
    }

    // Input gain.
    const double gIn = std::pow(10.0, Input.load(relaxed) / 20.0);
    Block* x = &work1_;
    Block* spare = &work2_;
    x->set_size(n);
    for (int i = 0; i < 2 * n; ++i)
        (*x)[i] = in[i] * gIn;

    // Saturation (NaN amount counts as not 0). osMixCurrent is tested before
    // this block's crossfade moves it.
    const bool satOn = Sat.load(relaxed);
    const double gainDisto = GainDisto.load(relaxed);
    const bool active = satOn && gainDisto != 0.0;
    const double t = active ? osMixTarget : 0.0;
    Block* y0 = x;
    const Block* y1 = x;
    if (active && (osMixCurrent > 0.0 || t > 0.0))
    {
        // Twice the rate first, into spare: x stays intact for the block-rate
        // pass, which then saturates it in place.
        stepStage<Fast>(halfbandInterpolator, *x, osBlock_, osScratch_);
        saturate(osBlock_.data(), osBlock_.data(), 4 * n, wetMix);
        stepStage<Fast>(halfbandDecimator, osBlock_, *spare, osScratch_);
        y1 = spare;
        bool onlyWhereAudible = false;
        if constexpr (Fast)
            onlyWhereAudible = osMixCurrent == t && t == 1.0 && weightsBounded(wetMix);
        if (onlyWhereAudible)
            saturateWhereAudible(x->data(), y1->data(), 2 * n, wetMix);
        else
            saturate(x->data(), x->data(), 2 * n, wetMix);
    }
    else if (active)
    {
        saturate(x->data(), x->data(), 2 * n, wetMix);
    }
    else if (osMixCurrent > 0.0)
    {
        // The flush pass: the resamplers decay on zeros while the
        // oversampled weight is above 0. spare takes the zeros and the
        // discarded output.
        clearBlock(*spare, n);
        stepStage<Fast>(halfbandInterpolator, *spare, osBlock_, osScratch_);
        clearBlock(osBlock_, 2 * n);
        stepStage<Fast>(halfbandDecimator, osBlock_, *spare, osScratch_);
    }

    crossfade<Fast>(*y0, *y1, n, t, osMixCurrent, osMixStep);
    Block* m = y0;

    // Shelves: always run so their states follow the signal, used only when
    // a gain is non-zero.
    Block* shelved = (m == &work1_) ? &work2_ : &work1_;
    stepStage<Fast>(shelfFilter, shelfNum, shelfDen, *m, *shelved);
    const bool flat = LowShelfGain.load(relaxed) == 0.0 && HighShelfGain.load(relaxed) == 0.0;
    Block* e = flat ? m : shelved;

    // Latency, shared with the bypass path.
    Block* dl = (e == &work1_) ? &work2_ : &work1_;
    latencyDelay.step(*e, *dl);

    // Widener above the crossover, and volume.
    const double gOut = std::pow(10.0, Volume.load(relaxed) / 20.0);
    const double width = StereoWidth.load(relaxed);
    const double* d0 = dl->channel(0);
    const double* d1 = dl->channel(1);
    double* o0 = out.channel(0);
    double* o1 = out.channel(1);
    if (width > 0.1)
    {
        Block* h = e; // e is dead once delayed
        stepStage<Fast>(crossoverFilter, crossoverNum, crossoverDen, *dl, *h);
        const double* h0 = h->channel(0);
        const double* h1 = h->channel(1);
        const double sideGain = width + 1.0;
        for (int k = 0; k < n; ++k)
        {
            const double mid = h0[k] + h1[k];
            const double side = (h0[k] - h1[k]) * sideGain;
            const double wide1 = (mid + side) * 0.5;
            const double wide2 = (mid - side) * 0.5;
            o0[k] = ((d0[k] - h0[k]) + wide1) * gOut;
            o1[k] = ((d1[k] - h1[k]) + wide2) * gOut;
        }
    }
    else
    {
        for (int k = 0; k < n; ++k)
        {
            o0[k] = d0[k] * gOut;
            o1[k] = d1[k] * gOut;
        }
    }

    if (Mono.load(relaxed))
    {
        for (int k = 0; k < n; ++k)
        {
            const double sum = o0[k] + o1[k];
            o0[k] = sum * 0.5;
            o1[k] = sum * 0.5;
        }
    }
}
