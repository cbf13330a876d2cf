/*
 * Checks the host-facing parameter table against an independent expected table, the logarithmic
 * range mappings, value and text conversions, and the forwarding of values into the core.
 * expectedParams gives, for each of the fifteen parameters in host order, its ID, display name,
 * unit, defaults and a getter for its core field. Tests look up each parameter through param and
 * compare its attributes, its mapped values or its core field with that table.
 */
#include <gtest/gtest.h>

#include "Tarvik_Ambrivel_EQv6_0Parameters.h"
#include "TestSupport.h"

#include <cmath>
#include <functional>
#include <limits>

namespace
{
struct ExpectedParam
{
    const char* id;
    const char* name;
    const char* label;
    // normalisedDefault is the 0..1 value the host sees and plainDefault is the same default in
    // the parameter's unit. For example, LowShelfCutoff's 0.36727 maps to 140 Hz.
    float normalisedDefault;
    float plainDefault;
    bool isChoice;
    // Reads the core's atomic field and maps switches to 1.0 or 0.0, so it can be compared
    // directly with plainDefault.
    std::function<double (const derivedAudioPlugin&)> coreField;
};

// The host-facing table, in host index order, written out independently of
// the processor's own table.
const ExpectedParam expectedParams[] = {
    { "LowShelfCutoff",  "Low Shelf Cutoff",  "Hz", 0.36727f, 140.0f,  false, [] (auto& c) { return c.LowShelfCutoff.load(); } },
    { "LowShelfGain",    "Low Shelf Gain ",   "dB", 0.5f,     0.0f,    false, [] (auto& c) { return c.LowShelfGain.load(); } },
    { "LowShelfSlope",   "Low Shelf Slope",   "",   0.27083f, 1.5f,    false, [] (auto& c) { return c.LowShelfSlope.load(); } },
    { "HighShelfCutoff", "High Shelf Cutoff", "Hz", 0.69224f, 6000.0f, false, [] (auto& c) { return c.HighShelfCutoff.load(); } },
    { "HighShelfGain",   "High Shelf Gain ",  "dB", 0.5f,     0.0f,    false, [] (auto& c) { return c.HighShelfGain.load(); } },
    { "HighShelfSlope",  "High Shelf Slope",  "",   0.27083f, 1.5f,    false, [] (auto& c) { return c.HighShelfSlope.load(); } },
    { "Bypass",          "Power",             "",   0.0f,     0.0f,    true,  [] (auto& c) { return c.Bypass.load() ? 1.0 : 0.0; } },
    { "Volume",          "Out",               "dB", 0.5f,     0.0f,    false, [] (auto& c) { return c.Volume.load(); } },
    { "Input",           "In",                "dB", 0.5f,     0.0f,    false, [] (auto& c) { return c.Input.load(); } },
    { "Mono",            "Mono Checker",      "",   0.0f,     0.0f,    true,  [] (auto& c) { return c.Mono.load() ? 1.0 : 0.0; } },
    { "GainDisto",       "Saturation",        "",   0.0f,     0.0f,    false, [] (auto& c) { return c.GainDisto.load(); } },
    { "StereoWidth",     "Widener ",          "",   0.0f,     0.0f,    false, [] (auto& c) { return c.StereoWidth.load(); } },
    { "FCross",          "FCross",            "Hz", 0.0f,     100.0f,  false, [] (auto& c) { return c.FCross.load(); } },
    { "overSampling",    "OverSampling",      "",   0.0f,     0.0f,    true,  [] (auto& c) { return c.overSampling.load() ? 1.0 : 0.0; } },
    { "Sat",             "Sat",               "",   1.0f,     1.0f,    true,  [] (auto& c) { return c.Sat.load() ? 1.0 : 0.0; } },
};

juce::RangedAudioParameter& param (Tarvik_Ambrivel_EQv6_0AudioProcessor& p, const char* id)
{
    // A missing ID is reported with its name in the failure message.
    auto* r = p.apvts.getParameter (id);
    EXPECT_NE (r, nullptr) << id;
    return *r;
}
} // namespace

