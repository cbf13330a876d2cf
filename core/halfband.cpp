/*
 * Implements the two-times polyphase IIR resamplers from fixed allpass branch coefficients that
 * setupAndReset copies into the members. The interpolator runs each input frame through both
 * branches and interleaves them, even branch at output frame 2k and odd branch at 2k + 1. The
 * decimator runs the even input frames through one branch and the odd ones through the other, then
 * averages them with the odd branch one output frame late. Each resampler has a frame-by-frame
 * step on StereoPairs and a stepPlain that runs runCascade section by section over copies in
 * scratch. Both keep four states per section: xp yp of channel 1, then of channel 2.
 */
#include "Tarvik_Ambrivel_EQv6_0Core.h"
#include "stereo_pair.h"

namespace coder
{
namespace dsp
{
namespace
{
// Polyphase branch coefficients, in the order the sections run.
constexpr double kInterp0[6] = { 0.020932205406291857, 0.1699282189266681, 0.3929746668561945,
                                 0.612848574587957, 0.7979981647508709, 0.9593376683129949 };
constexpr double kInterp1[5] = { 0.08047210236776325, 0.2778427089319023, 0.5064778113874673,
                                 0.7098635215471036, 0.8797762671179861 };
// Seven sections per branch, as stepCascade7 and FrameCascade<7> in the decimator expect; the
// interpolator's branches have six and five.
constexpr double kDecim0[7] = { 0.019093374691637747, 0.15585753343199277, 0.3629298608102839,
                                0.5671019951111965, 0.7308479266931065, 0.8508311046118374,
                                0.940705219665783 };
constexpr double kDecim1[7] = { 0.07356806638979443, 0.2557666387912934, 0.46870534956237403,
                                0.6548338863206582, 0.7956742828861811, 0.8983876807648804,
                                0.9803362159094084 };

// One first-order allpass section, y = (x - yp) * c + xp, for one channel
// (double) or both at once (StereoPair).
template <class T>
inline T allpass(T x, T c, T& xp, T& yp) noexcept
{
    // E.g. c = 0.5 from zero state: x = 1 gives 0.5, then x = 0 gives (0 - 0.5) * 0.5 + 1 = 0.75.
    const T y = (x - yp) * c + xp;
    xp = x;
    yp = y;
    return y;
}

// The sections run section by section over the whole block; each channel
// keeps its own xp/yp.
template <int Sections>
void runCascade(double* block, int frames, double* states, const double* coeffs) noexcept
{
    // Section s finishes the whole block, both channels, before section s + 1 starts. Since each
    // section has its own xp and yp, each value still goes through the same operations as in
    // FrameCascade.
    for (int s = 0; s < Sections; ++s)
    {
        const double c = coeffs[s];
        for (int ch = 0; ch < 2; ++ch)
        {
            double* v = block + ch * frames;
            // State slots of section s: 4s and 4s + 1 for channel 1, 4s + 2 and 4s + 3 for channel
            // 2.
            double xp = states[4 * s + 2 * ch];
            double yp = states[4 * s + 2 * ch + 1];
            for (int k = 0; k < frames; ++k)
                v[k] = allpass(v[k], c, xp, yp);
            states[4 * s + 2 * ch] = xp;
            states[4 * s + 2 * ch + 1] = yp;
        }
    }
}

// The same cascade for one frame of both channels, every section in turn.
// Section by section, each one is a chain of dependent operations per
// frame; frame by frame, the sections' chains overlap, and both channels go
// through each operation together. Each value sees exactly the same
// operations.
template <int Sections>
struct FrameCascade
{
    // The states here are working copies, so save must run after the block, or the block's
    // progress is lost.
    StereoPair c[Sections], xp[Sections], yp[Sections];

    FrameCascade(const double* states, const double* coeffs) noexcept
    {
        for (int s = 0; s < Sections; ++s)
        {
            c[s] = makePair(coeffs[s], coeffs[s]);
            xp[s] = makePair(states[4 * s], states[4 * s + 2]);
            yp[s] = makePair(states[4 * s + 1], states[4 * s + 3]);
        }
    }

