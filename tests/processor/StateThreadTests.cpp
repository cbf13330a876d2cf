// Saves and restores on a host's own threads, against the message thread
// that owns the value tree and the undo history.

#include <gtest/gtest.h>

#include "StateTestSupport.h"
#include "Watchdog.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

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

// A state that gives every parameter a value of its range at random, marked
// with a root attribute of its own.
juce::MemoryBlock randomState (juce::Random& random, const juce::String& mark)
{
    juce::String children;
    for (const auto& spec : paramIDs)
    {
        const auto choice = spec.range == ParamRange::choice;
        const auto value = choice ? (float) random.nextInt (2) : spec.start + random.nextFloat() * (spec.end - spec.start);
        children << "<PARAM id=\"" << spec.id << "\" value=\"" << juce::String (value, 3) << "\"/>";
    }
    return stateOf (children, " mark=\"" + mark + "\"");
}

// Reacts once to a parameter taking a value on the message thread, as a
// host's edit controller hears it there, and records the changes it hears
// there after that.
struct OnTheMessageThread : juce::AudioProcessorListener
{
    int index = -1;
    float value = 0.0f; // normalised
    std::function<void()> then;
    std::vector<std::pair<int, float>> afterwards;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int i, float v) override
    {
        if (! juce::MessageManager::existsAndIsCurrentThread())
            return;

        if (then == nullptr)
            afterwards.emplace_back (i, v);
        else if (i == index && std::equal_to<float>() (v, value))
            std::exchange (then, nullptr)();
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

// The root attribute "take" of every tree the value-tree state is given.
struct Assignments : juce::ValueTree::Listener
{
    juce::StringArray takes;
    void valueTreeRedirected (juce::ValueTree& tree) override { takes.add (tree.getProperty ("take").toString()); }
};

// The twin's parameter values, and its bytes saved on either thread.
void expectAsTheTwin (Processor& p, Processor& twin)
{
    const auto expected = textOf (save (twin));
    EXPECT_EQ (plainValues (p), plainValues (twin));
    EXPECT_EQ (textOf (save (p)), expected) << "saved on the message thread";
    EXPECT_EQ (textOf (saveOnAnotherThread (p)), expected) << "saved on a host thread";
}

int indexOf (const char* id)
{
    for (size_t i = 0; i < paramIDs.size(); ++i)
        if (juce::String (id) == paramIDs[i].id)
            return (int) i;
    return -1;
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

// A restore that another overtakes while it sets the parameters sets them
// once more; overtaken again, it leaves it to the message thread to give
// its values again, which records no undo step.
TEST (StateThreads, ARestoreOvertakenTwiceHasItsValuesGivenAgain)
{
    const Watchdog watchdog ("a restore overtaken twice");

    // Holds the restoring thread at each of the given changes in turn, while
    // the test restores on another thread.
    struct HoldAt : juce::AudioProcessorListener
    {
        std::atomic<std::thread::id> thread {};
        std::vector<std::pair<int, float>> changes; // index, normalised value
        std::atomic<size_t> next { 0 };
        Gate held[2], released[2];
        std::array<int, paramIDs.size()> setHere {};

        void audioProcessorParameterChanged (juce::AudioProcessor*, int i, float v) override
        {
            if (std::this_thread::get_id() != thread.load())
                return;
            ++setHere[(size_t) i];
            const auto k = next.load();
            if (k >= changes.size() || changes[k] != std::make_pair (i, v))
                return;
            next = k + 1;
            held[k].open();
            released[k].waitFor (std::chrono::seconds (60));
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    } hold;

    // The last to return sets every parameter to the top of its range. It
    // is held first at Volume, while another restore moves LowShelfCutoff
    // and HighShelfSlope, which it has set already; in its second round it
    // is held at HighShelfSlope, while a third moves LowShelfCutoff again.
    juce::String lastChildren;
    for (const auto& spec : paramIDs)
        lastChildren << "<PARAM id=\"" << spec.id << "\" value=\"" << spec.end << "\"/>";
    const auto last = stateOf (lastChildren, " take=\"last\"");
    const auto overtakes = stateOf ("<PARAM id=\"LowShelfCutoff\" value=\"20\"/><PARAM id=\"HighShelfSlope\" value=\"0.2\"/>",
                                    " take=\"1\"");
    const auto overtakesAgain = stateOf ("<PARAM id=\"LowShelfCutoff\" value=\"50\"/>", " take=\"2\"");

    auto p = makeProcessor();
    hold.changes = { { indexOf ("Volume"), 1.0f }, { indexOf ("HighShelfSlope"), 1.0f } };
    p->addListener (&hold);

    std::thread running ([&] {
        hold.thread = std::this_thread::get_id();
        restore (*p, last);
    });
    size_t heldTimes = 0;
    for (; heldTimes < 2 && hold.held[heldTimes].waitFor (std::chrono::seconds (10)); ++heldTimes)
    {
        onAnotherThread ([&] { restore (*p, heldTimes == 0 ? overtakes : overtakesAgain); });
        hold.released[heldTimes].open();
    }
    for (auto& gate : hold.released)
        gate.open();
    running.join();
    p->removeListener (&hold);
    ASSERT_EQ (heldTimes, 2u) << "not held in both rounds";

    // Without the message loop: the state's timer cannot record anything.
    p->applyPendingRestore();

    Processor twin;
    restore (twin, overtakes);
    restore (twin, overtakesAgain);
    restore (twin, last);
    expectAsTheTwin (*p, twin);
    EXPECT_FALSE (p->undoManager.canUndo());
    EXPECT_LE (*std::max_element (hold.setHere.begin(), hold.setHere.end()), 2) << "a parameter set more than twice";
}

// Every time the message thread assigns a restored tree, a host thread
// restores again, and returns before the assignment is done. The message
// thread hands over a few of them and leaves the rest to its loop; a save
// meanwhile writes the latest tree on every thread alike.
TEST (StateThreads, RestoresReturningDuringEveryHandOverDoNotHoldTheMessageThread)
{
    const Watchdog watchdog ("restores returning during every hand-over");
    std::vector<juce::MemoryBlock> states;
    for (int k = 0; k < 2; ++k)
        states.push_back (stateOf ("<PARAM id=\"Volume\" value=\"" + juce::String (k == 0 ? 9 : -9) + "\"/>",
                                   " take=\"" + juce::String (k) + "\""));

    auto p = makeProcessor();
    onAnotherThread ([&] { restore (*p, states[1]); });

    struct RestoreAgain : juce::ValueTree::Listener
    {
        std::function<void()> restoreNext;
        void valueTreeRedirected (juce::ValueTree&) override { restoreNext(); }
    } again;
    size_t restores = 0;
    again.restoreNext = [&] { onAnotherThread ([&] { restore (*p, states[restores++ % 2]); }); };

    p->apvts.state.addListener (&again);
    p->applyPendingRestore();
    ASSERT_GT (restores, 0u);
    // The save's own hand-over meets more of the same.
    const auto savedHere = textOf (save (*p));
    const auto savedElsewhere = textOf (saveOnAnotherThread (*p));
    p->apvts.state.removeListener (&again);

    const auto latest = " take=\"" + juce::String ((restores - 1) % 2) + "\"";
    EXPECT_TRUE (savedHere.contains (latest)) << savedHere;
    EXPECT_EQ (savedHere, savedElsewhere);

    runMessageLoop (50);
    Processor twin;
    restore (twin, states[(restores - 1) % 2]);
    EXPECT_EQ (p->apvts.state.getProperty ("take"), twin.apvts.state.getProperty ("take"));
    expectAsTheTwin (*p, twin);
}

// A host thread restores while the message thread assigns the tree of an
// earlier restore. Depending on the order in which the framework tells the
// tree's listeners, the value-tree state reads the earlier tree before or
// after that restore has set the parameters; in the second case the
// assignment moves some of them back. Either way the later restore wins, and
// the message thread finds it handed over as soon as the earlier one is.
TEST (StateThreads, ARestoreMadeWhileAnEarlierTreeIsAssignedWins)
{
    const Watchdog watchdog ("a restore while an earlier tree is assigned");
    const auto first = stateOf ("<PARAM id=\"Volume\" value=\"-6\"/>", " take=\"1\"");
    const auto second = stateOf ("<PARAM id=\"Volume\" value=\"9\"/><PARAM id=\"Input\" value=\"3\"/>", " take=\"2\"");

    auto p = makeProcessor();
    onAnotherThread ([&] { restore (*p, first); });

    struct Assignment : juce::ValueTree::Listener
    {
        std::function<void()> then;
        void valueTreeRedirected (juce::ValueTree&) override
        {
            if (auto f = std::exchange (then, nullptr))
                f();
        }
    } assignment;

    assignment.then = [&] { onAnotherThread ([&] { restore (*p, second); }); };
    p->apvts.state.addListener (&assignment);
    p->applyPendingRestore();
    p->apvts.state.removeListener (&assignment);
    ASSERT_EQ (assignment.then, nullptr) << "no assignment";

    Processor twin;
    restore (twin, first);
    restore (twin, second);
    EXPECT_EQ (p->apvts.state.getProperty ("take").toString(), "2");
    expectAsTheTwin (*p, twin);
}

// Three restores on host threads. The second's setting overlaps the
// message thread's hand-over of the first, so the message thread gives its
// values again when it hands it over; the third returns from inside that,
// in a parameter callback on the message thread. The third wins.
TEST (StateThreads, ARestoreReturningWhileTheHandOverGivesValuesAgainWins)
{
    const Watchdog watchdog ("a restore while the hand-over gives values again");
    const auto first = stateOf ("<PARAM id=\"Volume\" value=\"-6\"/>", " take=\"1\"");
    const auto second = stateOf ("<PARAM id=\"Volume\" value=\"9\"/><PARAM id=\"Input\" value=\"3\"/>", " take=\"2\"");
    const auto third = stateOf ("<PARAM id=\"Volume\" value=\"9\"/><PARAM id=\"Input\" value=\"-4\"/>", " take=\"3\"");

    auto p = makeProcessor();
    Host host;
    p->addListener (&host);
    OnTheMessageThread giveAgain;
    p->addListener (&giveAgain);

    onAnotherThread ([&] { restore (*p, first); });

    // The second is held in its first change, Volume, while the message
    // thread hands over the first.
    auto running = heldRestore (*p, host, second);
    ASSERT_TRUE (host.held.waitFor (std::chrono::seconds (10)));
    p->applyPendingRestore();
    host.released.open();
    running.join();

    // The host moves Volume; giving the second restore's values again moves
    // it back to 9, and the third restore returns from that callback.
    setPlain (*p, "Volume", 0.0f);
    giveAgain.index = indexOf ("Volume");
    giveAgain.value = p->apvts.getParameter ("Volume")->convertTo0to1 (9.0f);
    giveAgain.then = [&] { onAnotherThread ([&] { restore (*p, third); }); };
    Assignments assignments;
    p->apvts.state.addListener (&assignments);
    p->applyPendingRestore();
    p->apvts.state.removeListener (&assignments);
    ASSERT_EQ (giveAgain.then, nullptr) << "the second restore's values were not given again";

    p->removeListener (&giveAgain);
    p->removeListener (&host);

    // Once the third had returned, nothing of the second was given.
    const auto secondsInput = std::make_pair (indexOf ("Input"), p->apvts.getParameter ("Input")->convertTo0to1 (3.0f));
    EXPECT_EQ (std::count (giveAgain.afterwards.begin(), giveAgain.afterwards.end(), secondsInput), 0);
    EXPECT_EQ (assignments.takes, juce::StringArray ("3"));

    Processor twin;
    restore (twin, first);
    restore (twin, second);
    setPlain (twin, "Volume", 0.0f);
    restore (twin, third);
    EXPECT_EQ (p->apvts.state.getProperty ("take").toString(), "3");
    expectAsTheTwin (*p, twin);
}

// One host thread restores a run of different states back to back, as a
// preset browser stepping through presets does, while the message thread
// dispatches and so hands each over. The host's edit controller does some
// work for every change it hears on the message thread, which makes each
// hand-over last. Every run ends as its last restore says.
TEST (StateThreads, RestoresInARowEndAsTheLastSays)
{
    const Watchdog watchdog ("restores in a row", std::chrono::seconds (240));

    struct SlowController : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
        {
            if (! juce::MessageManager::existsAndIsCurrentThread())
                return;
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds (20);
            while (std::chrono::steady_clock::now() < until) {}
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    } controller;

    auto p = makeProcessor();
    p->addListener (&controller);
    Processor twin;
    juce::Random random (19);
    int failedRuns = 0;
    constexpr int runs = 1000;

    for (int run = 0; run < runs && failedRuns < 5; ++run)
    {
        std::vector<juce::MemoryBlock> states;
        for (int k = 10 + random.nextInt (7); --k >= 0;)
            states.push_back (randomState (random, juce::String (run) + "." + juce::String (k)));

        std::atomic<bool> done { false };
        std::thread loader ([&] {
            for (const auto& state : states)
                restore (*p, state);
            done = true;
        });
        while (! done.load())
            if (! message_queue::dispatchNext())
                std::this_thread::yield();
        loader.join();
        message_queue::dispatchAll();

        restore (twin, states.back());
        const auto expected = textOf (save (twin));
        const bool same = plainValues (*p) == plainValues (twin)
                          && textOf (save (*p)) == expected
                          && textOf (saveOnAnotherThread (*p)) == expected;
        EXPECT_TRUE (same) << "run " << run << " of " << states.size() << " restores";
        failedRuns += same ? 0 : 1;
    }

    p->removeListener (&controller);
}

// A restore does a bounded amount of work of its own however often other
// host threads restore meanwhile: a state near the size limit is restored
// while two other threads restore small ones without pause. Its own thread
// sets each parameter at most twice.
TEST (StateThreads, ARestoreReturnsWhileOtherThreadsKeepRestoring)
{
    const Watchdog watchdog ("a restore against threads that keep restoring", std::chrono::seconds (60));
    juce::Random random (23);
    const auto small = randomState (random, "small");
    juce::String children;
    for (const auto& spec : paramIDs)
        children << "<PARAM id=\"" << spec.id << "\" value=\"" << spec.end << "\"/>";
    for (int i = 0; children.length() < 60000; ++i)
        children << "<Other n=\"" << i << "\"/>";
    const auto large = stateOf (children, " take=\"large\"");

    struct ChangesOnOneThread : juce::AudioProcessorListener
    {
        std::atomic<std::thread::id> thread {};
        std::atomic<int> changes { 0 };
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
        {
            if (std::this_thread::get_id() == thread.load())
                ++changes;
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    } counter;

    auto p = makeProcessor();
    p->addListener (&counter);
    std::atomic<bool> stop { false };
    std::atomic<long> others { 0 };
    const auto keepRestoring = [&] {
        while (! stop.load())
        {
            restore (*p, small);
            ++others;
        }
    };
    std::thread other (keepRestoring), another (keepRestoring);
    while (others.load() < 3)
        std::this_thread::yield();

    const auto before = others.load();
    onAnotherThread ([&] {
        counter.thread = std::this_thread::get_id();
        restore (*p, large);
    });
    const auto after = others.load();
    stop = true;
    other.join();
    another.join();
    runMessageLoop (50);
    p->removeListener (&counter);

    EXPECT_GT (after, before) << "the others did not restore meanwhile";
    EXPECT_LE (counter.changes.load(), 2 * (int) paramIDs.size());
}
