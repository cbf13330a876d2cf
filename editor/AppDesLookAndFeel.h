#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A light palette for popup menus and combo boxes, a tick-box toggle button,
// a combo box with a triangular arrow and a linear slider with scale marks and
// a pointer-shaped thumb. Hover and pressed states draw like idle ones.
class AppDesLookAndFeel : public juce::LookAndFeel_V4
{
public:
    AppDesLookAndFeel();
    ~AppDesLookAndFeel() override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawTickBox (juce::Graphics&, juce::Component&,
                      float x, float y, float w, float h,
                      bool ticked, bool isEnabled,
                      bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH,
                       juce::ComboBox&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppDesLookAndFeel)
};
