// The editor's pictures: decoded when it opens whatever threads the host
// process has left, and each switch drawn only where a click reaches it.

#include "EditorTestSupport.h"
#include "HostedEditor.h"

#include "Tarvik_Ambrivel_EQv6_0PluginEditor.h"
#include "Tarvik_Ambrivel_EQv6_0PluginProcessor.h"

#include <atomic>
#include <functional>
#include <system_error>
#include <thread>

namespace
{
using Editor = Tarvik_Ambrivel_EQv6_0AudioProcessorEditor;

// Opened as a host opens it, and shown as the host's window shows it: hit
// tests need it.
gui_test::HostedEditor<Editor> openShownEditor (Tarvik_Ambrivel_EQv6_0AudioProcessor& processor)
{
    // A null editor is returned as it is, so the caller's ASSERT reports the failure.
    auto editor = gui_test::openEditor<Editor> (processor);

    if (editor != nullptr)
        editor->setVisible (true);

    return editor;
}

testing::AssertionResult sameImage (const juce::Image& expected, const juce::Image& actual)
{
    // Sizes are compared first because the pixel loop indexes both images with expected's width
    // and height.
    if (expected.getBounds() != actual.getBounds())
        return testing::AssertionFailure() << "sizes differ";

    int differing = 0;
    juce::Point<int> first;

    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
            if (expected.getPixelAt (x, y).getARGB() != actual.getPixelAt (x, y).getARGB() && differing++ == 0)
                first = { x, y };

    if (differing == 0)
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << differing << " pixels differ, the first at " << first.toString();
}

//==============================================================================
// Starts real threads until the given number have been started, then fails
// as std::thread does in a process at its thread limit.
struct ThreadLimit
{
    // Only the calling thread decrements startsLeft; started and running are atomic because
    // running drops on the worker threads.
    int startsLeft = 0;
    std::atomic<int> started { 0 };
    std::atomic<int> running { 0 };
};

// A global because startWithinLimit is a plain function put into startPictureWorker; the test sets
// it before the editor opens and the fixture clears it.
ThreadLimit* threadLimit = nullptr;

std::thread startWithinLimit (std::function<void()> work)
{
    auto& limit = *threadLimit;

    // Post-decrement: with 1 left the first call sees 1 and goes on, leaving 0; the second sees 0
    // and throws.
    if (limit.startsLeft-- <= 0)
        throw std::system_error (std::make_error_code (std::errc::resource_unavailable_try_again), "thread limit");

    ++limit.started;
    ++limit.running;
    // The worker holds the limit by reference and lowers running after its work, so the limit must
    // outlive every thread it starts.
    return std::thread ([&limit, work = std::move (work)] { work(); --limit.running; });
}

class PictureDecodingTest : public testing::Test
{
protected:
    ~PictureDecodingTest() override
    {
        // Restores the starter saved when the fixture was built, so later tests open the editor
        // with the default one.
        Editor::startPictureWorker = defaultStarter;
        threadLimit = nullptr;
    }

    // Pictures still cached from an earlier opening are not decoded again.
    static void forgetDecodedPictures() { juce::ImageCache::releaseUnusedImages(); }

