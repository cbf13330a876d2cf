// Construction, set-up, release, reset and the setter hand-off of the core.

#include "core_harness.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Expected shelf numerator right after construction, three values per section with the low shelf
// first. Entries 1, 2, 4 and 5 equal the four denominator values below.
const double kInitialShelfNum[6] = { 1, -1.9768380199309339, 0.9772313450844456,
                                     1, -0.9143622928330424, 0.3931487938447597 };
// Shelf denominator, two values per section, low shelf then high shelf, in the order the core
// stores them.
const double kInitialShelfDen[4] = { -1.9768380199309339, 0.9772313450844456,
                                     -0.9143622928330424, 0.3931487938447597 };

// Checks crossover sections two to four, stored as three numerator and two denominator values per
// section. Each must read 1, 0, 0 over 0, 0, so it passes its input unchanged and only the first
// section shapes the signal.
void expectPassThroughSections(const derivedAudioPlugin& p)
{
    // s starts at 1 to skip the designed first section; the message shows the section number
    // counted from one.
    for (int s = 1; s < 4; ++s)
    {
        EXPECT_EQ(p.crossoverNum[3 * s], 1.0) << "section " << s + 1;
        EXPECT_EQ(p.crossoverNum[3 * s + 1], 0.0);
        EXPECT_EQ(p.crossoverNum[3 * s + 2], 0.0);
        EXPECT_EQ(p.crossoverDen[2 * s], 0.0);
        EXPECT_EQ(p.crossoverDen[2 * s + 1], 0.0);
    }
}
} // namespace

// Walks the start-up order: prepareStateBlock on raw storage, getPluginInstance to build the core
// there, then completeSetup. Construction alone must leave the core and every stage at state 0.
TEST(CoreLifecycle, PreparedStorageThenConstructionDefaults)
{
    auto storage = std::make_unique<Tarvik_Ambrivel_EQv6_0PersistentData>();
    Tarvik_Ambrivel_EQv6_0StackData sd;
    storage->pluginCreated = true; // left over: prepareStateBlock must clear it
    prepareStateBlock(&sd, storage.get());
    // prepareStateBlock links the stack data to the persistent block; getPluginInstance then
    // builds the core inside that block.
    ASSERT_EQ(sd.pd, storage.get());
    EXPECT_FALSE(storage->pluginCreated);
    EXPECT_TRUE(storage->plugin.isDeleted);
    EXPECT_TRUE(storage->plugin.shelfFilter.isDeleted);
    EXPECT_TRUE(storage->plugin.halfbandDecimator.isDeleted);

    // The first call builds the core inside storage and sets pluginCreated, which lets a later
    // call return the same object untouched.
    derivedAudioPlugin* p = getPluginInstance(&sd);
    ASSERT_EQ(p, &storage->plugin);
    EXPECT_TRUE(storage->pluginCreated);
    EXPECT_FALSE(p->isDeleted);
    EXPECT_EQ(p->lifecycleState, 0);
    EXPECT_EQ(p->sampleRate, 44100.0);
    EXPECT_EQ(p->latencySamples, 0);
    EXPECT_FALSE(p->tunablePropertyChanged);

    // Defaults equal the host parameters' defaults.
    EXPECT_EQ(p->LowShelfCutoff, 140.0);
    EXPECT_EQ(p->LowShelfSlope, 1.5);
    EXPECT_EQ(p->LowShelfGain, 0.0);
    EXPECT_EQ(p->HighShelfCutoff, 6000.0);
    EXPECT_EQ(p->HighShelfSlope, 1.5);
    EXPECT_EQ(p->HighShelfGain, 0.0);
    EXPECT_FALSE(p->Bypass);
    EXPECT_EQ(p->Volume, 0.0);
    EXPECT_EQ(p->Input, 0.0);
    EXPECT_FALSE(p->Mono);
    EXPECT_EQ(p->GainDisto, 0.0);
    EXPECT_EQ(p->StereoWidth, 0.0);
    EXPECT_EQ(p->FCross, 100.0);
    EXPECT_FALSE(p->overSampling);
    EXPECT_TRUE(p->Sat);
    EXPECT_EQ(p->osMixCurrent, 0.0);
    EXPECT_EQ(p->osMixTarget, 0.0);
    EXPECT_EQ(p->osMixStep, 0.0);

    // These are the saturation coefficients for amount 0. With d = 0, w1 = 0.6 and w3 = 0.3, and
    // both power terms give (1 - 1) * 0.01 / 9999 = 0.
    const double wet[5] = { 0, 0.6, 0, 0.3, 0 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(p->wetMix[i], wet[i]) << i;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(p->shelfNum[i], kInitialShelfNum[i]) << i;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p->shelfDen[i], kInitialShelfDen[i]) << i;
    EXPECT_FALSE(p->shelfRedesignPending);

    // Crossover for 100 Hz at 44100 Hz.
    const double xb[3] = { 0.98997601, -1.97995203, 0.98997601 };
    const double xa[2] = { -1.97985154, 0.98005251 };
    // Tolerance 5e-9 covers the eight decimals the expected values are rounded to.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(p->crossoverNum[i], xb[i], 5e-9) << i;
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(p->crossoverDen[i], xa[i], 5e-9) << i;
    expectPassThroughSections(*p);

    // Every stage starts at state 0; a stage is set up only when a block first needs it.
    for (std::int32_t state : { p->shelfFilter.lifecycleState, p->crossoverFilter.lifecycleState,
                                p->halfbandInterpolator.lifecycleState, p->halfbandDecimator.lifecycleState,
                                p->latencyDelay.lifecycleState })
        EXPECT_EQ(state, 0);
    EXPECT_FALSE(p->crossoverFilter.isDeleted);
    EXPECT_FALSE(p->halfbandInterpolator.isDeleted);

    // completeSetup moves the core to state 1 without raising the tunable flag, so the first block
    // sees no pending change.
    completeSetup(p);
    EXPECT_EQ(p->lifecycleState, 1);
    EXPECT_FALSE(p->tunablePropertyChanged);
}

