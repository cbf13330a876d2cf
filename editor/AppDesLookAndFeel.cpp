/*
 * Draws the editor's own widget looks on top of LookAndFeel_V4. The constructor writes popup menu
 * and combo box colour ids into this look, so drawComboBox reads them back through findColour, as
 * does the inherited popup menu drawing. drawToggleButton places a square tick box at the left and
 * the text after it, and both take their size from the button height. drawComboBox draws its
 * background, outline and arrow from the current width and height alone. drawLinearSlider uses
 * fixed colours and reads the orientation from the slider itself.
 */
#include "AppDesLookAndFeel.h"

// These ids only take effect for widgets that use this look; colours set on a widget itself still
// win in findColour.
AppDesLookAndFeel::AppDesLookAndFeel()
{
    setColour (juce::PopupMenu::backgroundColourId,            juce::Colour (0xFFF9F9F9));
    setColour (juce::PopupMenu::textColourId,                  juce::Colour (0xFF000000));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xFFA6DBFF));
    setColour (juce::PopupMenu::highlightedTextColourId,       juce::Colour (0xFF000000));
    setColour (juce::PopupMenu::headerTextColourId,            juce::Colour (0xFF00FFFF));
    setColour (juce::ComboBox::backgroundColourId,             juce::Colour (0xFFF5F5F5));
    setColour (juce::ComboBox::textColourId,                   juce::Colour (0xFF000000));
    setColour (juce::ComboBox::outlineColourId,                juce::Colour (0xFF999999));
    setColour (juce::ComboBox::buttonColourId,                 juce::Colour (0xFF00FFFF));
    setColour (juce::ComboBox::arrowColourId,                  juce::Colour (0xFF000000));
    setColour (juce::ComboBox::focusedOutlineColourId,         juce::Colour (0xFFFF00FF));
}

AppDesLookAndFeel::~AppDesLookAndFeel() = default;

void AppDesLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                          bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto height = static_cast<float> (button.getHeight());
    // The font is three quarters of the button height, capped at 15: a 16 px button gets 12, and a
    // 24 px button gets 18, capped to 15.
    const auto fontSize = juce::jmin (0.75f * height, 15.0f);
    const bool enabled = button.isEnabled(); // false as well when a parent is disabled

    // The box is a square with the font size as its side, 4 px from the left and centred
    // vertically: at height 24 and font 15, y = (24 - 15) / 2 = 4.5.
    drawTickBox (g, button, 4.0f, (height - fontSize) * 0.5f, fontSize, fontSize,
                 button.getToggleState(), enabled,
                 shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (fontSize);

    // This halves only the text. The box is already drawn, and drawTickBox ignores the enabled
    // flag, so a disabled box looks like an enabled one.
    if (! enabled)
        g.setOpacity (0.5f);

    // The text starts at the rounded font size plus 10, which is past the box (4 + side) with a 6
    // px gap. With font 15 the box ends at 19 and the text starts at 25. The last argument allows
    // up to 10 lines before the text is squeezed.
    g.drawFittedText (button.getButtonText(),
                      button.getLocalBounds().withTrimmedLeft (juce::roundToInt (fontSize) + 10).withTrimmedRight (2),
                      juce::Justification::centredLeft, 10);
}

// All three state flags are unnamed and unused, so disabled, hovered and pressed boxes draw the
// same.
void AppDesLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&,
                                     float x, float y, float w, float h,
                                     bool ticked, bool, bool, bool)
{
    const juce::Rectangle<float> box (x, y, w, h);

    g.setColour (juce::Colour (0xFFFFFFFF));
    g.fillRect (box);
    g.setColour (juce::Colour (0xFF999999));
    // A 0.6 px outline drawn by drawRect stays within the box.
    g.drawRect (box, 0.6f);

    if (ticked)
    {
        auto tick = juce::LookAndFeel_V4::getTickShape (0.75f);
        // With preserveProportions false, the tick is stretched to fill the box inset by 2 px on
        // each side.
        tick.applyTransform (tick.getTransformToScaleToFit (box.reduced (2.0f), false));
        g.setColour (juce::Colour (0xFF000000));
        g.fillPath (tick);
    }
}

