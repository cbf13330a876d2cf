#include "GuiTestSupport.h"
#include "MessageQueue.h"

#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

#include <cstdlib>

namespace gui_test
{
bool pumpUntil (const std::function<bool()>& done, int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;

        if (! message_queue::dispatchNext())
            juce::Thread::sleep (1);
    }

    return true;
}

void pumpFor (int milliseconds)
{
    pumpUntil ([] { return false; }, milliseconds);
}

namespace
{
// A bare Xvfb has no window manager, so the window-manager atoms that the
// framework looks up without creating (WM_PROTOCOLS, ...) do not exist, and
// the first desktop window (a value bubble, a menu, a dialog) dies with
// BadAtom. Create them, and keep this connection open so the server keeps
// them.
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
}

int runInTestEnvironment (const std::function<int()>& body)
{
    const auto scratch = juce::File::createTempFile ("gui-tests");
    const auto home = scratch.getChildFile ("home");
    const auto bin = scratch.getChildFile ("bin");
    home.getChildFile (".config").createDirectory();
    bin.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    // Written with plain line feeds: a CR would break the shebang line, and
    // the framework would go on to try real browsers.
    const auto stub = bin.getChildFile ("xdg-open");
    stub.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$HOME/xdg-open.log\"\n", false, false, "\n");
    stub.setExecutePermission (true);
    const char* path = std::getenv ("PATH");
    setenv ("PATH", (bin.getFullPathName() + ":" + (path != nullptr ? path : "")).toRawUTF8(), 1);

    auto* atomKeeper = internWindowManagerAtoms();

    // Inside a plug-in the framework leaves X errors to the host, and Xlib's
    // default handler exits. With several test processes on one server a
    // window of another process can vanish between two requests (BadWindow
    // while looking for the focused window); a host shrugs that off.
    XSetErrorHandler ([] (::Display*, XErrorEvent*) { return 0; });

    const int result = body();

    if (atomKeeper != nullptr)
        XCloseDisplay (atomKeeper);

    scratch.deleteRecursively();
    return result;
}
}
