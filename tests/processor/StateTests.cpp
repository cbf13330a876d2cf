#include <gtest/gtest.h>

#include "StateTestSupport.h"

#include <functional>

using namespace state_test;

namespace
{
const char* const freshXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Tarvik_Ambrivel_EQv6_0>"
    "<PARAM id=\"Bypass\" value=\"0.0\"/>"
    "<PARAM id=\"FCross\" value=\"100.0\"/>"
    "<PARAM id=\"GainDisto\" value=\"0.0\"/>"
    "<PARAM id=\"HighShelfCutoff\" value=\"6000.0\"/>"
    "<PARAM id=\"HighShelfGain\" value=\"0.0\"/>"
    "<PARAM id=\"HighShelfSlope\" value=\"1.5\"/>"
    "<PARAM id=\"Input\" value=\"0.0\"/>"
    "<PARAM id=\"LowShelfCutoff\" value=\"140.0\"/>"
    "<PARAM id=\"LowShelfGain\" value=\"0.0\"/>"
    "<PARAM id=\"LowShelfSlope\" value=\"1.5\"/>"
    "<PARAM id=\"Mono\" value=\"0.0\"/>"
    "<PARAM id=\"Sat\" value=\"1.0\"/>"
    "<PARAM id=\"StereoWidth\" value=\"0.0\"/>"
    "<PARAM id=\"Volume\" value=\"0.0\"/>"
    "<PARAM id=\"overSampling\" value=\"0.0\"/>"
    "</Tarvik_Ambrivel_EQv6_0>";

juce::String withGain (const char* rootTag, const char* gain)
{
    return juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <") + rootTag
         + "><PARAM id=\"LowShelfGain\" value=\"" + gain + "\"/></" + rootTag + ">";
}

struct Snapshot
{
    juce::String tree;
    std::vector<float> values;
    double coreGain;
    bool operator== (const Snapshot& o) const { return tree == o.tree && values == o.values && std::equal_to<double>() (coreGain, o.coreGain); }
};

Snapshot snapshot (Tarvik_Ambrivel_EQv6_0AudioProcessor& p)
{
    Snapshot s { p.apvts.state.toXmlString(), {}, p.getCore().LowShelfGain };
    for (auto* param : p.getParameters())
        s.values.push_back (param->getValue());
    return s;
}

// Counts parameter notifications reaching apvts listeners.
struct CountingListener : juce::AudioProcessorValueTreeState::Listener
{
    int calls = 0;
    void parameterChanged (const juce::String&, float) override { ++calls; }
};
} // namespace

TEST (StateBlob, FreshProcessorWritesTheDocumentedBytes)
{
    auto p = makeProcessor();
    juce::MemoryBlock m;
    m.append ("stale content that must go", 26);
    p->getStateInformation (m);

    const auto expectedText = std::string (freshXml);
    ASSERT_EQ (m.getSize(), expectedText.size() + 9);
    const auto* bytes = static_cast<const unsigned char*> (m.getData());

    EXPECT_EQ (std::memcmp (bytes, "\x56\x43\x32\x21", 4), 0);
    const juce::uint32 length = (juce::uint32) bytes[4] | ((juce::uint32) bytes[5] << 8) | ((juce::uint32) bytes[6] << 16)
                                | ((juce::uint32) bytes[7] << 24);
    EXPECT_EQ (length, m.getSize() - 9);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes) + 8, length), expectedText);
    EXPECT_EQ (bytes[m.getSize() - 1], 0);
}

TEST (StateBlob, SavingAndRestoringAFreshBlobChangesNothing)
{
    auto p = makeProcessor();
    CountingListener counter;
    for (auto* id : { "LowShelfCutoff", "Sat", "Bypass", "FCross" })
        p->apvts.addParameterListener (id, &counter);

    const auto before = snapshot (*p);
    juce::MemoryBlock m;
    p->getStateInformation (m);
    p->setStateInformation (m.getData(), (int) m.getSize());

    EXPECT_EQ (snapshot (*p), before);
    EXPECT_EQ (counter.calls, 0);
    EXPECT_FALSE (p->getCore().tunablePropertyChanged.load());
    EXPECT_FALSE (p->undoManager.canUndo()) << "the restore recorded steps";
}

