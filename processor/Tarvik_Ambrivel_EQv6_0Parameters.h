#pragma once

// The plug-in's 15 parameters, declared once. Everything that walks the
// parameters (layout, listener registration, forwarding into the core) walks
// paramIDs, so the host index order lives in this one table.

#include <juce_core/juce_core.h>

#include <array>

#include "Tarvik_Ambrivel_EQv6_0Core.h"

enum class ParamRange
{
    linear,
    logarithmic,
    choice // "off", "on"; the end is taken from the choice list
};

enum class ParamText
{
    wholeNumber,
    oneDecimal,
    choiceText
};

enum class ChoiceList
{
    none,
    bypass,
    mono,
    overSampling,
    sat
};

struct ParamSpec
{
    const char* id;
    const char* name;
    const char* label;
    ParamRange range;
    float start;
    float end;
    float defaultValue;
    ParamText text;
    ChoiceList choices;
    // Exactly one of the two is set: numbers reach the core as double,
    // switches as bool.
    void (derivedAudioPlugin::*setNumber) (double) noexcept;
    void (derivedAudioPlugin::*setSwitch) (bool) noexcept;
};

// Host index order. Three names end in a blank on purpose: hosts and saved
// sessions know the parameters by these exact texts.
inline constexpr std::array<ParamSpec, 15> paramIDs { {
    { "LowShelfCutoff",  "Low Shelf Cutoff",  "Hz", ParamRange::logarithmic, 20.0f,  4000.0f,  140.0f,  ParamText::wholeNumber, ChoiceList::none,         &derivedAudioPlugin::setLowShelfCutoff,  nullptr },
    { "LowShelfGain",    "Low Shelf Gain ",   "dB", ParamRange::linear,      -12.0f, 12.0f,    0.0f,    ParamText::oneDecimal,  ChoiceList::none,         &derivedAudioPlugin::setLowShelfGain,    nullptr },
    { "LowShelfSlope",   "Low Shelf Slope",   "",   ParamRange::linear,      0.2f,   5.0f,     1.5f,    ParamText::oneDecimal,  ChoiceList::none,         &derivedAudioPlugin::setLowShelfSlope,   nullptr },
    { "HighShelfCutoff", "High Shelf Cutoff", "Hz", ParamRange::logarithmic, 400.0f, 20000.0f, 6000.0f, ParamText::wholeNumber, ChoiceList::none,         &derivedAudioPlugin::setHighShelfCutoff, nullptr },
    { "HighShelfGain",   "High Shelf Gain ",  "dB", ParamRange::linear,      -12.0f, 12.0f,    0.0f,    ParamText::oneDecimal,  ChoiceList::none,         &derivedAudioPlugin::setHighShelfGain,   nullptr },
    { "HighShelfSlope",  "High Shelf Slope",  "",   ParamRange::linear,      0.2f,   5.0f,     1.5f,    ParamText::oneDecimal,  ChoiceList::none,         &derivedAudioPlugin::setHighShelfSlope,  nullptr },
    { "Bypass",          "Power",             "",   ParamRange::choice,      0.0f,   1.0f,     0.0f,    ParamText::choiceText,  ChoiceList::bypass,       nullptr, &derivedAudioPlugin::setBypass },
    { "Volume",          "Out",               "dB", ParamRange::linear,      -15.0f, 15.0f,    0.0f,    ParamText::oneDecimal,  ChoiceList::none,         &derivedAudioPlugin::setVolume,          nullptr },
    { "Input",           "In",                "dB", ParamRange::linear,      -5.0f,  5.0f,     0.0f,    ParamText::oneDecimal,  ChoiceList::none,         &derivedAudioPlugin::setInput,           nullptr },
    { "Mono",            "Mono Checker",      "",   ParamRange::choice,      0.0f,   1.0f,     0.0f,    ParamText::choiceText,  ChoiceList::mono,         nullptr, &derivedAudioPlugin::setMono },
    { "GainDisto",       "Saturation",        "",   ParamRange::linear,      0.0f,   10.0f,    0.0f,    ParamText::oneDecimal,  ChoiceList::none,         &derivedAudioPlugin::setGainDisto,       nullptr },
    { "StereoWidth",     "Widener ",          "",   ParamRange::linear,      0.0f,   3.0f,     0.0f,    ParamText::oneDecimal,  ChoiceList::none,         &derivedAudioPlugin::setStereoWidth,     nullptr },
    { "FCross",          "FCross",            "Hz", ParamRange::logarithmic, 100.0f, 8000.0f,  100.0f,  ParamText::wholeNumber, ChoiceList::none,         &derivedAudioPlugin::setFCross,          nullptr },
    { "overSampling",    "OverSampling",      "",   ParamRange::choice,      0.0f,   1.0f,     0.0f,    ParamText::choiceText,  ChoiceList::overSampling, nullptr, &derivedAudioPlugin::setOverSampling },
    { "Sat",             "Sat",               "",   ParamRange::choice,      0.0f,   1.0f,     1.0f,    ParamText::choiceText,  ChoiceList::sat,          nullptr, &derivedAudioPlugin::setSat },
} };

// Mapping of the logarithmic ranges (start x (end / start)^p), single precision.
float logFrom0To1 (float start, float end, float normalised);
float logTo0To1 (float start, float end, float value);

// Value texts. They never carry the unit (the label does) and are never cut
// to a length the host asks for.
juce::String wholeNumberText (float value);
juce::String oneDecimalText (float value);
juce::String choiceText (const juce::StringArray& choices, float value);
// Position of the exactly equal entry, or -1.
float choiceValue (const juce::StringArray& choices, const juce::String& text);