TEST(CoreLifecycle, SecondGetPluginInstanceChangesNothing)
{
    Core c;
    c.prepare(48000.0);
    c.p->setLowShelfGain(3.0);
    c.p->setFCross(2000.0);
    c.p->setGainDisto(4.0);
    // sync applies the pending shelf, crossover and saturation changes, so the snapshot below
    // holds designed values rather than defaults.
    c.sync();
    c.p->setVolume(-2.0); // tunable flag raised, left unconsumed

    const derivedAudioPlugin& p = *c.p;
    const std::vector<double> before = { p.LowShelfGain, p.FCross, p.GainDisto, p.Volume, p.sampleRate,
                                         p.shelfNum[0], p.shelfNum[4], p.crossoverNum[0], p.crossoverDen[1],
                                         p.wetMix[0], p.wetMix[2] };
    // pluginCreated is already set, so the call must return the existing core as it is. Rebuilding
    // it would bring back the 44100 Hz defaults seen in the first test.
    EXPECT_EQ(getPluginInstance(&c.sd), c.p);
    const std::vector<double> after = { p.LowShelfGain, p.FCross, p.GainDisto, p.Volume, p.sampleRate,
                                        p.shelfNum[0], p.shelfNum[4], p.crossoverNum[0], p.crossoverDen[1],
                                        p.wetMix[0], p.wetMix[2] };
    EXPECT_EQ(before, after);
    EXPECT_EQ(p.lifecycleState, 1);
    // The latency set by prepare survives too, and the raised flag is not consumed by the call.
    EXPECT_EQ(p.latencySamples, 5);
    EXPECT_TRUE(p.tunablePropertyChanged);
}

