/*
 * Derives the coefficient sets the processing stages read: two shelving biquads, the crossover
 * high-pass and the five wetMix weights. designShelves writes the low shelf into shelfNum[0..2]
 * and shelfDen[0..1] and the high shelf into the next three and two slots, which is the
 * two-section layout the cascade reads. Denominators are stored normalised and without their
 * leading 1, as a1 a2 per section.
 */
#include "Tarvik_Ambrivel_EQv6_0Core.h"

#include <cmath>

namespace
{
constexpr double kPi = 3.141592653589793;

// Shelf-slope shelving biquad, normalised by a0. The operation order is
// part of the result (bit-exact output), keep the brackets as they are.
void designShelfSection(bool highShelf, double fc, double slope, double gainDb, double fs,
                        double* b, double* a) noexcept
{
    // With gainDb 0, A is exactly 1 and each shelf's numerator equals its denominator (low shelf:
    // b0 = 1, b1 = a1 = -4 cs / a0, b2 = a2 = (2 - k) / a0), so the section passes the signal
    // through.
    const double A = std::pow(10.0, gainDb / 40.0);
    double ratio = fc / (fs * 0.5);
    // The negated test also catches NaN. A cutoff at or above Nyquist, e.g. 30000 Hz at 44100 Hz,
    // becomes ratio 1, so w0 = pi and alpha is near zero.
    if (!(ratio < 1.0))
        ratio = 1.0;
    const double w0 = ratio * kPi;
    const double sn = std::sin(w0);
    const double cs = std::cos(w0);
    const double alpha = std::sqrt((1.0 / slope - 1.0) * (1.0 / A + A) + 2.0) * (sn * 0.5);
    const double k = (std::sqrt(A) + std::sqrt(A)) * alpha;

    if (!highShelf)
    {
        const double a0 = ((A + 1.0) + cs * (A - 1.0)) + k;
        b[0] = (((A + 1.0) - cs * (A - 1.0)) + k) * A / a0;
        b[1] = ((A - 1.0) - cs * (A + 1.0)) * (A + A) / a0;
        b[2] = (((A + 1.0) - cs * (A - 1.0)) - k) * A / a0;
        a[0] = (cs * (A + 1.0) + (A - 1.0)) * -2.0 / a0;
        a[1] = (((A + 1.0) + cs * (A - 1.0)) - k) / a0;
    }
    else
    {
        const double a0 = ((A + 1.0) - cs * (A - 1.0)) + k;
        b[0] = ((cs * (A - 1.0) + (A + 1.0)) + k) * A / a0;
        b[1] = (A * -2.0) * ((A - 1.0) + (A + 1.0) * cs) / a0;
        b[2] = A * ((cs * (A - 1.0) + (A + 1.0)) - k) / a0;
        a[0] = 2.0 * ((A - 1.0) - (A + 1.0) * cs) / a0;
        a[1] = (((A + 1.0) - cs * (A - 1.0)) - k) / a0;
    }
}
} // namespace

void derivedAudioPlugin::designShelves() noexcept
{
    const auto relaxed = std::memory_order_relaxed;
    designShelfSection(false, LowShelfCutoff.load(relaxed), LowShelfSlope.load(relaxed),
                       LowShelfGain.load(relaxed), sampleRate, shelfNum, shelfDen);
    designShelfSection(true, HighShelfCutoff.load(relaxed), HighShelfSlope.load(relaxed),
                       HighShelfGain.load(relaxed), sampleRate, shelfNum + 3, shelfDen + 2);
}

void derivedAudioPlugin::calculateWetMix() noexcept
{
    if (!Sat.load(std::memory_order_relaxed))
    {
        for (double& w : wetMix)
            w = 0.0;
        return;
    }
    // GainDisto 0 gives d = 0 and the weights {0, 0.6, 0, 0.3, 0}, the member's initial values.
    // GainDisto 10 gives d = 1 and {1, 2.6, 0.01, 1.8, 0.01}.
    const double d = GainDisto.load(std::memory_order_relaxed) / 10.0;
    wetMix[0] = d;
    wetMix[1] = (d + d) + 0.6;
    wetMix[2] = ((std::pow(10000.0, d) - 1.0) * 0.01) / 9999.0;
    wetMix[3] = 1.5 * d + 0.3;
    wetMix[4] = ((std::pow(5000.0, d) - 1.0) * 0.01) / 4999.0;
}

namespace coder
{
void designVarSlopeFilter(double normalizedCutoff, double num[12], double den[8]) noexcept
{
    for (int i = 0; i < 12; ++i)
        num[i] = 0.0;
    for (int i = 0; i < 8; ++i)
        den[i] = 0.0;
    // Sections 2 to 4 pass through: only the 12 dB/octave slope is used.
    num[3] = 1.0;
    num[6] = 1.0;
    num[9] = 1.0;

    double c = normalizedCutoff;
    // NaN and values above 1 become 1, and negatives become 0. At c = 0, K = 0 and D = 1, so the
    // first section gets b = {1, -2, 1} and a = {-2, 1}.
    if (std::isnan(c) || c > 1.0)
        c = 1.0;
    if (c < 0.0)
        c = 0.0;

    // Deliberately one ulp below the double nearest sqrt(2); the output is
    // defined bit for bit with this value.
    constexpr double r = 1.414213562373095;
    const double K = std::tan((c * kPi) * 0.5);
    const double D = (K * K + r * K) + 1.0;
    num[0] = 1.0 / D;
    num[1] = -2.0 / D;
    num[2] = 1.0 / D;
    den[0] = ((K * K - 1.0) + (K * K - 1.0)) / D;
    den[1] = ((K * K - r * K) + 1.0) / D;
}
} // namespace coder
