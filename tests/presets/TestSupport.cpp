/*
 * Implements the fixture's helpers and the program's entry point. Message pumping forwards to the
 * shared GUI helpers. SetUp points HOME and XDG_CONFIG_HOME into a new temporary directory, which
 * TearDown deletes with everything written there. main runs every test inside the GUI test
 * environment with JUCE's GUI initialised.
 */
#include "TestSupport.h"

#include "GuiTestSupport.h"

#include <cstdlib>

namespace presets_test
{
void pumpMessages (int milliseconds)
{
    gui_test::pumpFor (milliseconds);
}

bool pumpUntil (const std::function<bool()>& done, int milliseconds)
{
    return gui_test::pumpUntil (done, milliseconds);
}

void TempHomeTest::SetUp()
{
    // createTempFile picks an unused name without creating it, so the directory is made on the
    // next line.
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

    return gui_test::runInTestEnvironment ([]
    {
        const juce::ScopedJuceInitialiser_GUI gui;
        return RUN_ALL_TESTS();
    });
}
