// The editor window with the real processor: layout, lookup, the saturation
// switch, the link areas, A/B slots and undo.

#include "EditorTestSupport.h"
#include "HostedEditor.h"

#include "Tarvik_Ambrivel_EQv6_0PluginEditor.h"
#include "Tarvik_Ambrivel_EQv6_0PluginProcessor.h"

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <thread>
#include <vector>

namespace
{
using Editor = Tarvik_Ambrivel_EQv6_0AudioProcessorEditor;

const char* const makerPage = "https://brenmoor.example/";
const char* const productPage = "https://brenmoor.example/ambrivel/";

class EditorTest : public testing::Test
{
protected:
    void SetUp() override { open(); }

    void open()
    {
        editor = gui_test::openEditor<Editor> (processor);
        ASSERT_NE (nullptr, editor);
        editor->setVisible (true); // as the host's window shows it; hit tests need it
    }

    void close() { editor.reset(); }

    juce::Component* control (int index) const { return editor->findChildWithID (juce::String (index)); }

    juce::TextButton* buttonWithText (const juce::String& text) const
    {
        for (auto* child : editor->getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == text)
                return b;

        return nullptr;
    }

    juce::TextButton& slotA() const { return *buttonWithText ("A"); }
    juce::TextButton& slotB() const { return *buttonWithText ("B"); }
    juce::TextButton& undo() const { return *buttonWithText (juce::String (juce::CharPointer_UTF8 ("\xe2\x86\xba"))); }
    juce::TextButton& redo() const { return *buttonWithText (juce::String (juce::CharPointer_UTF8 ("\xe2\x86\xbb"))); }

    float value (const char* id) const { return processor.apvts.getRawParameterValue (id)->load(); }

    void set (const char* id, float plain)
    {
        auto* p = processor.apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    // A click through the button's own click handling (toggling, radio group).
    void click (juce::Button& button)
    {
        bool done = false;
        button.triggerClick();
        // triggerClick is posted; a second posted call runs after it.
        juce::MessageManager::callAsync ([&done] { done = true; });
        ASSERT_TRUE (editor_test::pumpUntil ([&] { return done; }));
    }

    // The value-tree state records parameter changes on its timer; this
    // records them now, in the transaction open at the moment.
    void recordChanges() { processor.apvts.copyState(); }

    juce::MouseEvent mouseAt (juce::Point<int> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier) const
    {
        return editor_test::mouseEvent (*editor, p, p, mods);
    }

    Tarvik_Ambrivel_EQv6_0AudioProcessor processor;
    gui_test::HostedEditor<Editor> editor;
};

//==============================================================================
TEST_F (EditorTest, WindowIsFixedAt880By310)
{
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 880, 310), editor->getLocalBounds());
    EXPECT_FALSE (editor->isResizable());
}

