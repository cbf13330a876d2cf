#include "FilmstripLookAndFeel.h"

#include <algorithm>
#include <cmath>

FilmstripLookAndFeel::FilmstripLookAndFeel (const void* imageData, int imageDataSize, int frameW, int frameH)
    : frameWidth (frameW), frameHeight (frameH)
{
    // The cache decodes each embedded picture once, however many looks use it.
    filmstrip = juce::ImageCache::getFromMemory (imageData, imageDataSize);

    // A null image has width 0, so it counts as a horizontal strip of no frames.
    isVertical = (filmstrip.getWidth() == frameWidth);
    numFrames = isVertical ? filmstrip.getHeight() / frameHeight
                           : filmstrip.getWidth() / frameWidth;
}

FilmstripLookAndFeel::~FilmstripLookAndFeel() = default;

int FilmstripLookAndFeel::frameIndexFor (float proportion) const noexcept
{
    // Which frame a position shows is part of the look: keep the product in
    // single precision and the floor. No lower clamp: the framework never
    // passes positions outside the drawing area.
    const float product = static_cast<float> (numFrames) * proportion;
    const int index = static_cast<int> (std::floor (product));
    return std::min (index, numFrames - 1);
}

void FilmstripLookAndFeel::drawFrame (juce::Graphics& g, int x, int y, int width, int height, float proportion) const
{
    const int index = frameIndexFor (proportion);
    const int sourceX = isVertical ? 0 : index * frameWidth;
    const int sourceY = isVertical ? index * frameHeight : 0;

    // Integer division truncates toward zero, so a frame larger than the area
    // overhangs it by the same truncated half on both sides.
    const int left = x + (width - frameWidth) / 2;
    const int top = y + (height - frameHeight) / 2;

    g.drawImage (filmstrip, left, top, frameWidth, frameHeight,
                 sourceX, sourceY, frameWidth, frameHeight);
}

void FilmstripLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    drawFrame (g, 0, 0, button.getWidth(), button.getHeight(), button.getToggleState() ? 1.0f : 0.0f);
}

void FilmstripLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                             float sliderPos, float minSliderPos, float maxSliderPos,
                                             juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (style == juce::Slider::LinearHorizontal)
    {
        drawFrame (g, x, y, width, height, (sliderPos - static_cast<float> (x)) / static_cast<float> (width));
    }
    else if (style == juce::Slider::LinearVertical)
    {
        drawFrame (g, x, y, width, height, (static_cast<float> (y + height) - sliderPos) / static_cast<float> (height));
    }
    else
    {
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    }
}

void FilmstripLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                             float sliderPosProportional, float, float, juce::Slider&)
{
    drawFrame (g, x, y, width, height, sliderPosProportional);
}