TEST (StateBlob, RestoreReachesParametersAndCoreAndKeepsUndoHistory)
{
    auto p = makeProcessor();
    auto* volume = p->apvts.getParameter ("Volume");

    // One undoable change before the restore.
    p->undoManager.beginNewTransaction();
    volume->setValueNotifyingHost (0.25f);
    p->apvts.copyState(); // copies pending values into the tree, as apvts's timer would
    ASSERT_TRUE (p->undoManager.canUndo());

    const auto xml = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Tarvik_Ambrivel_EQv6_0>")
                   + "<PARAM id=\"LowShelfGain\" value=\"6.5\"/>"
                   + "<PARAM id=\"Sat\" value=\"0.0\"/>"
                   + "<PARAM id=\"FCross\" value=\"1000.0\"/>"
                   + "<PARAM id=\"StereoWidth\"/>" // no value: the default
                   + "</Tarvik_Ambrivel_EQv6_0>";
    p->apvts.getParameter ("StereoWidth")->setValueNotifyingHost (1.0f);
    const auto m = blob (xml);
    p->setStateInformation (m.getData(), (int) m.getSize());

    EXPECT_EQ (plain (*p, "LowShelfGain"), 6.5f);
    EXPECT_EQ (plain (*p, "Sat"), 0.0f);
    EXPECT_NEAR (plain (*p, "FCross"), 1000.0f, 0.01f); // through the float log mapping
    EXPECT_EQ (plain (*p, "StereoWidth"), 0.0f);
    // No child for Volume: it keeps the value it had before the restore.
    EXPECT_EQ (plain (*p, "Volume"), -7.5f);
    EXPECT_EQ (p->getCore().Volume.load(), -7.5);
    EXPECT_EQ (p->getCore().LowShelfGain.load(), 6.5);
    EXPECT_FALSE (p->getCore().Sat.load());
    EXPECT_EQ (p->getCore().FCross.load(), (double) plain (*p, "FCross"));
    EXPECT_EQ (p->getCore().StereoWidth.load(), 0.0);
    EXPECT_TRUE (p->undoManager.canUndo());

    // Parameters missing from the blob were appended to the tree.
    EXPECT_EQ (p->apvts.state.getNumChildren(), 15);
}

// What a restore gives the parameters goes into its tree at once: no undo
// step records it, not even for values the parameters cannot take as given
// (out of range, a child without a value, a parameter named twice).
TEST (StateBlob, RestoresRecordNoUndoSteps)
{
    for (const bool fromAHostThread : { false, true })
    {
        for (const auto& xml : { oddChildren, everyParameterChanged(), withGain ("Tarvik_Ambrivel_EQv6_0", "99") })
        {
            auto p = makeProcessor();
            setPlain (*p, "LowShelfGain", 12.0f);
            p->apvts.copyState();
            p->undoManager.clearUndoHistory();

            // From a host thread, handed over before the state's timer can
            // copy the restored values into the tree being replaced.
            if (fromAHostThread)
                onAnotherThread ([&] { restoreOnThisThread (*p, xml); });
            else
                restoreOnThisThread (*p, xml);
            p->applyPendingRestore();
            runMessageLoop();

            EXPECT_FALSE (p->undoManager.canUndo()) << (fromAHostThread ? "from a host thread: " : "") << xml;
        }
    }
}

TEST (StateBlob, SaveRightAfterChangesHoldsThemAndLeavesTheUndoStepWhole)
{
    // Changes made inside one transaction, saved before apvts's timer could
    // copy them into its tree.
    auto p = makeProcessor();
    juce::MemoryBlock fresh;
    p->getStateInformation (fresh);
    EXPECT_FALSE (p->undoManager.canUndo()) << "a save with nothing pending recorded a step";

    p->undoManager.beginNewTransaction();
    std::vector<float> set;
    for (int i = 0; i < 15; ++i)
    {
        auto* param = p->getParameters()[i];
        const float v = param->getValue() < 0.5f ? 0.8f : 0.1f;
        param->setValueNotifyingHost (v);
        set.push_back (param->getValue());
    }

    juce::MemoryBlock m;
    p->getStateInformation (m);
    auto q = makeProcessor();
    q->setStateInformation (m.getData(), (int) m.getSize());
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ (q->getParameters()[i]->getValue(), set[(size_t) i]) << paramIDs[(size_t) i].id;

    // Same bytes as a save after the timer's copy.
    juce::MemoryBlock again;
    p->getStateInformation (again);
    EXPECT_EQ (again, m);

    // A change after the save, still in the same transaction: one undo step
    // takes back everything, the save neither added a step nor split one.
    p->getParameters()[7]->setValueNotifyingHost (0.3f);
    p->apvts.copyState();
    ASSERT_TRUE (p->undoManager.undo());
    EXPECT_FALSE (p->undoManager.canUndo());
    juce::MemoryBlock undone;
    p->getStateInformation (undone);
    EXPECT_EQ (undone, fresh);
}

