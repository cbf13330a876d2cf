// Saves and restores on a host's own threads, against the message thread
// that owns the value tree and the undo history.

#include <gtest/gtest.h>

#include "StateTestSupport.h"
#include "Watchdog.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace state_test;

namespace
{
juce::MemoryBlock save (Processor& p)
{
    juce::MemoryBlock m;
    p.getStateInformation (m);
    return m;
}

juce::MemoryBlock saveOnAnotherThread (Processor& p)
{
    juce::MemoryBlock m;
    onAnotherThread ([&] { p.getStateInformation (m); });
    return m;
}

void restore (Processor& p, const juce::MemoryBlock& state)
{
    p.setStateInformation (state.getData(), (int) state.getSize());
}

class Gate
{
public:
    void open()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            isOpen = true;
        }
        opened.notify_all();
    }

    bool waitFor (std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock (mutex);
        return opened.wait_for (lock, limit, [this] { return isOpen; });
    }

private:
    std::mutex mutex;
    std::condition_variable opened;
    bool isOpen = false;
};

// The host's side of the plug-in: it hears every parameter change on the
// thread that made it, as a VST3 host's edit controller does.
struct Host : juce::AudioProcessorListener
{
    // A host that serialises its calls into the plug-in with a lock of its
    // own takes it in the parameter callback on the message thread.
    std::mutex lock;
    std::atomic<bool> messageThreadCalledBack { false };

    // The first parameter change made on this thread is held there until
    // released: a restore still running.
    std::atomic<std::thread::id> holdOn {};
    Gate held, released;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
        {
            messageThreadCalledBack = true;
            const std::lock_guard<std::mutex> hostCall (lock);
            return;
        }

        if (std::this_thread::get_id() == holdOn.load())
        {
            holdOn = std::thread::id();
            held.open();
            released.waitFor (std::chrono::seconds (60));
        }
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

// A restore on a thread of its own, held inside its first parameter change.
std::thread heldRestore (Processor& p, Host& host, const juce::MemoryBlock& state)
{
    return std::thread ([&p, &host, state] {
        host.holdOn = std::this_thread::get_id();
        restore (p, state);
    });
}

juce::MemoryBlock stateOf (const juce::String& children, const juce::String& rootAttributes = {})
{
    return blob (header + "<Tarvik_Ambrivel_EQv6_0" + rootAttributes + ">" + children + "</Tarvik_Ambrivel_EQv6_0>");
}

// The plug-in's own save after host automation moved the parameter to a
// value that a restore cannot give it back exactly: the range's mapping
// rounds it to a neighbour.
juce::MemoryBlock automatedStateThatDoesNotRoundTrip (const char* id)
{
    for (int k = 0; k < 1000; ++k)
    {
        Processor source;
        source.apvts.getParameter (id)->setValueNotifyingHost (0.3f + (float) k * 0.000137f);
        const auto state = save (source);
        Processor restored;
        restore (restored, state);

        if (! std::equal_to<float>() (plain (restored, id), plain (source, id)))
            return state;
    }

    ADD_FAILURE() << "no automated value of " << id << " that a restore changes";
    return {};
}
} // namespace

