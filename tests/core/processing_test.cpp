// The block path through processEntryPoint: delay, bypass, gain, saturation
// and its oversampled crossfade, shelves, widener, mono and the entry rules.

#include "core_harness.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Converts decibels to an amplitude factor: 0 dB gives exactly 1 and 6 dB about 1.995.
double dbToGain(double db) { return std::pow(10.0, db / 20.0); }

// Saturation coefficients and curve, written out from the published formulas.
struct Curve
{
    double w[5];
    // d = amount / 10, so amount 10 gives d = 1. Amount 0 gives d = 0, which zeroes w0, w2 and w4.
    explicit Curve(double amount)
    {
        const double d = amount / 10.0;
        w[0] = d;
        w[1] = (d + d) + 0.6;
        // Rises from 0 at d = 0 to 0.01 at d = 1, where 10000 - 1 = 9999 cancels the divisor.
        w[2] = ((std::pow(10000.0, d) - 1.0) * 0.01) / 9999.0;
        w[3] = 1.5 * d + 0.3;
        w[4] = ((std::pow(5000.0, d) - 1.0) * 0.01) / 4999.0;
    }
    // Applies tanh to v plus w0 times a weighted sum of its second to fifth powers. It keeps a
    // fixed order of operations because the tests compare its result with ==.
    double operator()(double v) const
    {
        // NaN input is handed back at once.
        if (std::isnan(v))
            return v;
        return std::tanh(v + w[0] * (((w[1] * (v * v) + w[2] * std::pow(v, 3.0)) + w[3] * std::pow(v, 4.0)) +
                                     w[4] * std::pow(v, 5.0)));
    }
};

// Equality that also counts two NaNs as equal, so frames poisoned on purpose still compare.
bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// Expects out[k] = in[k - 5], with the first five frames 0 as they come from an empty delay line.
// from skips frames left over from an earlier run.
void expectDelayed(const Stereo& in, const Stereo& out, std::size_t from = 0)
{
    for (std::size_t k = from; k < out.size(); ++k)
    {
        const double l = k < 5 ? 0.0 : in.l[k - 5];
        const double r = k < 5 ? 0.0 : in.r[k - 5];
        // ASSERT stops at the first wrong frame instead of reporting every frame after it.
        ASSERT_TRUE(same(out.l[k], l)) << "frame " << k << ": " << out.l[k] << " vs " << l;
        ASSERT_TRUE(same(out.r[k], r)) << "frame " << k << ": " << out.r[k] << " vs " << r;
    }
}

// Oversampled path of the saturation, built from separate resamplers.
struct Oversampled
{
    // Kept across calls, so consecutive run calls continue from the resamplers' last state as the
    // core does.
    coder::dsp::IIRHalfbandInterpolator up;
    coder::dsp::IIRHalfbandDecimator down;
    std::unique_ptr<Block> x = std::make_unique<Block>(), y = std::make_unique<Block>();
    std::unique_ptr<Block2x> u = std::make_unique<Block2x>(), work = std::make_unique<Block2x>();

    Stereo run(const Stereo& in, const Curve& curve, std::size_t frames)
    {
        Stereo out(frames);
        // set_size takes the frame count; each Block holds both channels.
        x->set_size(int(frames));
        for (std::size_t k = 0; k < frames; ++k)
        {
            x->channel(0)[k] = in.l[k];
            x->channel(1)[k] = in.r[k];
        }
        // Interpolation doubles the rate: each channel's frames become 2 * frames values, 4 *
        // frames in all, which the curve then maps one by one.
        up.step(*x, *u, *work);
        for (int i = 0; i < 4 * int(frames); ++i)
            (*u)[i] = curve((*u)[i]);
        // The decimator brings each channel back to frames values; work is scratch shared by both
        // steps.
        down.step(*u, *y, *work);
        for (std::size_t k = 0; k < frames; ++k)
        {
            out.l[k] = y->channel(0)[k];
            out.r[k] = y->channel(1)[k];
        }
        return out;
    }
};

