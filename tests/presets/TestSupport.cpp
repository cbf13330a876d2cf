#include "TestSupport.h"

#include <X11/Xlib.h>

#include <cstdlib>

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

namespace
{
// Without a window manager the server lacks the window-manager atoms that
// the framework only looks up, and the first desktop window dies with
// BadAtom. Create them and keep this connection so the server keeps them.
::Display* createWindowManagerAtoms()
{
    auto* display = XOpenDisplay (nullptr);

    if (display != nullptr)
        for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                  "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                  "_NET_WM_STATE_HIDDEN" })
            XInternAtom (display, name, False);

    return display;
}
}

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // Never let a test reach a real file manager or browser.
    const auto stubDir = juce::File::createTempFile ("stub-bin");
    stubDir.createDirectory();
    const auto stub = stubDir.getChildFile ("xdg-open");
    stub.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$HOME/xdg-open.log\"\n", false, false, "\n");
    stub.setExecutePermission (true);
    const auto path = stubDir.getFullPathName() + ":" + juce::String (std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "");
    setenv ("PATH", path.toRawUTF8(), 1);

    auto* atomKeeper = createWindowManagerAtoms();

    // Inside a plug-in the framework leaves X errors to the host, and Xlib's
    // default handler exits. With several test processes on one server, a
    // window of another process can vanish between two requests (BadWindow
    // while looking for the focused window); a host would shrug that off.
    XSetErrorHandler ([] (::Display*, XErrorEvent*) { return 0; });

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        result = RUN_ALL_TESTS();
    }

    if (atomKeeper != nullptr)
        XCloseDisplay (atomKeeper);

    stubDir.deleteRecursively();
    return result;
}
