/*
 * Holds the single typeface that all artwork text uses, builds tracked fonts from it, and measures
 * and draws labels with them. It also provides geometric helpers: polar points, stroked arcs and
 * glows. renderStrip stacks per-frame drawings into one filmstrip image. The layout namespace
 * keeps a static table of each editor control's kind, bounds and frame size, and derives from it
 * where a frame is placed and clipped. The background and control artwork look controls up here by
 * name. setTypeface must run before font, textWidth or drawLabel, because font asserts that the
 * slot is filled.
 */
#include "ArtKit.h"

namespace art
{
namespace
{
    // A function-local static is created on first use, so it does not depend on the order in which
    // globals in other files are initialised. The whole program shares this one slot.
    juce::Typeface::Ptr& typefaceSlot()
    {
        static juce::Typeface::Ptr tf;
        return tf;
    }
}

// Every later call to font picks up the typeface stored here.
void setTypeface (juce::Typeface::Ptr tf) { typefaceSlot() = std::move (tf); }

juce::Font font (float height, float tracking)
{
    // Copies the reference-counted pointer, so the typeface stays alive for the whole call.
    auto tf = typefaceSlot();
    jassert (tf != nullptr);
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (tf).withHeight (height).withKerningFactor (tracking));
#else
    juce::Font f (tf);
    f.setHeight (height);
    f.setExtraKerningFactor (tracking);
    return f;
#endif
}

float textWidth (const juce::String& text, float height, float tracking)
{
    juce::GlyphArrangement ga;
    ga.addLineOfText (font (height, tracking), text, 0.0f, 0.0f);
    // Whitespace is included in the box, so the trailing tracking after the last glyph counts
    // towards the width.
    return ga.getBoundingBox (0, -1, true).getWidth();
}

void drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                float height, juce::Colour colour, float tracking, juce::Justification just)
{
    // Tracking adds space after the last glyph too; shift centred text back by half of it.
    if (just.testFlags (juce::Justification::horizontallyCentred) && tracking > 0.0f)
        area = area.translated (tracking * height * 0.5f, 0.0f);

    g.setFont (font (height, tracking));
    g.setColour (colour);
    g.drawText (text, area, just, false);
}

juce::Point<float> polar (juce::Point<float> c, float r, float a)
{
    // An angle of 0 points straight up, because y grows downwards. Example: c = (40, 40), r = 10,
    // a = 0 gives (40, 30); a = π/2 gives (50, 40).
    return { c.x + r * std::sin (a), c.y - r * std::cos (a) };
}

void glow (juce::Graphics& g, const juce::Path& p, juce::Colour c, int radius, juce::Point<int> offset)
{
    // Draws only the blurred copy. Callers must call this before filling the shape so that the
    // glow lies underneath it.
    juce::DropShadow (c, radius, offset).drawForPath (g, p);
}

juce::Path strokedArc (juce::Point<float> c, float r, float from, float to, float thickness)
{
    juce::Path arc;
    arc.addCentredArc (c.x, c.y, r, r, 0.0f, from, to, true);
    juce::Path out;
    // Returns the outline of the stroke rather than a line, with rounded ends, so callers fill it
    // instead of stroking it.
    juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (out, arc);
    return out;
}

juce::Image renderStrip (int fw, int fh, int frames, bool sideBySide, const FrameFn& draw)
{
    // Strip size: side by side gives fw·frames × fh, otherwise fw × fh·frames. Example: 128 × 32
    // with 3 frames side by side gives 384 × 32. The image starts cleared to transparent.
    juce::Image strip (juce::Image::ARGB, sideBySide ? fw * frames : fw,
                       sideBySide ? fh : fh * frames, true);
    juce::Graphics g (strip);

    for (int i = 0; i < frames; ++i)
    {
        // Restores origin and clip after each frame. setOrigin is relative to the current origin,
        // so without this the offsets would add up and the clips would narrow to nothing.
        juce::Graphics::ScopedSaveState save (g);
        g.setOrigin (sideBySide ? juce::Point<int> (i * fw, 0) : juce::Point<int> (0, i * fh));
        g.reduceClipRegion (0, 0, fw, fh);
        draw (g, i);
    }
    return strip;
}

