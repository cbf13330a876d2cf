// Filmstrips: knobs, the gain slider, the saturation meter and the switches.
#include "ArtKit.h"

namespace art
{
namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;
    constexpr float sweepStart = -0.75f * pi;   // 270-degree sweep, gap at the bottom
    constexpr float sweepEnd = 0.75f * pi;
    constexpr float lightAngle = -0.6f;         // light comes from the upper left

    float position (int frame, int frames)
    {
        // Maps frames to 0..1 inclusive; a single frame maps to 0 instead of dividing by zero.
        // Example: frames 5, frame 2 gives 0.5.
        return frames > 1 ? (float) frame / (float) (frames - 1) : 0.0f;
    }

    juce::Path roundedLine (juce::Point<float> a, juce::Point<float> b, float thickness)
    {
        juce::Path line;
        line.startNewSubPath (a);
        line.lineTo (b);
        juce::Path out;
        juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
            .createStrokedPath (out, line);
        return out;
    }

    juce::Path textPath (const juce::String& text, float height, float tracking, juce::Rectangle<float> area)
    {
        juce::GlyphArrangement ga;
        // x is shifted right by half of tracking × height, as drawLabel does for centred text, so
        // the trailing tracking does not push the text off-centre.
        ga.addFittedText (font (height, tracking), text, area.getX() + tracking * height * 0.5f, area.getY(),
                          area.getWidth(), area.getHeight(), juce::Justification::centred, 1, 1.0f);
        juce::Path p;
        ga.createPath (p);
        return p;
    }

    // Spun-metal cap: concentric grain with the two radial highlights such a
    // surface throws towards and away from the light. Rotation-invariant, so it
    // is rendered once per knob and the pointer is drawn over it.
    juce::Image makeCap (float radius)
    {
        // Two spare pixels beyond the diameter. Example: radius 17.5 gives n = 2·18 + 2 = 38 and c
        // = 19.
        const int n = 2 * (int) std::ceil (radius) + 2;
        juce::Image img (juce::Image::ARGB, n, n, true);
        const float c = (float) n * 0.5f;
        // 4 × 4 subsamples per pixel. Alpha is the fraction of subsamples inside the disc, which
        // anti-aliases the rim.
        constexpr int ss = 4;

        juce::Image::BitmapData bd (img, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < n; ++y)
        {
            for (int x = 0; x < n; ++x)
            {
                float cover = 0.0f, sum = 0.0f;
                for (int sy = 0; sy < ss; ++sy)
                {
                    for (int sx = 0; sx < ss; ++sx)
                    {
                        const float px = (float) x + ((float) sx + 0.5f) / ss - c;
                        const float py = (float) y + ((float) sy + 0.5f) / ss - c;
                        const float r = std::hypot (px, py);
                        if (r > radius)
                            continue;

                        // atan2(px, −py) gives the angle clockwise from twelve o'clock, the same
                        // convention as polar, so it compares directly with lightAngle.
                        const float theta = std::atan2 (px, -py);
                        // cos(2(θ − light)) repeats every π, so it peaks both towards the light
                        // and directly away from it: the two radial highlights.
                        const float spec = std::cos (2.0f * (theta - lightAngle));
                        // A base grey brightened towards the top (py < 0) by up to 0.045.
                        float l = 0.205f - 0.045f * (py / radius);
                        // The fifth power narrows the positive lobes into sharp highlights; the
                        // small linear term adds a broad shading.
                        l += 0.085f * std::pow (juce::jmax (0.0f, spec), 5.0f) + 0.018f * spec;
                        // Sine ripples in r give the concentric grain.
                        l += 0.008f * std::sin (r * 4.7f) + 0.005f * std::sin (r * 11.3f + 0.8f);

                        const float edge = radius - r;
                        // Within 1.5 px of the rim, the top half brightens and the bottom half
                        // darkens, fading linearly to zero 1.5 px inside the edge.
                        if (edge < 1.5f)
                            l += (-py / radius) * 0.12f * (1.5f - edge) / 1.5f;

                        cover += 1.0f;
                        sum += l;
                    }
                }
                // Pixels with no subsample inside the disc keep the transparent clear colour.
                if (cover == 0.0f)
                    continue;

                const float l = juce::jlimit (0.0f, 1.0f, sum / cover);
                // Slightly unequal channel factors tint the metal; alpha is cover / 16.
                bd.setPixelColour (x, y, juce::Colour::fromFloatRGBA (l * 0.97f, l * 0.99f, l * 1.05f,
                                                                      cover / (ss * ss)));
            }
        }
        return img;
    }

