/*
 * Loads the built VST3 bundle through JUCE's VST3PluginFormat, as a host would, and checks what
 * the host sees: factory identity, parameters, latency, layouts, audio output, both bypass paths
 * and saved state. The bundle's plug-in types are found once for the whole suite, and `load`
 * builds a fresh instance from them in the requested layout and precision. `run` sends one block
 * through an instance and returns doubles. Audio tests compare that output sample for sample
 * against ReferenceCore, fed the same input. In 32-bit cases the input and the expected values are
 * rounded through float, so exact equality still holds.
 */
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "FactoryInfo.h"
#include "ReferenceCore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace
{
const char* const bundlePath = AMBRIVEL_VST3_BUNDLE;

// Listed in the order the instance exposes its parameters: entry i belongs to getParameters()[i].
const char* const parameterIDs[] = { "LowShelfCutoff", "LowShelfGain", "LowShelfSlope", "HighShelfCutoff",
                                     "HighShelfGain", "HighShelfSlope", "Bypass", "Volume", "Input", "Mono",
                                     "GainDisto", "StereoWidth", "FCross", "overSampling", "Sat" };
// These are the exact names the plug-in reports, including the trailing spaces on some of them,
// and they are compared verbatim.
const char* const parameterNames[] = { "Low Shelf Cutoff", "Low Shelf Gain ", "Low Shelf Slope", "High Shelf Cutoff",
                                       "High Shelf Gain ", "High Shelf Slope", "Power", "Out", "In", "Mono Checker",
                                       "Saturation", "Widener ", "FCross", "OverSampling", "Sat" };

// The host's parameter ID for an ID string: 31-hash, top bit cleared.
juce::uint32 vst3ParamID (const char* id)
{
    juce::uint32 h = 0;
    for (auto* c = id; *c != 0; ++c)
        h = h * 31u + (juce::uint32) (unsigned char) *c;
    // For example, "Sat" gives 83, then 83*31+97 = 2670, then 2670*31+116 = 82886 = 0x143C6, which
    // the parameter test checks.
    return h & 0x7fffffffu;
}

void pumpMessages (int ms)
{
    // Runs the message loop so that messages posted to the message thread, such as the latency
    // change, are delivered.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

struct Host : ::testing::Test
{
    // Discovery runs once per suite; every test and `load` read the same `types` list.
    static void SetUpTestSuite()
    {
        format = new juce::VST3PluginFormat();
        types = new juce::OwnedArray<juce::PluginDescription>();
        format->findAllTypesForFile (*types, bundlePath);
    }

    static void TearDownTestSuite()
    {
        delete types;
        delete format;
    }

    // An instance activated in the given layout and sample size.
    static std::unique_ptr<juce::AudioPluginInstance> load (int channels = 2, bool doublePrecision = false,
                                                            bool activate = true)
    {
        // Any count other than exactly one type returns an empty pointer, and callers guard
        // against it with ASSERT_NE.
        if (types->size() != 1)
            return {};

        juce::String error;
        auto instance = format->createInstanceFromDescription (*types->getFirst(), 44100.0, 512, error);
        if (instance == nullptr)
        {
            ADD_FAILURE() << error;
            return {};
        }

        // Any channel count other than 1 gives stereo, and input and output always get the same
        // set.
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        EXPECT_TRUE (instance->setBusesLayout (layout));

        if (doublePrecision)
        {
            EXPECT_TRUE (instance->supportsDoublePrecisionProcessing());
            instance->setProcessingPrecision (juce::AudioProcessor::doublePrecision);
        }

        // With activate false, the instance stays unprepared, so tests can inspect it before
        // prepareToPlay and choose their own rate and block size.
        if (activate)
            instance->prepareToPlay (44100.0, 512);
        return instance;
    }

    static juce::VST3PluginFormat* format;
    static juce::OwnedArray<juce::PluginDescription>* types;
};

juce::VST3PluginFormat* Host::format = nullptr;
juce::OwnedArray<juce::PluginDescription>* Host::types = nullptr;

// Runs one block of `frames` through the instance at the given sample size;
// returns the output channels as doubles.
std::vector<std::vector<double>> run (juce::AudioPluginInstance& p, const std::vector<std::vector<double>>& input,
                                      bool doublePrecision)
{
    // Every input channel must be as long as input[0], and there must be at least one channel.
    const int channels = (int) input.size();
    const int frames = (int) input[0].size();
    juce::MidiBuffer midi;
    std::vector<std::vector<double>> out ((size_t) channels, std::vector<double> ((size_t) frames));

    if (doublePrecision)
    {
        // The buffer is processed in place, so what is read back after processBlock is the output.
        juce::AudioBuffer<double> b (channels, frames);
        for (int ch = 0; ch < channels; ++ch)
            std::copy (input[(size_t) ch].begin(), input[(size_t) ch].end(), b.getWritePointer (ch));
        p.processBlock (b, midi);
        for (int ch = 0; ch < channels; ++ch)
            std::copy (b.getReadPointer (ch), b.getReadPointer (ch) + frames, out[(size_t) ch].begin());
    }
    else
    {
        // In the float path, each input sample is narrowed to float and each output sample is
        // widened back to double.
        juce::AudioBuffer<float> b (channels, frames);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < frames; ++i)
                b.setSample (ch, i, (float) input[(size_t) ch][(size_t) i]);
        p.processBlock (b, midi);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < frames; ++i)
                out[(size_t) ch][(size_t) i] = b.getSample (ch, i);
    }

    return out;
}

