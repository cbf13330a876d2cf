#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Draws a slider or a toggle button as one frame of a filmstrip: a single
// image of equally sized frames, stacked top to bottom or laid side by side.
// Everything else (text boxes, value bubbles) is LookAndFeel_V4's.
class FilmstripLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // frameWidth and frameHeight must be positive, and the image must hold at
    // least one whole frame along its strip.
    FilmstripLookAndFeel (const void* imageData, int imageDataSize, int frameWidth, int frameHeight);
    ~FilmstripLookAndFeel() override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider&) override;

private:
    int frameIndexFor (float proportion) const noexcept;
    void drawFrame (juce::Graphics&, int x, int y, int width, int height, float proportion) const;

    juce::Image filmstrip;
    int frameWidth = 0;
    int frameHeight = 0;
    int numFrames = 0;
    bool isVertical = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmstripLookAndFeel)
};