TEST (ParameterTable, HostSeesFifteenParametersInOrderWithTheirAttributes)
{
    auto p = makeProcessor();
    const auto& params = p->getParameters();
    ASSERT_EQ (params.size(), 15);

    for (int i = 0; i < 15; ++i)
    {
        const auto& e = expectedParams[i];
        SCOPED_TRACE (e.id);
        // getParameters returns the base type, so the cast is needed to reach paramID and the
        // range.
        auto* withID = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (withID, nullptr);

        EXPECT_EQ (withID->getParameterIndex(), i);
        EXPECT_EQ (withID->paramID, juce::String (e.id));
        EXPECT_EQ (withID->getVersionHint(), 0);
        EXPECT_EQ (withID->getName (100), juce::String (e.name));
        EXPECT_EQ (withID->getLabel(), juce::String (e.label));
        EXPECT_NEAR (withID->getDefaultValue(), e.normalisedDefault, 1e-5f);
        EXPECT_NEAR (withID->getValue(), e.normalisedDefault, 1e-5f);
        EXPECT_TRUE (withID->isAutomatable());
        EXPECT_FALSE (withID->isMetaParameter());
        // Choice parameters are discrete but are not reported as boolean.
        EXPECT_FALSE (withID->isBoolean());
        EXPECT_EQ (withID->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_EQ (withID->isDiscrete(), e.isChoice);

        const auto& range = withID->getNormalisableRange();
        // Choices step by 1 while the other parameters are continuous. Skew is 1 throughout, so
        // the logarithmic mappings tested below do not come from skew.
        EXPECT_EQ (range.interval, e.isChoice ? 1.0f : 0.0f);
        EXPECT_EQ (range.skew, 1.0f);
        if (e.isChoice)
        {
            // Two steps correspond to the off and on entries.
            EXPECT_EQ (withID->getNumSteps(), 2);
            EXPECT_EQ (range.start, 0.0f);
            EXPECT_EQ (range.end, 1.0f);
        }
    }

    EXPECT_EQ (param (*p, "LowShelfSlope").getNormalisableRange().start, 0.2f);
}

// The mappings are geometric. Normalised 0.5 gives the geometric mean of the two ends, so FCross
// gives sqrt(100 × 8000) = 894.43 and LowShelfCutoff gives sqrt(20 × 4000) = 282.84. Likewise,
// log(140 / 20) / log(4000 / 20) = 0.36727.
TEST (ParameterTable, LogarithmicMappings)
{
    struct Case { const char* id; float normalised; float value; };
    const Case cases[] = {
        { "LowShelfCutoff", 0.0f, 20.0f },
        { "LowShelfCutoff", 1.0f, 4000.0f },
        { "LowShelfCutoff", 0.5f, 282.84271f },
        { "LowShelfCutoff", 0.36727f, 140.0f },
        { "HighShelfCutoff", 0.5f, 2828.4272f },
        { "HighShelfCutoff", 0.69224f, 6000.0f },
        { "FCross", 0.5f, 894.42719f },
        { "FCross", 0.0f, 100.0f },
    };

    auto p = makeProcessor();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.normalised));
        const auto& range = param (*p, c.id).getNormalisableRange();
        // The tolerance scales with the value, because the frequencies span several orders of
        // magnitude.
        EXPECT_NEAR (range.convertFrom0to1 (c.normalised), c.value, c.value * 2e-5f);
        EXPECT_NEAR (range.convertTo0to1 (c.value), c.normalised, 2e-5f);
    }

    // Clamped on both sides.
    const auto& fc = param (*p, "FCross").getNormalisableRange();
    // A normalised value above 1 maps to the top end, and plain values outside 100..8000 map to 0
    // or 1.
    EXPECT_FLOAT_EQ (fc.convertFrom0to1 (1.5f), 8000.0f);
    EXPECT_FLOAT_EQ (fc.convertTo0to1 (50.0f), 0.0f);
    EXPECT_FLOAT_EQ (fc.convertTo0to1 (9000.0f), 1.0f);
}