TEST (StateBlob, MalformedBlobsChangeNothing)
{
    const auto good = blob (withGain ("Tarvik_Ambrivel_EQv6_0", "6.0"));

    auto corrupt = [&] (std::function<void (juce::MemoryBlock&)> f) { auto m = good; f (m); return m; };
    auto setLength = [] (juce::uint32 l) { return [l] (juce::MemoryBlock& m) { m.copyFrom (&l, 4, 4); }; };

    struct Case { const char* name; juce::MemoryBlock data; };
    const Case cases[] = {
        { "empty", {} },
        { "8 bytes", corrupt ([] (auto& m) { m.setSize (8); }) },
        { "wrong magic", corrupt ([] (auto& m) { m[0] = 'v'; }) },
        { "magic big-endian", corrupt ([] (auto& m) { m.copyFrom ("!2CV", 0, 4); }) },
        { "length 0", corrupt (setLength (0)) },
        { "length with top bit", corrupt (setLength (0x80000010u)) },
        { "zero byte after length", corrupt ([] (auto& m) { m[8] = 0; }) },
        { "not XML", blob ("this is not xml at all") },
        { "no root element", blob ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> ") },
        { "other root tag", blob (withGain ("Tarvik_Ambrivel_EQv6_1", "6.0")) },
    };

    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        p->undoManager.beginNewTransaction();
        p->apvts.getParameter ("Volume")->setValueNotifyingHost (0.25f);
        p->apvts.copyState();
        const auto before = snapshot (*p);

        p->setStateInformation (c.data.getData(), (int) c.data.getSize());

        EXPECT_EQ (snapshot (*p), before) << c.name;
        EXPECT_TRUE (p->undoManager.canUndo()) << c.name;
    }

    // The unbroken blob does apply.
    auto p = makeProcessor();
    p->setStateInformation (good.getData(), (int) good.getSize());
    EXPECT_EQ (plain (*p, "LowShelfGain"), 6.0f);
}

// The XML reader fails on a document type declaration, a processing
// instruction in the content and a long exponent in a value read as a
// number; the same characters anywhere else leave a state restorable.
TEST (StateBlob, StatesAreRefusedOnlyWhereTheReaderWouldFail)
{
    const juce::String root ("Tarvik_Ambrivel_EQv6_0");
    const juce::String gain ("<PARAM id=\"LowShelfGain\" value=\"6.0\"/>");
    const auto element = [&] (const juce::String& rootAttributes, const juce::String& content)
    {
        return "<" + root + rootAttributes + ">" + content + "</" + root + ">";
    };

    struct Case { const char* name; juce::String xml; bool loads; };
    const Case cases[] = {
        { "declaration in a comment", header + "<!-- <!DOCTYPE r> -->" + element ("", gain), true },
        { "instruction after the root", header + element ("", gain) + "<?x?>text", true },
        { "instruction in a comment", header + element ("", gain + "<!-- <?x?>text -->"), true },
        { "long exponent in another attribute",
          header + element ("", "<PARAM id=\"LowShelfGain\" value=\"6.0\" note=\"Take1234567890\"/>"), true },
        { "long exponent in the root's value", header + element (" value=\"1e12345678901\"", gain), true },
        { "long exponent in a grandchild's value",
          header + element ("", "<PARAM id=\"LowShelfGain\" value=\"6.0\"><Extra value=\"1e12345678901\"/></PARAM>"), true },

        { "declaration after a comment", header + "<!-- x --><!DOCTYPE r>" + element ("", gain), false },
        // A malformed character reference swallows the character after it:
        // the '<' of what looks like a comment, or an attribute's closing
        // quote, which puts the end tag inside the attribute's value.
        { "instruction after a swallowed '<'", header + element ("", "&#x<!-- <?x?>text -->" + gain), false },
        { "instruction after what only looks like the root's end", header + element (" note='&#x'", gain) + "'><?x?>text", false },
        { "long exponent behind a character reference",
          header + element ("", "<PARAM id=\"LowShelfGain\" value=\"1e&#49;2345678901\"/>"), false },
        { "long exponent in a child that names no parameter",
          header + element ("", gain + "<PARAM id=\"Foo\" value=\"1e12345678901\"/>"), false },
    };

    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        p->apvts.getParameter ("Volume")->setValueNotifyingHost (0.25f);
        p->apvts.copyState();
        const auto before = snapshot (*p);
        const auto m = blob (c.xml);

        p->setStateInformation (m.getData(), (int) m.getSize());

        if (c.loads)
            EXPECT_EQ (plain (*p, "LowShelfGain"), 6.0f) << c.name;
        else
            EXPECT_EQ (snapshot (*p), before) << c.name;
    }
}

