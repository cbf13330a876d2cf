// The block path's fast form against the plain form it must reproduce: the
// same bits for every input, including NaNs, infinities, signed zeros and
// values far outside audio, in every setting that changes which stages run.

#include "core_harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#define AMBRIVEL_TEST_FTZ 1
#endif

namespace
{
constexpr double kInf = std::numeric_limits<double>::infinity();

double nanWithPayload(std::uint64_t payload, bool negative)
{
    const std::uint64_t bits = 0x7ff8000000000000ull | (payload & 0x0007ffffffffffffull) | (negative ? 1ull << 63 : 0);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// NaNs of both signs and several payloads, so that which NaN survives where
// two meet shows; infinities, signed zeros, subnormals, and sizes on both
// sides of what the saturation shortcut treats as bounded (1e6) and of what
// overflows inside the curve. At -1.2e77 the block-rate curve gives NaN
// (its fourth and fifth powers overflow with opposite signs) while the
// oversampled one, fed the filtered and so smaller values, stays finite.
const double kSpecial[] = {
    nanWithPayload(0, false), nanWithPayload(0, true), nanWithPayload(0x1234, false), nanWithPayload(0xbeef, true),
    kInf, -kInf, 0.0, -0.0, 1e300, -1e300, 1e100, -1e100, -1.2e77, 1.2e77, 1e7, -1e7, 1e6, -1e6, 1.0000001e6,
    5e-324, -5e-324, 1e-200, -1e-200, 1.0, -1.0,
};

enum class Signal
{
    Audio,         // noise within +-0.9
    Sprinkled,     // audio with a special value every few frames
    SpecialsOnly,  // nothing but special values
    NegativeZeros, // -0.0 throughout
    Subnormal,     // a few multiples of the smallest subnormal, both signs:
                   // sums that round to -0.0 reach the crossfade
};

Stereo makeSignal(Signal kind, std::size_t n, unsigned seed)
{
    Stereo s = noise(n, 0.9, seed);
    std::mt19937 rng(seed);
    const std::size_t count = sizeof kSpecial / sizeof kSpecial[0];
    for (std::size_t k = 0; k < n; ++k)
    {
        if (kind == Signal::NegativeZeros)
        {
            s.l[k] = s.r[k] = -0.0;
        }
        else if (kind == Signal::Subnormal)
        {
            s.l[k] = double(int(rng() % 7) - 4) * 5e-324;
            s.r[k] = double(int(rng() % 7) - 4) * 5e-324;
        }
        else if (kind == Signal::SpecialsOnly || (kind == Signal::Sprinkled && rng() % 97 == 0))
        {
            s.l[k] = kSpecial[rng() % count];
            s.r[k] = kSpecial[rng() % count];
        }
    }
    return s;
}

struct Setting
{
    const char* name;
    std::function<void(derivedAudioPlugin&)> beforePrepare; // applied, then resetImpl at 48 kHz
    std::function<void(derivedAudioPlugin&)> afterPrepare;
    // Called before every block with its index, for settings that move.
    std::function<void(derivedAudioPlugin&, int)> perBlock;
};

void heaviest(derivedAudioPlugin& p)
{
    p.setSat(true);
    p.setGainDisto(10.0);
    p.setOverSampling(true);
    p.setLowShelfGain(6.0);
    p.setHighShelfGain(-4.0);
    p.setStereoWidth(2.0);
    p.setMono(true);
}

const std::vector<Setting>& settings()
{
    static const std::vector<Setting> table = {
        { "defaults", nullptr, nullptr, nullptr },
        // The crossfade weight is 1 from the reset on: block-rate saturation
        // is skipped where it cannot show.
        { "heaviest", heaviest, nullptr, nullptr },
        { "heaviest, fading in", [](derivedAudioPlugin& p) { heaviest(p); p.setOverSampling(false); },
          [](derivedAudioPlugin& p) { p.setOverSampling(true); }, nullptr },
        { "heaviest, fading out", heaviest, [](derivedAudioPlugin& p) { p.setOverSampling(false); }, nullptr },
        { "saturation off at weight 1 (flush pass)", heaviest, [](derivedAudioPlugin& p) { p.setSat(false); }, nullptr },
        { "block-rate saturation, widener, no mono",
          [](derivedAudioPlugin& p) {
              p.setGainDisto(5.0);
              p.setStereoWidth(0.5);
              p.setFCross(1000.0);
              p.setInput(6.0);
              p.setVolume(-3.0);
          },
          nullptr, nullptr },
        // Weights too large to bound (infinite) and NaN weights.
        { "amount 1000", [](derivedAudioPlugin& p) { heaviest(p); p.setGainDisto(1000.0); }, nullptr, nullptr },
        { "amount NaN", [](derivedAudioPlugin& p) { heaviest(p); p.setGainDisto(std::nan("")); }, nullptr, nullptr },
        { "everything switching",
          heaviest, nullptr,
          [](derivedAudioPlugin& p, int block) {
              if (block % 3 == 1)
                  p.setBypass(!p.Bypass.load());
              if (block % 4 == 2)
                  p.setOverSampling(!p.overSampling.load());
              if (block % 5 == 3)
                  p.setSat(!p.Sat.load());
              if (block % 6 == 4)
                  p.setStereoWidth(p.StereoWidth.load() > 0.1 ? 0.0 : 1.5);
              if (block % 7 == 5)
                  p.resetImpl(); // clears NaN states: the fast path takes over again
          } },
    };
    return table;
}

const int kBlockSizes[] = { 1, 5, 6, 64, 0, 512, 77, 300, 4096, 3 };

// Runs both cores through the setting and the signal block by block, and
// compares outputs and every state after each block. With anyNaN, any two
// NaNs count as equal; everything else is compared bit for bit.
void compare(const Setting& setting, Signal kind, bool anyNaN,
             const std::function<void(derivedAudioPlugin&, const Block&, Block&)>& tested)
{
    Core a, b;
    for (Core* c : { &a, &b })
    {
        if (setting.beforePrepare)
            setting.beforePrepare(*c->p);
        c->prepare(48000.0);
        if (setting.afterPrepare)
            setting.afterPrepare(*c->p);
    }

    std::size_t total = 0;
    for (int n : kBlockSizes)
        total += std::size_t(n);
    const Stereo in = makeSignal(kind, total, 7);

    auto same = [anyNaN](double x, double y) {
        if (anyNaN && std::isnan(x) && std::isnan(y))
            return true;
        return std::memcmp(&x, &y, sizeof x) == 0;
    };

    auto block = std::make_unique<Block>();
    auto outA = std::make_unique<Block>();
    auto outB = std::make_unique<Block>();
    std::size_t pos = 0;
    int index = 0;
    for (int n : kBlockSizes)
    {
        SCOPED_TRACE("block " + std::to_string(index) + " of " + std::to_string(n) + " frames");
        for (Core* c : { &a, &b })
        {
            if (setting.perBlock)
                setting.perBlock(*c->p, index);
            c->sync(); // what processEntryPoint does before the block
        }
        block->set_size(n);
        for (int k = 0; k < n; ++k)
        {
            block->channel(0)[k] = in.l[pos + std::size_t(k)];
            block->channel(1)[k] = in.r[pos + std::size_t(k)];
        }
        tested(*a.p, *block, *outA);
        b.p->stepPlain(*block, *outB);

        ASSERT_EQ(outA->frames(), outB->frames());
        for (int i = 0; i < 2 * n; ++i)
            ASSERT_TRUE(same((*outA)[i], (*outB)[i]))
                << "channel " << i / n + 1 << ", frame " << i % n << ": " << (*outA)[i] << " vs " << (*outB)[i];

        const StateSnapshot sa(*a.p), sb(*b.p);
        ASSERT_EQ(sa.ints, sb.ints);
        for (std::size_t i = 0; i < sa.values.size(); ++i)
            ASSERT_TRUE(same(sa.values[i], sb.values[i]))
                << "state value " << i << ": " << sa.values[i] << " vs " << sb.values[i];
        pos += std::size_t(n);
        ++index;
    }
}

// Every setting, every signal, with the caller's floating-point mode and with
// flush-to-zero and denormals-are-zero, as the processor runs the core.
void compareEverywhere(bool anyNaN, const std::function<void(derivedAudioPlugin&, const Block&, Block&)>& tested)
{
    const Signal kinds[] = { Signal::Audio, Signal::Sprinkled, Signal::SpecialsOnly, Signal::NegativeZeros,
                             Signal::Subnormal };
    const char* kindNames[] = { "audio", "sprinkled", "specials only", "negative zeros", "subnormal" };
    for (int ftz = 0; ftz < 2; ++ftz)
    {
#ifdef AMBRIVEL_TEST_FTZ
        const unsigned int saved = _mm_getcsr();
        if (ftz)
            _mm_setcsr(saved | 0x8040);
#else
        if (ftz)
            continue;
#endif
        for (const Setting& setting : settings())
            for (int k = 0; k < 5; ++k)
            {
                SCOPED_TRACE(std::string(setting.name) + ", " + kindNames[k] + (ftz ? ", FTZ/DAZ" : ""));
                compare(setting, kinds[k], anyNaN, tested);
            }
#ifdef AMBRIVEL_TEST_FTZ
        _mm_setcsr(saved);
#endif
    }
}
} // namespace

// The fast form on its own, also where NaNs are about: it must put NaNs
// exactly where the plain form does and give every other value the same
// bits. Which of two different NaNs survives is left open here.
TEST(CoreFastPath, SameValuesAsThePlainForm)
{
    compareEverywhere(true, [](derivedAudioPlugin& p, const Block& in, Block& out) { p.stepFast(in, out); });
}

// The block as processEntryPoint runs it: the plain form's bits exactly,
// NaN payloads and signs included (a NaN sends the block down the plain
// path from the states it started with).
TEST(CoreFastPath, BlockGivesThePlainFormsBitsExactly)
{
    compareEverywhere(false, [](derivedAudioPlugin& p, const Block& in, Block& out) { p.stepImpl(in, out); });
}