TEST(CoreLifecycle, ReleaseMarksOnlyWhatWasSetUpAndIsIdempotent)
{
    Core c;
    c.prepare(48000.0);
    c.p->setGainDisto(5.0);
    c.p->setOverSampling(true);
    c.run(noise(300)); // delay, shelves and resamplers set up; crossover never ran

    // releaseCore moves the core, and every stage that reached state 1, to state 2. The crossover
    // is still at 0 and stays there, since width kept its default of 0, which is not above the 0.1
    // threshold.
    releaseCore(&c.sd);
    const derivedAudioPlugin& p = *c.p;
    EXPECT_TRUE(p.isDeleted);
    EXPECT_EQ(p.lifecycleState, 2);
    EXPECT_EQ(p.latencyDelay.lifecycleState, 2);
    EXPECT_EQ(p.shelfFilter.lifecycleState, 2);
    EXPECT_EQ(p.halfbandInterpolator.lifecycleState, 2);
    EXPECT_EQ(p.halfbandDecimator.lifecycleState, 2);
    EXPECT_EQ(p.crossoverFilter.lifecycleState, 0);
    EXPECT_TRUE(p.crossoverFilter.isDeleted);
    EXPECT_TRUE(p.shelfFilter.isDeleted);

    // A second release must change nothing, checked by comparing full snapshots.
    const StateSnapshot once(p);
    releaseCore(&c.sd);
    EXPECT_TRUE(StateSnapshot(p) == once);
    EXPECT_EQ(p.lifecycleState, 2);
}

TEST(CoreLifecycle, BlockOnACoreNobodySetUpSetsUpAndResets)
{
    // Core(false) leaves the core unset at state 0, so no set-up call has been made.
    Core c(false);
    ASSERT_EQ(c.p->lifecycleState, 0);
    const Stereo in = noise(20);
    // The first block sets the core up and resets it. The delay line starts empty, so the first
    // five output frames are 0.
    const Stereo out = c.run(in);
    EXPECT_EQ(c.p->lifecycleState, 1);
    EXPECT_EQ(c.p->latencySamples, 5);
    for (std::size_t k = 0; k < in.size(); ++k)
    {
        EXPECT_EQ(out.l[k], k < 5 ? 0.0 : in.l[k - 5]) << k;
        EXPECT_EQ(out.r[k], k < 5 ? 0.0 : in.r[k - 5]) << k;
    }
}

// ---- reset ------------------------------------------------------------------

TEST(CoreReset, RedesignsForTheNewRateOverridingPendingWork)
{
    Core c;
    // Left pending at 44100 Hz; the reset at 48000 Hz must win for both sets.
    c.p->setLowShelfGain(6.0);
    c.p->setHighShelfGain(-6.0);
    c.p->setFCross(1000.0);
    // The rate is written directly, so only resetImpl can pick up 48000 Hz; the setters above
    // recorded their work at 44100 Hz.
    c.p->sampleRate = 48000.0;
    c.p->resetImpl();

    const derivedAudioPlugin& p = *c.p;
    EXPECT_EQ(p.latencySamples, 5);
    EXPECT_FALSE(p.shelfRedesignPending);
    // Five values per shelf: three numerator values, then two denominator values. The low shelf is
    // section 0 of the stored arrays and the high shelf section 1.
    const double low[5] = { 1.00364393, -1.98226540, 0.97909173, -1.98238269, 0.98261838 };
    const double high[5] = { 0.59509462, -0.50036287, 0.22537650, -1.15765102, 0.47775927 };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(p.shelfNum[i], low[i], 5e-9);
        EXPECT_NEAR(p.shelfNum[3 + i], high[i], 5e-9);
    }
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_NEAR(p.shelfDen[i], low[3 + i], 5e-9);
        EXPECT_NEAR(p.shelfDen[2 + i], high[3 + i], 5e-9);
    }
    // The first crossover section is the 1000 Hz design at 48000 Hz; the other sections must still
    // pass their input through.
    const double xover[5] = { 0.91158667, -1.82317334, 0.91158667, -1.81534108, 0.83100559 };
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(p.crossoverNum[i], xover[i], 5e-9);
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(p.crossoverDen[i], xover[3 + i], 5e-9);
    expectPassThroughSections(p);
}