    void save(double* states) const noexcept
    {
        for (int s = 0; s < Sections; ++s)
        {
            states[4 * s] = leftOf(xp[s]);
            states[4 * s + 1] = leftOf(yp[s]);
            states[4 * s + 2] = rightOf(xp[s]);
            states[4 * s + 3] = rightOf(yp[s]);
        }
    }

    StereoPair run(StereoPair v) noexcept
    {
        for (int s = 0; s < Sections; ++s)
            v = allpass(v, c[s], xp[s], yp[s]);
        return v;
    }
};

// Both array sizes are deduced from one Count, so a length mismatch between a member and its table
// does not compile.
template <int Count>
void copyArray(double (&dst)[Count], const double (&src)[Count]) noexcept
{
    for (int i = 0; i < Count; ++i)
        dst[i] = src[i];
}

template <int Count>
void zeroArray(double (&dst)[Count]) noexcept
{
    for (double& v : dst)
        v = 0.0;
}
} // namespace

namespace private_
{
namespace AllpassMinMult
{
void stepMinMultCascade(double* block, int frames, double states[6 * 4], const double coeffs[6]) noexcept
{
    runCascade<6>(block, frames, states, coeffs);
}

void b_stepMinMultCascade(double* block, int frames, double states[5 * 4], const double coeffs[5]) noexcept
{
    runCascade<5>(block, frames, states, coeffs);
}

void stepCascade7(double* block, int frames, double states[7 * 4], const double coeffs[7]) noexcept
{
    runCascade<7>(block, frames, states, coeffs);
}
} // namespace AllpassMinMult
} // namespace private_

void IIRHalfbandInterpolator::setupAndReset() noexcept
{
    lifecycleState = 1;
    copyArray(branch0Coeffs, kInterp0);
    copyArray(branch1Coeffs, kInterp1);
    resetStates();
}

void IIRHalfbandInterpolator::resetStates() noexcept
{
    zeroArray(branch0States);
    zeroArray(branch1States);
}

void IIRHalfbandInterpolator::step(const Block& in, Block2x& out, Block2x& /*scratch*/) noexcept
{
    if (lifecycleState != 1)
        setupAndReset();

    // Both branches take each input frame once and write the two output
    // phases directly: no branch copies.
    const int n = in.frames();
    // Output is sized before taking the channel pointers, since channel 2 starts 2n values in.
    out.set_size(2 * n);
    FrameCascade<6> even(branch0States, branch0Coeffs);
    FrameCascade<5> odd(branch1States, branch1Coeffs);
    const double* x1 = in.channel(0);
    const double* x2 = in.channel(1);
    double* u1 = out.channel(0);
    double* u2 = out.channel(1);
    // Both branches take the same input frame, e.g. n = 2 gives channel 1 as e0, o0, e1, o1.
    for (int k = 0; k < n; ++k)
    {
        const StereoPair x = makePair(x1[k], x2[k]);
        const StereoPair e = even.run(x);
        const StereoPair o = odd.run(x);
        u1[2 * k] = leftOf(e);
        u1[2 * k + 1] = leftOf(o);
        u2[2 * k] = rightOf(e);
        u2[2 * k + 1] = rightOf(o);
    }
    even.save(branch0States);
    odd.save(branch1States);
}

void IIRHalfbandInterpolator::stepPlain(const Block& in, Block2x& out, Block2x& scratch) noexcept
{
    if (lifecycleState != 1)
        setupAndReset();

    const int n = in.frames();
    out.set_size(2 * n);
    // b0 uses scratch values 0 to 2n - 1 and b1 the next 2n; at n = 4096 that totals 16384, the
    // capacity of Block2x. Each copy keeps the column-major layout, so runCascade finds channel 2
    // at offset n.
    double* b0 = scratch.data();
    double* b1 = scratch.data() + 2 * n;
    for (int i = 0; i < 2 * n; ++i)
    {
        b0[i] = in[i];
        b1[i] = in[i];
    }
    private_::AllpassMinMult::stepMinMultCascade(b0, n, branch0States, branch0Coeffs);
    private_::AllpassMinMult::b_stepMinMultCascade(b1, n, branch1States, branch1Coeffs);

    for (int ch = 0; ch < 2; ++ch)
    {
        double* u = out.channel(ch);
        const double* e = b0 + ch * n;
        const double* o = b1 + ch * n;
        for (int k = 0; k < n; ++k)
        {
            u[2 * k] = e[k];
            u[2 * k + 1] = o[k];
        }
    }
}

void IIRHalfbandDecimator::setupAndReset() noexcept
{
    lifecycleState = 1;
    copyArray(branch0Coeffs, kDecim0);
    copyArray(branch1Coeffs, kDecim1);
    resetStates();
}

void IIRHalfbandDecimator::resetStates() noexcept
{
    zeroArray(branch0States);
    zeroArray(branch1States);
    zeroArray(branch1Delay);
}

void IIRHalfbandDecimator::step(const Block2x& in, Block& out, Block2x& /*scratch*/) noexcept
{
    if (lifecycleState != 1)
        setupAndReset();

    // An odd input count drops the last frame of each channel, e.g. 7 frames give n = 3 and the
    // seventh frame is not read.
    const int n = in.frames() / 2;
    out.set_size(n);
    if (n == 0)
        return; // nothing moves, branch1Delay included

    // The phases are read straight from the input, both branches per frame.
    FrameCascade<7> even(branch0States, branch0Coeffs);
    FrameCascade<7> odd(branch1States, branch1Coeffs);
    const double* v1 = in.channel(0);
    const double* v2 = in.channel(1);
    double* y1 = out.channel(0);
    double* y2 = out.channel(1);
    // last carries the odd branch output of the previous frame, so y[k] = (e[k] + o[k - 1]) * 0.5.
    // Right after a reset, y[0] = (e[0] + 0) * 0.5.
    StereoPair last = makePair(branch1Delay[0], branch1Delay[1]);
    const StereoPair half = makePair(0.5, 0.5);
    for (int k = 0; k < n; ++k)
    {
        const StereoPair e = even.run(makePair(v1[2 * k], v2[2 * k]));
        const StereoPair o = odd.run(makePair(v1[2 * k + 1], v2[2 * k + 1]));
        const StereoPair y = (e + last) * half;
        y1[k] = leftOf(y);
        y2[k] = rightOf(y);
        last = o;
    }
    // The final odd output becomes the next block's first partner.
    branch1Delay[0] = leftOf(last);
    branch1Delay[1] = rightOf(last);
    even.save(branch0States);
    odd.save(branch1States);
}

void IIRHalfbandDecimator::stepPlain(const Block2x& in, Block& out, Block2x& scratch) noexcept
{
    if (lifecycleState != 1)
        setupAndReset();

    const int n = in.frames() / 2;
    out.set_size(n);
    if (n == 0)
        return; // nothing moves, branch1Delay included

    // Even input frames go to e and odd ones to o, each channel at offset ch * n, using scratch
    // values 0 to 4n - 1.
    double* e = scratch.data();
    double* o = scratch.data() + 2 * n;
    for (int ch = 0; ch < 2; ++ch)
    {
        const double* v = in.channel(ch);
        for (int k = 0; k < n; ++k)
        {
            e[ch * n + k] = v[2 * k];
            o[ch * n + k] = v[2 * k + 1];
        }
    }
    private_::AllpassMinMult::stepCascade7(e, n, branch0States, branch0Coeffs);
    private_::AllpassMinMult::stepCascade7(o, n, branch1States, branch1Coeffs);

    for (int ch = 0; ch < 2; ++ch)
    {
        double* y = out.channel(ch);
        const double* ec = e + ch * n;
        const double* oc = o + ch * n;
        // This uses the same pairing as step: the first frame takes the previous block's last odd
        // value. The early return for n = 0 keeps oc[n - 1] inside o.
        y[0] = (ec[0] + branch1Delay[ch]) * 0.5;
        for (int k = 1; k < n; ++k)
            y[k] = (ec[k] + oc[k - 1]) * 0.5;
        branch1Delay[ch] = oc[n - 1];
    }
}
} // namespace dsp
} // namespace coder
