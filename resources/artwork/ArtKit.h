// Shared palette, fonts and drawing helpers for the artwork generator.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace art
{
//==============================================================================
namespace palette
{
    const juce::Colour panelTop     { 0xff24272d };
    const juce::Colour panelBottom  { 0xff17191d };
    const juce::Colour moduleTop    { 0xff2a2e35 };
    const juce::Colour moduleBottom { 0xff1d2025 };
    const juce::Colour groove       { 0xff0c0d10 };
    const juce::Colour textBright   { 0xffdfe3e8 };
    const juce::Colour textMid      { 0xff9aa2ad };
    const juce::Colour textDim      { 0xff646b75 };

    const juce::Colour lowShelf     { 0xfff0534f };
    const juce::Colour highShelf    { 0xff3dd084 };
    const juce::Colour saturation   { 0xffffa03a };
    const juce::Colour input        { 0xff2fc6e8 };
    const juce::Colour output       { 0xff4e95ff };
    const juce::Colour crossover    { 0xffa37dff };
    const juce::Colour widener      { 0xffd86cf0 };
    const juce::Colour mono         { 0xffb18cff };
    const juce::Colour oversampling { 0xff2fc6e8 };
    const juce::Colour bypass       { 0xffff5a3f };
    const juce::Colour link         { 0xff7fd3e6 };
}

//==============================================================================
// Text in the pictures is set in the typeface loaded by the program.
void setTypeface (juce::Typeface::Ptr);
juce::Font font (float height, float tracking = 0.0f);

void drawLabel (juce::Graphics&, const juce::String& text, juce::Rectangle<float> area,
                float height, juce::Colour, float tracking = 0.12f,
                juce::Justification = juce::Justification::centred);

float textWidth (const juce::String& text, float height, float tracking);

//==============================================================================
// Angle convention: radians clockwise from twelve o'clock, as juce::Path arcs use.
juce::Point<float> polar (juce::Point<float> centre, float radius, float angle);

// Soft glow or shadow around a shape (a blurred copy drawn underneath it).
void glow (juce::Graphics&, const juce::Path&, juce::Colour, int radius,
           juce::Point<int> offset = {});

juce::Path strokedArc (juce::Point<float> centre, float radius, float from, float to,
                       float thickness);

//==============================================================================
// Renders `frames` frames of fw x fh each; frame i is drawn with the origin at
// its top-left corner and clipped to it.
using FrameFn = std::function<void (juce::Graphics&, int frame)>;
juce::Image renderStrip (int fw, int fh, int frames, bool sideBySide, const FrameFn&);

//==============================================================================
// The pictures.
struct KnobDesign
{
    int size;              // frame is size x size
    float centreY;         // knob centre, a little above the frame centre to leave room below
    float arcRadius, arcThickness;
    float skirtRadius, capRadius;
    juce::Colour accent;
    bool bipolar;          // value arc grows from twelve o'clock
    int scaleDots;         // fixed dots around the arc
};

juce::Image makeKnobStrip (const KnobDesign&, int frames);
juce::Image makeGainSliderStrip (int frames);
juce::Image makeSaturationMeterStrip (int frames);
juce::Image makeBypassSwitch();
juce::Image makeOversamplingSwitch();
juce::Image makeMonoSwitch();
// The mono button's body in its frame; the background centres its caption on it.
juce::Rectangle<float> monoButtonBody();
juce::Image makeSaturationSwitch();
juce::Image makeBackground();

//==============================================================================
// Where the editor shows each control, in editor pixels, and where a filmstrip
// frame lands inside it (centred, unscaled, integer division towards zero).
namespace layout
{
    enum class Kind { rotary, hslider, toggle };

    struct Control
    {
        const char* name;
        Kind kind;
        juce::Rectangle<int> bounds;   // the widget's rectangle in the editor
        int frameW, frameH;
    };

    // Rotary knobs and sliders keep a 20 px text box below their drawing area;
    // horizontal sliders also indent their track by the thumb radius (12 px).
    juce::Rectangle<int> drawingArea (const Control&);
    // Component bounds that clip the frame (slider, or the switch's button).
    juce::Rectangle<int> clipArea (const Control&);
    juce::Point<int> frameOrigin (const Control&);

    const Control& get (const char* name);
    const std::vector<Control>& all();
}
} // namespace art