TEST (StateBlob, RootTagDifferingOnlyInCaseIsAcceptedAndKept)
{
    auto p = makeProcessor();
    const auto m = blob (withGain ("TARVIK_ambrivel_eqV6_0", "-3.0"));
    p->setStateInformation (m.getData(), (int) m.getSize());

    EXPECT_EQ (plain (*p, "LowShelfGain"), -3.0f);
    EXPECT_EQ (p->getCore().LowShelfGain.load(), -3.0);
    EXPECT_TRUE (saved (*p).startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <TARVIK_ambrivel_eqV6_0>"));
}

TEST (StateBlob, PartialBlobs)
{
    // A length beyond the data: the text up to the end of the data is used.
    {
        auto p = makeProcessor();
        auto m = blob (withGain ("Tarvik_Ambrivel_EQv6_0", "2.0"), 100000);
        p->setStateInformation (m.getData(), (int) m.getSize());
        EXPECT_EQ (plain (*p, "LowShelfGain"), 2.0f);

        // ...and without the trailing zero byte.
        auto q = makeProcessor();
        m.setSize (m.getSize() - 1);
        q->setStateInformation (m.getData(), (int) m.getSize());
        EXPECT_EQ (plain (*q, "LowShelfGain"), 2.0f);
    }

    // A root without children: every parameter gets its child back, holding
    // the value it keeps; the next save writes them in code-point order.
    {
        auto p = makeProcessor();
        p->apvts.getParameter ("Input")->setValueNotifyingHost (1.0f);
        ASSERT_EQ (p->getCore().Input.load(), 5.0);
        const auto m = blob ("<Tarvik_Ambrivel_EQv6_0/>");
        p->setStateInformation (m.getData(), (int) m.getSize());
        EXPECT_EQ (plain (*p, "Input"), 5.0f);
        EXPECT_EQ (p->getCore().Input.load(), 5.0);
        ASSERT_EQ (p->apvts.state.getNumChildren(), 15);
        EXPECT_EQ (p->apvts.state.getChild (0).getProperty ("id").toString(), "Bypass");
        EXPECT_EQ (p->apvts.state.getChild (14).getProperty ("id").toString(), "overSampling");
        EXPECT_TRUE (saved (*p).contains ("<PARAM id=\"Input\" value=\"5.0\"/>"));
    }
}

TEST (StateBlob, UnknownChildrenAndAttributesAreKept)
{
    auto p = makeProcessor();
    const auto before = snapshot (*p).values;
    const auto xml = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Tarvik_Ambrivel_EQv6_0 version=\"7\">")
                   + "<PARAM id=\"Foo\" value=\"3.0\"/>"
                   + "<PARAM id=\"sat\" value=\"0.0\"/>"
                   + "<Other a=\"b\"/>"
                   + "<PARAM id=\"Mono\" value=\"0.0\" note=\"kept\"/>"
                   + "</Tarvik_Ambrivel_EQv6_0>";
    const auto m = blob (xml);
    p->setStateInformation (m.getData(), (int) m.getSize());

    EXPECT_EQ (snapshot (*p).values, before);

    const auto text = saved (*p);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Tarvik_Ambrivel_EQv6_0 version=\"7\">"
                                  "<PARAM id=\"Foo\" value=\"3.0\"/><PARAM id=\"sat\" value=\"0.0\"/><Other a=\"b\"/>"
                                  "<PARAM id=\"Mono\" value=\"0.0\" note=\"kept\"/>")) << text;
    EXPECT_FALSE (text.containsChar ('\n'));
}

