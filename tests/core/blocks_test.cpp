// The stateful building blocks on their own: biquad cascades, the latency
// line and the half-band resamplers.

#include "core_harness.h"

#include <gtest/gtest.h>

namespace
{
// Branch coefficients as published for the resamplers.
const double kT0[6] = { 0.020932205406291857, 0.1699282189266681, 0.3929746668561945,
                        0.612848574587957, 0.7979981647508709, 0.9593376683129949 };
// kT0 and kT1 belong to the interpolator: a unit impulse must come out as product(kT0) at output
// frame 0 and product(kT1) at frame 1.
const double kT1[5] = { 0.08047210236776325, 0.2778427089319023, 0.5064778113874673,
                        0.7098635215471036, 0.8797762671179861 };
// kT2 belongs to the decimator, whose first output is half of product(kT2) times the first input,
// and whose branch0Coeffs[6] must still equal kT2[6] after a reset.
const double kT2[7] = { 0.019093374691637747, 0.15585753343199277, 0.3629298608102839,
                        0.5671019951111965, 0.7308479266931065, 0.8508311046118374, 0.940705219665783 };

template <int N>
double product(const double (&t)[N], double start = 1.0)
{
    double p = start;
    for (double v : t)
        p *= v;
    return p;
}

// Sets the block to n frames and copies l[from..from+n) into channel 0 and r into channel 1;
// nothing checks that from + n fits either vector.
void fill(Block& b, const std::vector<double>& l, const std::vector<double>& r, std::size_t from, int n)
{
    b.set_size(n);
    for (int k = 0; k < n; ++k)
    {
        b.channel(0)[k] = l[from + k];
        b.channel(1)[k] = r[from + k];
    }
}

void fill(Block2x& b, const std::vector<double>& l, const std::vector<double>& r, std::size_t from, int n)
{
    b.set_size(n);
    for (int k = 0; k < n; ++k)
    {
        b.channel(0)[k] = l[from + k];
        b.channel(1)[k] = r[from + k];
    }
}

// Heap-held so the tests keep little on the stack.
struct Scratch
{
    std::unique_ptr<Block> in = std::make_unique<Block>(), out = std::make_unique<Block>();
    // work is the scratch block passed third to both resamplers' step calls; one instance serves
    // interpolator and decimator in turn.
    std::unique_ptr<Block2x> in2 = std::make_unique<Block2x>(), out2 = std::make_unique<Block2x>(),
                             work = std::make_unique<Block2x>();
};
} // namespace

// Each run is 4096 frames so the cascade settles and only the last frame is read: at DC the +6 dB
// low shelf should give 10^(6/20) ≈ 1.995, and at Nyquist the -6 dB high shelf should give
// magnitude 10^(-6/20) ≈ 0.501.
TEST(BiquadCascade, ShelfSectionsReachTheirDesignedGains)
{
    Core c;
    c.p->sampleRate = 48000.0;
    c.p->LowShelfGain = 6.0;
    c.p->HighShelfGain = 0.0;
    c.p->designShelves();
    Scratch s;
    BiquadCascade<2> f;

    // DC through the +6 dB low shelf.
    const std::vector<double> ones(4096, 1.0), alt = [] {
        std::vector<double> v(4096);
        for (std::size_t k = 0; k < v.size(); ++k)
            v[k] = (k % 2) ? -1.0 : 1.0;
        return v;
    }();
    fill(*s.in, ones, ones, 0, 4096);
    f.step(c.p->shelfNum, c.p->shelfDen, *s.in, *s.out);
    EXPECT_NEAR(s.out->channel(0)[4095], std::pow(10.0, 6.0 / 20.0), 1e-6);
    EXPECT_NEAR(s.out->channel(1)[4095], std::pow(10.0, 6.0 / 20.0), 1e-6);

    // Nyquist through the -6 dB high shelf.
    c.p->LowShelfGain = 0.0;
    c.p->HighShelfGain = -6.0;
    c.p->designShelves();
    // Clears the states the DC run settled into, so the alternating run starts from zero history
    // as the first run did.
    f.resetStates();
    fill(*s.in, alt, alt, 0, 4096);
    f.step(c.p->shelfNum, c.p->shelfDen, *s.in, *s.out);
    // fabs keeps only the magnitude, which is what the shelf gain sets; the sign at frame 4095
    // depends on the input being -1 there and on the shelf's phase at Nyquist.
    EXPECT_NEAR(std::fabs(s.out->channel(0)[4095]), std::pow(10.0, -6.0 / 20.0), 1e-6);
}

// 500/24000 is 500 Hz at 48 kHz as a fraction of Nyquist. Each channel owns 8 states, two per
// section of the 4-section cascade, so indices 2..7 belong to sections 1..3, which the design
// makes pass-through and which must therefore never move.
TEST(BiquadCascade, CrossoverPassThroughSectionsKeepZeroStates)
{
    double num[12], den[8];
    coder::designVarSlopeFilter(500.0 / 24000.0, num, den);
    Scratch s;
    BiquadCascade<4> f;
    const Stereo in = noise(3000);
    fill(*s.in, in.l, in.r, 0, 3000);
    f.step(num, den, *s.in, *s.out);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 2; i < 8; ++i)
            EXPECT_EQ(f.filterStates[ch * 8 + i], 0.0) << "channel " << ch << " state " << i;
    // State 0 of channel 0 must have moved, showing section 0 really ran on the noise.
    EXPECT_NE(f.filterStates[0], 0.0);
}