// Normalised values for the 15 parameters, none of them a default.
const float savedValues[] = { 0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.7f, 1.0f, 0.8f, 0.9f, 1.0f, 0.35f, 0.45f, 0.55f, 1.0f, 0.0f };

void setSavedValues (juce::AudioPluginInstance& p)
{
    // Only the first 15 parameters are set; index 15 is the host bypass, which tests set on their
    // own.
    for (int i = 0; i < 15; ++i)
        p.getParameters()[i]->setValue (savedValues[i]);
}

void expectSavedValues (juce::AudioPluginInstance& p)
{
    // A tolerance of 1e-6 allows for float round-tripping through the host while still catching
    // any value that was not restored.
    for (int i = 0; i < 15; ++i)
        EXPECT_NEAR (p.getParameters()[i]->getValue(), savedValues[i], 1e-6f) << parameterIDs[i];
}

std::vector<std::vector<double>> click (int channels, int frames, int at)
{
    // A single impulse of 0.9 on the left and -0.4 on the right at frame `at`, with silence
    // everywhere else.
    std::vector<std::vector<double>> in ((size_t) channels, std::vector<double> ((size_t) frames, 0.0));
    in[0][(size_t) at] = 0.9;
    if (channels > 1)
        in[1][(size_t) at] = -0.4;
    return in;
}
} // namespace

TEST_F (Host, FactoryDescribesOneEffectWithItsIdentity)
{
    // The host-side description and the raw factory read below must agree on the same identity.
    ASSERT_EQ (types->size(), 1) << "no plug-in found in " << bundlePath;
    const auto& d = *types->getFirst();
    EXPECT_EQ (d.name, juce::String ("Tarvik_Ambrivel_EQ"));
    EXPECT_EQ (d.manufacturerName, juce::String ("Brenmoor"));
    EXPECT_EQ (d.version, juce::String ("6.0.1"));
    EXPECT_EQ (d.category, juce::String ("Fx|EQ"));
    EXPECT_EQ (d.pluginFormatName, juce::String ("VST3"));
    EXPECT_FALSE (d.isInstrument);

    const auto f = readFactory (bundlePath);
    ASSERT_TRUE (f.loaded);
    EXPECT_EQ (f.vendor, "Brenmoor");
    EXPECT_EQ (f.flags, 16);
    EXPECT_FALSE (f.url.empty());
    EXPECT_FALSE (f.email.empty());
    ASSERT_EQ (f.classes.size(), 2u);

    const std::array<unsigned char, 16> componentID { 0xAB, 0xCD, 0xEF, 0x01, 0x91, 0x82, 0xFA, 0xEB,
                                                      'B', 'R', 'M', 'R', 'A', 'M', 'B', 'V' };
    const std::array<unsigned char, 16> controllerID { 0xAB, 0xCD, 0xEF, 0x01, 0x12, 0x34, 0xAB, 0xCD,
                                                       'B', 'R', 'M', 'R', 'A', 'M', 'B', 'V' };
    struct Expected { std::array<unsigned char, 16> cid; const char* category; };
    const Expected expected[] = { { componentID, "Audio Module Class" }, { controllerID, "Component Controller Class" } };

    for (size_t i = 0; i < 2; ++i)
    {
        const auto& c = f.classes[i];
        SCOPED_TRACE (c.category);
        EXPECT_EQ (c.cid, expected[i].cid);
        EXPECT_EQ (c.category, expected[i].category);
        EXPECT_EQ (c.name, "Tarvik_Ambrivel_EQ");
        EXPECT_EQ (c.vendor, "Brenmoor");
        EXPECT_EQ (c.version, "6.0.1");
        EXPECT_EQ (c.subCategories, "Fx|EQ");
        EXPECT_EQ (c.cardinality, 0x7FFFFFFF);
        EXPECT_EQ (c.classFlags, 0u);
        // rfind with position 0 tests only whether the string starts with the prefix.
        EXPECT_EQ (c.sdkVersion.rfind ("VST 3.", 0), 0u) << c.sdkVersion; // the framework's own SDK
    }
}

