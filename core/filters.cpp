/*
 * Runs the two-channel biquad cascade and the five-frame delay. stepCascade holds both forms of
 * the cascade: the fast one packs the two channels into one StereoPair per frame, and the plain
 * one filters channel 1 and then channel 2. Both read the same per-block coefficient copies and
 * leave filterStates in one layout, channel 1's s1 s2 per section and then channel 2's. Every step
 * first runs setupAndReset while lifecycleState is not 1, so a fresh object starts from zero
 * states.
 */
#include "Tarvik_Ambrivel_EQv6_0Core.h"
#include "stereo_pair.h"

template <int Sections>
void BiquadCascade<Sections>::setupAndReset() noexcept
{
    lifecycleState = 1;
    resetStates();
}

template <int Sections>
void BiquadCascade<Sections>::resetStates() noexcept
{
    for (double& s : filterStates)
        s = 0.0;
}

namespace
{
// One frame through every section: y = b0 v + s1, s1 = (b1 v + s2) - a1 y,
// s2 = b2 v - a2 y. T is a double (one channel) or a StereoPair (both
// channels in each operation); either way each value sees the same
// operations in the same order.
template <int Sections, class T>
inline T runSections(T v, const T* b, const T* a, T* st) noexcept
{
    for (int s = 0; s < Sections; ++s)
    {
        const T* bs = b + 3 * s;
        const T* as = a + 2 * s;
        T& s1 = st[2 * s];
        T& s2 = st[2 * s + 1];
        // y uses the old s1, and s1 reads s2 before s2 is overwritten, so reordering these lines
        // changes results. E.g. b = {0.5, 0.5, 0}, a = {0, 0}, zero states: input 1 then 0 gives
        // 0.5 then 0.5.
        const T y = bs[0] * v + s1;
        s1 = (bs[1] * v + s2) - as[0] * y;
        s2 = bs[2] * v - as[1] * y;
        v = y;
    }
    return v;
}

template <bool Fast, int Sections>
void stepCascade(BiquadCascade<Sections>& f, const double* num, const double* den, const Block& in,
                 Block& out) noexcept
{
    if (f.lifecycleState != 1)
        f.setupAndReset();

    // One coefficient snapshot per block.
    double b[3 * Sections];
    double a[2 * Sections];
    for (int i = 0; i < 3 * Sections; ++i)
        b[i] = num[i];
    for (int i = 0; i < 2 * Sections; ++i)
        a[i] = den[i];

    // n is read before out.set_size, and out's channel pointers are taken after it, because
    // channel(1) is offset by the frame count. When in and out are one block, set_size(n) changes
    // nothing.
    const int n = in.frames();
    out.set_size(n);
    if constexpr (Fast)
    {
        // Both channels per frame: the sections' recurrences overlap and the
        // states stay in registers.
        StereoPair bp[3 * Sections], ap[2 * Sections], st[2 * Sections];
        for (int i = 0; i < 3 * Sections; ++i)
            bp[i] = makePair(b[i], b[i]);
        for (int i = 0; i < 2 * Sections; ++i)
        {
            ap[i] = makePair(a[i], a[i]);
            // Pairs channel 1's state i with channel 2's at i + 2 * Sections, e.g. with two
            // sections filterStates[1] with filterStates[5].
            st[i] = makePair(f.filterStates[i], f.filterStates[2 * Sections + i]);
        }

        const double* x1 = in.channel(0);
        const double* x2 = in.channel(1);
        double* y1 = out.channel(0);
        double* y2 = out.channel(1);
        for (int k = 0; k < n; ++k)
        {
            const StereoPair v = runSections<Sections>(makePair(x1[k], x2[k]), bp, ap, st);
            y1[k] = leftOf(v);
            y2[k] = rightOf(v);
        }

        for (int i = 0; i < 2 * Sections; ++i)
        {
            f.filterStates[i] = leftOf(st[i]);
            f.filterStates[2 * Sections + i] = rightOf(st[i]);
        }
    }
    else
    {
        // One channel after the other.
        for (int ch = 0; ch < 2; ++ch)
        {
            const double* x = in.channel(ch);
            double* y = out.channel(ch);
            double* st = f.filterStates + ch * 2 * Sections;
            for (int k = 0; k < n; ++k)
                y[k] = runSections<Sections>(x[k], b, a, st);
        }
    }
}
} // namespace

template <int Sections>
void BiquadCascade<Sections>::step(const double* num, const double* den, const Block& in, Block& out) noexcept
{
    stepCascade<true>(*this, num, den, in, out);
}

template <int Sections>
void BiquadCascade<Sections>::stepPlain(const double* num, const double* den, const Block& in, Block& out) noexcept
{
    stepCascade<false>(*this, num, den, in, out);
}

template struct BiquadCascade<2>;
template struct BiquadCascade<4>;

void SampleDelay::setupAndReset() noexcept
{
    lifecycleState = 1;
    resetStates();
}

void SampleDelay::resetStates() noexcept
{
    delayIndex = 0;
    for (double& v : delayLine)
        v = 0.0;
}

void SampleDelay::step(const Block& in, Block& out) noexcept
{
    if (lifecycleState != 1)
        setupAndReset();

    const int n = in.frames();
    out.set_size(n);
    const int i = delayIndex;
    for (int ch = 0; ch < 2; ++ch)
    {
        const double* x = in.channel(ch);
        double* y = out.channel(ch);
        double* line = delayLine + 5 * ch;
        // The first min(n, 5) outputs come from the line, oldest first starting at delayIndex.
        // Later outputs are this block's input from five frames earlier.
        const int head = n < 5 ? n : 5;
        for (int k = 0; k < head; ++k)
            y[k] = line[(i + k) % 5];
        for (int k = 5; k < n; ++k)
            y[k] = x[k - 5];

        // Blocks of six or more leave the last five inputs in order, so the index restarts at 0.
        // Shorter blocks overwrite just the slots they read. E.g. index 0 and blocks of 3: the
        // second block outputs line[3], line[4], then line[0], which holds the first block's frame
        // 0, five frames late.
        if (n >= 6)
        {
            for (int j = 0; j < 5; ++j)
                line[j] = x[n - 5 + j];
        }
        else
        {
            for (int j = 0; j < n; ++j)
                line[(i + j) % 5] = x[j];
        }
    }
    delayIndex = n >= 6 ? 0 : (i + n) % 5;
}
