#pragma once

// Saved states as the tests of saving and restoring build and read them.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "Tarvik_Ambrivel_EQv6_0Parameters.h"

#include <cstring>

namespace state_test
{
using Processor = Tarvik_Ambrivel_EQv6_0AudioProcessor;

// "VC2!", the text length, the text, a zero byte; length may be forced.
inline juce::MemoryBlock blob (const juce::String& xml, int forcedLength = -1)
{
    juce::MemoryBlock m;
    const auto text = xml.toRawUTF8();
    const auto n = (juce::uint32) std::strlen (text);
    m.append ("VC2!", 4);
    const auto length = juce::ByteOrder::swapIfBigEndian (forcedLength < 0 ? n : (juce::uint32) forcedLength);
    m.append (&length, 4);
    m.append (text, n);
    m.append ("", 1);
    return m;
}

inline juce::String textOf (const juce::MemoryBlock& m)
{
    return juce::String::fromUTF8 (static_cast<const char*> (m.getData()) + 8, (int) m.getSize() - 9);
}

inline float plain (Processor& p, const char* id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

inline std::vector<float> plainValues (Processor& p)
{
    std::vector<float> values;
    for (const auto& spec : paramIDs)
        values.push_back (plain (p, spec.id));
    return values;
}

inline juce::String saved (Processor& p)
{
    juce::MemoryBlock m;
    p.getStateInformation (m);
    return textOf (m);
}

inline void setPlain (Processor& p, const char* id, float value)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

inline void restoreOnThisThread (Processor& p, const juce::String& xml)
{
    const auto m = blob (xml);
    p.setStateInformation (m.getData(), (int) m.getSize());
}

inline const juce::String header ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> ");

// Every parameter with a value other than its default.
inline juce::String everyParameterChanged()
{
    juce::String children;
    const float values[] = { 300.0f, 4.5f, 2.5f, 9000.0f, -3.5f, 0.7f, 1.0f, -6.0f, 2.0f, 1.0f, 4.0f, 1.5f, 1200.0f, 1.0f, 0.0f };
    for (size_t i = 0; i < paramIDs.size(); ++i)
        children << "<PARAM id=\"" << paramIDs[i].id << "\" value=\"" << juce::String (values[i], 1) << "\"/>";
    return header + "<Tarvik_Ambrivel_EQv6_0>" + children + "</Tarvik_Ambrivel_EQv6_0>";
}

// Children as other writers leave them: one without a value, numbers in
// another spelling, one out of range, one given twice, unknown ones, and
// parameters missing.
inline const juce::String oddChildren = header
    + "<tarvik_ambrivel_eqv6_0 version=\"2\">"
      "<PARAM id=\"StereoWidth\"/>"
      "<PARAM id=\"LowShelfCutoff\" value=\"140\"/>"
      "<PARAM id=\"HighShelfCutoff\" value=\"99999\"/>"
      "<PARAM id=\"Volume\" value=\"3\"/>"
      "<PARAM id=\"Foo\" value=\"1\"/>"
      "<PARAM id=\"Volume\" value=\"-4.5\" note=\"second\"/>"
      "<Other a=\"b\"/>"
      "</tarvik_ambrivel_eqv6_0>";

// Undo history with something to undo and to redo, values in the tree.
inline void giveHistory (Processor& p)
{
    p.undoManager.beginNewTransaction();
    setPlain (p, "Input", 2.0f);
    p.apvts.copyState();
    p.undoManager.beginNewTransaction();
    setPlain (p, "LowShelfGain", -5.0f);
    p.apvts.copyState();
    ASSERT_TRUE (p.undoManager.undo());
}
} // namespace state_test
