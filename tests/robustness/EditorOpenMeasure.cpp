// Measures opening the editor as a host does: from createEditor to the end of
// the first complete paint of its window (every picture decoded and drawn),
// and the memory the open editor adds. Prints the figures; it fails only when
// the window never paints. Needs an X server (xvfb-run).

#include "GuiTestSupport.h"
#include "HostedEditor.h"
#include "MessageQueue.h"
#include "Tarvik_Ambrivel_EQv6_0PluginProcessor.h"

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>

namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

// Heap bytes in use (glibc) and resident set size.
struct Memory
{
    long long heap;
    long long resident;
};

Memory memoryNow()
{
    long pages = 0, residentPages = 0;
    std::ifstream ("/proc/self/statm") >> pages >> residentPages;
    // Large blocks (decoded pictures) are mapped, not taken from the arena.
    const auto info = mallinfo2();
    return { (long long) (info.uordblks + info.hblkhd), (long long) residentPages * (long long) sysconf (_SC_PAGESIZE) };
}

// The host's window: holds the editor and learns when a paint of the whole
// window, the editor and all its children, has ended.
class HostWindow : public juce::Component
{
public:
    void paintOverChildren (juce::Graphics&) override
    {
        if (firstPaintEnd == Clock::time_point())
            firstPaintEnd = Clock::now();
    }

    Clock::time_point firstPaintEnd;
};

struct Round
{
    double constructMs;
    double firstPaintMs;
    Memory added;
    Memory leftAfterClose;
};

bool openOnce (Tarvik_Ambrivel_EQv6_0AudioProcessor& processor, Round& round)
{
    // Settle what earlier rounds left in the message queue.
    message_queue::dispatchAll();
    const auto before = memoryNow();

    bool painted = false;
    {
        HostWindow window;
        const auto start = Clock::now();
        const auto editor = gui_test::openEditor (processor);
        round.constructMs = millisecondsSince (start);
        if (editor == nullptr)
            return false;

        window.setSize (editor->getWidth(), editor->getHeight());
        window.addAndMakeVisible (*editor);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);

        const auto deadline = Clock::now() + std::chrono::seconds (10);
        while (window.firstPaintEnd == Clock::time_point() && Clock::now() < deadline)
            if (! message_queue::dispatchNext())
                juce::Thread::sleep (0);

        painted = window.firstPaintEnd != Clock::time_point();
        round.firstPaintMs = std::chrono::duration<double, std::milli> (window.firstPaintEnd - start).count();
        const auto open = memoryNow();
        round.added = { open.heap - before.heap, open.resident - before.resident };

        window.removeChildComponent (editor.get());
    }

    message_queue::dispatchAll();
    const auto after = memoryNow();
    round.leftAfterClose = { after.heap - before.heap, after.resident - before.resident };
    return painted;
}
}

int main()
{
    return gui_test::runInTestEnvironment ([] {
        const juce::ScopedJuceInitialiser_GUI gui;
        Tarvik_Ambrivel_EQv6_0AudioProcessor processor;

        // The framework's image cache keeps decoded pictures for a few
        // seconds after their last user is gone: an editor reopened later
        // decodes them again.
        struct Case
        {
            const char* name;
            int closedForMs;
        };
        const Case cases[] = { { "first open in the process", 0 },
                               { "reopened at once", 0 }, { "reopened at once", 0 },
                               { "reopened after 8 s closed", 8000 } };

        std::printf ("%-28s %10s %15s %10s %10s %14s\n", "editor opening", "create ms", "first paint ms",
                     "heap +KiB", "RSS +KiB", "heap kept KiB");

        for (const auto& c : cases)
        {
            gui_test::pumpFor (c.closedForMs);
            Round r {};
            if (! openOnce (processor, r))
            {
                std::printf ("%s: the editor window never painted\n", c.name);
                return 1;
            }
            std::printf ("%-28s %10.1f %15.1f %10lld %10lld %14lld\n", c.name, r.constructMs, r.firstPaintMs,
                         r.added.heap / 1024, r.added.resident / 1024, r.leftAfterClose.heap / 1024);
        }
        return 0;
    });
}