TEST_F (EditorTest, WidgetsFollowTheTableInHostParameterOrder)
{
    enum Kind { knob, hslider, rocker };
    struct Row
    {
        int index;
        Kind kind;
        juce::Rectangle<int> bounds; // the slider's, or the switch's button
        const char* tooltip;         // switches only
    };

    const Row rows[] = {
        { 0, knob, { 50, 150, 90, 110 }, nullptr },    { 1, hslider, { 50, 70, 190, 90 }, nullptr },
        { 2, knob, { 150, 170, 90, 110 }, nullptr },   { 3, knob, { 280, 150, 90, 110 }, nullptr },
        { 4, hslider, { 280, 70, 190, 90 }, nullptr }, { 5, knob, { 380, 170, 90, 110 }, nullptr },
        { 6, rocker, { 780, 95, 90, 50 }, "Power" },   { 7, knob, { 690, 70, 80, 110 }, nullptr },
        { 8, knob, { 510, 70, 80, 110 }, nullptr },    { 9, rocker, { 725, 205, 80, 50 }, "Mono Checker" },
        { 10, knob, { 600, 80, 80, 110 }, nullptr },   { 11, knob, { 645, 190, 80, 90 }, nullptr },
        { 12, knob, { 555, 190, 80, 90 }, nullptr },   { 13, rocker, { 780, 210, 90, 50 }, "OverSampling" },
        { 14, rocker, { 605, 125, 20, 50 }, "Sat" },
    };

    auto& params = processor.getParameters();
    std::set<juce::LookAndFeel*> looks;
    int previousChildIndex = -1;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.index);
        auto* c = control (row.index);
        ASSERT_NE (nullptr, c);
        EXPECT_EQ (row.bounds, c->getBounds());
        EXPECT_NE (nullptr, dynamic_cast<FilmstripLookAndFeel*> (&c->getLookAndFeel()));
        looks.insert (&c->getLookAndFeel());

        // Added in index order, so a later control lies above an earlier one.
        EXPECT_GT (editor->getIndexOfChildComponent (c), previousChildIndex);
        previousChildIndex = editor->getIndexOfChildComponent (c);

        if (row.kind == rocker)
        {
            auto* button = dynamic_cast<juce::ToggleButton*> (c);
            ASSERT_NE (nullptr, button);
            EXPECT_EQ (juce::String (row.tooltip), button->getTooltip());
            EXPECT_EQ (params[row.index]->getName (100), button->getButtonText());
            continue;
        }

        auto* slider = dynamic_cast<BetterSlider*> (c);
        ASSERT_NE (nullptr, slider);
        EXPECT_EQ (row.kind == hslider ? juce::Slider::LinearHorizontal : juce::Slider::RotaryHorizontalVerticalDrag,
                   slider->getSliderStyle());
        EXPECT_EQ (juce::Slider::TextBoxBelow, slider->getTextBoxPosition());
        EXPECT_EQ (juce::String(), slider->getTooltip());
        EXPECT_EQ (row.index == 0 || row.index == 3 || row.index == 12, slider->useLogScale);
        EXPECT_EQ (" " + params[row.index]->getLabel(), slider->getTextValueSuffix());

        // Bound to the parameter of its index.
        EXPECT_DOUBLE_EQ (static_cast<double> (processor.apvts.getRawParameterValue (
                              dynamic_cast<juce::AudioProcessorParameterWithID*> (params[row.index])->paramID)->load()),
                          slider->getValue());
    }

    // 14 strip looks; the two gain sliders share one.
    EXPECT_EQ (14u, looks.size());
    EXPECT_EQ (&control (1)->getLookAndFeel(), &control (4)->getLookAndFeel());
}

TEST_F (EditorTest, OnlyTheFifteenControlsCarryComponentIDs)
{
    int withID = 0;

    for (auto* child : editor->getChildren())
        withID += child->getComponentID().isNotEmpty() ? 1 : 0;

    EXPECT_EQ (15, withID);
}

TEST_F (EditorTest, ControlsAddedLaterLieAbove)
{
    // The host asks for the component at a point and then for its index.
    const std::pair<juce::Point<int>, int> points[] = {
        { { 95, 190 }, 0 },   // low cutoff knob
        { { 610, 150 }, 14 }, // the "Sat" switch over the GainDisto knob
        { { 640, 100 }, 10 }, // GainDisto beside the switch
        { { 790, 230 }, 13 }, // oversampling covers the right of the mono switch
        { { 770, 230 }, 9 },
        { { 20, 20 }, -1 },   // background
        { { 100, 35 }, -1 },  // preset button
    };

    for (const auto& [p, index] : points)
    {
        auto* c = editor->getComponentAt (p);
        ASSERT_NE (nullptr, c);
        EXPECT_EQ (index, editor->getControlParameterIndex (*c)) << p.toString();
    }
}

