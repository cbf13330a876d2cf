// Shelf, crossover and saturation coefficient designs.

#include "core_harness.h"

#include <gtest/gtest.h>

#include <complex>
#include <limits>

namespace
{
using cd = std::complex<double>;

// Magnitude in dB of one normalised biquad section at w (radians/sample).
double sectionGainDb(const double* b, const double* a, double w)
{
    // Computes H = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2) at z^-1 = e^{-jw}; a holds
    // only a1 and a2, so at w = 0 this is (b0 + b1 + b2) / (1 + a1 + a2).
    const cd z1 = std::polar(1.0, -w);
    const cd num = b[0] + b[1] * z1 + b[2] * z1 * z1;
    const cd den = 1.0 + a[0] * z1 + a[1] * z1 * z1;
    return 20.0 * std::log10(std::abs(num / den));
}

struct ShelfFields
{
    double fs, lowFc, lowS, lowG, highFc, highS, highG;
};

// Sets all seven shelf fields, then redesigns; as the tests index them, the low section comes
// first in both shelfNum and shelfDen.
void designInto(Core& c, const ShelfFields& f)
{
    c.p->sampleRate = f.fs;
    c.p->LowShelfCutoff = f.lowFc;
    c.p->LowShelfSlope = f.lowS;
    c.p->LowShelfGain = f.lowG;
    c.p->HighShelfCutoff = f.highFc;
    c.p->HighShelfSlope = f.highS;
    c.p->HighShelfGain = f.highG;
    c.p->designShelves();
}
} // namespace

// Reference rows list b0, b1, b2, a1, a2 for the section's three shelfNum and two shelfDen
// entries. Gains are read at w = 0 and w = π: the low section gives +6 dB at DC and 0 dB at
// Nyquist, the high section -6 dB at Nyquist and 0 dB at DC.
TEST(ShelfDesign, DocumentedSectionsAndTheirShelfGains)
{
    Core c;
    designInto(c, { 48000, 140, 1.5, 6.0, 6000, 1.5, -6.0 });
    const double* p = c.p->shelfNum;
    const double* a = c.p->shelfDen;

    const double low[5] = { 1.00364393, -1.98226540, 0.97909173, -1.98238269, 0.98261838 };
    const double high[5] = { 0.59509462, -0.50036287, 0.22537650, -1.15765102, 0.47775927 };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(p[i], low[i], 5e-9) << "low b" << i;
        EXPECT_NEAR(p[3 + i], high[i], 5e-9) << "high b" << i;
    }
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_NEAR(a[i], low[3 + i], 5e-9) << "low a" << i + 1;
        EXPECT_NEAR(a[2 + i], high[3 + i], 5e-9) << "high a" << i + 1;
    }
    EXPECT_NEAR(sectionGainDb(p, a, 0.0), 6.0, 1e-9);                    // low shelf at 0 Hz
    EXPECT_NEAR(sectionGainDb(p, a, 3.141592653589793), 0.0, 1e-6);      // and above
    EXPECT_NEAR(sectionGainDb(p + 3, a + 2, 3.141592653589793), -6.0, 1e-9); // high shelf at Nyquist
    EXPECT_NEAR(sectionGainDb(p + 3, a + 2, 0.0), 0.0, 1e-9);
}