bool sameResamplerStates(const derivedAudioPlugin& p, const Oversampled& o)
{
    // memcmp over sizeof a compares the whole fixed-size array bit for bit, so a difference in
    // sign or NaN bits also counts.
    auto eq = [](const auto& a, const auto& b) { return std::memcmp(a, b, sizeof a) == 0; };
    return eq(p.halfbandInterpolator.branch0States, o.up.branch0States) &&
           eq(p.halfbandInterpolator.branch1States, o.up.branch1States) &&
           eq(p.halfbandDecimator.branch0States, o.down.branch0States) &&
           eq(p.halfbandDecimator.branch1States, o.down.branch1States) &&
           eq(p.halfbandDecimator.branch1Delay, o.down.branch1Delay);
}

// Copies n frames of both channels, starting at frame from.
Stereo slice(const Stereo& s, std::size_t from, std::size_t n)
{
    Stereo out(n);
    std::copy(s.l.begin() + long(from), s.l.begin() + long(from + n), out.l.begin());
    std::copy(s.r.begin() + long(from), s.r.begin() + long(from + n), out.r.begin());
    return out;
}

// Root mean square from index from to the end, divided by the number of samples summed.
double rms(const std::vector<double>& v, std::size_t from)
{
    double sum = 0.0;
    for (std::size_t k = from; k < v.size(); ++k)
        sum += v[k] * v[k];
    return std::sqrt(sum / double(v.size() - from));
}
} // namespace

TEST(CoreBlocks, DefaultsAreAFiveFrameDelayForAnyBlockSizes)
{
    // The sizes include 1, 0 and 4096, and splits whose blocks straddle the five-frame delay. With
    // default settings every split must give the same pure delay.
    const std::vector<std::vector<int>> sequences = {
        { 4096 }, { 1, 2, 3, 4, 5 }, { 5, 6, 1, 4096, 2, 3 }, { 64 }, { 7, 0, 4096 },
    };
    const Stereo in = noise(9000);
    for (const auto& sizes : sequences)
    {
        Core c;
        c.prepare(48000.0);
        SCOPED_TRACE(testing::Message() << "first size " << sizes[0] << ", " << sizes.size() << " sizes");
        expectDelayed(in, c.run(in, sizes));
    }
}

namespace
{
// Every stage in use, and one block run: the oversampling crossfade is
// under way.
void startMidFade(Core& c)
{
    // After 100 frames at 1 / 256 per frame the weight is 100 / 256 and the step still positive,
    // so the fade is under way.
    c.prepare(48000.0);
    c.p->setGainDisto(6.0);
    c.p->setStereoWidth(1.5);
    c.p->setLowShelfGain(3.0);
    c.p->setOverSampling(true);
    c.run(noise(100));
}

// The plug-in's own switch and the host's bypass take the same path.
struct BypassWay
{
    const char* name;
    void (*set)(derivedAudioPlugin&, bool);
};
// Each bypass test runs once per entry, which holds both routes to the same results.
const BypassWay bypassWays[] = {
    { "Bypass parameter", [](derivedAudioPlugin& p, bool on) { p.setBypass(on); } },
    { "host bypass", [](derivedAudioPlugin& p, bool on) { p.hostBypass = on; } },
};
} // namespace

