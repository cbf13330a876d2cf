// Counts heap allocations made by the calling thread while processing: the
// audio thread must not allocate in steady state. Global operator new is
// replaced for this executable only, and so are malloc and its kin, since
// JUCE's buffers allocate through them (glibc: the real ones stay reachable
// as __libc_*).

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <atomic>
#include <cstdlib>
#include <new>

extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);
}

namespace
{
thread_local bool counting = false;
std::atomic<long> allocations { 0 };

void count() noexcept
{
    if (counting)
        ++allocations;
}

void* allocate (std::size_t size)
{
    count();
    if (void* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t align)
{
    count();
    if (void* p = __libc_memalign (static_cast<std::size_t> (align), size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

struct CountAllocations
{
    CountAllocations() { allocations = 0; counting = true; }
    ~CountAllocations() { counting = false; }
};
} // namespace

extern "C"
{
void* malloc (std::size_t size) { count(); return __libc_malloc (size); }
void* calloc (std::size_t n, std::size_t size) { count(); return __libc_calloc (n, size); }
void* realloc (void* p, std::size_t size) { count(); return __libc_realloc (p, size); }
void free (void* p) { __libc_free (p); }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
#ifndef __cpp_sized_deallocation
// clang 14 leaves the sized forms out of <new> unless sized deallocation is
// on, yet code built by GCC (libstdc++) calls them.
void operator delete (void*, std::size_t) noexcept;
void operator delete[] (void*, std::size_t) noexcept;
void operator delete (void*, std::size_t, std::align_val_t) noexcept;
void operator delete[] (void*, std::size_t, std::align_val_t) noexcept;
#endif
void operator delete (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }

TEST (Allocation, CounterSeesAllocations)
{
    {
        CountAllocations scope;
        auto* p = new std::vector<int> (100);
        delete p;
        EXPECT_EQ (allocations.load(), 2);
    }
    {
        CountAllocations scope;
        juce::AudioBuffer<float> b (2, 100);
        EXPECT_EQ (allocations.load(), 1);
    }
}

TEST (Allocation, SteadyStateProcessingAllocatesNothing)
{
    struct Case { int channels; bool doublePrecision; };
    const Case cases[] = { { 2, true }, { 2, false }, { 1, true }, { 1, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.channels) + " channels, " + (c.doublePrecision ? "64" : "32") + " bits");
        constexpr int announced = 512;
        auto p = makeProcessor (c.channels);
        p->prepareToPlay (48000.0, announced);

        juce::AudioBuffer<double> b64 (c.channels, announced);
        juce::AudioBuffer<float> b32 (c.channels, announced);
        juce::MidiBuffer midi;
        const auto signal = testSignal (announced, 7);
        auto* gain = p->getParameters()[1];
        auto* sat = p->getParameters()[14];
        auto* overSampling = p->getParameters()[13];

        auto run = [&] (int frames, int block)
        {
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < frames; ++i)
                {
                    b64.setSample (ch, i, signal[(size_t) i]);
                    b32.setSample (ch, i, (float) signal[(size_t) i]);
                }

            // Host automation as the VST3 client applies it, on the audio
            // thread just before the block.
            const float v = (block % 4) / 4.0f;
            for (auto* param : { gain, sat, overSampling })
            {
                param->setValue (v);
                param->sendValueChangedMessageToListeners (v);
            }

            if (c.doublePrecision)
            {
                juce::AudioBuffer<double> view (b64.getArrayOfWritePointers(), c.channels, frames);
                p->processBlock (view, midi);
            }
            else
            {
                juce::AudioBuffer<float> view (b32.getArrayOfWritePointers(), c.channels, frames);
                if (block % 3 == 0)
                    view.clear(); // cleared blocks take their own branch
                p->processBlock (view, midi);
            }
        };

        run (announced, 0); // first block

        CountAllocations scope;
        for (int block = 1; block < 50; ++block)
            run (block % 5 == 0 ? 0 : (block % 2 == 0 ? announced : 17 * block % announced), block);

        EXPECT_EQ (allocations.load(), 0);
    }
}