// The button rectangle and the pressed flag are ignored; the arrow is placed from the full width.
void AppDesLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                      int, int, int, int, juce::ComboBox& box)
{
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 5.0f);

    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    // The half-pixel inset keeps the 1 px stroke inside the component. jmax stops a zero-sized box
    // from giving a negative rectangle.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), 5.0f, 1.0f);

    juce::Path arrow;
    // A downward triangle 8 px wide and 7 px tall, its tip 11 px from the right edge: at width 100
    // and height 20 the points are (85, 7), (89, 14) and (93, 7).
    arrow.addTriangle (w - 15.0f, 0.5f * h - 3.0f,
                       w - 11.0f, 0.5f * h + 4.0f,
                       w - 7.0f,  0.5f * h - 3.0f);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.fillPath (arrow);
}

// The min and max positions and the style argument are unused; only sliderPos and the slider's
// orientation matter.
void AppDesLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPos, float, float,
                                          juce::Slider::SliderStyle, juce::Slider& slider)
{
    // The slider's own style decides; bar and multi-value styles draw like a
    // plain linear slider.
    const bool horizontal = slider.isHorizontal();

    const auto fx = static_cast<float> (x);
    const auto fy = static_cast<float> (y);
    const auto fw = static_cast<float> (width);
    const auto fh = static_cast<float> (height);

    // Horizontal tracks run left to right along the middle. Vertical tracks run from bottom to
    // top, so start is always the minimum end.
    const juce::Point<float> start = horizontal ? juce::Point<float> (fx, fy + 0.5f * fh)
                                                : juce::Point<float> (fx + 0.5f * fw, fy + fh);
    const juce::Point<float> end = horizontal ? juce::Point<float> (fx + fw, start.y)
                                              : juce::Point<float> (start.x, fy);

    juce::Path track;
    track.startNewSubPath (start);
    track.lineTo (end);
    g.setColour (juce::Colour (0xFF999999));
    // The stroke is a quarter of the cross size, capped at 3: a track 8 px tall gets 2 px. Butt
    // caps end the line exactly at start and end.
    g.strokePath (track, juce::PathStrokeType (juce::jmin (3.0f, 0.25f * (horizontal ? fh : fw)),
                                               juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    g.setColour (juce::Colour (0xFF000000));

    // Five marks at 0, 25, 50, 75 and 100 percent of the track, each 1 by 8 px, offset 7 px below
    // the track or to its right.
    for (const float f : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
    {
        if (horizontal)
            g.fillRect (juce::Rectangle<float> (start.x + f * (end.x - start.x), start.y + 7.0f, 1.0f, 8.0f));
        else // the track runs upward, so the length is negative
            g.fillRect (juce::Rectangle<float> (start.x + 7.0f, start.y + f * (end.y - start.y), 8.0f, 1.0f));
    }

    // sliderPos is a pixel coordinate along the track, given by the framework; the other
    // coordinate is the track's centre line.
    const juce::Point<float> t = horizontal ? juce::Point<float> (sliderPos, fy + 0.5f * fh)
                                            : juce::Point<float> (fx + 0.5f * fw, sliderPos);
    juce::Path thumb;

    // Tip 6 px below the centre and a 10 px wide body reaching 7 px above it, so the point faces
    // the marks that start 7 px below.
    if (horizontal)
    {
        thumb.startNewSubPath (t.x, t.y + 6.0f);
        thumb.lineTo (t.x - 5.0f, t.y);
        thumb.lineTo (t.x - 5.0f, t.y - 7.0f);
        thumb.lineTo (t.x + 5.0f, t.y - 7.0f);
        thumb.lineTo (t.x + 5.0f, t.y);
    }
    else
    {
        // The vertical thumb is the same shape turned, its tip 6 px to the right, toward marks
        // that start 7 px right of the track.
        thumb.startNewSubPath (t.x + 6.0f, t.y);
        thumb.lineTo (t.x, t.y - 5.0f);
        thumb.lineTo (t.x - 7.0f, t.y - 5.0f);
        thumb.lineTo (t.x - 7.0f, t.y + 5.0f);
        thumb.lineTo (t.x, t.y + 5.0f);
    }

    // Closing joins the last corner back to the tip, so both the fill and the stroke cover the
    // whole outline.
    thumb.closeSubPath();

    g.setColour (juce::Colour (0xFFF5F5F5));
    g.fillPath (thumb);
    g.setColour (juce::Colour (0xFFA6A6A6));
    g.strokePath (thumb, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::square));
}