TEST(CoreBlocks, BypassIsAPureDelayAndSwitchingKeepsItContinuous)
{
    const Stereo in = noise(3000);
    for (const auto& way : bypassWays)
    {
        SCOPED_TRACE(way.name);
        {
            // Every setting is far from neutral, so any processing that leaked through bypass
            // would change the output.
            Core c;
            c.prepare(48000.0);
            c.p->setInput(5.0);
            c.p->setVolume(-15.0);
            c.p->setMono(true);
            c.p->setStereoWidth(3.0);
            c.p->setGainDisto(10.0);
            c.p->setLowShelfGain(12.0);
            way.set(*c.p, true);
            expectDelayed(in, c.run(in, { 100, 3 }));
            // The shelves staying at state 0 shows the bypassed blocks never set them up.
            EXPECT_EQ(c.p->shelfFilter.lifecycleState, 0);
        }
        {
            // Unity processing in between, so any gap or repeat shows.
            Core c;
            c.prepare(48000.0);
            Stereo out(in.size());
            std::size_t pos = 0;
            bool bypass = false;
            // Bypass flips before every block, including blocks of 1 and 2 frames. The output
            // stays a seamless delay only if the delay line advances in both states.
            for (int n : { 3, 100, 2, 7, 1, 640, 4, 2, 900, 5, 6 })
            {
                way.set(*c.p, bypass = !bypass);
                c.block(&in.l[pos], &in.r[pos], &out.l[pos], &out.r[pos], n);
                pos += std::size_t(n);
            }
            out.l.resize(pos);
            out.r.resize(pos);
            expectDelayed(in, out);
        }
    }
}

TEST(CoreBlocks, BypassedBlockLeavesEverythingButTheDelayAlone)
{
    for (const auto& way : bypassWays)
    {
        SCOPED_TRACE(way.name);
        Core c;
        startMidFade(c);
        // Confirms the fade really is in progress, so a frozen crossfade can be told apart from a
        // finished one.
        ASSERT_GT(c.p->osMixStep, 0.0);
        const StateSnapshot before(*c.p, false);
        way.set(*c.p, true);
        c.run(noise(300, 0.5, 4));
        // Compared with the same snapshot option as before; the crossfade taken mid-way must not
        // advance while bypassed.
        EXPECT_TRUE(StateSnapshot(*c.p, false) == before);
    }
}

TEST(CoreBlocks, MonoSumsAfterTheVolume)
{
    Core c;
    c.prepare(48000.0);
    c.p->setMono(true);
    c.p->setVolume(6.0);
    const double g = dbToGain(6.0);
    Stereo in = noise(1000);
    Stereo out = c.run(in, { 333 });
    for (std::size_t k = 5; k < in.size(); ++k)
    {
        // Gain on each channel first, then the mean, in this order so the == comparison holds.
        const double expected = (in.l[k - 5] * g + in.r[k - 5] * g) * 0.5;
        ASSERT_EQ(out.l[k], expected) << k;
        ASSERT_EQ(out.r[k], expected) << k;
    }

    // A mono bus arrives with a silent right channel: half the left comes out.
    std::fill(in.r.begin(), in.r.end(), 0.0);
    // With the right channel silent, each side carries l * g * 0.5.
    out = c.run(in, { 333 });
    for (std::size_t k = 5; k < in.size(); ++k)
    {
        ASSERT_EQ(out.l[k], in.l[k - 5] * g * 0.5) << k;
        ASSERT_EQ(out.r[k], out.l[k]) << k;
    }
}

TEST(CoreWidener, WidensOnlyAboveTheThreshold)
{
    const Stereo in = noise(2000);
    Core at;
    at.prepare(48000.0);
    // Width exactly 0.1 does not widen, because the test is strictly greater. The crossover is
    // never set up and the output stays a pure delay.
    at.p->setStereoWidth(0.1);
    expectDelayed(in, at.run(in));
    EXPECT_EQ(at.p->crossoverFilter.lifecycleState, 0);

    Core above;
    above.prepare(48000.0);
    // nextafter gives the smallest double above 0.1, which is already enough to switch the widener
    // on.
    above.p->setStereoWidth(std::nextafter(0.1, 1.0));
    const Stereo out = above.run(in);
    EXPECT_EQ(above.p->crossoverFilter.lifecycleState, 1);
    bool differs = false;
    for (std::size_t k = 5; k < in.size() && !differs; ++k)
        differs = out.l[k] != in.l[k - 5];
    EXPECT_TRUE(differs);
}