    juce::Colour ledHue (float t) // 0 = bottom of the meter, 1 = top
    {
        const juce::Colour low { 0xffffd64a }, mid { 0xffff9a2e }, high { 0xffff4733 };
        // Two segments: 0 to 0.55 blends low into mid, 0.55 to 1 blends mid into high. Example: t
        // = 0.775 lies halfway from mid to high.
        return t < 0.55f ? low.interpolatedWith (mid, t / 0.55f)
                         : mid.interpolatedWith (high, (t - 0.55f) / 0.45f);
    }

    // A raised (off) or pressed (on) rounded button body, shared by all switches.
    void buttonBody (juce::Graphics& g, juce::Rectangle<float> r, float corner, bool pressed,
                     juce::Colour accent)
    {
        juce::Path body;
        body.addRoundedRectangle (r, corner);

        // Both glows are drawn before the fill, so they only show around the body.
        if (pressed)
            glow (g, body, accent.withAlpha (0.28f), 9);
        // A pressed body gets a smaller, closer shadow (radius 3, offset 1) than a raised one (6,
        // 3), so it looks lower.
        glow (g, body, juce::Colours::black.withAlpha (pressed ? 0.7f : 0.85f), pressed ? 3 : 6,
              { 0, pressed ? 1 : 3 });

        g.setGradientFill ({ juce::Colour (pressed ? 0xff2a2d33 : 0xff454952), r.getX(), r.getY(),
                             juce::Colour (pressed ? 0xff1e2125 : 0xff26292e), r.getX(), r.getBottom(), false });
        g.fillPath (body);

        // Bevel: light top edge when raised, shadowed top edge when pressed.
        juce::Path inner;
        inner.addRoundedRectangle (r.reduced (0.5f), corner - 0.5f);
        g.setGradientFill ({ juce::Colours::white.withAlpha (pressed ? 0.02f : 0.16f), r.getX(), r.getY(),
                             juce::Colours::white.withAlpha (0.0f), r.getX(), r.getY() + 6.0f, false });
        g.strokePath (inner, juce::PathStrokeType (1.0f));
        // A pressed body adds a dark gradient over its top 5 px as an inner shadow. It goes after
        // the bevel and before the outline.
        if (pressed)
        {
            g.setGradientFill ({ juce::Colours::black.withAlpha (0.45f), r.getX(), r.getY(),
                                 juce::Colours::black.withAlpha (0.0f), r.getX(), r.getY() + 5.0f, false });
            g.fillPath (body);
        }
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.strokePath (body, juce::PathStrokeType (1.0f));
    }

    void ledBar (juce::Graphics& g, juce::Rectangle<float> r, bool lit, juce::Colour accent)
    {
        juce::Path bar;
        // The corner is half the height, which makes a pill.
        bar.addRoundedRectangle (r, r.getHeight() * 0.5f);
        if (lit)
        {
            glow (g, bar, accent.withAlpha (0.95f), 6);
            g.setColour (accent.brighter (0.25f));
            g.fillPath (bar);
            g.setColour (juce::Colours::white.withAlpha (0.55f));
            // A highlight across the top 40%, inset by half the height at each end so it stays
            // inside the rounded ends.
            g.fillRect (r.reduced (r.getHeight() * 0.5f, 0.0f).withHeight (r.getHeight() * 0.4f));
        }
        else
        {
            // When unlit, the bar keeps a dimmed, desaturated trace of the accent colour.
            g.setColour (accent.withMultipliedBrightness (0.22f).withMultipliedSaturation (0.6f));
            g.fillPath (bar);
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.strokePath (bar, juce::PathStrokeType (0.8f));
        }
    }

