// The audio thread must not allocate in steady state: allocations made while
// processing are counted (CountingAllocator.h).

#include <gtest/gtest.h>

#include "CountingAllocator.h"
#include "TestSupport.h"

// Checks the counter itself: new std::vector<int>(100) makes two allocations, the vector and its
// storage, while an AudioBuffer makes one.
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
        // This block size is given to prepareToPlay, and no block below is larger.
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
            // The three parameters cycle through 0, 0.25, 0.5 and 0.75, one step per block, with
            // listeners told of each change as the host does.
            for (auto* param : { gain, sat, overSampling })
            {
                param->setValue (v);
                param->sendValueChangedMessageToListeners (v);
            }

            if (c.doublePrecision)
            {
                // The view covers only the first frames samples of the same channel data, so the
                // processor sees blocks shorter than the size it was announced.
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

        // The first block runs before counting starts, so anything set up on first use is not
        // counted.
        run (announced, 0); // first block

        CountAllocations scope;
        for (int block = 1; block < 50; ++block)
            run (block % 5 == 0 ? 0 : (block % 2 == 0 ? announced : 17 * block % announced), block);

        EXPECT_EQ (allocations.load(), 0);
    }
}