TEST(CoreWidener, IdenticalChannelsStayIdentical)
{
    Stereo in = noise(3000);
    // Identical channels carry no side signal, so widening has nothing to scale.
    in.r = in.l;
    Core c;
    c.prepare(48000.0);
    c.p->setStereoWidth(2.0);
    c.p->setFCross(300.0);
    const Stereo out = c.run(in, { 500, 17 });
    for (std::size_t k = 5; k < in.size(); ++k)
    {
        ASSERT_EQ(out.l[k], out.r[k]) << k;
        // 1e-12 leaves room for rounding in the widener's filtering.
        ASSERT_NEAR(out.l[k], in.l[k - 5], 1e-12) << k;
    }
}

TEST(CoreWidener, SideAboveTheCrossoverGainsWidthPlusOne)
{
    struct Case
    {
        double freq, fcross, width, expectedRatio;
    };
    // Antiphase (pure side) sines: far above the crossover the side grows by
    // width + 1, far below it passes unchanged.
    const Case cases[] = { { 12000.0, 200.0, 2.0, 3.0 }, { 12000.0, 200.0, 0.5, 1.5 }, { 60.0, 4000.0, 2.0, 1.0 } };
    for (const Case& tc : cases)
    {
        Core c;
        c.prepare(48000.0);
        c.p->setStereoWidth(tc.width);
        c.p->setFCross(tc.fcross);
        const Stereo in = sine(14405, tc.freq, 48000.0, 0.2, true);
        const Stereo out = c.run(in, { 1024 });
        // 12000 frames = a whole number of periods of both frequencies.
        const double ratio = rms(out.l, 2405) / rms(slice(in, 2400, 12000).l, 0);
        EXPECT_NEAR(ratio, tc.expectedRatio, 0.01) << tc.freq << " Hz, crossover " << tc.fcross;
        // Antiphase in gives antiphase out, so both channels carry the same level.
        EXPECT_NEAR(rms(out.r, 2405), rms(out.l, 2405), 1e-9);
    }
}

TEST(CoreSaturation, BlockRateCurveMatchesTheFormula)
{
    struct Case
    {
        double amount, inputDb, volumeDb;
    };
    const Case cases[] = { { 2.5, 3.0, 0.0 }, { 10.0, -5.0, 2.0 }, { 0.1, 5.0, -15.0 } };
    Stereo in = noise(2000, 0.9, 5);
    in.l[700] = kNaN; // poisons that frame only: the shelf result is not used
    for (const Case& tc : cases)
    {
        Core c;
        c.prepare(48000.0);
        c.p->setGainDisto(tc.amount);
        c.p->setInput(tc.inputDb);
        c.p->setVolume(tc.volumeDb);
        const Stereo out = c.run(in, { 64, 1, 300 });

        const Curve curve(tc.amount);
        const double gIn = dbToGain(tc.inputDb), gOut = dbToGain(tc.volumeDb);
        SCOPED_TRACE(testing::Message() << "amount " << tc.amount);
        for (std::size_t k = 5; k < in.size(); ++k)
        {
            // The curve acts on the input after the Input gain. The result is mixed at weight 0
            // and scaled by Volume, in an order that lets == hold.
            const double yl = curve(in.l[k - 5] * gIn), yr = curve(in.r[k - 5] * gIn);
            ASSERT_TRUE(same(out.l[k], (yl * (1.0 - 0.0) + yl * 0.0) * gOut)) << k;
            ASSERT_TRUE(same(out.r[k], (yr * (1.0 - 0.0) + yr * 0.0) * gOut)) << k;
        }
        // The NaN at input frame 700 shows up at output frame 705 only. Frame 706 being finite
        // shows it stayed in no filter state.
        EXPECT_TRUE(std::isnan(out.l[705]));
        EXPECT_TRUE(std::isfinite(out.l[706]));
    }
}