TEST(CoreReset, CrossfadeStartsSettled)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        bool sat;
        double gainDisto;
        bool overSampling;
        double expected;
    };
    // Reset settles the crossfade at 1 only when saturation is on, the amount is non-zero and
    // oversampling is requested. A NaN amount counts as non-zero. Every other case settles at 0.
    const Case cases[] = {
        { false, 0.0, false, 0.0 }, // defaults
        { true, 3.0, true, 1.0 },   { true, nan, true, 1.0 },  { true, 0.0, true, 0.0 },
        { false, 3.0, true, 0.0 },  { true, 3.0, false, 0.0 },
    };
    for (const Case& tc : cases)
    {
        Core c;
        c.p->setSat(tc.sat);
        c.p->setGainDisto(tc.gainDisto);
        c.p->setOverSampling(tc.overSampling); // leaves a pending step the reset overrides
        c.prepare(48000.0);
        SCOPED_TRACE(testing::Message() << "sat " << tc.sat << " amount " << tc.gainDisto << " os "
                                        << tc.overSampling);
        // Current equal to target with a zero step means no fade runs on the first block.
        EXPECT_EQ(c.p->osMixCurrent, tc.expected);
        EXPECT_EQ(c.p->osMixTarget, tc.expected);
        EXPECT_EQ(c.p->osMixStep, 0.0);
    }
}

TEST(CoreReset, NextBlockMatchesAFreshCoreAndUnusedPartsStayUnset)
{
    // Both cores get identical settings and a prepare. Any difference after the second prepare of
    // used can only come from state kept from its 3000-frame run.
    auto configure = [](Core& c) {
        c.p->setLowShelfGain(4.0);
        c.p->setHighShelfGain(-3.0);
        c.p->setGainDisto(7.0);
        c.p->setOverSampling(true);
        c.p->setStereoWidth(1.5);
        c.p->setFCross(800.0);
        c.prepare(48000.0);
    };
    Core used, fresh;
    configure(used);
    configure(fresh);
    used.run(noise(3000, 0.8, 7));
    // This prepare must clear every filter, delay and resampler state built up by the run above.
    used.prepare(48000.0);

    const Stereo in = noise(700, 0.8, 9);
    const Stereo a = used.run(in, { 256 });
    const Stereo b = fresh.run(in, { 256 });
    EXPECT_EQ(a.l, b.l);
    EXPECT_EQ(a.r, b.r);

    // prepare alone sets up none of the stages; each one reaches state 1 only when a block first
    // uses it.
    Core idle;
    idle.prepare(48000.0);
    EXPECT_EQ(idle.p->shelfFilter.lifecycleState, 0);
    EXPECT_EQ(idle.p->crossoverFilter.lifecycleState, 0);
    EXPECT_EQ(idle.p->halfbandInterpolator.lifecycleState, 0);
    EXPECT_EQ(idle.p->latencyDelay.lifecycleState, 0);
}

// ---- setters and the hand-off to the audio side ------------------------------

TEST(CoreParameters, TunableFlagOnlyOnceSetUpAndConsumedByABlock)
{
    // Before completeSetup a setter stores the value but raises no flag. After it, the setter
    // raises tunablePropertyChanged and the next sync clears it.
    Core c(false);
    c.p->setVolume(3.0);
    EXPECT_EQ(c.p->Volume, 3.0);
    EXPECT_FALSE(c.p->tunablePropertyChanged);
    completeSetup(c.p);
    c.p->setMono(true);
    EXPECT_TRUE(c.p->Mono);
    EXPECT_TRUE(c.p->tunablePropertyChanged);
    c.sync();
    EXPECT_FALSE(c.p->tunablePropertyChanged);
}