TEST_F (EditorTest, ParameterIndexIsTheCanonicalDecimalID)
{
    const std::pair<const char*, int> cases[] = {
        { "0", 0 }, { "10", 10 }, { "14", 14 }, { "", -1 }, { "07", -1 }, { " 7", -1 },
        { "+7", -1 }, { "7a", -1 }, { "abc", -1 }, { "-3", -3 }, { "-0", -1 },
    };

    for (const auto& [id, index] : cases)
    {
        juce::Component c;
        c.setComponentID (id);
        EXPECT_EQ (index, editor->getControlParameterIndex (c)) << '"' << id << '"';
    }

    // A slider's text box is a child of the slider without an ID.
    auto* gainDisto = control (10);
    ASSERT_GT (gainDisto->getNumChildComponents(), 0);
    EXPECT_EQ (-1, editor->getControlParameterIndex (*gainDisto->getChildComponent (0)));
}

TEST_F (EditorTest, ButtonsHaveTheirPlacesTextsColoursAndLooks)
{
    struct Row
    {
        juce::TextButton* button;
        juce::Rectangle<int> bounds;
        const char* tooltip;
        juce::uint32 fillOff, fillOn, textOff, textOn;
        float fontHeight;
    };

    auto* preset = buttonWithText ("Preset: Default Setting");
    ASSERT_TRUE (preset != nullptr && buttonWithText ("A") && buttonWithText ("B"));

    const Row rows[] = {
        { preset,   { 80, 25, 150, 24 }, "",       0x6600AACC, 0xFF696969, 0xFFFFFFFF, 0xFFFFFFFF, 13.0f },
        { &slotA(), { 726, 25, 24, 24 }, "Slot A", 0xFF222222, 0xFF00AACC, 0xFFFFFFFF, 0xFFFFFFFF, 13.0f },
        { &slotB(), { 750, 25, 24, 24 }, "Slot B", 0xFF222222, 0xFF00AACC, 0xFFFFFFFF, 0xFFFFFFFF, 13.0f },
        { &undo(),  { 776, 25, 24, 24 }, "Undo",   0xFF222222, 0xFF222222, 0xFFCCCCCC, 0xFFCCCCCC, 18.0f },
        { &redo(),  { 796, 25, 24, 24 }, "Redo",   0xFF222222, 0xFF222222, 0xFFCCCCCC, 0xFFCCCCCC, 18.0f },
    };

    for (const auto& row : rows)
    {
        auto& b = *row.button;
        SCOPED_TRACE (b.getButtonText());
        EXPECT_EQ (row.bounds, b.getBounds());
        EXPECT_EQ (juce::String (row.tooltip), b.getTooltip());
        EXPECT_EQ (row.fillOff, b.findColour (juce::TextButton::buttonColourId).getARGB());
        EXPECT_EQ (row.fillOn, b.findColour (juce::TextButton::buttonOnColourId).getARGB());
        EXPECT_EQ (row.textOff, b.findColour (juce::TextButton::textColourOffId).getARGB());
        EXPECT_EQ (row.textOn, b.findColour (juce::TextButton::textColourOnId).getARGB());
        EXPECT_TRUE (b.getComponentID().isEmpty());

        auto* look = dynamic_cast<Editor::RoundedButtonLnF*> (&b.getLookAndFeel());
        ASSERT_NE (nullptr, look);
        EXPECT_EQ (row.fontHeight, look->fontHeight);
    }

    EXPECT_EQ (juce::String ("A"), slotA().getName());
    EXPECT_EQ (juce::String ("B"), slotB().getName());
    EXPECT_EQ (&slotA().getLookAndFeel(), &preset->getLookAndFeel());
    EXPECT_EQ (&undo().getLookAndFeel(), &redo().getLookAndFeel());
    EXPECT_NE (&undo().getLookAndFeel(), &preset->getLookAndFeel());

    for (auto* slot : { &slotA(), &slotB() })
    {
        EXPECT_EQ (1, slot->getRadioGroupId());
        EXPECT_TRUE (slot->getClickingTogglesState());
    }

    EXPECT_TRUE (slotA().getToggleState());
    EXPECT_FALSE (slotB().getToggleState());

    for (auto* plain : { preset, &undo(), &redo() })
    {
        EXPECT_EQ (0, plain->getRadioGroupId());
        EXPECT_FALSE (plain->getClickingTogglesState());
    }
}