TEST(CoreSaturation, AmountZeroIsTheSameAsSwitchedOff)
{
    const Stereo in = noise(1500, 0.9);
    Core zero, off;
    for (Core* c : { &zero, &off })
    {
        c->prepare(48000.0);
        c->p->setInput(3.0);
        c->p->setOverSampling(true);
    }
    // Switched off with a non-zero amount must equal switched on with amount 0, even with
    // oversampling requested.
    off.p->setSat(false);
    off.p->setGainDisto(7.0);
    const Stereo a = zero.run(in), b = off.run(in);
    EXPECT_EQ(a.l, b.l);
    EXPECT_EQ(a.r, b.r);
    EXPECT_EQ(zero.p->halfbandInterpolator.lifecycleState, 0); // never oversampled
}

TEST(CoreSaturation, NotANumberSettings)
{
    const Stereo in = noise(600);
    {
        // A NaN amount counts as non-zero: saturation runs and yields NaN.
        Core c;
        c.prepare(48000.0);
        // A NaN amount compares unequal to 0, so saturation runs.
        c.p->setGainDisto(kNaN);
        const Stereo out = c.run(in);
        EXPECT_TRUE(std::isnan(out.l[300]));
        c.p->setSat(false);
        // The first five frames of the second run still hold the NaN tail of the first run, so
        // checking starts at frame 5.
        expectDelayed(in, c.run(in), 5);
    }
    {
        // A NaN width is not above 0.1: no widening.
        Core c;
        c.prepare(48000.0);
        c.p->setStereoWidth(kNaN);
        expectDelayed(in, c.run(in));
        EXPECT_EQ(c.p->crossoverFilter.lifecycleState, 0);
    }
    {
        // A NaN crossover frequency designs as the top cutoff.
        Core c;
        c.prepare(48000.0);
        c.p->setFCross(kNaN);
        c.sync();
        double num[12], den[8];
        coder::designVarSlopeFilter(1.0, num, den);
        EXPECT_EQ(std::vector<double>(c.p->crossoverNum, c.p->crossoverNum + 12), std::vector<double>(num, num + 12));
        EXPECT_EQ(std::vector<double>(c.p->crossoverDen, c.p->crossoverDen + 8), std::vector<double>(den, den + 8));
    }
}

TEST(CoreShelves, UnusedShelfStatesFollowTheSignal)
{
    Core c;
    c.prepare(48000.0);
    // The zero-gain shelf coefficients, captured before the gain change.
    const std::vector<double> flatNum(c.p->shelfNum, c.p->shelfNum + 6), flatDen(c.p->shelfDen, c.p->shelfDen + 4);
    const Stereo in = noise(2000);
    const Stereo first = slice(in, 0, 1000), second = slice(in, 1000, 1000);
    Stereo out = c.run(first, { 128 });
    // The gain change falls between the two runs, so the second half uses the new coefficients
    // from its first frame.
    c.p->setLowShelfGain(6.0);
    const Stereo out2 = c.run(second, { 128 });
    out.l.insert(out.l.end(), out2.l.begin(), out2.l.end());
    out.r.insert(out.r.end(), out2.r.begin(), out2.r.end());

    // Reference: the two transposed direct-form II sections written out, one
    // run over both halves with the coefficients switched in between.
    Stereo expected(2000);
    // Two states per section for each channel, low shelf then high shelf, starting at zero like
    // the core after prepare.
    double st[2][4] = {};
    for (std::size_t k = 0; k < 2000; ++k)
    {
        const bool flat = k < 1000;
        const double* b = flat ? flatNum.data() : c.p->shelfNum;
        const double* a = flat ? flatDen.data() : c.p->shelfDen;
        for (int ch = 0; ch < 2; ++ch)
        {
            const double x = ch ? in.r[k] : in.l[k];
            double v = x;
            for (int sec = 0; sec < 2; ++sec)
            {
                double& s1 = st[ch][2 * sec];
                double& s2 = st[ch][2 * sec + 1];
                // Transposed direct form II: y = b0 * v + s1, then both states are updated from
                // that same y.
                const double y = b[3 * sec] * v + s1;
                s1 = (b[3 * sec + 1] * v + s2) - a[2 * sec] * y;
                s2 = b[3 * sec + 2] * v - a[2 * sec + 1] * y;
                v = y;
            }
            // Flat: the filter's result is discarded, the signal passes as is.
            (ch ? expected.r : expected.l)[k] = flat ? x : v;
        }
    }
    // The match shows the flat shelves kept their states current. A 6 dB shelf started from zero
    // state would give different output in the second half.
    expectDelayed(expected, out);
}

