/*
 * Builds the editor's controls bound to value tree parameters. ParamWidget adds a name label to
 * the editor and justifies it. SliderKnob and ToggleRocker add to that their own control, which
 * they also add to the editor (not to themselves), attach it to the parameter found by ID and give
 * it a look. BetterSlider changes how values are shown as text and, when useLogScale is set, maps
 * positions logarithmically. A parameter ID that is not found gives an empty name and a control
 * with no attachment.
 */
#include "ParamWidgets.h"

#include <cmath>
#include <limits>

namespace
{
juce::String parameterName (juce::AudioProcessorValueTreeState& apvts, const juce::String& paramID)
{
    // Asking for the largest length returns the full, untruncated name.
    if (auto* param = apvts.getParameter (paramID))
        return param->getName (std::numeric_limits<int>::max());

    return {};
}
}

//==============================================================================
BetterSlider::~BetterSlider() = default;

juce::String BetterSlider::getTextFromValue (double value)
{
    juce::String text;

    // A SliderParameterAttachment sets textFromValueFunction, so attached sliders show the
    // parameter's own text. The two fallbacks serve sliders without one.
    if (textFromValueFunction != nullptr)
        text = textFromValueFunction (value);
    else if (getNumDecimalPlacesToDisplay() > 0)
        text = juce::String (value, getNumDecimalPlacesToDisplay());
    else
        text = juce::String (static_cast<juce::int64> (std::nearbyint (value))); // halves to even

    // The suffix is added in every case, including to the attachment's text: 2.5 with suffix " dB"
    // and no decimals gives "2 dB".
    return text + getTextValueSuffix();
}

// This maps a position as value = min * (max / min)^p, which needs min and max both above zero.
// For a 20 to 20000 range, p = 0.5 gives 20 * 1000^0.5, about 632.5.
double BetterSlider::proportionOfLengthToValue (double proportion)
{
    if (! useLogScale)
        return juce::Slider::proportionOfLengthToValue (proportion);

    const double start = getMinimum();
    const double end = getMaximum();
    return std::pow (end / start, proportion) * start;
}

// This is the inverse of the mapping above: log(632.5 / 20) / log(1000) is about 0.5, and the ends
// 20 and 20000 give 0 and 1.
double BetterSlider::valueToProportionOfLength (double value)
{
    if (! useLogScale)
        return juce::Slider::valueToProportionOfLength (value);

    const double start = getMinimum();
    const double end = getMaximum();
    return std::log (value / start) / std::log (end / start);
}

//==============================================================================
ParamWidget::ParamWidget (juce::AudioProcessorEditor& editor,
                          juce::AudioProcessorValueTreeState& apvts,
                          const juce::String& paramID,
                          const juce::String& labelPosition)
{
    // The label is a child of the editor. It is given zero bounds here, so it takes no area until
    // something else sizes it.
    editor.addAndMakeVisible (nameLabel);
    nameLabel.setBounds (0, 0, 0, 0);

    // Any other position string leaves the Label default justification (centred left).
    if (labelPosition == "above")
        nameLabel.setJustificationType (juce::Justification::centredTop);
    else if (labelPosition == "below")
        nameLabel.setJustificationType (juce::Justification::centredBottom);
    else if (labelPosition == "left")
        nameLabel.setJustificationType (juce::Justification::centredLeft);
    else if (labelPosition == "right")
        nameLabel.setJustificationType (juce::Justification::centredRight);

    nameLabel.setText (parameterName (apvts, paramID), juce::dontSendNotification);
    nameLabel.setColour (juce::Label::textColourId, juce::Colours::black);
}

ParamWidget::~ParamWidget() = default;

