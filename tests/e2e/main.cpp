#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

// Console host: the message manager lives on this thread, no window opens.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