TEST_F (Host, SixteenParametersWithTheHostBypassLast)
{
    auto p = load (2, false, false);
    ASSERT_NE (p, nullptr);
    const auto& params = p->getParameters();
    // The 15 plug-in parameters, plus the host bypass that is exposed as the last entry.
    ASSERT_EQ (params.size(), 16);

    for (int i = 0; i < 15; ++i)
    {
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (params[i]);
        ASSERT_NE (hosted, nullptr);
        EXPECT_EQ (hosted->getName (100), juce::String (parameterNames[i])) << i;
        // The host's parameter ID is the hash of the ID string, written as a decimal string.
        EXPECT_EQ (hosted->getParameterID(), juce::String (vst3ParamID (parameterIDs[i]))) << parameterIDs[i];
        EXPECT_TRUE (hosted->isAutomatable()) << i;
    }
    EXPECT_EQ (vst3ParamID ("Sat"), 0x000143C6u);
    EXPECT_EQ (vst3ParamID ("Bypass"), 0x777D5908u);

    auto* bypass = dynamic_cast<juce::HostedAudioProcessorParameter*> (params[15]);
    ASSERT_NE (bypass, nullptr);
    // The host bypass is both the last parameter and the one the instance reports as its bypass
    // parameter.
    EXPECT_EQ (p->getBypassParameter(), params[15]);
    EXPECT_EQ (bypass->getParameterID(), juce::String (0x62797073));
    EXPECT_EQ (bypass->getName (100), juce::String ("Bypass"));
    EXPECT_EQ (bypass->getValue(), 0.0f);

    // Texts and labels come from the plug-in.
    EXPECT_EQ (params[0]->getCurrentValueAsText(), juce::String ("140"));
    EXPECT_EQ (params[0]->getLabel(), juce::String ("Hz"));
    EXPECT_EQ (params[1]->getCurrentValueAsText(), juce::String ("0.0"));
    EXPECT_EQ (params[14]->getCurrentValueAsText(), juce::String ("on"));
    EXPECT_NEAR (params[2]->getValue(), 0.27083f, 1e-5f);
}

TEST_F (Host, LatencyIsFiveAfterActivation)
{
    auto p = load (2, false, false);
    ASSERT_NE (p, nullptr);
    // Before activation, no latency has been reported yet.
    EXPECT_EQ (p->getLatencySamples(), 0);
    p->prepareToPlay (48000.0, 256);

    // The plug-in tells the host through restartComponent, posted to the
    // host's message thread.
    for (int waited = 0; p->getLatencySamples() != 5 && waited < 3000; waited += 50)
        pumpMessages (50);
    EXPECT_EQ (p->getLatencySamples(), 5);
    EXPECT_EQ (p->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p->acceptsMidi());
    EXPECT_FALSE (p->producesMidi());
}

TEST_F (Host, MonoAndStereoLayoutsOnly)
{
    auto p = load (2, false, false);
    ASSERT_NE (p, nullptr);
    using Set = juce::AudioChannelSet;
    // Only equal input and output layouts pass, in mono or in stereo.
    EXPECT_FALSE (p->checkBusesLayoutSupported ({ { Set::mono() }, { Set::stereo() } }));
    EXPECT_FALSE (p->checkBusesLayoutSupported ({ { Set::stereo() }, { Set::mono() } }));
    EXPECT_TRUE (p->checkBusesLayoutSupported ({ { Set::mono() }, { Set::mono() } }));
    EXPECT_TRUE (p->checkBusesLayoutSupported ({ { Set::stereo() }, { Set::stereo() } }));
}

