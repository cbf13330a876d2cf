#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

// The processor's value-tree state runs a timer, which needs the message
// manager. No window is ever opened.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