//==============================================================================
SliderKnob::SliderKnob (juce::AudioProcessorEditor& editor,
                        juce::AudioProcessorValueTreeState& apvts,
                        const juce::String& paramID,
                        const juce::String& labelPosition,
                        const juce::String& sliderStyle,
                        const juce::String& textBoxPosition,
                        bool logScale,
                        juce::Rectangle<int> bounds,
                        juce::LookAndFeel* look)
    : ParamWidget (editor, apvts, paramID, labelPosition)
{
    // Without the parameter there is no attachment: the slider keeps its default range and the
    // suffix is just a space.
    auto* param = apvts.getParameter (paramID);

    // The attachment gives the slider the parameter's range, texts and value,
    // and makes each drag one undoable gesture.
    if (param != nullptr)
        sliderAttachment = std::make_unique<juce::SliderParameterAttachment> (*param, slider, apvts.undoManager);

    editor.addAndMakeVisible (slider);
    // The flag is read on every mapping call, so setting it after the attachment has set the range
    // still takes effect.
    slider.useLogScale = logScale;
    slider.setBounds (bounds);
    slider.setTooltip ({});

    // Any style string other than these two gives a rotary knob.
    if (sliderStyle == "hslider")
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
    else if (sliderStyle == "vslider")
        slider.setSliderStyle (juce::Slider::LinearVertical);
    else
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);

    auto textBox = juce::Slider::NoTextBox;

    if (textBoxPosition == "editleft")
        textBox = juce::Slider::TextBoxLeft;
    else if (textBoxPosition == "editright")
        textBox = juce::Slider::TextBoxRight;
    else if (textBoxPosition == "editabove")
        textBox = juce::Slider::TextBoxAbove;
    else if (textBoxPosition == "editbelow")
        textBox = juce::Slider::TextBoxBelow;

    // The unmatched default is NoTextBox. Matched positions get a 75 by 20 box that stays
    // editable.
    slider.setTextBoxStyle (textBox, false, 75, 20);

    // The text box keeps its place in the layout but shows nothing; the value
    // bubble shows the value instead.
    slider.setColour (juce::Slider::textBoxTextColourId, juce::Colours::transparentWhite);
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentWhite);
    // Arguments: show the bubble while dragging and on hover, with no parent (so it goes on the
    // desktop), and hide it 2000 ms after hovering.
    slider.setPopupDisplayEnabled (true, true, nullptr, 2000);

    // A parameter label "Hz" gives the suffix " Hz", so 1000 shows as "1000 Hz".
    slider.setTextValueSuffix (" " + (param != nullptr ? param->getLabel() : juce::String()));
    // A null look makes the slider use its parent's look.
    slider.setLookAndFeel (look);
}

SliderKnob::~SliderKnob() = default;

//==============================================================================
ToggleRocker::ToggleRocker (juce::AudioProcessorEditor& editor,
                            juce::AudioProcessorValueTreeState& apvts,
                            const juce::String& paramID,
                            const juce::String& labelPosition,
                            const juce::StringArray& items,
                            juce::Rectangle<int> bounds,
                            juce::LookAndFeel* look)
    : ParamWidget (editor, apvts, paramID, labelPosition),
      button (parameterName (apvts, paramID))
{
    if (auto* param = apvts.getParameter (paramID))
        buttonAttachment = std::make_unique<juce::ButtonParameterAttachment> (*param, button, apvts.undoManager);

    const int x = bounds.getX();
    const int y = bounds.getY();
    const int w = bounds.getWidth();
    const int h = bounds.getHeight();

    // The bottom strip, up to 20 px, holds offLabel; the top strip, up to 20 px of what remains,
    // holds onLabel; the button takes the middle. At h = 100 the button gets rows 20 to 80. At h =
    // 30 it gets height 0.
    const int a = juce::jmin (h, 20);
    offLabel.setBounds (x, y + h - a, w, a);
    const int h1 = h - a;
    const int b = juce::jmin (h1, 20);
    onLabel.setBounds (x, y, w, b);
    const juce::Rectangle<int> buttonBounds (x, y + b, w, h1 - b);

    offLabel.setJustificationType (juce::Justification::centred);
    offLabel.setText (items[0], juce::dontSendNotification); // StringArray gives "" out of range
    offLabel.setColour (juce::Label::textColourId, juce::Colours::black);

    onLabel.setJustificationType (juce::Justification::centred);
    onLabel.setText (items[1], juce::dontSendNotification);
    onLabel.setColour (juce::Label::textColourId, juce::Colours::black);

    editor.addAndMakeVisible (button);
    button.setBounds (buttonBounds);
    // The tooltip is the parameter name that the base class put in nameLabel.
    button.setTooltip (nameLabel.getText());

    const auto* raw = apvts.getRawParameterValue (paramID);
    // A missing parameter starts the button off; otherwise a raw value of 0.5 or more starts it
    // on. dontSendNotification keeps this from firing click listeners.
    button.setToggleState (raw != nullptr && raw->load() >= 0.5f, juce::dontSendNotification);
    button.setLookAndFeel (look);
}

ToggleRocker::~ToggleRocker() = default;