TEST_F (Host, ClickComesOutFiveSamplesLateAsTheCoreComputesIt)
{
    struct Case { int channels; bool doublePrecision; };
    const Case cases[] = { { 2, false }, { 2, true }, { 1, false }, { 1, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.channels) + " channels, " + (c.doublePrecision ? "64" : "32") + " bits");
        auto p = load (c.channels, c.doublePrecision);
        ASSERT_NE (p, nullptr);

        // Values that map exactly: low shelf +6 dB, width 1.5, saturation 5.
        p->getParameters()[1]->setValue (0.75f);
        p->getParameters()[11]->setValue (0.5f);
        p->getParameters()[10]->setValue (0.5f);

        constexpr int frames = 512, at = 100;
        const auto in = click (c.channels, frames, at);
        const auto out = run (*p, in, c.doublePrecision);

        // Same sample rate as `load` uses, so the core's coefficients match the plug-in's.
        ReferenceCore ref (44100.0);
        ref.core->setLowShelfGain (6.0);
        ref.core->setStereoWidth (1.5);
        ref.core->setGainDisto (5.0);
        auto left = in[0];
        // In mono, the core still gets a stereo pair with a silent right input; its right output
        // goes to `dropped`, and only left is compared.
        auto right = c.channels > 1 ? in[1] : std::vector<double> (frames, 0.0);
        // The plug-in received these samples as floats, so the reference is given the same rounded
        // values.
        if (! c.doublePrecision)
            for (auto* v : { &left, &right })
                for (auto& x : *v)
                    x = (double) (float) x;
        std::vector<double> dropped (frames);
        ref.process (left.data(), right.data(), c.channels > 1 ? right.data() : dropped.data(), frames);

        for (int ch = 0; ch < c.channels; ++ch)
        {
            const auto& expected = ch == 0 ? left : right;
            for (int i = 0; i < frames; ++i)
            {
                const double e = c.doublePrecision ? expected[(size_t) i] : (double) (float) expected[(size_t) i];
                // Exact equality: the host path must give exactly the same samples as the core,
                // not just close ones.
                ASSERT_EQ (out[(size_t) ch][(size_t) i], e) << "channel " << ch << ", frame " << i;
            }
            // With a latency of 5, frames 0 to 104 are silent for a click at frame 100, and frame
            // 105 carries it.
            for (int i = 0; i < at + 5; ++i)
                ASSERT_EQ (out[(size_t) ch][(size_t) i], 0.0) << "early output at " << i;
            EXPECT_NE (out[(size_t) ch][at + 5], 0.0);
        }
    }
}

TEST_F (Host, PowerAndTheHostBypassBothDelayByTheReportedLatency)
{
    // Either bypass passes the click unchanged but 5 samples late, as the
    // latency the host compensates says; the +12 dB low shelf would show if
    // the effect ran.
    struct Case { int channels; bool doublePrecision; bool hostBypass; };
    const Case cases[] = { { 2, false, false }, { 2, true, false }, { 2, false, true }, { 2, true, true },
                           { 1, false, true }, { 1, true, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.channels) + " channels, " + (c.doublePrecision ? "64" : "32") + " bits, "
                      + (c.hostBypass ? "host bypass" : "Power"));
        constexpr int frames = 256, at = 10;
        const auto in = click (c.channels, frames, at);

        auto p = load (c.channels, c.doublePrecision);
        ASSERT_NE (p, nullptr);
        // Low shelf gain set to its normalised maximum, so that running the effect would change
        // the click.
        p->getParameters()[1]->setValue (1.0f);
        if (c.hostBypass)
            p->getBypassParameter()->setValue (1.0f);
        else
            p->getParameters()[6]->setValue (1.0f); // "Power" on: the plug-in's own bypass

        const auto out = run (*p, in, c.doublePrecision);
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < frames; ++i)
            {
                // Expected output is the input shifted by 5 frames, with zeros filling the first
                // 5.
                const double x = i < 5 ? 0.0 : in[(size_t) ch][(size_t) (i - 5)];
                ASSERT_EQ (out[(size_t) ch][(size_t) i], c.doublePrecision ? x : (double) (float) x)
                    << "channel " << ch << ", frame " << i;
            }
    }
}