// Whichever thread restored, and whichever thread saves, the same restores
// save the same bytes as when they were all made on the message thread.
TEST (StateThreads, SavesAgreeWhicheverThreadRestoredOrSaves)
{
    using Restore = std::function<void (Processor&, const juce::MemoryBlock&)>;
    struct Sequence { const char* name; std::function<void (Processor&, const Restore&)> run; };

    const auto automated = automatedStateThatDoesNotRoundTrip ("HighShelfCutoff");
    const auto odd = blob (oddChildren);
    const auto volumeAboveItsRange = stateOf ("<PARAM id=\"Volume\" value=\"99\"/>");
    const auto repeatedFirstOff = stateOf ("<PARAM id=\"FCross\" value=\"2000\"/><PARAM id=\"Input\" value=\"-4\"/>"
                                           "<PARAM id=\"FCross\" value=\"1234.5678\"/><PARAM id=\"Input\"/>");

    const Sequence sequences[] = {
        { "an automated cutoff a restore cannot give back exactly, restored twice, the loop between",
          [&] (Processor& p, const Restore& r) { r (p, automated); runMessageLoop(); r (p, automated); } },
        { "the same, restored twice at once",
          [&] (Processor& p, const Restore& r) { r (p, automated); r (p, automated); } },
        { "a value above the range while the parameter is at its top",
          [&] (Processor& p, const Restore& r) { setPlain (p, "Volume", 15.0f); r (p, volumeAboveItsRange); } },
        { "the same, restored twice with the loop between",
          [&] (Processor& p, const Restore& r) {
              setPlain (p, "Volume", 15.0f);
              r (p, volumeAboveItsRange);
              runMessageLoop();
              r (p, volumeAboveItsRange);
          } },
        { "value-less, out-of-range and repeated children",
          [&] (Processor& p, const Restore& r) { r (p, odd); } },
        { "a parameter named twice, the first time with another value",
          [&] (Processor& p, const Restore& r) { r (p, repeatedFirstOff); } },
        { "the state's own flush between the restore and the hand-over",
          [&] (Processor& p, const Restore& r) { r (p, odd); p.apvts.copyState(); } },
        { "a move between two restores",
          [&] (Processor& p, const Restore& r) {
              r (p, automated);
              setPlain (p, "HighShelfCutoff", 3000.0f);
              setPlain (p, "StereoWidth", 2.0f);
              r (p, odd);
          } },
        { "a move after the restore",
          [&] (Processor& p, const Restore& r) { r (p, odd); setPlain (p, "Volume", 7.5f); } },
    };

    const Restore fromAHostThread = [] (Processor& p, const juce::MemoryBlock& state) { onAnotherThread ([&] { restore (p, state); }); };
    const Restore onTheMessageThread = [] (Processor& p, const juce::MemoryBlock& state) { restore (p, state); };

    for (const auto& s : sequences)
    {
        SCOPED_TRACE (s.name);
        auto elsewhere = makeProcessor();
        auto twin = makeProcessor();
        s.run (*elsewhere, fromAHostThread);
        s.run (*twin, onTheMessageThread);

        const auto reference = save (*twin);
        const auto before = saveOnAnotherThread (*elsewhere);
        EXPECT_EQ (textOf (before), textOf (reference)) << "saved on a host thread before the hand-over";
        EXPECT_EQ (textOf (save (*elsewhere)), textOf (reference)) << "saved on the message thread";
        runMessageLoop();
        EXPECT_EQ (textOf (saveOnAnotherThread (*elsewhere)), textOf (reference)) << "saved on a host thread after";
        EXPECT_EQ (textOf (saveOnAnotherThread (*twin)), textOf (reference)) << "the twin saved on a host thread";
        EXPECT_EQ (plainValues (*elsewhere), plainValues (*twin));
    }
}

// A host that serialises its calls with a lock of its own, taken in its
// parameter callback on the message thread, restores from another thread
// while holding that lock, just as the message thread hands over the tree of
// an earlier restore that names a parameter twice.
TEST (StateThreads, AHostThreadRestoringUnderItsOwnLockDoesNotWaitForTheHandOver)
{
    const Watchdog watchdog ("a host thread's restore against the message thread's hand-over");
    auto p = makeProcessor();
    Host host;
    p->addListener (&host);

    onAnotherThread ([&] { restoreOnThisThread (*p, oddChildren); });

    std::atomic<bool> handedOver { false };
    Gate loaderHoldsTheLock;
    std::thread loader ([&] {
        const std::lock_guard<std::mutex> hostCall (host.lock);
        loaderHoldsTheLock.open();
        // Once the message thread is in the hand-over, or done with it.
        while (! host.messageThreadCalledBack && ! handedOver)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        restoreOnThisThread (*p, everyParameterChanged());
    });

    ASSERT_TRUE (loaderHoldsTheLock.waitFor (std::chrono::seconds (10)));
    runMessageLoop (100);
    handedOver = true;
    loader.join();
    runMessageLoop (100);
    p->removeListener (&host);

    // The loader's restore returned last.
    Processor twin;
    restoreOnThisThread (twin, oddChildren);
    restoreOnThisThread (twin, everyParameterChanged());
    EXPECT_EQ (plainValues (*p), plainValues (twin));
    EXPECT_EQ (textOf (save (*p)), textOf (save (twin)));
}

// Everything the message thread does on behalf of the user or the host after
// a restore on a host thread has returned finds that restore's tree, even
// while another restore is still running.
TEST (StateThreads, TheMessageThreadFindsAReturnedRestoreWhileAnotherRuns)
{
    // The first restore brings a root attribute and moves Input; the second
    // is held in its first change, Volume, which stays at its top.
    const auto first = stateOf ("<PARAM id=\"Volume\" value=\"15\"/><PARAM id=\"Input\" value=\"-1\"/><Other a=\"b\"/>",
                                " version=\"2\"");
    const auto second = stateOf ("<PARAM id=\"Volume\" value=\"99\"/><PARAM id=\"GainDisto\" value=\"4.0\"/>");

    struct Action { const char* name; std::function<void (Processor&)> run; };
    const Action actions[] = {
        { "a save", [] (Processor& p) { EXPECT_TRUE (textOf (save (p)).contains ("version=\"2\"")); } },
        // As the editor's buttons do them.
        { "undo", [] (Processor& p) { p.applyPendingRestore(); p.undoManager.undo(); } },
        { "redo", [] (Processor& p) { p.applyPendingRestore(); p.undoManager.redo(); } },
    };

    for (const auto& action : actions)
    {
        SCOPED_TRACE (action.name);
        const Watchdog watchdog (action.name);
        auto p = makeProcessor();
        giveHistory (*p);
        Host host;
        p->addListener (&host);

        onAnotherThread ([&] { restore (*p, first); });
        auto running = heldRestore (*p, host, second);
        ASSERT_TRUE (host.held.waitFor (std::chrono::seconds (10)));
        const auto values = plainValues (*p);

        action.run (*p);

        EXPECT_TRUE (p->apvts.state.hasProperty ("version")) << "worked on the tree from before the first restore";
        EXPECT_EQ (plainValues (*p), values) << "undo history from before a restore changes nothing";

        host.released.open();
        running.join();
        runMessageLoop (50);
        p->removeListener (&host);

        // The second restore returned last.
        EXPECT_FALSE (p->apvts.state.hasProperty ("version"));
        EXPECT_EQ (plain (*p, "GainDisto"), 4.0f);
        EXPECT_EQ (plain (*p, "Input"), -1.0f);
    }
}

