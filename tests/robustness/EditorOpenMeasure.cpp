// Measures opening the editor as a host does: from createEditor to the end of
// the first complete paint of its window (every picture decoded and drawn),
// and the memory the open editor adds. Prints the figures; it fails only when
// the window never paints. Needs an X server (xvfb-run).
//
//   editor_open_measure [rounds]

#include "GuiTestSupport.h"
#include "Tarvik_Ambrivel_EQv6_0PluginProcessor.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#if JUCE_MAJOR_VERSION >= 8
namespace juce::detail { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }
using juce::detail::dispatchNextMessageOnSystemQueue;
#else
namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }
using juce::dispatchNextMessageOnSystemQueue;
#endif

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
    return { (long long) mallinfo2().uordblks, (long long) residentPages * (long long) sysconf (_SC_PAGESIZE) };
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
    while (dispatchNextMessageOnSystemQueue (true)) {}
    const auto before = memoryNow();

    bool painted = false;
    {
        HostWindow window;
        const auto start = Clock::now();
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        round.constructMs = millisecondsSince (start);
        if (editor == nullptr)
            return false;

        window.setSize (editor->getWidth(), editor->getHeight());
        window.addAndMakeVisible (*editor);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);

        const auto deadline = Clock::now() + std::chrono::seconds (10);
        while (window.firstPaintEnd == Clock::time_point() && Clock::now() < deadline)
            if (! dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (0);

        painted = window.firstPaintEnd != Clock::time_point();
        round.firstPaintMs = std::chrono::duration<double, std::milli> (window.firstPaintEnd - start).count();
        const auto open = memoryNow();
        round.added = { open.heap - before.heap, open.resident - before.resident };

        window.removeChildComponent (editor.get());
    }

    while (dispatchNextMessageOnSystemQueue (true)) {}
    const auto after = memoryNow();
    round.leftAfterClose = { after.heap - before.heap, after.resident - before.resident };
    return painted;
}
}

int main (int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max (1, std::atoi (argv[1])) : 5;

    return gui_test::runInTestEnvironment ([rounds] {
        const juce::ScopedJuceInitialiser_GUI gui;
        Tarvik_Ambrivel_EQv6_0AudioProcessor processor;

        std::printf ("editor opening (first round: first editor of the process)\n");
        std::printf ("%5s %12s %16s %12s %12s %14s\n", "round", "create ms", "first paint ms",
                     "heap +KiB", "RSS +KiB", "heap kept KiB");

        for (int i = 0; i < rounds; ++i)
        {
            Round r {};
            if (! openOnce (processor, r))
            {
                std::printf ("round %d: the editor window never painted\n", i + 1);
                return 1;
            }
            std::printf ("%5d %12.1f %16.1f %12lld %12lld %14lld\n", i + 1, r.constructMs, r.firstPaintMs,
                         r.added.heap / 1024, r.added.resident / 1024, r.leftAfterClose.heap / 1024);
        }
        return 0;
    });
}