TEST(ShelfDesign, ZeroGainSectionsAreExactIdentities)
{
    // At the default fields and 44100 Hz this is the construction-time set.
    Core c;
    designInto(c, { 44100, 140, 1.5, 0.0, 6000, 1.5, 0.0 });
    const double num[6] = { 1, -1.9768380199309339, 0.9772313450844456,
                            1, -0.9143622928330424, 0.3931487938447597 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(c.p->shelfNum[i], num[i]) << i;

    // Extreme cutoffs and slopes, one with the high cutoff below the low, must still give
    // identities.
    const ShelfFields others[] = { { 48000, 20, 0.2, 0.0, 20000, 5.0, 0.0 },
                                   { 96000, 4000, 5.0, 0.0, 400, 0.2, 0.0 } };
    for (const ShelfFields& f : others)
    {
        designInto(c, f);
        for (int s = 0; s < 2; ++s)
        {
            // With gain 0 numerator and denominator must agree bit for bit, b0 = 1, b1 = a1, b2 =
            // a2, so each section's response is exactly 1.
            EXPECT_EQ(c.p->shelfNum[3 * s], 1.0);
            EXPECT_EQ(c.p->shelfNum[3 * s + 1], c.p->shelfDen[2 * s]);
            EXPECT_EQ(c.p->shelfNum[3 * s + 2], c.p->shelfDen[2 * s + 1]);
        }
    }
}

// 22050 Hz is Nyquist at 44100 Hz; cutoffs of 30000 and 90000 must give exactly the same six
// numerator values, so they are clamped there.
TEST(ShelfDesign, CutoffAtOrAboveNyquistIsNyquist)
{
    Core c;
    designInto(c, { 44100, 22050, 1.0, 5.0, 22050, 1.0, -5.0 });
    const std::vector<double> atNyquist(c.p->shelfNum, c.p->shelfNum + 6);
    designInto(c, { 44100, 30000, 1.0, 5.0, 90000, 1.0, -5.0 });
    EXPECT_EQ(std::vector<double>(c.p->shelfNum, c.p->shelfNum + 6), atNyquist);
    for (double v : atNyquist)
        EXPECT_TRUE(std::isfinite(v));
}

// All 8 combinations of slope, gain and rate at 20 Hz and 20000 Hz cutoffs; only finiteness is
// checked.
TEST(ShelfDesign, ExtremesOfTheParameterRangesStayFinite)
{
    Core c;
    for (double slope : { 0.2, 5.0 })
        for (double gain : { -12.0, 12.0 })
            for (double fs : { 44100.0, 192000.0 })
            {
                designInto(c, { fs, 20, slope, gain, 20000, slope, gain });
                for (int i = 0; i < 6; ++i)
                    EXPECT_TRUE(std::isfinite(c.p->shelfNum[i])) << slope << " " << gain << " " << fs;
                for (int i = 0; i < 4; ++i)
                    EXPECT_TRUE(std::isfinite(c.p->shelfDen[i]));
            }
}

// Cutoffs are fractions of Nyquist (1000 / 24000 is 1 kHz at 48 kHz). Zero and negative cutoffs
// must give exactly b = 1, -2, 1 and a = -2, 1; 1, 3 and NaN all give the design at 1.
TEST(CrossoverDesign, SectionOneForDocumentedCutoffsAndPassThroughRest)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double cutoff;
        double b[3], a[2];
        double tol;
    };
    const Case cases[] = {
        { 1000.0 / 24000.0, { 0.91158667, -1.82317334, 0.91158667 }, { -1.81534108, 0.83100559 }, 5e-9 },
        { 100.0 / 22050.0, { 0.98997601, -1.97995203, 0.98997601 }, { -1.97985154, 0.98005251 }, 5e-9 },
        { 0.0, { 1, -2, 1 }, { -2, 1 }, 0.0 },
        { -0.5, { 1, -2, 1 }, { -2, 1 }, 0.0 },
        // K = tan(pi / 2) in double precision, about 1.633e16
        { 1.0, { 3.75e-33, -7.5e-33, 3.75e-33 }, { 2.0, 1.0 }, 1e-34 },
        { 3.0, { 3.75e-33, -7.5e-33, 3.75e-33 }, { 2.0, 1.0 }, 1e-34 },
        { nan, { 3.75e-33, -7.5e-33, 3.75e-33 }, { 2.0, 1.0 }, 1e-34 },
    };
    double top[12], topDen[8];
    coder::designVarSlopeFilter(1.0, top, topDen);
    for (const Case& tc : cases)
    {
        SCOPED_TRACE(testing::Message() << "cutoff " << tc.cutoff);
        double num[12], den[8];
        // Prefilled with 9 so any coefficient slot the design leaves unwritten shows up as a
        // mismatch.
        std::fill(num, num + 12, 9.0);
        std::fill(den, den + 8, 9.0);
        coder::designVarSlopeFilter(tc.cutoff, num, den);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(num[i], tc.b[i], tc.tol) << "b" << i;
        // !(x < 1.0) is also true for NaN, so the NaN case takes this clamped branch together with
        // 1.0 and 3.0.
        if (!(tc.cutoff < 1.0))
        {
            // Clamped to 1: identical to the design at 1, poles just inside.
            EXPECT_EQ(std::vector<double>(num, num + 12), std::vector<double>(top, top + 12));
            EXPECT_EQ(std::vector<double>(den, den + 8), std::vector<double>(topDen, topDen + 8));
            EXPECT_LT(den[0], 2.0);
            EXPECT_GT(den[0], 1.999999);
            EXPECT_LT(den[1], 1.0);
            EXPECT_GT(den[1], 0.999999);
        }
        else
        {
            for (int i = 0; i < 2; ++i)
                EXPECT_NEAR(den[i], tc.a[i], tc.tol) << "a" << i + 1;
        }
        // In every case sections 1 to 3 must be pass-through: b = 1, 0, 0 and a = 0, 0.
        for (int s = 1; s < 4; ++s)
        {
            EXPECT_EQ(num[3 * s], 1.0);
            EXPECT_EQ(num[3 * s + 1], 0.0);
            EXPECT_EQ(num[3 * s + 2], 0.0);
            EXPECT_EQ(den[2 * s], 0.0);
            EXPECT_EQ(den[2 * s + 1], 0.0);
        }
    }
}