    Tarvik_Ambrivel_EQv6_0AudioProcessor processor;
    const Editor::PictureWorkerStarter defaultStarter = Editor::startPictureWorker;
};

TEST_F (PictureDecodingTest, EditorOpensAndDrawsEveryPictureWhenThreadsCannotBeStarted)
{
    juce::Image reference;
    {
        // The reference is taken with the default starter after the cache is cleared, so it shows
        // a full decode.
        forgetDecodedPictures();
        auto editor = openShownEditor (processor);
        ASSERT_NE (nullptr, editor);
        reference = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    }

    // Pairs of each embedded picture's data pointer and byte size; the pointer value is the key
    // the cache is searched by below.
    const std::pair<const char* const&, int> pictures[] = {
        { Editor::New_Front_End_Ambrivelv1File, Editor::New_Front_End_Ambrivelv1FileSize },
        { Editor::Disto_30_File, Editor::Disto_30_FileSize },
        { Editor::KX47_HighFreq_green_80_File, Editor::KX47_HighFreq_green_80_FileSize },
        { Editor::KX47_LowFreq_red_80_File, Editor::KX47_LowFreq_red_80_FileSize },
        { Editor::KX47_Slope_green_80_File, Editor::KX47_Slope_green_80_FileSize },
        { Editor::KX47_Slope_red_80_File, Editor::KX47_Slope_red_80_FileSize },
        { Editor::Maschine_slider3File, Editor::Maschine_slider3FileSize },
        { Editor::Ovr_Sampling_40_File, Editor::Ovr_Sampling_40_FileSize },
        { Editor::Switch_Test4File, Editor::Switch_Test4FileSize },
        { Editor::ledMeterStripFile, Editor::ledMeterStripFileSize },
        { Editor::knob_66_black2rangeFx__70x70_File, Editor::knob_66_black2rangeFx__70x70_FileSize },
        { Editor::knob_66_black2rangeIn__70x70_File, Editor::knob_66_black2rangeIn__70x70_FileSize },
        { Editor::knob_66_black2rangeOut__70x70_File, Editor::knob_66_black2rangeOut__70x70_FileSize },
        { Editor::knob_66_black2rangeWider__70x70_File, Editor::knob_66_black2rangeWider__70x70_FileSize },
        { Editor::switch_toggleFile, Editor::switch_toggleFileSize },
    };

    struct Case
    {
        const char* name;
        int threadsAvailable;
    };

    const Case cases[] = {
        { "no thread can be started", 0 },
        { "one thread, then none", 1 },
        { "two threads, then none", 2 },
        { "threads enough", 1000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ThreadLimit limit;
        limit.startsLeft = c.threadsAvailable;
        threadLimit = &limit;
        Editor::startPictureWorker = startWithinLimit;
        // Cleared every round so each opening has to decode the pictures again under its own
        // thread limit.
        forgetDecodedPictures();

        auto editor = openShownEditor (processor);
        ASSERT_NE (nullptr, editor);

        // A guest in the host's process: a few threads, all ended by the
        // time the editor exists.
        EXPECT_LE (limit.started.load(), 3);
        // Zero means every thread that was started had finished when the editor's construction
        // returned.
        EXPECT_EQ (0, limit.running.load());

        // The looks and the background take their pictures from the cache.
        for (const auto& [data, size] : pictures)
        {
            // The cache key is the data pointer's address cast to a 64-bit integer.
            const auto cached = juce::ImageCache::getFromHashCode ((juce::int64) (juce::pointer_sized_int) data);
            // Decoded here independently, to check the cached picture's size against it.
            const auto decoded = juce::ImageFileFormat::loadFrom (data, (size_t) size);
            ASSERT_TRUE (decoded.isValid());
            EXPECT_TRUE (cached.isValid());
            EXPECT_EQ (decoded.getBounds(), cached.getBounds());
        }

        // Whatever the thread limit, the editor must look pixel for pixel like the reference.
        EXPECT_TRUE (sameImage (reference, editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f)));
    }
}

//==============================================================================
// Every pixel a switch draws lies where a click reaches that switch, off and
// on: a click on what looks like one switch never toggles another.
TEST (SwitchPictures, LieWhereAClickReachesTheirSwitch)
{
    Tarvik_Ambrivel_EQv6_0AudioProcessor processor;
    auto editor = openShownEditor (processor);
    ASSERT_NE (nullptr, editor);

    const std::pair<int, const char*> switches[] = { { 6, "Bypass" }, { 9, "Mono" }, { 13, "overSampling" }, { 14, "Sat" } };

    for (const auto& [index, name] : switches)
    {
        // Switches carry their parameter index as the component ID.
        auto* button = dynamic_cast<juce::ToggleButton*> (editor->findChildWithID (juce::String (index)));
        ASSERT_NE (nullptr, button) << name;

        for (const bool on : { false, true })
        {
            SCOPED_TRACE (juce::String (name) + (on ? " on" : " off"));
            button->setToggleState (on, juce::dontSendNotification);
            // Children are excluded, so only the button's own drawing is checked.
            const auto drawn = button->createComponentSnapshot (button->getLocalBounds(), false, 1.0f);

            int visible = 0, elsewhere = 0;
            juce::Point<int> firstElsewhere;

            for (int y = 0; y < drawn.getHeight(); ++y)
                for (int x = 0; x < drawn.getWidth(); ++x)
                {
                    // Transparent pixels are not drawn and cannot mislead a click, so they are
                    // skipped.
                    if (drawn.getPixelAt (x, y).getAlpha() == 0)
                        continue;

                    ++visible;
                    // Moves the button-local pixel into editor coordinates, since getComponentAt
                    // on the editor expects them.
                    const auto p = button->getPosition() + juce::Point<int> (x, y);

                    // Any other component returned here means a click on that drawn pixel would
                    // reach a different control, or none.
                    if (editor->getComponentAt (p) != button && elsewhere++ == 0)
                        firstElsewhere = p;
                }

            EXPECT_GT (visible, 0);
            EXPECT_EQ (0, elsewhere) << "drawn where a click reaches another control, first at "
                                     << firstElsewhere.toString();
        }

        // Turned back off so the next switch is checked with this one off.
        button->setToggleState (false, juce::dontSendNotification);
    }
}
}