TEST_F (Host, HostBypassTogglesAsPowerDoesAndNeitherDropsNorRepeatsSamples)
{
    // Low shelf +6 dB, high shelf -6 dB, saturation 5 (Sat is on by
    // default), width 1.5, In +2.5 dB, Out +3.75 dB, all exact in both
    // forms: no processed frame is the input merely delayed.
    struct Setting
    {
        // Each setting pairs the parameter index and normalised value the host sends with the core
        // setter and plain value for the same thing.
        int index;
        float normalised;
        void (derivedAudioPlugin::*set) (double) noexcept;
        double value;
    };
    const Setting effect[] = { { 1, 0.75f, &derivedAudioPlugin::setLowShelfGain, 6.0 },
                               { 4, 0.25f, &derivedAudioPlugin::setHighShelfGain, -6.0 },
                               { 10, 0.5f, &derivedAudioPlugin::setGainDisto, 5.0 },
                               { 11, 0.5f, &derivedAudioPlugin::setStereoWidth, 1.5 },
                               { 8, 0.75f, &derivedAudioPlugin::setInput, 2.5 },
                               { 7, 0.625f, &derivedAudioPlugin::setVolume, 3.75 } };

    // A bypass switch after every block: the first block runs the effect,
    // the second is bypassed, and so on.
    const int blockSizes[] = { 64, 3, 100, 1, 7, 256, 5, 2, 40 };
    // One entry per frame: blocks at odd positions are bypassed, so frames 0 to 63 are processed,
    // 64 to 66 bypassed, 67 to 166 processed, and so on.
    std::vector<bool> bypassedFrame;
    for (size_t b = 0; b < std::size (blockSizes); ++b)
        bypassedFrame.insert (bypassedFrame.end(), (size_t) blockSizes[b], b % 2 == 1);
    const size_t total = bypassedFrame.size();

    // Different on the two sides, with lows and highs for the shelves.
    std::vector<std::vector<double>> in (2, std::vector<double> (total));
    for (size_t i = 0; i < total; ++i)
    {
        // Two sines per side, one low and one high, so both shelves change the signal.
        const double w = juce::MathConstants<double>::twoPi * (double) i / 44100.0;
        in[0][i] = 0.3 * std::sin (220.0 * w) + 0.2 * std::sin (9000.0 * w);
        in[1][i] = 0.25 * std::sin (330.0 * w + 0.5) + 0.15 * std::sin (12000.0 * w);
    }

    // Copies frames [start, start + frames) of both input channels into a new block.
    const auto blockAt = [&in] (size_t start, size_t frames)
    {
        std::vector<std::vector<double>> block;
        for (const auto& channel : in)
            block.emplace_back (channel.begin() + (long) start, channel.begin() + (long) (start + frames));
        return block;
    };

    enum class Switch { hostBypass, power };

    for (bool doublePrecision : { false, true })
    {
        SCOPED_TRACE (doublePrecision ? "64-bit" : "32-bit");

        // The blocks through a fresh instance, the given bypass switched
        // after each block.
        const auto runBlocks = [&] (Switch which)
        {
            std::vector<std::vector<double>> out (2);
            // A fresh instance for each switch type, so both runs start from the same state.
            auto p = load (2, doublePrecision);
            if (p == nullptr)
                return out;

            for (const auto& e : effect)
                p->getParameters()[e.index]->setValue (e.normalised);

            // Either the host bypass or parameter 6 ("Power"), switched the same way.
            auto* bypass = which == Switch::hostBypass ? p->getBypassParameter() : p->getParameters()[6];
            size_t start = 0;
            for (size_t b = 0; b < std::size (blockSizes); ++b)
            {
                const auto frames = (size_t) blockSizes[b];
                const auto o = run (*p, blockAt (start, frames), doublePrecision);
                for (size_t ch = 0; ch < 2; ++ch)
                    out[ch].insert (out[ch].end(), o[ch].begin(), o[ch].end());

                start += frames;
                // Switched after block b has run: even b turns it on, so block b + 1 is bypassed,
                // just as bypassedFrame says.
                bypass->setValue (b % 2 == 0 ? 1.0f : 0.0f);
            }
            return out;
        };

        const auto host = runBlocks (Switch::hostBypass);
        const auto power = runBlocks (Switch::power);
        ASSERT_EQ (host[0].size(), total);
        ASSERT_EQ (power[0].size(), total);

        // The core on its own, its Bypass switched at the same frames.
        std::vector<std::vector<double>> expected (2);
        {
            ReferenceCore ref (44100.0);
            for (const auto& e : effect)
                (ref.core->*e.set) (e.value);

            size_t start = 0;
            for (size_t b = 0; b < std::size (blockSizes); ++b)
            {
                const auto frames = (size_t) blockSizes[b];
                auto block = blockAt (start, frames);
                if (! doublePrecision)
                    for (auto& channel : block)
                        for (auto& x : channel)
                            x = (double) (float) x;

                // Set before each block, so the core switches at the same frames the plug-in did.
                ref.core->setBypass (b % 2 == 1);
                // The core writes its right output back into block[1], so both channels are read
                // from `block` afterwards.
                ref.process (block[0].data(), block[1].data(), block[1].data(), (int) frames);

                for (size_t ch = 0; ch < 2; ++ch)
                    for (const double x : block[ch])
                        expected[ch].push_back (doublePrecision ? x : (double) (float) x);
                start += frames;
            }
        }

        // The input 5 frames late, as the plug-in received it.
        const auto delayed = [&] (size_t ch, size_t i)
        {
            // Frames before 5 have nothing delayed yet and are zero.
            const double x = i < 5 ? 0.0 : in[ch][i - 5];
            return doublePrecision ? x : (double) (float) x;
        };

        size_t start = 0;
        for (const int frames : blockSizes)
        {
            const size_t end = start + (size_t) frames;
            double largestChange = 0.0;

            for (size_t ch = 0; ch < 2; ++ch)
                for (size_t i = start; i < end; ++i)
                {
                    ASSERT_EQ (host[ch][i], power[ch][i]) << "channel " << ch << ", frame " << i;

                    // Across every switch the delay runs on: each frame is
                    // the core's, none dropped or repeated at a join.
                    ASSERT_EQ (host[ch][i], expected[ch][i]) << "channel " << ch << ", frame " << i;

                    // Once the delay holds bypassed frames only, the output
                    // is the input 5 frames late.
                    if (bypassedFrame[i] && i >= 5 && bypassedFrame[i - 5])
                        ASSERT_EQ (host[ch][i], delayed (ch, i)) << "channel " << ch << ", frame " << i;

                    // The largest difference from the input delayed by 5 frames, over both
                    // channels of the block.
                    largestChange = std::max (largestChange, std::abs (host[ch][i] - delayed (ch, i)));
                }

            // The effect is plainly audible wherever it runs, so a host
            // bypass that ran it (or anything but Power's path) would show.
            if (! bypassedFrame[start])
                EXPECT_GT (largestChange, 0.05) << "processed block of " << frames << " at frame " << start;

            start = end;
        }
    }
}

