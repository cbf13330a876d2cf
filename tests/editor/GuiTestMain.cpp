// GUI tests of the editor, its widgets and looks. Runs in a real X server.
//
//   editor_gui_tests [gtest flags]
//   editor_gui_tests --screenshot=<file.png>   renders the editor at its default state

#include "EditorTestSupport.h"

#include "Tarvik_Ambrivel_EQv6_0PluginEditor.h"
#include "Tarvik_Ambrivel_EQv6_0PluginProcessor.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace
{
// A bare Xvfb has no window manager, so the window-manager atoms that the
// framework looks up without creating (WM_PROTOCOLS, ...) do not exist, and
// the first desktop window (a slider's value bubble) dies with BadAtom.
// Create them, and keep this connection open so the server keeps them.
::Display* internWindowManagerAtoms()
{
    auto* display = XOpenDisplay (nullptr);

    if (display != nullptr)
        for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                  "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                  "_NET_WM_STATE_HIDDEN" })
            XInternAtom (display, name, False);

    return display;
}

int writeScreenshot (const juce::File& target)
{
    Tarvik_Ambrivel_EQv6_0AudioProcessor processor;
    const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());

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
    // Nothing here may reach the real user's folders, a browser or a file
    // manager: a private HOME, and a stub xdg-open first on PATH that only
    // records what it was asked to open.
    const auto scratch = juce::File::createTempFile ("editor-gui-tests");
    scratch.getChildFile ("home/.config").createDirectory();
    scratch.getChildFile ("bin").createDirectory();
    setenv ("HOME", scratch.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", scratch.getChildFile ("home/.config").getFullPathName().toRawUTF8(), 1);
    setenv ("EDITOR_TEST_OPENED_LOG", scratch.getChildFile ("opened.log").getFullPathName().toRawUTF8(), 1);

    const auto stub = scratch.getChildFile ("bin/xdg-open");
    stub.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$EDITOR_TEST_OPENED_LOG\"\n", false, false, "\n");
    stub.setExecutePermission (true);
    const char* path = std::getenv ("PATH");
    setenv ("PATH", (scratch.getChildFile ("bin").getFullPathName() + ":" + (path != nullptr ? path : "")).toRawUTF8(), 1);

    auto* atomKeeper = internWindowManagerAtoms();

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI gui;
        const juce::String screenshotFlag ("--screenshot=");

        if (argc == 2 && juce::String (argv[1]).startsWith (screenshotFlag))
        {
            result = writeScreenshot (juce::File::getCurrentWorkingDirectory()
                                          .getChildFile (juce::String (argv[1]).fromFirstOccurrenceOf (screenshotFlag, false, false)));
        }
        else
        {
            testing::InitGoogleTest (&argc, argv);
            result = RUN_ALL_TESTS();
        }
    }

    if (atomKeeper != nullptr)
        XCloseDisplay (atomKeeper);

    scratch.deleteRecursively();
    return result;
}
