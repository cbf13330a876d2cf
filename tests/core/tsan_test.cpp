// Setters on one thread while another processes blocks: the hand-off must
// be free of data races (run under ThreadSanitizer) and keep the output sane.

#include "core_harness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

// Runs for about 1.5 seconds, with a message thread calling every setter in a tight loop while
// this thread processes blocks, so ThreadSanitizer can see any unsynchronised hand-off between the
// two.
TEST(CoreThreadsTsan, SettersRacingBlocks)
{
    Core c;
    // The core is prepared before the setter thread starts, so only the setter calls and block
    // processing overlap.
    c.prepare(48000.0);
    std::atomic<bool> stop { false };
    std::atomic<long> setterRounds { 0 };

    std::thread message([&] {
        derivedAudioPlugin& p = *c.p;
        unsigned seed = 12345;
        // A linear congruential generator with a fixed seed, so each run sends the same sequence
        // of values; the top 24 bits of the seed divided by 2^24 give a fraction in [0, 1), which
        // is scaled to [lo, hi).
        auto next = [&seed](double lo, double hi) {
            seed = seed * 1664525u + 1013904223u;
            return lo + (hi - lo) * double(seed >> 8) / double(1u << 24);
        };
        // A relaxed load is enough here because the flag only ends the loop; join() below orders
        // everything else.
        while (!stop.load(std::memory_order_relaxed))
        {
            // Values inside the parameter ranges.
            p.setLowShelfCutoff(next(20.0, 4000.0));
            p.setLowShelfGain(next(-12.0, 12.0));
            p.setLowShelfSlope(next(0.2, 5.0));
            p.setHighShelfCutoff(next(400.0, 20000.0));
            p.setHighShelfGain(next(-12.0, 12.0));
            p.setHighShelfSlope(next(0.2, 5.0));
            // About one round in ten turns bypass on, so blocks run both with and without the
            // bypass path while values change.
            p.setBypass(next(0.0, 1.0) < 0.1);
            p.setVolume(next(-15.0, 15.0));
            p.setInput(next(-5.0, 5.0));
            p.setMono(next(0.0, 1.0) < 0.5);
            p.setGainDisto(next(0.0, 10.0));
            p.setStereoWidth(next(0.0, 3.0));
            p.setFCross(next(100.0, 8000.0));
            p.setOverSampling(next(0.0, 1.0) < 0.5);
            p.setSat(next(0.0, 1.0) < 0.7);
            setterRounds.fetch_add(1, std::memory_order_relaxed);
        }
    });

    const Stereo in = noise(4096, 0.9);
    Stereo out(4096);
    // The sizes include 0 and 1 frames as edge cases, and 4096, which fills the whole buffer.
    const int sizes[] = { 1, 5, 64, 0, 480, 4096, 7, 256 };
    long blocks = 0;
    bool finite = true;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < end)
    {
        const int n = sizes[blocks++ % 8];
        c.block(in.l.data(), in.r.data(), out.l.data(), out.r.data(), n);
        // Only the first n frames were written by this block, so only those are checked.
        for (int k = 0; k < n; ++k)
            finite = finite && std::isfinite(out.l[std::size_t(k)]) && std::isfinite(out.r[std::size_t(k)]);
    }
    stop = true;
    message.join();

    EXPECT_TRUE(finite);
    // Both counts must pass 100, so the two threads really ran side by side.
    EXPECT_GT(blocks, 100);
    EXPECT_GT(setterRounds.load(), 100);
}