TEST(CoreParameters, ShelfChangeWaitsForTheNextBlock)
{
    Core c;
    c.prepare(48000.0);
    // The shelf setter only marks a redesign; the coefficients keep their old values until sync.
    const std::vector<double> before(c.p->shelfNum, c.p->shelfNum + 6);
    c.p->setLowShelfGain(6.0);
    EXPECT_TRUE(c.p->shelfRedesignPending);
    EXPECT_EQ(std::vector<double>(c.p->shelfNum, c.p->shelfNum + 6), before);

    c.sync();
    EXPECT_FALSE(c.p->shelfRedesignPending);
    // These are the 6 dB low-shelf values at 48000 Hz, the same ones the reset test expects.
    EXPECT_NEAR(c.p->shelfNum[0], 1.00364393, 5e-9);
    EXPECT_NEAR(c.p->shelfDen[1], 0.98261838, 5e-9);
}

TEST(CoreParameters, CrossoverUsesTheSampleRateOfTheSetterCall)
{
    Core c;
    c.p->setFCross(1000.0);          // normalised against 44100 Hz here
    c.p->sampleRate = 48000.0;       // rate changes before the audio side applies it
    c.sync();
    double num[12], den[8];
    // The expected design uses 1000 / 22050, the cutoff normalised to half of 44100 Hz. Exact
    // equality shows that the later 48000 Hz rate was not used.
    coder::designVarSlopeFilter(1000.0 / 22050.0, num, den);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(c.p->crossoverNum[i], num[i]) << i;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(c.p->crossoverDen[i], den[i]) << i;
}

TEST(CoreParameters, OverSamplingSwitchSetsTargetAndStep)
{
    Core c;
    c.prepare(48000.0);
    c.p->setGainDisto(5.0);
    // Switching on sets the target to 1 and the step to 1 / 256 = 0.00390625, so a fade from 0
    // takes 256 frames.
    c.p->setOverSampling(true);
    c.sync();
    EXPECT_EQ(c.p->osMixTarget, 1.0);
    EXPECT_EQ(c.p->osMixStep, 0.00390625);

    c.run(noise(128));
    // 128 frames at 1 / 256 each leave the weight at 0.5.
    ASSERT_EQ(c.p->osMixCurrent, 0.5);
    c.p->setOverSampling(false);
    c.sync();
    EXPECT_EQ(c.p->osMixTarget, 0.0);
    // The step is (target - current) / 256. Here (0 - 0.5) / 256 = -0.001953125, so the fade back
    // also lasts 256 frames from wherever it starts.
    EXPECT_EQ(c.p->osMixStep, -0.001953125);

    // Whatever the saturation switch says.
    Core off;
    // Unlike reset, the setter takes the target from the oversampling switch alone.
    off.prepare(48000.0);
    off.p->setSat(false);
    off.p->setOverSampling(true);
    off.sync();
    EXPECT_EQ(off.p->osMixTarget, 1.0);
    EXPECT_EQ(off.p->osMixStep, 0.00390625);
}

TEST(CoreParameters, SaturationCoefficientsFollowSwitchAndAmount)
{
    Core c;
    c.prepare(48000.0);
    c.p->setSat(false);
    c.sync();
    c.p->setGainDisto(10.0);
    c.sync();
    // With the switch off every coefficient is 0, whatever the amount.
    for (double w : c.p->wetMix)
        EXPECT_EQ(w, 0.0);
    c.p->setSat(true);
    c.sync();
    // Amount 10 gives d = 1: w0 = 1, w1 = 2 + 0.6, w2 = 9999 * 0.01 / 9999 = 0.01, w3 = 1.5 + 0.3
    // and w4 = 4999 * 0.01 / 4999 = 0.01.
    const double expected[5] = { 1.0, 2.6, 0.01, 1.8, 0.01 };
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(c.p->wetMix[i], expected[i], 1e-15) << i;
}