//==============================================================================
namespace layout
{
    const std::vector<Control>& all()
    {
        // In the editor's stacking order (later entries lie on top).
        static const std::vector<Control> controls {
            { "lowFreq",      Kind::rotary,  { 50, 150, 90, 110 }, 80, 80 },
            { "lowGain",      Kind::hslider, { 50, 70, 190, 90 }, 128, 32 },
            { "lowSlope",     Kind::rotary,  { 150, 170, 90, 110 }, 80, 80 },
            { "highFreq",     Kind::rotary,  { 280, 150, 90, 110 }, 80, 80 },
            { "highGain",     Kind::hslider, { 280, 70, 190, 90 }, 128, 32 },
            { "highSlope",    Kind::rotary,  { 380, 170, 90, 110 }, 80, 80 },
            { "bypass",       Kind::toggle,  { 780, 75, 90, 90 }, 80, 56 },
            { "output",       Kind::rotary,  { 690, 70, 80, 110 }, 70, 70 },
            { "input",        Kind::rotary,  { 510, 70, 80, 110 }, 70, 70 },
            { "mono",         Kind::toggle,  { 725, 185, 80, 90 }, 56, 56 },
            { "saturation",   Kind::rotary,  { 600, 80, 80, 110 }, 85, 97 },
            { "widener",      Kind::rotary,  { 645, 190, 80, 90 }, 70, 70 },
            { "crossover",    Kind::rotary,  { 555, 190, 80, 90 }, 70, 70 },
            { "oversampling", Kind::toggle,  { 780, 190, 90, 90 }, 40, 40 },
            { "satSwitch",    Kind::toggle,  { 605, 105, 20, 90 }, 30, 30 },
        };
        return controls;
    }

    const Control& get (const char* name)
    {
        // Linear search by string comparison. An unknown name asserts in debug builds and
        // otherwise returns the first entry, lowFreq. The returned reference points into the
        // static table and stays valid.
        for (auto& c : all())
            if (juce::String (c.name) == name)
                return c;
        jassertfalse;
        return all().front();
    }

    static juce::Rectangle<int> buttonOf (juce::Rectangle<int> b)
    {
        // The switch widget keeps up to 20 px above and below its button for labels.
        const int below = juce::jmin (b.getHeight(), 20);
        const int rest = b.getHeight() - below;
        // Example: height 90 gives below 20, rest 70, above 20, so the button is 50 high and
        // starts 20 px down. Height 15 gives below 15, rest 0 and an empty button.
        const int above = juce::jmin (rest, 20);
        return { b.getX(), b.getY() + above, b.getWidth(), rest - above };
    }

    juce::Rectangle<int> drawingArea (const Control& c)
    {
        auto b = c.bounds;
        switch (c.kind)
        {
            case Kind::toggle:
                return buttonOf (b);
            case Kind::rotary:
            case Kind::hslider:
            {
                // Example: lowGain {50,70,190,90} has box 20, giving area {50,70,190,70}. The
                // indent is min(12, 45) = 12, giving {62,70,166,70}.
                const int box = juce::jmin (20, b.getHeight() - 15);
                auto area = b.withTrimmedBottom (box);
                if (c.kind == Kind::hslider)
                {
                    const int indent = juce::jmin (12, (int) ((float) b.getHeight() * 0.5f));
                    area = area.reduced (indent, 0);
                }
                return area;
            }
        }
        // Reached only if kind holds a value outside the three enumerators.
        return b;
    }

    juce::Rectangle<int> clipArea (const Control& c)
    {
        return c.kind == Kind::toggle ? buttonOf (c.bounds) : c.bounds;
    }

    juce::Point<int> frameOrigin (const Control& c)
    {
        auto a = drawingArea (c);
        // Example: lowGain's area {62,70,166,70} with a 128 × 32 frame gives (62+19, 70+19) = (81,
        // 89). A frame larger than its area gives a negative offset truncated towards zero:
        // saturation's 85 × 97 frame in an 80 × 90 area gives x 600−2 = 598, y 80−3 = 77.
        return { a.getX() + (a.getWidth() - c.frameW) / 2, a.getY() + (a.getHeight() - c.frameH) / 2 };
    }
}
} // namespace art
