/*
 * Tests how the processor hands audio to its core and answers host queries. SliceRecorder
 * overrides processSlice to log every call before forwarding it, and the slicing test compares
 * that log with the list slicesFor builds. The audio tests run a processor and a ReferenceCore
 * with the same parameters and signal and require bit-identical output, across block splits,
 * precisions and channel counts. The remaining tests cover cleared input, blocks with no channels,
 * repeated prepareToPlay calls, accepted bus layouts and fixed answers. Every processor is
 * prepared with prepareToPlay before processBlock is called.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"

namespace
{
// One recorded processSlice call. The test compares these by value so that a whole vector of calls
// can be checked with one EXPECT_EQ.
struct Slice
{
    long offset;      // of the left channel, from the start of the block
    int frames;
    bool rightInPlace; // right input and output are the same memory
    // All three fields must match, so a wrong offset, length or in-place flag each fails the
    // vector comparison.
    bool operator== (const Slice& o) const { return offset == o.offset && frames == o.frames && rightInPlace == o.rightInPlace; }
};

// Records every core call the processor makes.
class SliceRecorder : public Tarvik_Ambrivel_EQv6_0AudioProcessor
{
public:
    std::vector<Slice> slices;
    // Must be set to the block's channel 0 pointer before processBlock, because every recorded
    // offset is measured from it.
    const double* blockStart = nullptr;
    // Kept as raw pointers so that the mono case can check that successive slices walk through one
    // contiguous right-channel buffer.
    std::vector<const double*> rightInputs;

protected:
    // Logs the call and then forwards it to the base class, so the audio is still processed. It
    // also requires the left channel to be processed in place, with the input pointer equal to the
    // output pointer.
    void processSlice (const double* inLeft, const double* inRight, double* outLeft, double* outRight, int frames) noexcept override
    {
        // The offset is the pointer distance in frames. For a 10000-frame block, the third slice
        // gives 8192.
        slices.push_back ({ (long) (inLeft - blockStart), frames, inRight == outRight });
        rightInputs.push_back (inRight);
        EXPECT_EQ (inLeft, outLeft);
        // Forwarding keeps the core's real output, so the recorder only observes and never changes
        // the result.
        Tarvik_Ambrivel_EQv6_0AudioProcessor::processSlice (inLeft, inRight, outLeft, outRight, frames);
    }
};

// Builds the expected calls: one slice per 4096 frames, with a shorter final slice. For 10000
// frames this gives offsets 0, 4096 and 8192 with lengths 4096, 4096 and 1808. The right channel
// is expected in place only when there are two or more channels.
std::vector<Slice> slicesFor (int frames, int channels)
{
    std::vector<Slice> s;
    // The offset == 0 condition lets the loop run once for a 0-frame block, so an empty block
    // still expects one slice of 0 frames.
    for (int offset = 0; offset < frames || offset == 0; offset += 4096)
        s.push_back ({ offset, std::min (4096, frames - offset), channels >= 2 });
    return s;
}
} // namespace

TEST (AudioPath, BlocksAreCutIntoSlicesOfAtMost4096)
{
    struct Case { int frames; int channels; std::vector<int> expected; };
    // The cases cover empty blocks at both channel counts, exactly the 4096 limit, one frame over
    // it, an exact double, and a remainder of 1808.
    const Case cases[] = {
        { 0, 2, { 0 } },
        { 0, 1, { 0 } },
        { 1, 2, { 1 } },
        { 4096, 2, { 4096 } },
        { 4097, 2, { 4096, 1 } },
        { 8192, 2, { 4096, 4096 } },
        { 10000, 2, { 4096, 4096, 1808 } },
        { 10000, 1, { 4096, 4096, 1808 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.frames) + " frames, " + juce::String (c.channels) + " channels");
        // A new processor for each case keeps slices from earlier cases out of the log.
        auto holder = std::make_unique<SliceRecorder>();
        auto& p = *holder;
        p.prepareToPlay (48000.0, 512);

        juce::AudioBuffer<double> buffer (c.channels, c.frames);
        // Silent input is enough here, because only the slicing is checked.
        buffer.clear();
        juce::MidiBuffer midi;
        p.blockStart = buffer.getReadPointer (0);
        p.processBlock (buffer, midi);

        std::vector<int> frames;
        for (auto& s : p.slices)
            frames.push_back (s.frames);
        // Lengths are compared first to give a readable failure, then the full slices including
        // offsets and flags.
        EXPECT_EQ (frames, c.expected);
        EXPECT_EQ (p.slices, slicesFor (c.frames, c.channels));

        // Mono: one silent right channel as long as the whole block.
        if (c.channels == 1)
        {
            // With one channel, each slice's right input lies 4096 doubles past the first one. The
            // i * 4096 formula holds because every slice except the last is full length.
            for (size_t i = 1; i < p.rightInputs.size(); ++i)
                EXPECT_EQ (p.rightInputs[i], p.rightInputs[0] + i * 4096);
        }
    }
}

TEST (AudioPath, OutputIsTheCoresOutput)
{
    struct Case { int channels; bool doublePrecision; int announced; std::vector<int> blocks; };
    // The announced size is what prepareToPlay promises. The 3000 + 7000 split exceeds the
    // announced 1024, and its boundary at 3000 does not line up with the 4096 slice boundaries.
    const Case cases[] = {
        { 2, true, 10000, { 10000 } },
        { 2, false, 10000, { 10000 } },
        { 2, true, 1024, { 3000, 7000 } }, // larger than announced
        { 1, true, 10000, { 10000 } },
        { 1, false, 1024, { 3000, 7000 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.channels) + " channels, " + (c.doublePrecision ? "64" : "32") + " bits");
        // 10000 frames is enough to cross two slice boundaries.
        constexpr int frames = 10000;
        auto p = makeProcessor (c.channels);
        p->prepareToPlay (48000.0, c.announced);
        // Settings that make every stage matter, the widener in particular
        // (on a mono bus it would leak a wrong right channel into the left).
        p->apvts.getParameter ("LowShelfGain")->setValueNotifyingHost (0.75f);
        p->apvts.getParameter ("GainDisto")->setValueNotifyingHost (0.4f);
        p->apvts.getParameter ("StereoWidth")->setValueNotifyingHost (0.5f);
        p->apvts.getParameter ("FCross")->setValueNotifyingHost (0.3f);
        // A normalised 1.0 selects the second choice, switching oversampling on.
        p->apvts.getParameter ("overSampling")->setValueNotifyingHost (1.0f);

        ReferenceCore ref (48000.0);
        // Copied only after the parameters are set on the processor, so the reference runs with
        // the same values.
        ref.matchParameters (p->getCore());

        // The core sees what the processor hands it: float input widened.
        std::vector<double> left = testSignal (frames, 1), right = testSignal (frames, 2);
        // On a mono bus, the core's right input is silence.
        if (c.channels == 1)
            std::fill (right.begin(), right.end(), 0.0);
        // For the float path, each sample is rounded through float so that the reference sees
        // exactly what the processor widens back to double.
        if (! c.doublePrecision)
            for (auto* v : { &left, &right })
                for (auto& x : *v)
                    x = (double) (float) x;

        // The reference writes left and right in place. droppedR receives the mono right output,
        // which a one-channel buffer has nowhere to keep.
        auto expectedL = left, expectedR = right, droppedR = right;
        auto* rightOut = c.channels == 1 ? droppedR.data() : expectedR.data();

        juce::AudioBuffer<double> b64 (c.channels, frames);
        juce::AudioBuffer<float> b32 (c.channels, frames);
        for (int i = 0; i < frames; ++i)
            for (int ch = 0; ch < c.channels; ++ch)
            {
                const double x = ch == 0 ? left[(size_t) i] : right[(size_t) i];
                b64.setSample (ch, i, x);
                b32.setSample (ch, i, (float) x);
            }

        juce::MidiBuffer midi;
        int offset = 0;
        // The reference processes the same lengths in the same order as the processor, so the
        // internal states of both stay aligned across block boundaries.
        for (int n : c.blocks)
        {
            ref.process (expectedL.data() + offset, expectedR.data() + offset, rightOut + offset, n);
            if (c.doublePrecision)
            {
                // This buffer refers to b64's memory starting at offset without copying it, so
                // processBlock writes its result straight into b64.
                juce::AudioBuffer<double> block (b64.getArrayOfWritePointers(), c.channels, offset, n);
                p->processBlock (block, midi);
            }
            else
            {
                juce::AudioBuffer<float> block (b32.getArrayOfWritePointers(), c.channels, offset, n);
                p->processBlock (block, midi);
            }
            offset += n;
        }

        // Exact equality: the processor must add no rounding of its own. The float case compares
        // against the expected value rounded to float.
        for (int i = 0; i < frames; ++i)
            for (int ch = 0; ch < c.channels; ++ch)
            {
                const double expected = ch == 0 ? expectedL[(size_t) i] : expectedR[(size_t) i];
                if (c.doublePrecision)
                    ASSERT_EQ (b64.getSample (ch, i), expected) << "channel " << ch << ", frame " << i;
                else
                    ASSERT_EQ (b32.getSample (ch, i), (float) expected) << "channel " << ch << ", frame " << i;
            }
    }
}

TEST (AudioPath, Cleared32BitBlockStillRunsThroughTheCore)
{
    auto p = makeProcessor();
    p->prepareToPlay (44100.0, 64);
    juce::MidiBuffer midi;

    // A click two frames before the end of a block comes out in the next one.
    juce::AudioBuffer<float> b (2, 64);
    b.clear();
    // Frame 61 of a 64-frame block.
    b.setSample (0, 61, 1.0f);
    b.setSample (1, 61, -0.5f);
    p->processBlock (b, midi);

    // clear() marks the buffer as cleared. The processor must still run the core, otherwise the
    // tail of the click would be lost.
    b.clear();
    ASSERT_TRUE (b.hasBeenCleared());
    p->processBlock (b, midi);

    // The reference takes both blocks in one 128-frame vector, with right processed in place, so
    // its second half is the expected output.
    ReferenceCore ref (44100.0);
    std::vector<double> l (128, 0.0), r (128, 0.0);
    l[61] = 1.0;
    r[61] = -0.5;
    ref.process (l.data(), r.data(), r.data(), 64);
    ref.process (l.data() + 64, r.data() + 64, r.data() + 64, 64);

    // The output now holds sound, so the buffer must no longer be flagged as cleared.
    EXPECT_FALSE (b.hasBeenCleared());
    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ (b.getSample (0, i), (float) l[(size_t) (64 + i)]) << i;
        EXPECT_EQ (b.getSample (1, i), (float) r[(size_t) (64 + i)]) << i;
    }
    EXPECT_NE (b.getSample (0, 2), 0.0f); // 61 + 5 = 66, frame 2 of the second block
}

// A buffer with zero channels must produce no processSlice call at all.
TEST (AudioPath, BlockWithoutChannelsIsLeftAlone)
{
    auto holder = std::make_unique<SliceRecorder>();
    auto& p = *holder;
    p.prepareToPlay (44100.0, 64);
    juce::AudioBuffer<double> none (0, 64);
    juce::MidiBuffer midi;
    p.processBlock (none, midi);
    EXPECT_TRUE (p.slices.empty());
}

TEST (AudioPath, PrepareToPlayResetsTheCoreEachTimeAndReportsLatencyOnce)
{
    // Counts only the notifications that report a latency change.
    struct LatencyListener : juce::AudioProcessorListener
    {
        int latencyChanges = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& d) override { latencyChanges += d.latencyChanged ? 1 : 0; }
    } listener;

    auto p = makeProcessor();
    p->addListener (&listener);
    // Before any prepareToPlay call, latency is 0.
    EXPECT_EQ (p->getLatencySamples(), 0);

    p->prepareToPlay (48000.0, 256);
    // The first prepare at 48000 Hz must report 5 samples, both to the host and in the core.
    EXPECT_EQ (p->getLatencySamples(), 5);
    EXPECT_EQ (p->getCore().sampleRate, 48000.0);
    EXPECT_EQ (p->getCore().latencySamples, 5);

    // Leave sound in the delay line, then activate again at the same rate.
    juce::AudioBuffer<double> b (2, 8);
    b.clear();
    // The impulse sits on the last frame so that it is still in the delay line when the block
    // ends.
    b.setSample (0, 7, 1.0);
    b.setSample (1, 7, 1.0);
    juce::MidiBuffer midi;
    p->processBlock (b, midi);

    // A second prepare at the same rate keeps the latency at 5. The listener count stays at 1, so
    // the host hears about the latency only once.
    p->prepareToPlay (48000.0, 256);
    EXPECT_EQ (p->getLatencySamples(), 5);
    EXPECT_EQ (listener.latencyChanges, 1);

    b.clear();
    // Silent input after the re-prepare must give silence. Any leftover impulse would show that
    // the core was not reset.
    p->processBlock (b, midi);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (b.getSample (0, i), 0.0) << "delay line not cleared at " << i;

    // At 96000 Hz the core takes the new rate, but the count stays at 1 because the latency in
    // samples does not change.
    p->prepareToPlay (96000.0, 256);
    EXPECT_EQ (p->getCore().sampleRate, 96000.0);
    EXPECT_EQ (listener.latencyChanges, 1);
    p->removeListener (&listener);
}

// Only matching mono and stereo pairs are accepted. Mismatched, disabled, missing, multichannel
// and discrete layouts are all rejected.
TEST (HostSettings, BusLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case { const char* name; std::vector<Set> in, out; bool accepted; };
    const Case cases[] = {
        { "mono to mono", { Set::mono() }, { Set::mono() }, true },
        { "stereo to stereo", { Set::stereo() }, { Set::stereo() }, true },
        { "mono to stereo", { Set::mono() }, { Set::stereo() }, false },
        { "stereo to mono", { Set::stereo() }, { Set::mono() }, false },
        { "disabled input", { Set::disabled() }, { Set::stereo() }, false },
        { "disabled output", { Set::stereo() }, { Set::disabled() }, false },
        { "both disabled", { Set::disabled() }, { Set::disabled() }, false },
        { "no output bus", { Set::stereo() }, {}, false },
        { "no input bus", {}, { Set::stereo() }, false },
        { "5.1", { Set::create5point1() }, { Set::create5point1() }, false },
        { "LCR", { Set::createLCR() }, { Set::createLCR() }, false },
        { "two discrete", { Set::discreteChannels (2) }, { Set::discreteChannels (2) }, false },
    };

    auto p = makeProcessor();
    for (const auto& c : cases)
    {
        // Each layout is built from the case's lists, and an empty list leaves that direction with
        // no bus at all.
        juce::AudioProcessor::BusesLayout layout;
        for (auto& s : c.in) layout.inputBuses.add (s);
        for (auto& s : c.out) layout.outputBuses.add (s);
        EXPECT_EQ (p->isBusesLayoutSupported (layout), c.accepted) << c.name;
    }
}

TEST (HostSettings, FixedAnswers)
{
    auto holder = std::make_unique<Tarvik_Ambrivel_EQv6_0AudioProcessor>();
    auto& p = *holder;
    EXPECT_EQ (p.getName(), juce::String ("Tarvik_Ambrivel_EQ"));
    EXPECT_TRUE (p.supportsDoublePrecisionProcessing());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_EQ (p.getBypassParameter(), nullptr); // the client adds its own host bypass

    // Buses are declared stereo but not active until the host enables them.
    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), juce::String ("Input"));
    EXPECT_EQ (p.getBus (false, 0)->getName(), juce::String ("Output"));
    EXPECT_FALSE (p.getBus (true, 0)->isEnabled());
    EXPECT_FALSE (p.getBus (false, 0)->isEnabled());
    EXPECT_EQ (p.getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());

    // There is a single program named Default. The last two expectations show that selecting
    // another program or renaming it has no effect.
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), juce::String ("Default"));
    // An index beyond the only program yields an empty name.
    EXPECT_EQ (p.getProgramName (1), juce::String());
    p.setCurrentProgram (3);
    p.changeProgramName (0, "Renamed");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), juce::String ("Default"));
}