TEST(CrossoverDesign, SectionOneIsBitExact)
{
    // The r constant is one ulp below the double nearest sqrt(2) on purpose;
    // only the exact value reproduces the output bits.
    const double r = 1.414213562373095;
    ASSERT_LT(r, std::sqrt(2.0));
    for (double cutoff : { 100.0 / 22050.0, 1000.0 / 24000.0, 0.37, 0.9 })
    {
        double num[12], den[8];
        coder::designVarSlopeFilter(cutoff, num, den);
        // K is the tangent of half the cutoff in radians, e.g. 0.9 gives tan(0.45π) ≈ 6.31; the
        // grouping of each expression below is part of what is tested, since EXPECT_EQ compares
        // bits and a regrouped sum can round differently.
        const double K = std::tan((cutoff * 3.141592653589793) * 0.5);
        const double D = (K * K + r * K) + 1.0;
        EXPECT_EQ(num[0], 1.0 / D) << cutoff;
        EXPECT_EQ(num[1], -2.0 / D) << cutoff;
        EXPECT_EQ(den[0], ((K * K - 1.0) + (K * K - 1.0)) / D) << cutoff;
        EXPECT_EQ(den[1], ((K * K - r * K) + 1.0) / D) << cutoff;
    }
}

// At its cutoff a second-order Butterworth is at half power, 10 log10(0.5) ≈ -3.0103 dB; a
// high-pass passes Nyquist at 0 dB; far below the cutoff gains an octave apart differ by 20
// log10(4) ≈ 12.04 dB.
TEST(CrossoverDesign, IsAButterworthHighPass)
{
    double num[12], den[8];
    coder::designVarSlopeFilter(1000.0 / 24000.0, num, den);
    const double wc = 2.0 * 3.141592653589793 * 1000.0 / 48000.0;
    EXPECT_NEAR(sectionGainDb(num, den, wc), -3.0103, 1e-4);
    EXPECT_NEAR(sectionGainDb(num, den, 3.141592653589793), 0.0, 1e-12);
    // 12 dB per octave well below the cutoff.
    EXPECT_NEAR(sectionGainDb(num, den, wc / 16) - sectionGainDb(num, den, wc / 32), 12.04, 0.01);
}

TEST(SaturationCoefficients, DocumentedValues)
{
    struct Case
    {
        bool sat;
        double gainDisto;
        double expected[5];
        double relTol;
    };
    const Case cases[] = {
        { true, 0.0, { 0, 0.6, 0, 0.3, 0 }, 0.0 },
        { true, 5.0, { 0.5, 1.6, 9.90099e-5, 1.05, 1.394492e-4 }, 1e-6 },
        { true, 10.0, { 1, 2.6, 0.01, 1.8, 0.01 }, 1e-14 },
        { false, 0.0, { 0, 0, 0, 0, 0 }, 0.0 },
        { false, 5.0, { 0, 0, 0, 0, 0 }, 0.0 },
        { false, 10.0, { 0, 0, 0, 0, 0 }, 0.0 },
    };
    for (const Case& tc : cases)
    {
        Core c;
        c.p->Sat = tc.sat;
        c.p->GainDisto = tc.gainDisto;
        c.p->calculateWetMix();
        // The tolerance is relTol times |expected|, so expected zeros must come out exactly 0;
        // with Sat off all five values must be 0 whatever the amount.
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(c.p->wetMix[i], tc.expected[i], tc.relTol * std::fabs(tc.expected[i]))
                << "sat " << tc.sat << " amount " << tc.gainDisto << " index " << i;
    }
}
