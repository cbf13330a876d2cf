/*
 * Tests onParamChangeListener on a core set up the way the processor wires it. Each known ID must
 * write its value into exactly one core field and raise tunablePropertyChanged. The four switch
 * IDs turn on for any value except zero. IDs that differ only by case, spacing or spelling must
 * leave every field and the flag untouched. The fixture builds a fresh core for each test and
 * releases it in its destructor.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "onParamChangeListener.h"

#include <limits>

namespace
{
// The listener on a core of its own, as the processor wires it.
struct ListenerFixture : ::testing::Test
{
    // stackData is first linked to storage, and only then is the core obtained from it and
    // completed, the same order ReferenceCore uses.
    ListenerFixture()
    {
        prepareStateBlock (&stackData, storage.get());
        completeSetup (getPluginInstance (&stackData));
    }

    ~ListenerFixture() override { releaseCore (&stackData); }

    derivedAudioPlugin& core() { return storage->plugin; }

    // Declared before stackData and listener, so it is initialised first. The listener is
    // constructed with a pointer to stackData.
    std::unique_ptr<Tarvik_Ambrivel_EQv6_0PersistentData> storage = std::make_unique<Tarvik_Ambrivel_EQv6_0PersistentData>();
    Tarvik_Ambrivel_EQv6_0StackData stackData;
    onParamChangeListener listener { &stackData };
};

// Flattens every field in host order, with switches as 1.0 or 0.0, so that one vector comparison
// catches a write to any wrong field.
std::vector<double> allFields (const derivedAudioPlugin& c)
{
    return { c.LowShelfCutoff, c.LowShelfGain, c.LowShelfSlope, c.HighShelfCutoff, c.HighShelfGain,
             c.HighShelfSlope, c.Bypass ? 1.0 : 0.0, c.Volume, c.Input, c.Mono ? 1.0 : 0.0,
             c.GainDisto, c.StereoWidth, c.FCross, c.overSampling ? 1.0 : 0.0, c.Sat ? 1.0 : 0.0 };
}
} // namespace

TEST_F (ListenerFixture, EachIDSetsItsOwnFieldOnly)
{
    struct Case { const char* id; float value; int field; };
    // field: index into allFields (host order); values chosen to be exact in float.
    const Case cases[] = {
        { "LowShelfCutoff", 250.5f, 0 }, { "LowShelfGain", -6.25f, 1 }, { "LowShelfSlope", 3.5f, 2 },
        { "HighShelfCutoff", 9000.0f, 3 }, { "HighShelfGain", 7.5f, 4 }, { "HighShelfSlope", 0.5f, 5 },
        { "Bypass", 1.0f, 6 }, { "Volume", -14.5f, 7 }, { "Input", 4.75f, 8 }, { "Mono", 1.0f, 9 },
        { "GainDisto", 2.5f, 10 }, { "StereoWidth", 1.25f, 11 }, { "FCross", 1000.0f, 12 },
        { "overSampling", 1.0f, 13 }, { "Sat", 0.0f, 14 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // The expected values are the current ones with only the targeted field replaced.
        auto expected = allFields (core());
        expected[(size_t) c.field] = c.value;
        // The flag is cleared first so that each case proves its own call raised it.
        core().tunablePropertyChanged = false;

        listener.parameterChanged (c.id, c.value);

        EXPECT_EQ (allFields (core()), expected);
        EXPECT_TRUE (core().tunablePropertyChanged.load());
    }
}

TEST_F (ListenerFixture, SwitchIsOnForEveryValueButZero)
{
    struct Case { float value; bool on; };
    // NaN and negative values count as on. Both zeros count as off, because -0.0 compares equal to
    // 0.0.
    const Case cases[] = {
        { 1.0f, true }, { 0.5f, true }, { std::numeric_limits<float>::quiet_NaN(), true },
        { -1.0f, true }, { 0.0f, false }, { -0.0f, false },
    };

    for (const char* id : { "Bypass", "Mono", "overSampling", "Sat" })
    {
        for (const auto& c : cases)
        {
            // Start from the opposite state so that the store is visible.
            listener.parameterChanged (id, c.on ? 0.0f : 1.0f);
            listener.parameterChanged (id, c.value);
            const auto fields = allFields (core());
            const int index = juce::String (id) == "Bypass" ? 6 : juce::String (id) == "Mono" ? 9
                            : juce::String (id) == "overSampling" ? 13 : 14;
            EXPECT_EQ (fields[(size_t) index], c.on ? 1.0 : 0.0) << id << " " << c.value;
        }
    }
}

TEST_F (ListenerFixture, NearMissIDsChangeNothing)
{
    const auto before = allFields (core());

    // These IDs vary case or spacing, use a display name ("Power") instead of an ID, or are empty
    // or unknown.
    for (const char* id : { "sat", "SAT", "Sat ", " Sat", "lowShelfGain", "LowShelfGain ", "oversampling",
                            "OverSampling", "Power", "fcross", "", "Unknown" })
    {
        listener.parameterChanged (id, 1.0f);
        EXPECT_EQ (allFields (core()), before) << "'" << id << "'";
    }

    // Not one of the rejected IDs raised the flag.
    EXPECT_FALSE (core().tunablePropertyChanged.load());
}
