#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include "BareProcessor.h"

#include <functional>
#include <ostream>

// Readable failure messages.
namespace juce
{
inline void PrintTo (const String& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo (const StringArray& a, std::ostream* os) { *os << '[' << a.joinIntoString (" | ").toStdString() << ']'; }
template <typename T>
void PrintTo (const Rectangle<T>& r, std::ostream* os) { *os << '(' << r.toString().toStdString() << ')'; }
template <typename T>
void PrintTo (const Point<T>& p, std::ostream* os) { *os << '(' << p.toString().toStdString() << ')'; }
}

namespace editor_test
{
// Runs the message loop until done() holds or the time is up; returns done().
bool pumpUntil (const std::function<bool()>& done, int milliseconds = 3000);

// Runs the message loop for the given time.
void pumpFor (int milliseconds);

// A mouse event for c at pos (c's coordinates), pressed at downPos.
juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<int> pos, juce::Point<int> downPos,
                             juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);

// What the stub xdg-open was asked to open, one line per call.
juce::StringArray openedUrls();
void clearOpenedUrls();

// A small processor with an undoable parameter state, for the widget tests.
class TinyProcessor : public BareProcessor
{
public:
    TinyProcessor();

    const juce::String getName() const override { return "Tiny"; }

    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState apvts;
};

// The bare editor the widgets put their controls into.
class HostEditor : public juce::AudioProcessorEditor
{
public:
    explicit HostEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) {}
    void paint (juce::Graphics&) override {}
};
}
