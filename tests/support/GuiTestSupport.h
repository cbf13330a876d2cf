#pragma once

#include <functional>

// What every GUI test process needs around its tests.
namespace gui_test
{
// Runs the message loop until done() holds or the time is up; returns done().
bool pumpUntil (const std::function<bool()>& done, int milliseconds = 3000);

// Runs the message loop for the given time.
void pumpFor (int milliseconds);

// Runs body with a private HOME and XDG_CONFIG_HOME, a stub xdg-open first on
// PATH that appends each request to $HOME/xdg-open.log instead of opening a
// browser or file manager, and an X server made usable without a window
// manager. Returns body's result. Tests may point HOME elsewhere; the stub
// follows it.
int runInTestEnvironment (const std::function<int()>& body);
}