TEST_F (EditorTest, TooltipWindowIsAHiddenChild)
{
    int tooltipWindows = 0;

    for (auto* child : editor->getChildren())
        if (dynamic_cast<juce::TooltipWindow*> (child) != nullptr)
        {
            ++tooltipWindows;
            EXPECT_FALSE (child->isVisible());
        }

    EXPECT_EQ (1, tooltipWindows);
}

//==============================================================================
TEST_F (EditorTest, SatSwitchEnablesTheGainDistoKnobOnceThePostedUpdateRuns)
{
    auto* knob = control (10);
    EXPECT_TRUE (knob->isEnabled());
    EXPECT_FLOAT_EQ (1.0f, knob->getAlpha());

    set ("Sat", 0.0f);
    EXPECT_TRUE (knob->isEnabled()) << "the change is only posted";
    ASSERT_TRUE (editor_test::pumpUntil ([&] { return ! knob->isEnabled(); }));
    EXPECT_FLOAT_EQ (0.6f, knob->getAlpha());

    // Host automation arrives on another thread.
    std::thread automation ([this] { set ("Sat", 1.0f); });
    automation.join();
    ASSERT_TRUE (editor_test::pumpUntil ([&] { return knob->isEnabled(); }));
    EXPECT_FLOAT_EQ (1.0f, knob->getAlpha());

    // The posted update reads the value current when it runs.
    set ("Sat", 0.0f);
    set ("Sat", 1.0f);
    set ("Sat", 0.0f);
    editor_test::pumpFor (100);
    EXPECT_FALSE (knob->isEnabled());
    EXPECT_FLOAT_EQ (0.6f, knob->getAlpha());

    // Other parameters change nothing.
    set ("GainDisto", 4.0f);
    set ("Mono", 1.0f);
    editor_test::pumpFor (50);
    EXPECT_FALSE (knob->isEnabled());
}

TEST_F (EditorTest, EditorOpenedWithSatOffStartsDimmed)
{
    close();
    set ("Sat", 0.0f);
    open();
    EXPECT_FALSE (control (10)->isEnabled());
    EXPECT_FLOAT_EQ (0.6f, control (10)->getAlpha());
}

TEST_F (EditorTest, UpdatePostedBeforeTheEditorCloses_DoesNothing)
{
    // With MALLOC_PERTURB_ set (see CMakeLists.txt) an update that reached the
    // deleted editor would read scribbled memory and crash.
    set ("Sat", 0.0f);
    close();
    set ("Sat", 1.0f); // no listener left
    editor_test::pumpFor (100);

    open();
    EXPECT_TRUE (control (10)->isEnabled());
}

//==============================================================================
TEST_F (EditorTest, LinkAreasShowAHandAndOpenTheirPages)
{
    struct Case
    {
        juce::Point<int> p;
        bool hand;
        const char* opens; // nullptr: nothing
    };

    const Case cases[] = {
        { { 500, 290 }, true, nullptr },      // hover strip of the first area only
        { { 504, 300 }, true, nullptr },
        { { 505, 300 }, false, nullptr },
        { { 379, 290 }, false, nullptr },
        { { 380, 279 }, false, nullptr },
        { { 825, 300 }, false, nullptr },
        { { 674, 300 }, false, nullptr },
        { { 600, 295 }, false, nullptr },     // between the areas
        { { 100, 200 }, false, nullptr },
        { { 499, 290 }, true, makerPage },
        { { 380, 280 }, true, makerPage },
        { { 499, 309 }, true, makerPage },
        { { 675, 280 }, true, productPage },
        { { 824, 309 }, true, productPage },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.p.toString());

        if (c.p.y >= 280)
        {
            EXPECT_EQ (editor.get(), editor->getComponentAt (c.p)) << "the editor itself gets the events";
        }

        editor->mouseMove (mouseAt (c.p));
        EXPECT_EQ (c.hand, editor->getMouseCursor() == juce::MouseCursor::PointingHandCursor);
        EXPECT_EQ (! c.hand, editor->getMouseCursor() == juce::MouseCursor::NormalCursor);

        editor_test::clearOpenedUrls();
        editor->mouseDown (mouseAt (c.p));

        if (c.opens == nullptr)
        {
            // A press that opens nothing is followed by one that does: only
            // that one may show up.
            editor->mouseDown (mouseAt ({ 675, 300 }));
            ASSERT_TRUE (editor_test::pumpUntil ([] { return editor_test::openedUrls().size() > 0; }));
            juce::Thread::sleep (150);
            EXPECT_EQ (juce::StringArray (productPage), editor_test::openedUrls());
        }
        else
        {
            ASSERT_TRUE (editor_test::pumpUntil ([] { return editor_test::openedUrls().size() > 0; }));
            juce::Thread::sleep (150);
            EXPECT_EQ (juce::StringArray (c.opens), editor_test::openedUrls());
        }
    }
}