    void legend (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height,
                 bool lit, juce::Colour accent, float tracking = 0.14f)
    {
        // The text becomes a path so that glow can follow the glyph outlines.
        auto p = textPath (text, height, tracking, area);
        if (lit)
        {
            // A wide glow and then a tight one, under a fill blended 70% towards white.
            glow (g, p, accent.withAlpha (1.0f), 6);
            glow (g, p, accent.withAlpha (0.8f), 2);
            g.setColour (accent.interpolatedWith (juce::Colours::white, 0.7f));
        }
        else
        {
            glow (g, p, juce::Colours::black.withAlpha (0.6f), 1, { 0, 1 });
            g.setColour (palette::textMid);
        }
        g.fillPath (p);
    }
}

//==============================================================================
juce::Image makeKnobStrip (const KnobDesign& d, int frames)
{
    // Built once, outside the lambda. The lambda captures it by reference and runs inside
    // renderStrip, before this function returns.
    const auto cap = makeCap (d.capRadius);
    const juce::Point<float> c { (float) d.size * 0.5f, d.centreY };

    return renderStrip (d.size, d.size, frames, false, [&] (juce::Graphics& g, int frame)
    {
        // Example: frames 101 and frame 50 give position 0.5 and angle 0, pointing to twelve
        // o'clock.
        const float angle = sweepStart + position (frame, frames) * (sweepEnd - sweepStart);

        // Fixed scale: dots outside the arc, the middle one stronger on bipolar knobs.
        for (int k = 0; k < d.scaleDots; ++k)
        {
            // Dots are spaced evenly from sweepStart to sweepEnd, both ends included.
            const float a = sweepStart + (sweepEnd - sweepStart) * (float) k / (float) (d.scaleDots - 1);
            // Only an odd count has a middle dot: k·2 = n−1, so 11 dots mark k = 5.
            const bool centre = d.bipolar && k * 2 == d.scaleDots - 1;
            const float dot = centre ? 2.4f : 1.7f;
            g.setColour (juce::Colours::white.withAlpha (centre ? 0.5f : 0.24f));
            g.fillEllipse (juce::Rectangle<float> (dot, dot)
                               .withCentre (polar (c, d.arcRadius + d.arcThickness * 0.5f + 2.2f, a)));
        }

        // Track and value arc.
        g.setColour (palette::groove);
        // The track is 1.2 px thicker than the value arc, so a dark margin shows around the arc.
        g.fillPath (strokedArc (c, d.arcRadius, sweepStart, sweepEnd, d.arcThickness + 1.2f));
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        g.strokePath (strokedArc (c, d.arcRadius, sweepStart, sweepEnd, d.arcThickness + 1.2f),
                      juce::PathStrokeType (0.6f));

        // Bipolar arcs start at twelve o'clock, others at sweepStart. jmin and jmax put the
        // smaller angle first, so arcs left of centre also draw.
        const float from = d.bipolar ? 0.0f : sweepStart;
        // Skips an arc shorter than 0.002 rad, as at frame 0 of a unipolar knob or the centre
        // frame of a bipolar one.
        if (std::abs (angle - from) > 0.002f)
        {
            auto arc = strokedArc (c, d.arcRadius, juce::jmin (from, angle), juce::jmax (from, angle),
                                   d.arcThickness);
            glow (g, arc, d.accent.withAlpha (0.6f), 6);
            g.setColour (d.accent);
            g.fillPath (arc);
            g.setColour (juce::Colours::white.withAlpha (0.25f));
            g.fillPath (strokedArc (c, d.arcRadius, juce::jmin (from, angle), juce::jmax (from, angle),
                                    d.arcThickness * 0.3f));
        }

        // Knurled skirt, turning with the knob.
        const float R = d.skirtRadius, C = d.capRadius;
        juce::Path skirt;
        skirt.addEllipse (c.x - R, c.y - R, 2 * R, 2 * R);
        glow (g, skirt, juce::Colours::black.withAlpha (0.8f), 8, { 0, 4 });
        g.setGradientFill ({ juce::Colour (0xff383b42), c.x, c.y - R, juce::Colour (0xff121417), c.x, c.y + R, false });
        g.fillPath (skirt);

        // The ridges are offset by the pointer angle, so the knurl turns with the knob. Their
        // brightness uses the fixed light direction, so the lit side stays at the upper left.
        const int ridges = 32;
        const float step = 2.0f * pi / (float) ridges;
        for (int k = 0; k < ridges; ++k)
        {
            const float t = angle + (float) k * step;
            const float lit = 0.5f + 0.5f * std::cos (t - lightAngle);
            g.setColour (juce::Colours::white.withAlpha (0.025f + 0.13f * lit));
            g.drawLine ({ polar (c, C + 1.3f, t), polar (c, R - 1.0f, t) }, 1.0f);
            g.setColour (juce::Colours::black.withAlpha (0.4f));
            // A dark line half a step after each lit one, so the ridges alternate light and dark.
            g.drawLine ({ polar (c, C + 1.3f, t + step * 0.5f), polar (c, R - 1.0f, t + step * 0.5f) }, 1.0f);
        }
        g.setColour (juce::Colours::black.withAlpha (0.75f));
        g.drawEllipse (c.x - R + 0.5f, c.y - R + 0.5f, 2 * R - 1, 2 * R - 1, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.10f));
        // A fixed sheen on the rim from −2.0 to 0.9 rad that does not turn with the knob.
        g.strokePath (strokedArc (c, R - 1.2f, -2.0f, 0.9f, 0.8f), juce::PathStrokeType (0.5f));

        // Accent notch on the skirt in line with the pointer.
        g.setColour (d.accent);
        // The notch runs from just outside the cap to just inside the skirt's edge.
        g.fillPath (roundedLine (polar (c, C + 1.6f, angle), polar (c, R - 1.6f, angle), 2.0f));

        // Cap with its shadow ring and the pointer.
        juce::Path capShape;
        capShape.addEllipse (c.x - C, c.y - C, 2 * C, 2 * C);
        glow (g, capShape, juce::Colours::black.withAlpha (0.7f), 3, { 0, 1 });
        // The shadow goes first, then the pre-rendered cap, centred with truncating int division.
        // Example: a 38 px cap at c = (40, 36) is drawn at (21, 17).
        g.drawImageAt (cap, (int) c.x - cap.getWidth() / 2, (int) c.y - cap.getHeight() / 2);

        // The pointer runs from 34% of the cap radius to 2.4 px inside its edge. A copy shifted
        // 0.9 px down is drawn first as its shadow.
        auto p0 = polar (c, C * 0.34f, angle), p1 = polar (c, C - 2.4f, angle);
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillPath (roundedLine (p0.translated (0.0f, 0.9f), p1.translated (0.0f, 0.9f), 2.8f));
        g.setColour (juce::Colour (0xfff4f6f9));
        g.fillPath (roundedLine (p0, p1, 2.4f));
    });
}

