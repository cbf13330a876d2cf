#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <functional>

namespace presets_test
{
// Runs the message loop for the given time.
void pumpMessages (int milliseconds);

// Runs the message loop until done() holds or the time is up; returns done().
bool pumpUntil (const std::function<bool()>& done, int milliseconds = 3000);

// Each test gets a fresh HOME (and XDG_CONFIG_HOME inside it), so no test
// ever sees a real user's presets. A stub xdg-open on PATH records what the
// code asked the platform to open, in openedLog().
class TempHomeTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    juce::File home;
    juce::File presetsFolder() const; // ~/.config/Brenmoor/Ambrivel/Presets
    juce::File openedLog() const;

    static juce::File writeText (const juce::File& file, const juce::String& text);
};
}