TEST_F (EditorTest, AnyMouseButtonOpensTheLink)
{
    editor_test::clearOpenedUrls();
    editor->mouseDown (mouseAt ({ 450, 290 }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::shiftModifier)));
    ASSERT_TRUE (editor_test::pumpUntil ([] { return editor_test::openedUrls().size() > 0; }));
    EXPECT_EQ (juce::StringArray (makerPage), editor_test::openedUrls());
}

//==============================================================================
TEST_F (EditorTest, ClickingBAtOnceChangesNothing)
{
    set ("LowShelfGain", 2.0f);
    close();
    open(); // slots now hold 2 dB

    click (slotB());
    EXPECT_TRUE (slotB().getToggleState());
    EXPECT_FALSE (slotA().getToggleState());
    EXPECT_FLOAT_EQ (2.0f, value ("LowShelfGain"));

    click (slotA());
    EXPECT_FLOAT_EQ (2.0f, value ("LowShelfGain"));
}

TEST_F (EditorTest, SlotsKeepTheirOwnSettings)
{
    set ("LowShelfGain", 6.0f);
    click (slotB());
    EXPECT_FLOAT_EQ (0.0f, value ("LowShelfGain")) << "B holds the values from the opening";

    // A change made while B is active belongs to B.
    set ("Volume", 3.0f);
    set ("Bypass", 1.0f);
    set ("LowShelfCutoff", 1000.0f);
    click (slotA());
    EXPECT_FLOAT_EQ (6.0f, value ("LowShelfGain"));
    EXPECT_FLOAT_EQ (0.0f, value ("Volume"));
    EXPECT_FLOAT_EQ (0.0f, value ("Bypass"));
    EXPECT_NEAR (140.0f, value ("LowShelfCutoff"), 0.01f);

    click (slotB());
    EXPECT_FLOAT_EQ (0.0f, value ("LowShelfGain"));
    EXPECT_FLOAT_EQ (3.0f, value ("Volume"));
    EXPECT_FLOAT_EQ (1.0f, value ("Bypass"));
    EXPECT_NEAR (1000.0f, value ("LowShelfCutoff"), 0.01f);
    EXPECT_TRUE (slotB().getToggleState());
    EXPECT_FALSE (slotA().getToggleState());
}

TEST_F (EditorTest, ClickingTheActiveSlotChangesNothingAndStartsANewUndoStep)
{
    processor.undoManager.beginNewTransaction();
    set ("Input", 2.0f);
    recordChanges();

    click (slotA());
    EXPECT_FLOAT_EQ (2.0f, value ("Input"));
    EXPECT_TRUE (slotA().getToggleState());
    EXPECT_FALSE (slotB().getToggleState());

    set ("Input", 4.0f); // no transaction of its own: joins the one the click opened
    recordChanges();
    click (undo());
    EXPECT_FLOAT_EQ (2.0f, value ("Input"));
    click (undo());
    EXPECT_FLOAT_EQ (0.0f, value ("Input"));
}