//==============================================================================
juce::Image makeGainSliderStrip (int frames)
{
    // The same 128 × 32 frame size as the gain slider entries in the layout table.
    constexpr int fw = 128, fh = 32;
    // x0 and x1 are the ends of the thumb's travel; the background's scale marks use the same
    // values.
    constexpr float x0 = 9.0f, x1 = 119.0f, cy = 16.0f, mid = (x0 + x1) * 0.5f;

    return renderStrip (fw, fh, frames, true, [&] (juce::Graphics& g, int frame)
    {
        const float tx = x0 + position (frame, frames) * (x1 - x0);

        // Scale ticks above and below the track: 11 steps, 0 dB longer.
        for (int k = 0; k <= 10; ++k)
        {
            // Eleven ticks 11 px apart (110 / 10). The majors sit at both ends and the centre, and
            // the centre one is brightest.
            const float x = x0 + (x1 - x0) * (float) k / 10.0f;
            const bool major = k == 0 || k == 5 || k == 10;
            const float len = major ? 5.0f : 3.0f;
            g.setColour (juce::Colours::white.withAlpha (k == 5 ? 0.5f : (major ? 0.3f : 0.18f)));
            g.fillRect (juce::Rectangle<float> (x - 0.5f, 9.0f - len, 1.0f, len));
            g.fillRect (juce::Rectangle<float> (x - 0.5f, 23.0f, 1.0f, len));
        }

        // Track groove.
        juce::Rectangle<float> groove (x0 - 4.0f, cy - 2.5f, x1 - x0 + 8.0f, 5.0f);
        g.setColour (palette::groove);
        g.fillRoundedRectangle (groove, 2.5f);
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.fillRect (groove.reduced (3.0f, 0.0f).withY (groove.getBottom()).withHeight (1.0f));

        // Gain fill from 0 dB to the thumb.
        if (std::abs (tx - mid) > 0.3f)
        {
            juce::Path fill;
            fill.addRoundedRectangle (juce::Rectangle<float> (juce::jmin (mid, tx), cy - 1.5f,
                                                              std::abs (tx - mid), 3.0f), 1.5f);
            glow (g, fill, juce::Colour (0xffcfe6ff).withAlpha (0.45f), 4);
            g.setColour (juce::Colour (0xffe8eef5));
            g.fillPath (fill);
        }

        // Fader cap.
        juce::Rectangle<float> thumb (tx - 7.0f, 3.0f, 14.0f, 26.0f);
        juce::Path cap;
        cap.addRoundedRectangle (thumb, 2.5f);
        glow (g, cap, juce::Colours::black.withAlpha (0.85f), 5, { 0, 2 });
        g.setGradientFill ({ juce::Colour (0xff62666f), 0.0f, thumb.getY(),
                             juce::Colour (0xff2a2d33), 0.0f, thumb.getBottom(), false });
        g.fillPath (cap);
        g.setGradientFill ({ juce::Colours::white.withAlpha (0.22f), 0.0f, thumb.getY(),
                             juce::Colours::white.withAlpha (0.0f), 0.0f, thumb.getY() + 8.0f, false });
        g.strokePath (cap, juce::PathStrokeType (1.0f));
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.drawRoundedRectangle (thumb.expanded (0.5f), 3.0f, 1.0f);

        // Grip lines, each dark with a light line below it, two above the track and two below.
        for (float gy : { 6.5f, 9.5f, 21.5f, 24.5f })
        {
            g.setColour (juce::Colours::black.withAlpha (0.45f));
            g.fillRect (juce::Rectangle<float> (thumb.getX() + 2.5f, gy, 9.0f, 1.0f));
            g.setColour (juce::Colours::white.withAlpha (0.12f));
            g.fillRect (juce::Rectangle<float> (thumb.getX() + 2.5f, gy + 1.0f, 9.0f, 1.0f));
        }
        g.setColour (juce::Colour (0xfff4f6f9));
        // The white indicator line marks tx, the thumb's exact position.
        g.fillRoundedRectangle (juce::Rectangle<float> (tx - 0.9f, 12.0f, 1.8f, 8.0f), 0.9f);
    });
}

