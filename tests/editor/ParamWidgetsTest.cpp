// Parameter widgets against a small processor with an undoable parameter state.

#include "EditorTestSupport.h"

#include "ParamWidgets.h"

#include <functional>

namespace
{
using editor_test::HostEditor;
using editor_test::TinyProcessor;

// Each test gets a fresh TinyProcessor, a HostEditor built on it and one look-and-feel. Members
// are declared in this order so the processor exists before the editor that takes it, and the
// editor is destroyed before the processor.
struct ParamWidgetsTest : public testing::Test
{
    TinyProcessor processor;
    HostEditor editor { processor };
    juce::LookAndFeel_V4 look;

    // Every knob gets the same bounds and the shared look-and-feel. The helper's argument order
    // differs from SliderKnob's: labelPosition is passed before style.
    std::unique_ptr<SliderKnob> knob (const juce::String& id, const juce::String& style = "rotaryknob",
                                      const juce::String& textBox = "editbelow", bool logScale = false,
                                      const juce::String& labelPosition = "none")
    {
        return std::make_unique<SliderKnob> (editor, processor.apvts, id, labelPosition, style, textBox, logScale,
                                             juce::Rectangle<int> { 50, 150, 90, 110 }, &look);
    }

    // Rockers always get "none" as their label position. By default their items are "off" and
    // "on".
    std::unique_ptr<ToggleRocker> rocker (const juce::String& id, juce::Rectangle<int> bounds,
                                          const juce::StringArray& items = { "off", "on" })
    {
        return std::make_unique<ToggleRocker> (editor, processor.apvts, id, "none", items, bounds, &look);
    }
};

TEST_F (ParamWidgetsTest, KnobSetsStyleAndTextBoxFromExactKeywords)
{
    // Only the exact lower-case keywords pick a linear style. The empty string and "HSLIDER" fall
    // back to the rotary drag style.
    const std::pair<const char*, juce::Slider::SliderStyle> styles[] = {
        { "hslider", juce::Slider::LinearHorizontal },
        { "vslider", juce::Slider::LinearVertical },
        { "rotaryknob", juce::Slider::RotaryHorizontalVerticalDrag },
        { "", juce::Slider::RotaryHorizontalVerticalDrag },
        { "HSLIDER", juce::Slider::RotaryHorizontalVerticalDrag },
    };

    for (const auto& [text, style] : styles)
        EXPECT_EQ (style, knob ("Gain", text)->slider.getSliderStyle()) << '"' << text << '"';

    // An unknown or differently cased keyword gives NoTextBox. Even then the box keeps its 75 by
    // 20 size and stays editable.
    const std::pair<const char*, juce::Slider::TextEntryBoxPosition> boxes[] = {
        { "editleft", juce::Slider::TextBoxLeft },
        { "editright", juce::Slider::TextBoxRight },
        { "editabove", juce::Slider::TextBoxAbove },
        { "editbelow", juce::Slider::TextBoxBelow },
        { "below", juce::Slider::NoTextBox },
        { "EditBelow", juce::Slider::NoTextBox },
    };

    for (const auto& [text, position] : boxes)
    {
        // A failure report then names the keyword that caused it.
        SCOPED_TRACE (text);
        const auto w = knob ("Gain", "rotaryknob", text);
        EXPECT_EQ (position, w->slider.getTextBoxPosition());
        EXPECT_EQ (75, w->slider.getTextBoxWidth());
        EXPECT_EQ (20, w->slider.getTextBoxHeight());
        EXPECT_TRUE (w->slider.isTextBoxEditable());
    }
}

TEST_F (ParamWidgetsTest, KnobIsPlacedInTheEditorWithHiddenTextAndNoTooltip)
{
    const auto w = knob ("Cutoff");
    auto& s = w->slider;

    EXPECT_EQ (&editor, s.getParentComponent());
    EXPECT_TRUE (s.isVisible());
    EXPECT_EQ (juce::Rectangle<int> (50, 150, 90, 110), s.getBounds());
    EXPECT_EQ (juce::String(), s.getTooltip());
    EXPECT_EQ (&look, &s.getLookAndFeel());
    // A transparent text colour and outline make the text box invisible even though it is
    // editable.
    EXPECT_EQ (juce::Colours::transparentWhite, s.findColour (juce::Slider::textBoxTextColourId));
    EXPECT_EQ (juce::Colours::transparentWhite, s.findColour (juce::Slider::textBoxOutlineColourId));

    // The name label is the editor's child too, but never has a size.
    EXPECT_EQ (&editor, w->nameLabel.getParentComponent());
    EXPECT_EQ (juce::Rectangle<int>(), w->nameLabel.getBounds());
    EXPECT_EQ (juce::String ("Cutoff"), w->nameLabel.getText());
}

TEST_F (ParamWidgetsTest, NameLabelJustificationFollowsExactKeywords)
{
    // A default-constructed Label supplies the justification that "none", empty and mis-cased
    // keywords must leave unchanged.
    const juce::Label plain;
    const std::pair<const char*, int> cases[] = {
        { "above", juce::Justification::centredTop },
        { "below", juce::Justification::centredBottom },
        { "left", juce::Justification::centredLeft },
        { "right", juce::Justification::centredRight },
        { "none", plain.getJustificationType().getFlags() },
        { "", plain.getJustificationType().getFlags() },
        { "Above", plain.getJustificationType().getFlags() },
    };

    for (const auto& [position, flags] : cases)
        EXPECT_EQ (flags, knob ("Gain", "rotaryknob", "editbelow", false, position)->nameLabel.getJustificationType().getFlags())
            << '"' << position << '"';
}

TEST_F (ParamWidgetsTest, ValueTextsCarryTheLabelAfterABlank)
{
    // A parameter without a label gets the single blank.
    EXPECT_EQ (juce::String ("1.5 "), knob ("Slope")->slider.getTextFromValue (1.5));
    // The suffix is the parameter's label with one blank in front.
    EXPECT_EQ (juce::String (" dB"), knob ("Gain")->slider.getTextValueSuffix());
    EXPECT_EQ (juce::String (" Hz"), knob ("Cutoff")->slider.getTextValueSuffix());

    // Without a text function: the shown decimals, else a whole number with halves to even.
    BetterSlider bare;
    bare.setRange (0.0, 10.0, 1.0);
    // With an interval of 1.0 no decimals are shown, and halves round to even: 2.5 gives "2" and
    // 3.5 gives "4".
    EXPECT_EQ (juce::String ("2"), bare.getTextFromValue (2.5));
    EXPECT_EQ (juce::String ("4"), bare.getTextFromValue (3.5));
    // An interval of 0.01 shows two decimals. The suffix is appended exactly as set.
    bare.setRange (0.0, 10.0, 0.01);
    bare.setTextValueSuffix (" x");
    EXPECT_EQ (juce::String ("2.50 x"), bare.getTextFromValue (2.5));
}

TEST_F (ParamWidgetsTest, LogScaleMapsPositionToTheLogarithmOfTheValue)
{
    const auto logKnob = knob ("Cutoff", "rotaryknob", "editbelow", true);
    auto& s = logKnob->slider;

    // The proportion is ln(v/20)/ln(4000/20). For 140 that is ln 7 / ln 200 ≈ 1.9459/5.2983 ≈
    // 0.36727. The inverse at 0.5 is 20·200^0.5 ≈ 282.843.
    EXPECT_DOUBLE_EQ (0.0, s.valueToProportionOfLength (20.0));
    EXPECT_DOUBLE_EQ (1.0, s.valueToProportionOfLength (4000.0));
    EXPECT_NEAR (0.36727, s.valueToProportionOfLength (140.0), 1e-5);
    EXPECT_NEAR (282.84271, s.proportionOfLengthToValue (0.5), 1e-4);

    BetterSlider wide;
    wide.useLogScale = true;
    wide.setRange (400.0, 20000.0);
    // The mapping follows the slider's own range. Here it is ln(6000/400)/ln(20000/400) = ln 15 /
    // ln 50 ≈ 0.69224.
    EXPECT_NEAR (0.69224, wide.valueToProportionOfLength (6000.0), 1e-5);

    // Linear knobs keep the framework's mapping.
    const auto linear = knob ("Gain");
    // These two points fit a straight-line mapping over -12 to 12: (6+12)/24 = 0.75.
    EXPECT_DOUBLE_EQ (0.75, linear->slider.valueToProportionOfLength (6.0));
    EXPECT_DOUBLE_EQ (-6.0, linear->slider.proportionOfLengthToValue (0.25));
}

TEST_F (ParamWidgetsTest, KnobFollowsTheParameterAndEachDragIsOneUndoStep)
{
    const auto w = knob ("Gain");
    auto& s = w->slider;
    auto* gain = processor.apvts.getParameter ("Gain");

    // The value goes in through the host path, and the slider only follows once messages are
    // pumped.
    gain->setValueNotifyingHost (gain->convertTo0to1 (-6.0f));
    EXPECT_TRUE (editor_test::pumpUntil ([&] { return std::equal_to<double>() (s.getValue(), -6.0); }));
    processor.apvts.copyState(); // lets the state record the change now

    // Drag the knob upwards: the gesture opens its own transaction.
    s.mouseDown (editor_test::mouseEvent (s, { 45, 45 }, { 45, 45 }));
    s.mouseDrag (editor_test::mouseEvent (s, { 45, 15 }, { 45, 45 }));
    s.mouseUp (editor_test::mouseEvent (s, { 45, 15 }, { 45, 45 }));
    const float dragged = processor.apvts.getRawParameterValue ("Gain")->load();
    EXPECT_GT (dragged, -6.0f);
    // The attachment writes the dragged value straight into the parameter, so slider and parameter
    // agree.
    EXPECT_FLOAT_EQ (dragged, static_cast<float> (s.getValue()));

    // The drag is recorded first. A single undo then returns to -6, which shows the whole
    // press-drag-release formed one transaction.
    processor.apvts.copyState();
    processor.undoManager.undo();
    EXPECT_FLOAT_EQ (-6.0f, processor.apvts.getRawParameterValue ("Gain")->load());
}

TEST_F (ParamWidgetsTest, RockerSplitsItsRectangleIntoLabelsAndButton)
{
    struct Case
    {
        juce::Rectangle<int> bounds, on, button, off;
    };

    // The off label takes up to 20 pixels from the bottom, then the on label up to 20 from the
    // top, and the button gets the rest. At height 90 this gives 20/50/20. At 30 the off label
    // takes 20 and the on label the remaining 10, leaving an empty button. At 15 the off label
    // takes all 15.
    const Case cases[] = {
        { { 780, 75, 90, 90 }, { 780, 75, 90, 20 }, { 780, 95, 90, 50 }, { 780, 145, 90, 20 } },
        { { 605, 105, 20, 90 }, { 605, 105, 20, 20 }, { 605, 125, 20, 50 }, { 605, 175, 20, 20 } },
        { { 10, 10, 40, 15 }, { 10, 10, 40, 0 }, { 10, 10, 40, 0 }, { 10, 10, 40, 15 } },
        { { 10, 10, 40, 30 }, { 10, 10, 40, 10 }, { 10, 20, 40, 0 }, { 10, 20, 40, 20 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bounds.toString());
        const auto w = rocker ("SwitchOff", c.bounds);
        EXPECT_EQ (c.on, w->onLabel.getBounds());
        EXPECT_EQ (c.button, w->button.getBounds());
        EXPECT_EQ (c.off, w->offLabel.getBounds());
    }
}

TEST_F (ParamWidgetsTest, RockerShowsOnlyItsButtonWithTheParameterName)
{
    const auto w = rocker ("SwitchOn", { 780, 75, 90, 90 });

    EXPECT_EQ (&editor, w->button.getParentComponent());
    // Only the button is added to the editor. The labels get text and bounds but no parent.
    EXPECT_EQ (nullptr, w->offLabel.getParentComponent());
    EXPECT_EQ (nullptr, w->onLabel.getParentComponent());
    // Name, text and tooltip come from the parameter's name, not from its id.
    EXPECT_EQ (juce::String ("Switch On"), w->button.getName());
    EXPECT_EQ (juce::String ("Switch On"), w->button.getButtonText());
    EXPECT_EQ (juce::String ("Switch On"), w->button.getTooltip());
    EXPECT_EQ (&look, &w->button.getLookAndFeel());
    EXPECT_EQ (juce::String ("off"), w->offLabel.getText());
    EXPECT_EQ (juce::String ("on"), w->onLabel.getText());

    // A single item goes to the off label and leaves the on label empty. An empty list leaves both
    // labels empty.
    EXPECT_EQ (juce::String ("only"), rocker ("SwitchOn", { 0, 0, 90, 90 }, { "only" })->offLabel.getText());
    EXPECT_EQ (juce::String (""), rocker ("SwitchOn", { 0, 0, 90, 90 }, { "only" })->onLabel.getText());
    EXPECT_EQ (juce::String (""), rocker ("SwitchOn", { 0, 0, 90, 90 }, {})->offLabel.getText());
}

TEST_F (ParamWidgetsTest, RockerStartsInTheParameterStateWithoutNotifying)
{
    int clicks = 0;
    const auto on = rocker ("SwitchOn", { 0, 0, 90, 90 });
    const auto off = rocker ("SwitchOff", { 0, 0, 90, 90 });
    // One counter for both buttons shows that setting the initial toggle state fired no click,
    // since the count stays 0 until the explicit click.
    on->button.onClick = off->button.onClick = [&] { ++clicks; };

    // The initial states come from the parameters: SwitchOn starts on and SwitchOff starts off.
    EXPECT_TRUE (on->button.getToggleState());
    EXPECT_FALSE (off->button.getToggleState());

    // Clicking the switch sets the parameter through the attachment.
    off->button.triggerClick();
    // The new value reaches the parameter asynchronously, so the test pumps messages until it
    // reads 1.
    EXPECT_TRUE (editor_test::pumpUntil ([&] { return std::equal_to<float>() (processor.apvts.getRawParameterValue ("SwitchOff")->load(), 1.0f); }));
    EXPECT_EQ (1, clicks);
}

TEST_F (ParamWidgetsTest, DestroyedWidgetsLeaveTheEditor)
{
    // The count taken here includes whatever children the editor already owns.
    const int before = editor.getNumChildComponents();
    {
        const auto k = knob ("Gain");
        const auto r = rocker ("SwitchOn", { 0, 0, 90, 90 });
        EXPECT_EQ (before + 4, editor.getNumChildComponents()); // two name labels, slider, button
    }
    // Leaving the block destroys both widgets, and each one removes its own components from the
    // editor.
    EXPECT_EQ (before, editor.getNumChildComponents());
}
}