TEST(CoreCrossfade, OverSamplingFadesInAndOutOver256Frames)
{
    const Curve curve(8.0);
    Core c;
    c.p->setGainDisto(8.0);
    c.prepare(48000.0);
    const Stereo warm = noise(500, 0.7, 11);
    // Warm-up with oversampling off leaves the interpolator unset and fills the delay line.
    c.run(warm, { 128 });
    EXPECT_EQ(c.p->halfbandInterpolator.lifecycleState, 0);

    // Fade in: weight (k + 1) / 256, then 1.
    c.p->setOverSampling(true);
    const Stereo seg = noise(1500, 0.7, 12);
    // The block sizes straddle frame 256, where the weight reaches 1.
    const Stereo out = c.run(seg, { 100, 1, 155, 300, 7 });
    // A fresh resampler pair matches the core's, which are first set up in this run.
    Oversampled os;
    const Stereo y1 = os.run(seg, curve, seg.size());
    Stereo m(seg.size());
    for (std::size_t k = 0; k < seg.size(); ++k)
    {
        // Frame 0 has weight 1 / 256; frame 255 reaches 1 and the weight stays there.
        const double w = double(std::min<std::size_t>(k + 1, 256)) / 256.0;
        m.l[k] = curve(seg.l[k]) * (1.0 - w) + y1.l[k] * w;
        m.r[k] = curve(seg.r[k]) * (1.0 - w) + y1.r[k] * w;
    }
    // The first five outputs are the last five warm-up frames, saturated at the block rate.
    for (std::size_t k = 0; k < 5; ++k)
        ASSERT_EQ(out.l[k], curve(warm.l[495 + k])) << k;
    for (std::size_t k = 5; k < seg.size(); ++k)
    {
        ASSERT_EQ(out.l[k], m.l[k - 5]) << k;
        ASSERT_EQ(out.r[k], m.r[k - 5]) << k;
    }
    EXPECT_EQ(c.p->osMixCurrent, 1.0);
    EXPECT_EQ(c.p->osMixStep, 0.0);

    // Fade out: weight (255 - k) / 256, then 0; the resamplers stop after
    // the block in which the weight reached 0 (frames 64..263).
    c.p->setOverSampling(false);
    const Stereo seg2 = noise(1000, 0.7, 13);
    const Stereo out2 = c.run(seg2, { 64, 200, 3 });
    // os continues from its fade-in state over the 264 frames that were still oversampled.
    const Stereo y1b = os.run(seg2, curve, 264);
    for (std::size_t k = 0; k < 5; ++k)
        ASSERT_EQ(out2.l[k], m.l[1495 + k]) << k;
    for (std::size_t k = 5; k < seg2.size(); ++k)
    {
        const std::size_t j = k - 5;
        // j = 0 has weight 255 / 256 and j = 255 reaches 0.
        const double w = j < 256 ? double(255 - j) / 256.0 : 0.0;
        const double y0 = curve(seg2.l[j]);
        // Frames 256 to 263 were still oversampled but carry weight 0.
        const double expected = j < 264 ? y0 * (1.0 - w) + y1b.l[j] * w : y0;
        ASSERT_EQ(out2.l[k], expected) << k;
    }
    EXPECT_EQ(c.p->osMixCurrent, 0.0);
    // The states match the reference after exactly 264 frames, so the resamplers stopped after the
    // block in which the weight reached 0.
    EXPECT_TRUE(sameResamplerStates(*c.p, os));
}

