#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// A slider whose position can follow the logarithm of its value, and whose
// texts carry the value suffix.
class BetterSlider : public juce::Slider
{
public:
    BetterSlider() = default;
    ~BetterSlider() override;

    juce::String getTextFromValue (double value) override;
    double proportionOfLengthToValue (double proportion) override;
    double valueToProportionOfLength (double value) override;

    // Needs a range with start above 0 and end above start.
    bool useLogScale = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BetterSlider)
};

// One parameter's control. Not a component itself: the constructors add the
// controls straight to the editor and place them in editor coordinates; the
// widget only owns them.
class ParamWidget
{
public:
    ParamWidget (juce::AudioProcessorEditor& editor,
                 juce::AudioProcessorValueTreeState& apvts,
                 const juce::String& paramID,
                 const juce::String& labelPosition);
    virtual ~ParamWidget();

    // Holds the parameter's name; zero-sized, so never seen.
    juce::Label nameLabel;

private:
    JUCE_DECLARE_NON_COPYABLE (ParamWidget)
};

// A knob or linear slider bound to a parameter.
class SliderKnob : public ParamWidget
{
public:
    // sliderStyle: "hslider", "vslider", anything else a rotary knob.
    // textBoxPosition: "editleft", "editright", "editabove", "editbelow",
    // anything else no text box. bounds: the slider's rectangle in the editor.
    SliderKnob (juce::AudioProcessorEditor& editor,
                juce::AudioProcessorValueTreeState& apvts,
                const juce::String& paramID,
                const juce::String& labelPosition,
                const juce::String& sliderStyle,
                const juce::String& textBoxPosition,
                bool useLogScale,
                juce::Rectangle<int> bounds,
                juce::LookAndFeel* look);
    ~SliderKnob() override;

    BetterSlider slider;
    std::unique_ptr<juce::SliderParameterAttachment> sliderAttachment; // empty when the ID names no parameter
};

// A two-state switch bound to an off/on parameter.
class ToggleRocker : public ParamWidget
{
public:
    // items: the off and on texts. bounds: the whole widget; the button takes
    // what is left between a top and a bottom strip of up to 20 pixels.
    ToggleRocker (juce::AudioProcessorEditor& editor,
                  juce::AudioProcessorValueTreeState& apvts,
                  const juce::String& paramID,
                  const juce::String& labelPosition,
                  const juce::StringArray& items,
                  juce::Rectangle<int> bounds,
                  juce::LookAndFeel* look);
    ~ToggleRocker() override;

    juce::ToggleButton button;
    juce::Label offLabel; // never added to a parent, so never shown
    juce::Label onLabel;  // likewise
    std::unique_ptr<juce::ButtonParameterAttachment> buttonAttachment; // empty when the ID names no parameter
};
