// GUI tests of the editor, its widgets and looks. Runs in a real X server.
//
//   editor_gui_tests [gtest flags]
//   editor_gui_tests --screenshot=<file.png>   renders the editor at its default state

#include "EditorTestSupport.h"

#include "Tarvik_Ambrivel_EQv6_0PluginEditor.h"
#include "Tarvik_Ambrivel_EQv6_0PluginProcessor.h"

#include "GuiTestSupport.h"
#include "HostedEditor.h"

namespace
{
int writeScreenshot (const juce::File& target)
{
    Tarvik_Ambrivel_EQv6_0AudioProcessor processor;
    const auto editor = gui_test::openEditor (processor);

    if (editor == nullptr)
        return 1;

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    target.deleteFile();
    juce::FileOutputStream out (target);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out) ? 0 : 1;
}
}

int main (int argc, char** argv)
{
    return gui_test::runInTestEnvironment ([&]
    {
        const juce::ScopedJuceInitialiser_GUI gui;
        const juce::String screenshotFlag ("--screenshot=");

        if (argc == 2 && juce::String (argv[1]).startsWith (screenshotFlag))
            return writeScreenshot (juce::File::getCurrentWorkingDirectory()
                                        .getChildFile (juce::String (argv[1]).fromFirstOccurrenceOf (screenshotFlag, false, false)));

        testing::InitGoogleTest (&argc, argv);
        return RUN_ALL_TESTS();
    });
}