TEST(CoreCrossfade, SaturationOffAtFullWeightFlushesTheResamplers)
{
    Core c;
    c.p->setGainDisto(5.0);
    c.p->setOverSampling(true);
    c.prepare(48000.0);
    // Reset already settled the weight at 1, because saturation, amount and oversampling were all
    // set before prepare.
    ASSERT_EQ(c.p->osMixCurrent, 1.0);
    c.run(noise(300, 0.7, 2));

    Oversampled zeros;
    // Copies of the core's resamplers before the block, replayed on zeros below.
    zeros.up = c.p->halfbandInterpolator;
    zeros.down = c.p->halfbandDecimator;
    c.p->setSat(false);
    const Stereo in = noise(77, 0.7, 3);
    const Stereo out = c.run(in, { 77 });
    for (std::size_t k = 5; k < in.size(); ++k)
        ASSERT_EQ(out.l[k], in.l[k - 5]) << k; // weight jumped to 0 in the first frame
    EXPECT_EQ(c.p->osMixCurrent, 0.0);
    EXPECT_EQ(c.p->osMixStep, 0.0);

    // Both ran on zeros: N frames into the interpolator, 2N into the decimator.
    zeros.x->set_size(77);
    // 77 frames of two channels: 154 zero values go into the interpolator.
    for (int i = 0; i < 154; ++i)
        (*zeros.x)[i] = 0.0;
    zeros.up.step(*zeros.x, *zeros.u, *zeros.work);
    // The decimator gets 154 frames per channel, 308 values, all zero.
    zeros.u->set_size(154);
    for (int i = 0; i < 308; ++i)
        (*zeros.u)[i] = 0.0;
    zeros.down.step(*zeros.u, *zeros.y, *zeros.work);
    EXPECT_TRUE(sameResamplerStates(*c.p, zeros));

    c.run(noise(50)); // weight 0: no more flushing
    EXPECT_TRUE(sameResamplerStates(*c.p, zeros));
}

TEST(CoreCrossfade, SaturationOffDuringAnUpwardFadeKeepsRisingAndFlushing)
{
    Core c;
    c.p->setGainDisto(6.0);
    c.prepare(48000.0);
    c.p->setOverSampling(true);
    c.run(noise(10));
    // Ten frames at 1 / 256 each.
    ASSERT_EQ(c.p->osMixCurrent, 10.0 / 256.0);
    c.p->setSat(false);

    // Blocks of 100 frames from frame 10 give 110 / 256 and 210 / 256. The weight is capped at 1
    // from frame 256, inside the third block.
    const double expectedWeight[] = { 110.0 / 256.0, 210.0 / 256.0, 1.0, 1.0 };
    std::size_t frame = 10; // frames faded so far
    for (double w : expectedWeight)
    {
        // Decimator states before each block; they must change, showing the resamplers still run.
        const std::vector<double> before(c.p->halfbandDecimator.branch0States,
                                         c.p->halfbandDecimator.branch0States + 28);
        // A seed taken from the weight gives each block different noise.
        const Stereo in = noise(100, 0.7, unsigned(w * 1000));
        const Stereo out = c.run(in, { 100 });
        for (std::size_t k = 5; k < in.size(); ++k)
        {
            // Unsaturated whatever the weight: both sides of the mix are x.
            const double cw = double(std::min<std::size_t>(frame + k - 5 + 1, 256)) / 256.0;
            const double x = in.r[k - 5];
            ASSERT_EQ(out.r[k], x * (1.0 - cw) + x * cw) << k;
        }
        frame += in.size();
        EXPECT_EQ(c.p->osMixCurrent, w);
        // The step stays at 1 / 256 even after the weight reaches 1.
        EXPECT_EQ(c.p->osMixStep, 0.00390625);
        EXPECT_NE(std::vector<double>(c.p->halfbandDecimator.branch0States,
                                      c.p->halfbandDecimator.branch0States + 28),
                  before);
    }
}