// Two host threads restore at once; the one that returns last wins, and the
// one that started first waits for nothing.
TEST (StateThreads, OfTwoRestoresAtOnceTheLastToReturnWins)
{
    const Watchdog watchdog ("two restores at once");
    // The first restore is held in its first change: Volume, to a value
    // beyond the top that leaves it where it is, and which the second
    // restore does not move. The parameters before it keep their values.
    juce::String firstChildren, secondChildren;
    bool beforeVolume = true;
    for (const auto& spec : paramIDs)
    {
        const bool volume = juce::String (spec.id) == "Volume";
        beforeVolume = beforeVolume && ! volume;
        const auto firstValue = volume ? 99.0f : beforeVolume ? spec.defaultValue : spec.start;
        firstChildren << "<PARAM id=\"" << spec.id << "\" value=\"" << firstValue << "\"/>";
        secondChildren << "<PARAM id=\"" << spec.id << "\" value=\"" << (volume ? 15.0f : spec.end) << "\"/>";
    }
    const auto first = stateOf (firstChildren, " take=\"1\"");
    const auto second = stateOf (secondChildren, " take=\"2\"");

    auto p = makeProcessor();
    setPlain (*p, "Volume", 15.0f);
    Host host;
    p->addListener (&host);

    auto held = heldRestore (*p, host, first);
    ASSERT_TRUE (host.held.waitFor (std::chrono::seconds (10)));

    Gate returned;
    std::thread other ([&] { restore (*p, second); returned.open(); });
    EXPECT_TRUE (returned.waitFor (std::chrono::seconds (5))) << "a restore waited for another one";

    host.released.open();
    held.join();
    other.join();
    runMessageLoop (50);
    p->removeListener (&host);

    Processor twin;
    twin.apvts.getParameter ("Volume")->setValueNotifyingHost (1.0f);
    restore (twin, second);
    restore (twin, first);
    EXPECT_EQ (plainValues (*p), plainValues (twin));
    EXPECT_EQ (textOf (save (*p)), textOf (save (twin)));
}

// A host thread restores while the message thread assigns the tree of an
// earlier restore: the assignment may move back parameters that restore has
// set already. The later restore still wins, and the message thread finds
// it handed over as soon as the earlier one is.
TEST (StateThreads, ARestoreMadeWhileAnEarlierTreeIsAssignedWins)
{
    const Watchdog watchdog ("a restore while an earlier tree is assigned");
    const auto first = stateOf ("<PARAM id=\"Volume\" value=\"-6\"/>", " take=\"1\"");
    const auto second = stateOf ("<PARAM id=\"Volume\" value=\"9\"/><PARAM id=\"Input\" value=\"3\"/>", " take=\"2\"");

    auto p = makeProcessor();
    onAnotherThread ([&] { restore (*p, first); });

    // Told of the assignment by the tree, before or after the value-tree
    // state has read the new tree's values, depending on the framework's
    // order of listeners: until then the state's Volume is the old tree's.
    struct Assignment : juce::ValueTree::Listener
    {
        std::function<void()> then;
        void valueTreeRedirected (juce::ValueTree&) override
        {
            if (auto f = std::exchange (then, nullptr))
                f();
        }
    } assignment;

    bool beforeTheState = false;
    assignment.then = [&] {
        beforeTheState = std::equal_to<float>() ((float) p->apvts.getParameterAsValue ("Volume").getValue(), 0.0f);
        if (beforeTheState)
            onAnotherThread ([&] { restore (*p, second); });
    };
    p->apvts.state.addListener (&assignment);
    p->applyPendingRestore();
    p->apvts.state.removeListener (&assignment);

    if (! beforeTheState)
        GTEST_SKIP() << "the framework tells the tree's listeners after the value-tree state";

    Processor twin;
    restore (twin, first);
    restore (twin, second);
    EXPECT_EQ (p->apvts.state.getProperty ("take").toString(), "2");
    EXPECT_EQ (plainValues (*p), plainValues (twin));
    EXPECT_EQ (textOf (save (*p)), textOf (save (twin)));
}