TEST(SampleDelay, LongBlockLeavesItsLastFiveFramesInOrder)
{
    Scratch s;
    SampleDelay d;
    const Stereo in = noise(9);
    fill(*s.in, in.l, in.r, 0, 3);
    d.step(*s.in, *s.out); // position moves to 3
    ASSERT_EQ(d.delayIndex, 3);
    // This 6-frame block is longer than the 5-frame line: afterwards the line must hold input
    // frames 4..8 in order from slot 0 and the index must be 0, not (3 + 6) mod 5 = 4.
    fill(*s.in, in.l, in.r, 3, 6);
    d.step(*s.in, *s.out);
    EXPECT_EQ(d.delayIndex, 0);
    for (int j = 0; j < 5; ++j)
    {
        // Left channel occupies slots 0..4, right channel slots 5..9.
        EXPECT_EQ(d.delayLine[j], in.l[4 + j]);
        EXPECT_EQ(d.delayLine[5 + j], in.r[4 + j]);
    }
    // Output of the second block: 2 zeros left from set-up, then frames 0..3.
    const double expected[6] = { 0, 0, in.l[0], in.l[1], in.l[2], in.l[3] };
    // Output frame k of the second block is input frame 3 + k - 5, so k = 2 gives frame 0 and k =
    // 5 gives frame 3.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(s.out->channel(0)[k], expected[k]) << k;
}

// A 3-frame block yields 6 output frames; with a unit impulse on the left only, the right channel
// must stay exactly 0 at every frame.
TEST(HalfbandInterpolator, ImpulseResponseIsTheBranchProducts)
{
    Scratch s;
    coder::dsp::IIRHalfbandInterpolator up;
    std::vector<double> l(3, 0.0), r(3, 0.0);
    l[0] = 1.0;
    fill(*s.in, l, r, 0, 3);
    up.step(*s.in, *s.out2, *s.work);
    ASSERT_EQ(s.out2->frames(), 6);
    EXPECT_EQ(s.out2->channel(0)[0], product(kT0));
    EXPECT_EQ(s.out2->channel(0)[1], product(kT1));
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(s.out2->channel(1)[k], 0.0) << k;
}

TEST(HalfbandDecimator, FirstFrameIsHalfTheBranchProduct)
{
    Scratch s;
    coder::dsp::IIRHalfbandDecimator down;
    std::vector<double> l(4, 0.0), r(4, 0.0);
    l[0] = 1.0;
    r[0] = -0.75;
    l[1] = r[1] = 0.3; // odd phase only reaches the output one frame later
    fill(*s.in2, l, r, 0, 4);
    down.step(*s.in2, *s.out, *s.work);
    ASSERT_EQ(s.out->frames(), 2);
    // The 0.0 term is the other branch's share of output frame 0, still zero there; the sum is
    // halved, so the left output is product(kT2) / 2.
    EXPECT_EQ(s.out->channel(0)[0], (product(kT2, 1.0) + 0.0) * 0.5);
    EXPECT_EQ(s.out->channel(1)[0], (product(kT2, -0.75) + 0.0) * 0.5);
}

// Interpolating 4096 ones gives 8192 frames, decimating 4096 ones gives 2048, and 8192 alternating
// frames decimate to 4096; each check reads only frames well after the start-up transient.
TEST(Halfband, ConstantPassesAndAlternatingIsRemoved)
{
    Scratch s;
    coder::dsp::IIRHalfbandInterpolator up;
    coder::dsp::IIRHalfbandDecimator down;
    const std::vector<double> ones(4096, 1.0);
    std::vector<double> alt(8192);
    for (std::size_t k = 0; k < alt.size(); ++k)
        alt[k] = (k % 2) ? -1.0 : 1.0;

    fill(*s.in, ones, ones, 0, 4096);
    up.step(*s.in, *s.out2, *s.work);
    for (int k = 8000; k < 8192; ++k)
        ASSERT_NEAR(s.out2->channel(0)[k], 1.0, 1e-9) << k;

    fill(*s.in2, ones, ones, 0, 4096);
    down.step(*s.in2, *s.out, *s.work);
    EXPECT_NEAR(s.out->channel(1)[2047], 1.0, 1e-9);

    down.resetStates();
    fill(*s.in2, alt, alt, 0, 8192);
    down.step(*s.in2, *s.out, *s.work);
    // An alternation at the double rate lies at that rate's Nyquist, so from frame 3000 on the
    // decimated output must be 0 to within 1e-9.
    for (int k = 3000; k < 4096; ++k)
        ASSERT_NEAR(s.out->channel(0)[k], 0.0, 1e-9) << k;
}