//==============================================================================
juce::Image makeSaturationMeterStrip (int frames)
{
    // The same 85 × 97 frame size as the saturation entry in the layout table.
    constexpr int fw = 85, fh = 97, leds = 16;
    // The left part of the frame stays clear: the saturation on/off switch sits there.
    const juce::Rectangle<float> window (31.0f, 6.0f, 48.0f, 85.0f);

    return renderStrip (fw, fh, frames, false, [&] (juce::Graphics& g, int frame)
    {
        // Level runs from 0 to 16, and LED k gets brightness clamp(level − k, 0, 1). Example:
        // frames 33 and frame 11 give level 5.5, so LEDs 0 to 4 are full and LED 5 is at half
        // brightness.
        const float level = position (frame, frames) * (float) leds;

        juce::Path win;
        win.addRoundedRectangle (window, 4.0f);
        g.setColour (juce::Colour (0xff0a0b0e));
        g.fillPath (win);
        g.setGradientFill ({ juce::Colours::black.withAlpha (0.6f), 0.0f, window.getY(),
                             juce::Colours::black.withAlpha (0.0f), 0.0f, window.getY() + 7.0f, false });
        g.fillPath (win);

        for (int k = 0; k < leds; ++k)
        {
            const float b = juce::jlimit (0.0f, 1.0f, level - (float) k);
            const auto hue = ledHue ((float) k / (float) (leds - 1));
            // LED 0 sits at the bottom (y 84), and each next LED is 5 px higher, up to y 9 for LED
            // 15.
            const juce::Rectangle<float> led (37.0f, 84.0f - 5.0f * (float) k, 36.0f, 3.0f);
            juce::Path p;
            p.addRoundedRectangle (led, 1.0f);

            const auto unlit = hue.withMultipliedBrightness (0.17f).withMultipliedSaturation (0.45f);
            if (b > 0.0f)
                glow (g, p, hue.withAlpha (0.55f * b), 5);
            // The colour moves from the unlit shade to the full hue as b rises, so a partial LED
            // shows an in-between colour.
            g.setColour (unlit.interpolatedWith (hue, b));
            g.fillPath (p);
            if (b > 0.0f)
            {
                g.setColour (juce::Colours::white.withAlpha (0.4f * b));
                g.fillRect (led.reduced (2.0f, 0.0f).withHeight (1.0f));
            }
        }

        // Glass: a faint sheen over the upper part, dark rim, light lower lip.
        g.setGradientFill ({ juce::Colours::white.withAlpha (0.07f), 0.0f, window.getY(),
                             juce::Colours::white.withAlpha (0.0f), 0.0f, window.getCentreY(), false });
        g.fillRoundedRectangle (window.reduced (1.5f).withHeight (window.getHeight() * 0.45f), 3.0f);
        g.setColour (juce::Colours::black.withAlpha (0.85f));
        g.strokePath (win, juce::PathStrokeType (1.0f));
        g.setColour (juce::Colours::white.withAlpha (0.09f));
        g.fillRect (window.reduced (4.0f, 0.0f).withY (window.getBottom() + 0.5f).withHeight (1.0f));
    });
}