TEST (ParameterTexts, ValueToTextCases)
{
    const juce::StringArray onOff { "off", "on" };

    struct Case { std::function<juce::String (float)> fn; float value; const char* text; };
    const auto whole = [] (float v) { return wholeNumberText (v); };
    const auto oneDecimal = [] (float v) { return oneDecimalText (v); };
    const auto choice = [&] (float v) { return choiceText (onOff, v); };

    // In these cases halves go to the even neighbour: 140.5 gives 140, 141.5 gives 142, 1.25 gives
    // 1.2 and 0.75 gives 0.8. A sign survives rounding to zero. The choice cases take the nearest
    // index, with 0.5 giving on; an index outside the list, or NaN, gives empty text.
    const Case cases[] = {
        { whole, 140.0f, "140" },
        { whole, 140.5f, "140" },
        { whole, 141.5f, "142" },
        { whole, 20000.0f, "20000" },
        { whole, 282.84271f, "283" },
        { oneDecimal, 1.5f, "1.5" },
        { oneDecimal, -12.0f, "-12.0" },
        { oneDecimal, 0.0f, "0.0" },
        { oneDecimal, 0.2f, "0.2" },
        { oneDecimal, 1.45f, "1.5" }, // the float is a little above 1.45
        { oneDecimal, 1.25f, "1.2" },
        { oneDecimal, 0.75f, "0.8" },
        { oneDecimal, -0.04f, "-0.0" },
        { oneDecimal, 9.96f, "10.0" },
        { choice, 0.0f, "off" },
        { choice, 1.0f, "on" },
        { choice, 0.49f, "off" },
        { choice, 0.5f, "on" },
        { choice, -0.4f, "off" },
        { choice, 2.0f, "" },
        { choice, 1.5f, "" },
        { choice, -1.6f, "" },
        { choice, std::numeric_limits<float>::quiet_NaN(), "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.fn (c.value), juce::String (c.text)) << "value " << c.value;
}

// Cutoffs show whole numbers, gains, slopes, volumes and widths show one decimal, and switches
// show off or on.
TEST (ParameterTexts, ParametersUseTheirTextKinds)
{
    auto p = makeProcessor();
    struct Case { const char* id; float value; const char* text; };
    const Case cases[] = {
        { "LowShelfCutoff", 140.0f, "140" },
        { "HighShelfCutoff", 6000.0f, "6000" },
        { "FCross", 100.0f, "100" },
        { "LowShelfGain", -12.0f, "-12.0" },
        { "HighShelfSlope", 1.5f, "1.5" },
        { "Volume", 15.0f, "15.0" },
        { "Input", -5.0f, "-5.0" },
        { "GainDisto", 10.0f, "10.0" },
        { "StereoWidth", 3.0f, "3.0" },
        { "Bypass", 1.0f, "on" },
        { "Mono", 0.0f, "off" },
        { "overSampling", 1.0f, "on" },
        { "Sat", 0.0f, "off" },
    };

    for (const auto& c : cases)
    {
        auto& r = param (*p, c.id);
        // getText takes a normalised value, so each plain value is converted first.
        EXPECT_EQ (r.getText (r.convertTo0to1 (c.value), 2), juce::String (c.text)) << c.id;
    }
}

TEST (ParameterTexts, TextToValueCases)
{
    auto p = makeProcessor();
    struct Case { const char* id; const char* text; float normalised; };
    // Numeric text is read from its leading number, so "6 dB" parses as 6. Text with no number
    // reads as 0, which is LowShelfGain's midpoint.
    const Case cases[] = {
        { "Sat", "on", 1.0f },
        { "Sat", "off", 0.0f },
        { "Sat", "On", 0.0f },   // exact match only: -1, snapped to "off"
        { "Sat", "ON", 0.0f },
        { "Sat", " on", 0.0f },
        { "Bypass", "on", 1.0f },
        { "Mono", "on", 1.0f },
        { "overSampling", "on", 1.0f },
        { "overSampling", "yes", 0.0f },
        { "LowShelfGain", "6", 0.75f }, // the number at the start of the text
        { "LowShelfGain", "6 dB", 0.75f },
        { "LowShelfGain", "abc", 0.5f },
        { "Volume", "-30", 0.0f },      // clamped into the range
        { "LowShelfCutoff", "20", 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (param (*p, c.id).getValueForText (c.text), c.normalised, 1e-6f) << c.id << " '" << c.text << "'";

    const juce::StringArray onOff { "off", "on" };
    // choiceValue matches exactly and returns -1 when nothing matches.
    EXPECT_EQ (choiceValue (onOff, "on"), 1.0f);
    EXPECT_EQ (choiceValue (onOff, "ON"), -1.0f);
}

// A fresh processor must already hold every default in the core, without forwarding any change or
// being prepared.
TEST (ParameterForwarding, FreshProcessorHoldsDefaultsInTheCoreAndForwardsEveryParameter)
{
    auto p = makeProcessor();
    auto& core = p->getCore();

    EXPECT_EQ (core.lifecycleState, 1);
    EXPECT_FALSE (core.tunablePropertyChanged.load()); // no change forwarded yet
    // This is the sample rate before any prepareToPlay call.
    EXPECT_EQ (core.sampleRate, 44100.0);
    EXPECT_EQ (p->getLatencySamples(), 0);

    for (const auto& e : expectedParams)
    {
        auto& r = param (*p, e.id);
        EXPECT_EQ (e.coreField (core), (double) e.plainDefault) << e.id;
        EXPECT_EQ (r.convertFrom0to1 (r.getDefaultValue()), e.plainDefault) << e.id;
    }

    // Each host change lands in its own core field, in the parameter's unit.
    for (const auto& e : expectedParams)
    {
        SCOPED_TRACE (e.id);
        auto& r = param (*p, e.id);
        // Each parameter moves to the end of its range farther from its default, so the core field
        // actually changes. Sat, whose default is 1, goes to 0.
        const float target = e.normalisedDefault > 0.5f ? 0.0f : 1.0f;
        r.setValueNotifyingHost (target);
        // The core must hold the plain value, in the parameter's unit, not the normalised one.
        EXPECT_EQ (e.coreField (core), (double) r.convertFrom0to1 (target));
    }
}