// Each split adds up to 4104 frames (1 + 7 + 4096, 4096 + 7 + 1, 2 + 0 + 3 + 5 + 4094), one with a
// 0-frame call; fresh resamplers fed that way must give exactly the reference bits, so state
// carried between calls must behave as state within one call.
TEST(Halfband, SplitCallsEqualOneJoinedCall)
{
    const std::vector<std::vector<int>> splits = { { 1, 7, 4096 }, { 4096, 7, 1 }, { 2, 0, 3, 5, 4094 } };
    const Stereo in = noise(4104, 0.9, 3);
    Scratch s;

    coder::dsp::IIRHalfbandInterpolator upJoined;
    coder::dsp::IIRHalfbandDecimator downJoined;
    std::vector<double> refUpL, refDownL, refDownR;
    std::size_t pos = 0;
    for (int n : { 4096, 8 }) // reference: as few calls as the capacity allows
    {
        fill(*s.in, in.l, in.r, pos, n);
        upJoined.step(*s.in, *s.out2, *s.work);
        // n input frames give 2n interpolated frames, which go straight into the decimator and
        // come back as n frames.
        refUpL.insert(refUpL.end(), s.out2->channel(0), s.out2->channel(0) + 2 * n);
        downJoined.step(*s.out2, *s.out, *s.work);
        refDownL.insert(refDownL.end(), s.out->channel(0), s.out->channel(0) + n);
        refDownR.insert(refDownR.end(), s.out->channel(1), s.out->channel(1) + n);
        pos += std::size_t(n);
    }

    for (const auto& sizes : splits)
    {
        coder::dsp::IIRHalfbandInterpolator up;
        coder::dsp::IIRHalfbandDecimator down;
        std::vector<double> upL, downL, downR;
        pos = 0;
        for (int n : sizes)
        {
            fill(*s.in, in.l, in.r, pos, n);
            up.step(*s.in, *s.out2, *s.work);
            upL.insert(upL.end(), s.out2->channel(0), s.out2->channel(0) + 2 * n);
            down.step(*s.out2, *s.out, *s.work);
            downL.insert(downL.end(), s.out->channel(0), s.out->channel(0) + n);
            downR.insert(downR.end(), s.out->channel(1), s.out->channel(1) + n);
            pos += std::size_t(n);
        }
        ASSERT_EQ(pos, in.size());
        EXPECT_EQ(upL, refUpL);
        EXPECT_EQ(downL, refDownL);
        EXPECT_EQ(downR, refDownR);
    }
}

// 50 frames run first so the states are nonzero, which the ASSERT on branch1Delay[0] checks; the
// copies then show that a 0-frame call writes 0 frames and changes no state bit.
TEST(Halfband, EmptyCallAndResetTouchOnlyWhatTheyShould)
{
    Scratch s;
    coder::dsp::IIRHalfbandInterpolator up;
    coder::dsp::IIRHalfbandDecimator down;
    const Stereo in = noise(50);
    fill(*s.in, in.l, in.r, 0, 50);
    up.step(*s.in, *s.out2, *s.work);
    down.step(*s.out2, *s.out, *s.work);
    ASSERT_NE(down.branch1Delay[0], 0.0);

    const coder::dsp::IIRHalfbandInterpolator upBefore = up;
    const coder::dsp::IIRHalfbandDecimator downBefore = down;
    s.in->set_size(0);
    up.step(*s.in, *s.out2, *s.work);
    EXPECT_EQ(s.out2->frames(), 0);
    s.in2->set_size(0);
    down.step(*s.in2, *s.out, *s.work);
    EXPECT_EQ(s.out->frames(), 0);
    // a and b bind to arrays by reference, so sizeof a covers the whole array; memcmp compares
    // bits, so even 0.0 turning into -0.0 would fail.
    auto same = [](const auto& a, const auto& b) { return std::memcmp(a, b, sizeof a) == 0; };
    EXPECT_TRUE(same(up.branch0States, upBefore.branch0States));
    EXPECT_TRUE(same(up.branch1States, upBefore.branch1States));
    EXPECT_TRUE(same(down.branch0States, downBefore.branch0States));
    EXPECT_TRUE(same(down.branch1States, downBefore.branch1States));
    EXPECT_TRUE(same(down.branch1Delay, downBefore.branch1Delay));

    // Reset must zero the states and branch1Delay, keep the coefficients at the kT0 and kT2 values
    // and leave lifecycleState at 1.
    up.resetStates();
    down.resetStates();
    for (double v : up.branch0States)
        EXPECT_EQ(v, 0.0);
    for (double v : down.branch1States)
        EXPECT_EQ(v, 0.0);
    EXPECT_EQ(down.branch1Delay[0], 0.0);
    EXPECT_EQ(down.branch1Delay[1], 0.0);
    EXPECT_EQ(up.branch0Coeffs[5], kT0[5]);
    EXPECT_EQ(down.branch0Coeffs[6], kT2[6]);
    EXPECT_EQ(up.lifecycleState, 1);
}
