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

template <int Sections>
void BiquadCascade<Sections>::step(const double* num, const double* den, const Block& in, Block& out) noexcept
{
    if (lifecycleState != 1)
        setupAndReset();

    // One coefficient snapshot per block.
    double b[3 * Sections];
    double a[2 * Sections];
    for (int i = 0; i < 3 * Sections; ++i)
        b[i] = num[i];
    for (int i = 0; i < 2 * Sections; ++i)
        a[i] = den[i];

    // Both channels per frame, through each operation together; the
    // sections' recurrences overlap and the states stay in registers. Each
    // value sees exactly the operations of stepPlain.
    StereoPair bp[3 * Sections], ap[2 * Sections], st[2 * Sections];
    for (int i = 0; i < 3 * Sections; ++i)
        bp[i] = makePair(b[i], b[i]);
    for (int i = 0; i < 2 * Sections; ++i)
    {
        ap[i] = makePair(a[i], a[i]);
        st[i] = makePair(filterStates[i], filterStates[2 * Sections + i]);
    }

    const int n = in.frames();
    out.set_size(n);
    const double* x1 = in.channel(0);
    const double* x2 = in.channel(1);
    double* y1 = out.channel(0);
    double* y2 = out.channel(1);
    for (int k = 0; k < n; ++k)
    {
        StereoPair v = makePair(x1[k], x2[k]);
        for (int s = 0; s < Sections; ++s)
        {
            const StereoPair* bs = bp + 3 * s;
            const StereoPair* as = ap + 2 * s;
            const StereoPair y = bs[0] * v + st[2 * s];
            st[2 * s] = (bs[1] * v + st[2 * s + 1]) - as[0] * y;
            st[2 * s + 1] = bs[2] * v - as[1] * y;
            v = y;
        }
        y1[k] = leftOf(v);
        y2[k] = rightOf(v);
    }

    for (int i = 0; i < 2 * Sections; ++i)
    {
        filterStates[i] = leftOf(st[i]);
        filterStates[2 * Sections + i] = rightOf(st[i]);
    }
}

template <int Sections>
void BiquadCascade<Sections>::stepPlain(const double* num, const double* den, const Block& in, Block& out) noexcept
{
    if (lifecycleState != 1)
        setupAndReset();

    // One coefficient snapshot per block.
    double b[3 * Sections];
    double a[2 * Sections];
    for (int i = 0; i < 3 * Sections; ++i)
        b[i] = num[i];
    for (int i = 0; i < 2 * Sections; ++i)
        a[i] = den[i];

    const int n = in.frames();
    out.set_size(n);
    for (int ch = 0; ch < 2; ++ch)
    {
        const double* x = in.channel(ch);
        double* y = out.channel(ch);
        double* st = filterStates + ch * 2 * Sections;
        for (int k = 0; k < n; ++k)
        {
            double v = x[k];
            for (int s = 0; s < Sections; ++s)
            {
                const double* bs = b + 3 * s;
                const double* as = a + 2 * s;
                double& s1 = st[2 * s];
                double& s2 = st[2 * s + 1];
                const double yk = bs[0] * v + s1;
                s1 = (bs[1] * v + s2) - as[0] * yk;
                s2 = bs[2] * v - as[1] * yk;
                v = yk;
            }
            y[k] = v;
        }
    }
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
        const int head = n < 5 ? n : 5;
        for (int k = 0; k < head; ++k)
            y[k] = line[(i + k) % 5];
        for (int k = 5; k < n; ++k)
            y[k] = x[k - 5];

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