TEST_F (Host, StateSavedRightAfterHostChangesHoldsThem)
{
    // The host sets every parameter and saves at once: no block, no message
    // loop in between.
    auto a = load();
    ASSERT_NE (a, nullptr);
    // The values are set and saved at once, with no block and no message loop in between.
    setSavedValues (*a);

    juce::MemoryBlock state;
    a->getStateInformation (state);

    auto b = load();
    ASSERT_NE (b, nullptr);
    b->setStateInformation (state.getData(), (int) state.getSize());
    // Lets the restored values settle before they are read.
    pumpMessages (100);
    expectSavedValues (*b);
}

TEST_F (Host, StateSavedThroughTheHostRestoresAllValuesAndTheHostBypass)
{
    auto a = load();
    ASSERT_NE (a, nullptr);
    setSavedValues (*a);
    a->getBypassParameter()->setValue (1.0f);

    // A block hands the values to the plug-in; its value tree takes them up
    // on its own timer.
    run (*a, click (2, 64, 0), false);
    // 600 ms of message loop gives the plug-in's timer time to pick the values up before saving.
    pumpMessages (600);

    juce::MemoryBlock state;
    a->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto b = load();
    ASSERT_NE (b, nullptr);
    b->setStateInformation (state.getData(), (int) state.getSize());
    pumpMessages (100);
    expectSavedValues (*b);
    // The host bypass is saved and restored along with the plug-in's own parameters.
    EXPECT_EQ (b->getBypassParameter()->getValue(), 1.0f);

    // The restored instance processes with the restored values: host bypass
    // on, so the click passes unchanged, 5 samples late.
    const auto in = click (2, 64, 3);
    const auto out = run (*b, in, false);
    EXPECT_EQ (out[0][3], 0.0);
    // The click at frame 3 comes out at frame 8, unchanged except for rounding through float.
    EXPECT_EQ (out[0][8], (double) (float) 0.9);
}