TEST_F (EditorTest, UndoRevertsASlotSwitchInOneStepAndLeavesTheSlotButtons)
{
    processor.undoManager.beginNewTransaction();
    set ("LowShelfGain", 6.0f);
    set ("HighShelfGain", -3.0f);
    recordChanges();

    click (slotB());
    recordChanges();
    EXPECT_FLOAT_EQ (0.0f, value ("LowShelfGain"));
    EXPECT_FLOAT_EQ (0.0f, value ("HighShelfGain"));

    click (undo());
    EXPECT_FLOAT_EQ (6.0f, value ("LowShelfGain"));
    EXPECT_FLOAT_EQ (-3.0f, value ("HighShelfGain"));
    EXPECT_TRUE (slotB().getToggleState()) << "undo leaves the slots alone";

    click (redo());
    EXPECT_FLOAT_EQ (0.0f, value ("LowShelfGain"));
    EXPECT_FLOAT_EQ (0.0f, value ("HighShelfGain"));

    click (undo());
    // B is still marked active, so the restored values go into B.
    click (slotA());
    click (slotB());
    EXPECT_FLOAT_EQ (6.0f, value ("LowShelfGain"));
    EXPECT_FLOAT_EQ (-3.0f, value ("HighShelfGain"));
}

// The state records parameter changes only on its timer. Whatever the user
// does right before or after a slot click, before that timer has run, the
// switch is one undo step of its own. Nothing here runs the message loop, so
// the timer cannot run between the actions made at once.
TEST_F (EditorTest, ASlotSwitchIsAnUndoStepOfItsOwnWhateverComesAtOnce)
{
    // The click as the button's own click handling makes it, at once.
    const auto clickNow = [] (juce::Button& button) {
        if (button.getClickingTogglesState() && ! button.getToggleState())
            button.setToggleState (true, juce::sendNotificationSync);
        else
            button.onClick();
    };

    const std::function<void()> dragVolumeUp = [this] {
        auto& knob = dynamic_cast<juce::Slider&> (*control (7));
        knob.mouseDown (editor_test::mouseEvent (knob, { 40, 55 }, { 40, 55 }));
        knob.mouseDrag (editor_test::mouseEvent (knob, { 40, 35 }, { 40, 55 }));
        knob.mouseUp (editor_test::mouseEvent (knob, { 40, 35 }, { 40, 55 }));
    };
    const std::function<void()> clickA = [&] { clickNow (slotA()); };
    const std::function<void()> clickB = [&] { clickNow (slotB()); };
    const std::function<void()> undoNow = [&] { clickNow (undo()); };
    const std::function<void()> redoNow = [&] { clickNow (redo()); };

    constexpr float dragged = std::numeric_limits<float>::quiet_NaN(); // wherever the drag left Volume

    struct Values
    {
        float lowShelfGain, volume;
    };
    struct Step
    {
        const char* what;
        std::function<void()> run;
        Values after; // once the state has recorded the step
    };
    struct Case
    {
        const char* name;
        std::vector<std::function<void()>> atOnce;
        Values afterwards;
        std::vector<Step> then;
    };

    // Slot A holds LowShelfGain at 6 dB, recorded as a step of its own;
    // slot B the 0 dB of the opening.
    const Case cases[] = {
        { "a knob gesture after the click", { clickB, dragVolumeUp }, { 0.0f, dragged },
          { { "undo", undoNow, { 0.0f, 0.0f } }, { "undo", undoNow, { 6.0f, 0.0f } } } },
        { "a second slot click", { clickB, clickA }, { 6.0f, 0.0f },
          { { "undo", undoNow, { 0.0f, 0.0f } }, { "undo", undoNow, { 6.0f, 0.0f } } } },
        { "an undo click", { clickB, undoNow }, { 6.0f, 0.0f },
          { { "redo", redoNow, { 0.0f, 0.0f } } } },
        { "a knob gesture before the click", { dragVolumeUp, clickB }, { 0.0f, 0.0f },
          { { "undo", undoNow, { 6.0f, dragged } }, { "undo", undoNow, { 6.0f, 0.0f } } } },
        // Opens no transaction: joins the one open before the click.
        { "host automation before the click", { [this] { set ("Volume", 3.0f); }, clickB }, { 0.0f, 0.0f },
          { { "undo", undoNow, { 6.0f, 3.0f } }, { "undo", undoNow, { 0.0f, 0.0f } } } },
    };

    const auto expect = [this] (const Values& v) {
        EXPECT_FLOAT_EQ (v.lowShelfGain, value ("LowShelfGain"));
        if (std::isnan (v.volume))
            EXPECT_GT (value ("Volume"), 0.0f);
        else
            EXPECT_FLOAT_EQ (v.volume, value ("Volume"));
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        close();
        set ("LowShelfGain", 0.0f);
        set ("Volume", 0.0f);
        recordChanges();
        processor.undoManager.clearUndoHistory();
        open();

        processor.undoManager.beginNewTransaction();
        set ("LowShelfGain", 6.0f);
        recordChanges();

        for (const auto& action : c.atOnce)
            action();
        recordChanges(); // as the timer would, once all that is done
        expect (c.afterwards);

        for (const auto& step : c.then)
        {
            SCOPED_TRACE (step.what);
            step.run();
            recordChanges();
            expect (step.after);
        }
    }
}