namespace
{
struct UndoState
{
    juce::String tree;
    bool canUndo, canRedo;
    int actionsInTransaction;
    bool operator== (const UndoState& o) const
    {
        return tree == o.tree && canUndo == o.canUndo && canRedo == o.canRedo && actionsInTransaction == o.actionsInTransaction;
    }
};

UndoState treeAndHistory (Processor& p)
{
    return { p.apvts.state.toXmlString(), p.undoManager.canUndo(), p.undoManager.canRedo(),
             p.undoManager.getNumActionsInCurrentTransaction() };
}
} // namespace

// A host's autosave or project save runs on a thread of its own: what it
// writes is what a save on the message thread writes for the same values,
// and it leaves the live tree and the undo history alone.
TEST (StateBlob, SaveOnAnotherThreadWritesTheSameBytesAndTouchesNothing)
{
    struct Case { const char* name; std::function<void (Processor&)> setUp; };
    const Case cases[] = {
        { "fresh", [] (Processor&) {} },
        { "changes not yet in the tree", [] (Processor& p) {
              for (int i = 0; i < 15; ++i)
                  p.getParameters()[i]->setValueNotifyingHost (p.getParameters()[i]->getValue() < 0.5f ? 0.8f : 0.1f);
          } },
        { "changes after others went into the tree", [] (Processor& p) {
              p.undoManager.beginNewTransaction();
              setPlain (p, "Volume", 6.0f);
              p.apvts.copyState();
              setPlain (p, "FCross", 2500.0f);
              setPlain (p, "Volume", -2.0f);
          } },
        { "odd children restored", [] (Processor& p) { restoreOnThisThread (p, oddChildren); } },
        { "odd children restored, then the value-less one changed", [] (Processor& p) {
              restoreOnThisThread (p, oddChildren);
              setPlain (p, "StereoWidth", 2.0f);
              setPlain (p, "LowShelfCutoff", 141.0f);
          } },
        // The tree keeps a value the parameter cannot take, the parameter
        // already being where that value puts it.
        { "a value out of range restored twice", [] (Processor& p) {
              restoreOnThisThread (p, oddChildren);
              restoreOnThisThread (p, oddChildren);
          } },
        { "an undo putting back a value out of range", [] (Processor& p) {
              p.undoManager.beginNewTransaction();
              restoreOnThisThread (p, oddChildren);
              p.undoManager.undo();
          } },
        { "a parameter moved and back before the tree got it", [] (Processor& p) {
              setPlain (p, "Volume", 5.0f);
              setPlain (p, "Volume", 0.0f);
              p.apvts.copyState();
              restoreOnThisThread (p, oddChildren);
              p.undoManager.undo();
          } },
        { "restored on another thread, before the message loop ran", [] (Processor& p) {
              onAnotherThread ([&] { restoreOnThisThread (p, oddChildren); });
              setPlain (p, "Input", -1.0f);
          } },
    };

    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        c.setUp (*p);
        const auto before = treeAndHistory (*p);

        juce::MemoryBlock elsewhere;
        onAnotherThread ([&] { p->getStateInformation (elsewhere); });
        EXPECT_EQ (treeAndHistory (*p), before) << c.name;

        juce::MemoryBlock here;
        p->getStateInformation (here);
        EXPECT_EQ (elsewhere, here) << c.name << "\n"
                                    << juce::String::fromUTF8 ((const char*) elsewhere.getData() + 8, (int) elsewhere.getSize() - 9) << "\n"
                                    << juce::String::fromUTF8 ((const char*) here.getData() + 8, (int) here.getSize() - 9);
    }
}