TEST(CoreEntry, EmptyBlockChangesNoState)
{
    Core c;
    startMidFade(c);
    const StateSnapshot before(*c.p);

    // 42 marks output the core must not write.
    double in[1] = { 0.25 }, outL[1] = { 42.0 }, outR[1] = { 42.0 };
    std::int32_t zero = 0, s1 = -1, s2 = -1;
    processEntryPoint(&c.sd, 0.0, in, &zero, in, &zero, outL, &s1, outR, &s2);
    // Both output lengths are reported as 0.
    EXPECT_EQ(s1, 0);
    EXPECT_EQ(s2, 0);
    EXPECT_EQ(outL[0], 42.0);
    EXPECT_EQ(outR[0], 42.0);
    EXPECT_TRUE(StateSnapshot(*c.p) == before);
}

TEST(CoreEntry, OutputLengthFollowsFrameCount)
{
    struct Case
    {
        double frameCount;
        int frames;
        int written;
    };
    // The written length is the frame count truncated toward zero and capped at the buffer's
    // frames: 3.9 with 4 gives 3, and 20 with 8 gives 8. Counts of 0.5, 0, a negative value or NaN
    // write nothing.
    const Case cases[] = { { 0.5, 1, 0 }, { 0.0, 3, 0 }, { -2.0, 4, 0 }, { kNaN, 4, 0 },
                           { 3.9, 4, 3 }, { 8.0, 8, 8 }, { 20.0, 8, 8 } };
    const Stereo in = noise(8);
    for (const Case& tc : cases)
    {
        Core c;
        c.prepare(48000.0);
        c.run(noise(5, 0.5, 9)); // line now holds known frames
        std::vector<double> outL(8, 42.0), outR(8, 42.0);
        std::int32_t n = tc.frames, s1 = -1, s2 = -1;
        processEntryPoint(&c.sd, tc.frameCount, in.l.data(), &n, in.r.data(), &n, outL.data(), &s1, outR.data(), &s2);
        SCOPED_TRACE(testing::Message() << "frameCount " << tc.frameCount);
        EXPECT_EQ(s1, tc.written);
        EXPECT_EQ(s2, tc.written);
        // Regenerated with the same seed, these are the five frames in the delay line, which come
        // out first.
        const Stereo prev = noise(5, 0.5, 9);
        for (int k = 0; k < 8; ++k)
        {
            const double expected = k >= tc.written ? 42.0 : (k < 5 ? prev.l[std::size_t(k)] : in.l[std::size_t(k - 5)]);
            EXPECT_EQ(outL[std::size_t(k)], expected) << k;
        }
    }
}

TEST(CoreEntry, InPlaceBuffersGiveTheSameOutput)
{
    // All stages are in use, including mono, which combines both channels.
    auto configure = [](Core& c) {
        c.prepare(44100.0);
        c.p->setGainDisto(9.0);
        c.p->setOverSampling(true);
        c.p->setStereoWidth(2.0);
        c.p->setHighShelfGain(5.0);
        c.p->setMono(true);
    };
    Core a, b;
    configure(a);
    configure(b);
    const Stereo in = noise(3000);
    const Stereo expected = a.run(in, { 700 });
    Stereo buf = in;
    std::size_t pos = 0;
    while (pos < buf.size())
    {
        const int n = int(std::min<std::size_t>(700, buf.size() - pos));
        // Input and output pointers alias the same buffer.
        b.block(&buf.l[pos], &buf.r[pos], &buf.l[pos], &buf.r[pos], n);
        pos += std::size_t(n);
    }
    EXPECT_EQ(buf.l, expected.l);
    EXPECT_EQ(buf.r, expected.r);
}
