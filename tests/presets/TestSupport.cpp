#include "TestSupport.h"

#include <cstdlib>
#include <cstring>

// The framework's own message pump: the plug-in's shared code is built
// without modal loops, so runDispatchLoopUntil() is not available.
#if JUCE_MAJOR_VERSION >= 8
namespace juce::detail { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }
using juce::detail::dispatchNextMessageOnSystemQueue;
#else
namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }
using juce::dispatchNextMessageOnSystemQueue;
#endif

namespace presets_test
{
void pumpMessages (int milliseconds)
{
    pumpUntil ([] { return false; }, milliseconds);
}

bool pumpUntil (const std::function<bool()>& done, int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;

        if (! dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

void TempHomeTest::SetUp()
{
    home = juce::File::createTempFile ("home");
    ASSERT_TRUE (home.createDirectory().wasOk());
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
}

void TempHomeTest::TearDown()
{
    home.deleteRecursively();
}

juce::File TempHomeTest::presetsFolder() const
{
    return home.getChildFile (".config/Brenmoor/Ambrivel/Presets");
}

juce::File TempHomeTest::openedLog() const
{
    return home.getChildFile ("xdg-open.log");
}

juce::File TempHomeTest::writeText (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text, false, false, nullptr);
    return file;
}
}

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // Never let a test reach a real file manager or browser.
    const auto stubDir = juce::File::createTempFile ("stub-bin");
    stubDir.createDirectory();
    const auto stub = stubDir.getChildFile ("xdg-open");
    stub.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$HOME/xdg-open.log\"\n");
    stub.setExecutePermission (true);
    const auto path = stubDir.getFullPathName() + ":" + juce::String (std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "");
    setenv ("PATH", path.toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        result = RUN_ALL_TESTS();
    }

    stubDir.deleteRecursively();
    return result;
}