TEST_F (EditorTest, UndoAndRedoWithNothingToDoChangeNothing)
{
    click (undo());
    click (redo());
    EXPECT_FLOAT_EQ (0.0f, value ("Volume"));

    processor.undoManager.beginNewTransaction();
    set ("Volume", 5.0f);
    recordChanges();
    click (undo());
    click (undo());
    EXPECT_FLOAT_EQ (0.0f, value ("Volume"));
    click (redo());
    click (redo());
    EXPECT_FLOAT_EQ (5.0f, value ("Volume"));
}

TEST_F (EditorTest, ReopenedEditorStartsWithSlotAAndKeepsTheUndoHistory)
{
    processor.undoManager.beginNewTransaction();
    set ("FCross", 1000.0f);
    recordChanges();
    click (slotB());
    recordChanges();
    close();
    open();

    EXPECT_TRUE (slotA().getToggleState());
    EXPECT_FALSE (slotB().getToggleState());
    EXPECT_NE (nullptr, buttonWithText ("Preset: Default Setting"));

    // Both slots hold the live values: switching changes nothing.
    const float live = value ("FCross");
    click (slotB());
    EXPECT_FLOAT_EQ (live, value ("FCross"));

    click (undo());
    EXPECT_NEAR (1000.0f, value ("FCross"), 0.01f);
}
}

// A restore on one of the host's own threads hands its tree to the message
// thread. Undo or redo clicked before the message loop got to it works on
// the restored tree, where entries older than the restore change nothing.
TEST_F (EditorTest, UndoAndRedoRightAfterARestoreOnAnotherThreadChangeNothing)
{
    juce::MemoryBlock fresh, state;
    {
        Tarvik_Ambrivel_EQv6_0AudioProcessor other;
        other.getStateInformation (fresh);
        auto* volume = other.apvts.getParameter ("Volume");
        volume->setValueNotifyingHost (volume->convertTo0to1 (-3.0f));
        other.getStateInformation (state);
    }

    for (const bool redoing : { false, true })
    {
        close();
        processor.setStateInformation (fresh.getData(), (int) fresh.getSize());
        processor.undoManager.clearUndoHistory();
        open();

        // Volume: 6 dB, then 9 dB, each its own step; the second is undone.
        for (const float volume : { 6.0f, 9.0f })
        {
            processor.undoManager.beginNewTransaction();
            set ("Volume", volume);
            recordChanges();
        }
        processor.undoManager.undo();
        ASSERT_FLOAT_EQ (6.0f, value ("Volume"));

        std::thread ([&] { processor.setStateInformation (state.getData(), (int) state.getSize()); }).join();
        ASSERT_FLOAT_EQ (-3.0f, value ("Volume"));

        auto& button = redoing ? redo() : undo();
        button.onClick(); // at once, not through the message loop
        EXPECT_FLOAT_EQ (-3.0f, value ("Volume")) << button.getName();
    }
}