//==============================================================================
juce::Image makeBypassSwitch()
{
    return renderStrip (80, 56, 2, false, [] (juce::Graphics& g, int frame)
    {
        // Each switch strip has two frames: 0 for off and 1 for on.
        const bool on = frame == 1;
        // The editor shows rows 3 to 52 of this frame.
        buttonBody (g, { 6.0f, 8.0f, 68.0f, 40.0f }, 6.0f, on, palette::bypass);
        ledBar (g, { 24.0f, 15.0f, 32.0f, 3.0f }, on, palette::bypass);
        legend (g, "BYPASS", { 6.0f, 23.0f, 68.0f, 18.0f }, 11.0f, on, palette::bypass);
    });
}

juce::Image makeOversamplingSwitch()
{
    return renderStrip (40, 40, 2, false, [] (juce::Graphics& g, int frame)
    {
        const bool on = frame == 1;
        buttonBody (g, { 4.0f, 4.0f, 32.0f, 32.0f }, 5.0f, on, palette::oversampling);
        ledBar (g, { 13.0f, 10.0f, 14.0f, 2.5f }, on, palette::oversampling);
        legend (g, juce::String::fromUTF8 ("2\xc3\x97"), { 4.0f, 14.0f, 32.0f, 18.0f }, 13.0f, on,
                palette::oversampling, 0.0f);
    });
}

