// No heap traffic on the audio path: every allocation function is replaced
// by a counting one, and blocks run on every processing path.

#include "core_harness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>

namespace
{
// One counter shared by every replaced allocation operator below. Only the difference between two
// readings is used.
std::atomic<long> allocations { 0 };

// A zero-size request asks malloc for 1 byte, so new still returns a distinct non-null pointer.
// Failure throws bad_alloc like the standard operator.
void* counted(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* countedAligned(std::size_t size, std::align_val_t align)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = static_cast<std::size_t>(align);
    // aligned_alloc needs a size that is a multiple of the alignment, so the size is rounded up:
    // 10 bytes at 64 alignment becomes 64.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
// The nothrow forms count too, but return null on failure instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t align) { return countedAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return countedAligned(size, align); }
// Every form frees with free, which releases both malloc and aligned_alloc blocks. Deallocations
// are not counted.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace
{
// Runs `setup` (setters only) and a mix of block sizes; returns how many
// allocations happened inside setters and processEntryPoint.
long allocationsDuring(Core& c, const std::function<void(derivedAudioPlugin&)>& setup)
{
    // Static, so these buffers are made on the first call before `before` is read and are never
    // counted. Every block size below fits in their 4096 samples.
    static const Stereo in = noise(4096);
    static Stereo out(4096);
    const long before = allocations.load();
    setup(*c.p);
    // Covers a zero-length block, odd sizes, 1 sample and the full 4096 twice.
    for (int n : { 1, 5, 64, 0, 4096, 300, 7, 4096 })
        c.block(in.l.data(), in.r.data(), out.l.data(), out.r.data(), n);
    return allocations.load() - before;
}
} // namespace

TEST(CoreAllocations, NoneOnAnyProcessingPath)
{
    Core c; // the only allocation: the storage, made before counting
    c.prepare(48000.0);
    // If the replaced operators were not in effect, this new/delete would not move the counter and
    // every check below would pass without testing anything.
    ASSERT_GT([] { const long b = allocations.load(); delete new int(1); return allocations.load() - b; }(), 0)
        << "allocation counting is not active";

    struct Path
    {
        const char* name;
        std::function<void(derivedAudioPlugin&)> setup;
    };
    // The paths run in order on the same Core, each on top of the state the earlier ones left. For
    // example, "oversampled saturation" sets nothing and relies on the oversampling turned on just
    // before it.
    const Path paths[] = {
        { "defaults", [](derivedAudioPlugin&) {} },
        { "bypass", [](derivedAudioPlugin& p) { p.setBypass(true); } },
        { "block-rate saturation",
          [](derivedAudioPlugin& p) {
              p.setBypass(false);
              p.setGainDisto(7.0);
              p.setInput(2.0);
          } },
        { "crossfade to oversampled", [](derivedAudioPlugin& p) { p.setOverSampling(true); } },
        { "oversampled saturation", [](derivedAudioPlugin&) {} },
        { "crossfade back", [](derivedAudioPlugin& p) { p.setOverSampling(false); } },
        { "flush pass",
          [](derivedAudioPlugin& p) {
              p.setOverSampling(true);
              p.setSat(false);
          } },
        { "shelves and widener",
          [](derivedAudioPlugin& p) {
              p.setSat(true);
              p.setLowShelfCutoff(200.0);
              p.setLowShelfGain(6.0);
              p.setLowShelfSlope(1.0);
              p.setHighShelfCutoff(5000.0);
              p.setHighShelfGain(-4.0);
              p.setHighShelfSlope(2.0);
              p.setStereoWidth(2.0);
              p.setFCross(700.0);
          } },
        { "mono and volume",
          [](derivedAudioPlugin& p) {
              p.setMono(true);
              p.setVolume(-3.0);
          } },
    };
    for (const Path& path : paths)
        EXPECT_EQ(allocationsDuring(c, path.setup), 0) << path.name;

    // The flush pass really ran: the weight was above 0 when Sat went off.
    EXPECT_EQ(c.p->halfbandInterpolator.lifecycleState, 1);
}