// A project loaded on a host's own thread: the parameters (what the host
// reads back and the audio uses) take their values before the call returns;
// the tree follows on the message thread, ending as a restore there leaves
// it, with the same undo history.
TEST (StateBlob, RestoreOnAnotherThreadSetsParametersAtOnceAndTheTreeOnTheMessageThread)
{
    struct Case { const char* name; juce::String xml; };
    const Case cases[] = {
        { "every parameter", everyParameterChanged() },
        { "odd children", oddChildren },
    };

    for (const auto& c : cases)
    {
        // The tree reaches the message thread through a save there before
        // its loop has run, or through the loop.
        for (const bool throughTheLoop : { false, true })
        {
            const auto name = juce::String (c.name) + (throughTheLoop ? ", through the loop" : ", through a save");
            auto here = makeProcessor();
            auto elsewhere = makeProcessor();
            giveHistory (*here);
            giveHistory (*elsewhere);

            restoreOnThisThread (*here, c.xml);
            const auto treeBefore = elsewhere->apvts.state.toXmlString();
            onAnotherThread ([&] { restoreOnThisThread (*elsewhere, c.xml); });

            EXPECT_EQ (snapshot (*elsewhere).values, snapshot (*here).values) << name;
            EXPECT_EQ (elsewhere->getCore().Volume.load(), here->getCore().Volume.load()) << name;
            EXPECT_EQ (elsewhere->getCore().HighShelfCutoff.load(), here->getCore().HighShelfCutoff.load()) << name;
            EXPECT_EQ (elsewhere->apvts.state.toXmlString(), treeBefore) << name << ": the tree is the message thread's";

            // A save right after holds the restored values, on either thread.
            juce::MemoryBlock savedHere, savedElsewhere;
            here->getStateInformation (savedHere);
            onAnotherThread ([&] { elsewhere->getStateInformation (savedElsewhere); });
            EXPECT_EQ (savedElsewhere, savedHere) << name;

            if (throughTheLoop)
            {
                runMessageLoop();
            }
            else
            {
                juce::MemoryBlock saved;
                elsewhere->getStateInformation (saved);
                EXPECT_EQ (saved, savedHere) << name;
                // Nothing ran on the message thread in between: the undo
                // history is exactly as here.
                EXPECT_EQ (treeAndHistory (*elsewhere), treeAndHistory (*here)) << name;
                runMessageLoop();
            }

            EXPECT_EQ (elsewhere->apvts.state.toXmlString(), here->apvts.state.toXmlString()) << name;

            // Undo and redo do the same to the parameters on both (entries
            // older than the restore change nothing).
            for (auto step : { &juce::UndoManager::undo, &juce::UndoManager::undo, &juce::UndoManager::redo,
                               &juce::UndoManager::redo, &juce::UndoManager::undo })
            {
                (elsewhere->undoManager.*step)();
                (here->undoManager.*step)();
                EXPECT_EQ (snapshot (*elsewhere).values, snapshot (*here).values) << name;
            }
        }
    }
}

// A parameter the host moves between a restore on its own thread and the
// message loop's next turn keeps the host's value, and undo takes it back to
// the restored one, as after a restore on the message thread.
TEST (StateBlob, ChangeAfterARestoreOnAnotherThreadIsKept)
{
    auto p = makeProcessor();
    onAnotherThread ([&] { restoreOnThisThread (*p, everyParameterChanged()); });
    setPlain (*p, "Volume", 7.5f);
    ASSERT_EQ (plain (*p, "LowShelfCutoff"), 300.0f);

    runMessageLoop();

    EXPECT_EQ (plain (*p, "Volume"), 7.5f);
    EXPECT_EQ (p->getCore().Volume.load(), 7.5);
    EXPECT_EQ (plain (*p, "LowShelfCutoff"), 300.0f);
    EXPECT_TRUE (saved (*p).contains ("<PARAM id=\"Volume\" value=\"7.5\"/>"));

    auto twin = makeProcessor();
    restoreOnThisThread (*twin, everyParameterChanged());
    setPlain (*twin, "Volume", 7.5f);
    runMessageLoop();

    for (auto* processor : { p.get(), twin.get() })
    {
        processor->undoManager.undo();
        EXPECT_EQ (plain (*processor, "Volume"), -6.0f) << (processor == twin.get() ? "on the message thread" : "handed over");
    }
}