juce::Rectangle<float> monoButtonBody()
{
    // The mono switch and the background's caption both read this one rectangle, so the caption
    // stays centred on the body.
    return { 5.0f, 7.0f, 32.0f, 42.0f };
}

juce::Image makeMonoSwitch()
{
    // The oversampling button lies over the right end of the mono button and
    // takes the clicks there, so nothing is drawn from its left edge on.
    const auto& mono = layout::get ("mono");
    // The oversampling clip starts at x 780 and the mono frame at x 737, so reachable is 43 and
    // only columns 0 to 42 are drawn.
    const int reachable = layout::clipArea (layout::get ("oversampling")).getX() - layout::frameOrigin (mono).x;

    return renderStrip (56, 56, 2, false, [reachable] (juce::Graphics& g, int frame)
    {
        const bool on = frame == 1;
        // Narrows the per-frame clip that renderStrip sets. The body ends at column 37, so only
        // parts of its glow and shadow can be cut.
        g.reduceClipRegion (0, 0, reachable, 56);

        // Rows 3 to 52 are shown.
        const auto body = monoButtonBody();
        buttonBody (g, body, 6.0f, on, palette::mono);
        ledBar (g, juce::Rectangle<float> (18.0f, 2.5f).withCentre ({ body.getCentreX(), 14.25f }), on, palette::mono);

        // Icon: two overlapping rings (stereo) merge into one (mono).
        juce::Path icon;
        const juce::Point<float> c { body.getCentreX(), 31.5f };
        // Off: two rings with centres 9 px apart. On: one ring, since the spread is 0 and the
        // second ellipse is skipped.
        const float r = 6.5f, spread = on ? 0.0f : 4.5f;
        icon.addEllipse (c.x - spread - r, c.y - r, 2 * r, 2 * r);
        if (! on)
            icon.addEllipse (c.x + spread - r, c.y - r, 2 * r, 2 * r);
        juce::Path stroke;
        juce::PathStrokeType (1.6f).createStrokedPath (stroke, icon);
        if (on)
        {
            glow (g, stroke, palette::mono.withAlpha (0.9f), 5);
            g.setColour (palette::mono.interpolatedWith (juce::Colours::white, 0.5f));
            g.fillPath (stroke);
            // When on, a filled 4 px dot marks the centre of the single ring.
            g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre (c));
        }
        else
        {
            g.setColour (palette::textMid);
            g.fillPath (stroke);
        }
    });
}

juce::Image makeSaturationSwitch()
{
    // The satSwitch button is 20 × 50, so this 30 × 30 frame lands at x 605 − 5 = 600. Only
    // columns 5 to 24 fall inside the clip.
    return renderStrip (30, 30, 2, false, [] (juce::Graphics& g, int frame)
    {
        const bool on = frame == 1;
        // Only columns 5 to 24 are shown; the button is 20 px wide in the editor.
        buttonBody (g, { 7.5f, 5.0f, 15.0f, 21.0f }, 3.5f, on, palette::saturation);
        ledBar (g, { 11.0f, 9.0f, 8.0f, 2.5f }, on, palette::saturation);
        // Three grip grooves, each dark with a light line below. The light line is fainter when
        // the switch is on.
        for (float y : { 16.0f, 19.0f, 22.0f })
        {
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.fillRect (juce::Rectangle<float> (11.0f, y, 8.0f, 1.0f));
            g.setColour (juce::Colours::white.withAlpha (on ? 0.05f : 0.1f));
            g.fillRect (juce::Rectangle<float> (11.0f, y + 1.0f, 8.0f, 1.0f));
        }
    });
}
} // namespace art
