// The 880 x 310 editor background: panel, modules, every control's label and
// the two link texts in the bottom band.
#include "ArtKit.h"

namespace art
{
namespace
{
    // Editor pixels; the layout table uses the same coordinate space.
    constexpr int width = 880, height = 310;
    constexpr int headerBottom = 56, footerTop = 280;

    // Fine horizontal grain: per-row offsets plus noise smeared along x.
    void brush (juce::Image& img, juce::Rectangle<int> area, float amount, juce::int64 seed)
    {
        // A fixed seed makes the grain identical on every run.
        juce::Random rnd (seed);
        juce::Image::BitmapData bd (img, juce::Image::BitmapData::readWrite);
        // row holds one noise value per column; tmp receives each blurred pass.
        std::vector<float> row ((size_t) area.getWidth()), tmp (row.size());

        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            for (auto& v : row)
                v = rnd.nextFloat() * 2.0f - 1.0f;
            // Two passes of an 11-tap box blur (r = 5) smear the noise along x. Near the edges
            // only in-range samples are averaged, so at x = 0 n is 6, not 11.
            for (int pass = 0; pass < 2; ++pass)
            {
                const int r = 5;
                for (size_t x = 0; x < row.size(); ++x)
                {
                    float s = 0.0f;
                    int n = 0;
                    for (int k = -r; k <= r; ++k)
                    {
                        const auto i = (int) x + k;
                        if (i >= 0 && i < (int) row.size())
                        {
                            s += row[(size_t) i];
                            ++n;
                        }
                    }
                    tmp[x] = s / (float) n;
                }
                // Swapping makes the next pass read the blurred values; after both passes, row
                // holds the result.
                row.swap (tmp);
            }
            // Drawn from the same random stream after the row noise, so the call order fixes the
            // pattern. The range is ±0.35.
            const float rowShade = (rnd.nextFloat() * 2.0f - 1.0f) * 0.35f;

            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                // Example: amount 0.016, rowShade 0.35 and a row value of 0.1 give d = (0.35 +
                // 0.22) × 0.016 ≈ 0.0091, which adds about 2 to each channel.
                const float d = (rowShade + row[(size_t) (x - area.getX())] * 2.2f) * amount;
                auto c = bd.getPixelColour (x, y);
                // Clamps each channel to 0–255 so that bright or dark rows saturate instead of
                // wrapping.
                auto f = [d] (juce::uint8 v) { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (v + d * 255.0f)); };
                bd.setPixelColour (x, y, juce::Colour (f (c.getRed()), f (c.getGreen()), f (c.getBlue())));
            }
        }
    }

    void module (juce::Graphics& g, juce::Rectangle<float> r)
    {
        juce::Path p;
        p.addRoundedRectangle (r, 7.0f);
        // Order matters: the shadow goes first so that it sits under the fill, then the outline,
        // then the inner rim highlight.
        glow (g, p, juce::Colours::black.withAlpha (0.55f), 8, { 0, 3 });
        // Alpha 0.92 lets the brushed panel show faintly through the module.
        g.setGradientFill ({ palette::moduleTop.withAlpha (0.92f), 0.0f, r.getY(),
                             palette::moduleBottom.withAlpha (0.92f), 0.0f, r.getBottom(), false });
        g.fillPath (p);
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.strokePath (p, juce::PathStrokeType (1.0f));

        juce::Path rim;
        rim.addRoundedRectangle (r.reduced (1.0f), 6.0f);
        g.setGradientFill ({ juce::Colours::white.withAlpha (0.10f), 0.0f, r.getY(),
                             juce::Colours::white.withAlpha (0.015f), 0.0f, r.getBottom(), false });
        g.strokePath (rim, juce::PathStrokeType (1.0f));
    }

    // Section title centred over a module, with accent rules either side.
    void sectionTitle (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> module,
                       juce::Colour accent)
    {
        const float h = 10.5f, tracking = 0.22f, y = module.getY() + 9.0f;
        const float w = textWidth (text, h, tracking);
        const float cx = module.getCentreX();
        // The box is twice the measured width and centred on cx, so tracked text is never clipped.
        drawLabel (g, text, { cx - w, y - 7.0f, 2.0f * w, 14.0f }, h, palette::textBright, tracking);

        // Rules start 10 px beyond the text's half-width. Example: w = 60 gives gap 40, so the
        // left rule runs from cx−40 to 12 px inside the module's left edge and fades out outwards.
        const float gap = w * 0.5f + 10.0f;
        for (int side : { -1, 1 })
        {
            const float inner = cx + (float) side * gap;
            const float outer = side < 0 ? module.getX() + 12.0f : module.getRight() - 12.0f;
            juce::ColourGradient grad (accent.withAlpha (0.9f), inner, y, accent.withAlpha (0.0f), outer, y, false);
            g.setGradientFill (grad);
            // Uses whichever end lies further left, so the same rectangle works for both sides.
            g.fillRect (juce::Rectangle<float> (juce::jmin (inner, outer), y - 0.75f, std::abs (outer - inner), 1.5f));
        }
    }

    void caption (juce::Graphics& g, const juce::String& text, float cx, float cy,
                  juce::Colour colour = palette::textMid, float h = 9.0f)
    {
        // A 120 × 14 box centred on (cx, cy).
        drawLabel (g, text, { cx - 60.0f, cy - 7.0f, 120.0f, 14.0f }, h, colour, 0.16f);
    }

    // Knob label in the gap the 270-degree sweep leaves below the knob.
    void knobLabel (juce::Graphics& g, const char* control, const juce::String& text, float yInFrame)
    {
        const auto& c = layout::get (control);
        const auto o = layout::frameOrigin (c);
        // yInFrame is measured from the frame's top. Example: lowFreq's origin is (55, 155) with
        // frameW 80, so with yInFrame 70 the caption is centred at (95, 225).
        caption (g, text, (float) o.x + (float) c.frameW * 0.5f, (float) o.y + yInFrame);
    }

    void logo (juce::Graphics& g, juce::Rectangle<float> r)
    {
        juce::Path box;
        box.addRoundedRectangle (r, 6.0f);
        g.setGradientFill ({ juce::Colour (0xff30343b), 0.0f, r.getY(), juce::Colour (0xff1a1c20), 0.0f, r.getBottom(), false });
        g.fillPath (box);
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.strokePath (box, juce::PathStrokeType (1.0f));
        g.setColour (juce::Colours::white.withAlpha (0.1f));
        g.drawRoundedRectangle (r.reduced (1.0f), 5.0f, 1.0f);

        // A two-shelf response: lifted lows, lowered highs.
        auto a = r.reduced (5.0f, 8.0f);
        juce::Path curve;
        // Flat and high on the left, two cubic bends down through the centre, then flat and low on
        // the right.
        curve.startNewSubPath (a.getX(), a.getY() + 2.0f);
        curve.lineTo (a.getX() + a.getWidth() * 0.22f, a.getY() + 2.0f);
        curve.cubicTo (a.getX() + a.getWidth() * 0.42f, a.getY() + 2.0f,
                       a.getX() + a.getWidth() * 0.40f, a.getCentreY(),
                       a.getCentreX(), a.getCentreY());
        curve.cubicTo (a.getX() + a.getWidth() * 0.60f, a.getCentreY(),
                       a.getX() + a.getWidth() * 0.58f, a.getBottom() - 2.0f,
                       a.getX() + a.getWidth() * 0.78f, a.getBottom() - 2.0f);
        curve.lineTo (a.getRight(), a.getBottom() - 2.0f);
        juce::Path stroke;
        juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
            .createStrokedPath (stroke, curve);
        juce::ColourGradient grad (palette::lowShelf, a.getX(), 0.0f, palette::highShelf, a.getRight(), 0.0f, false);
        // Glow first, so the gradient stroke is drawn over it.
        glow (g, stroke, palette::input.withAlpha (0.35f), 4);
        g.setGradientFill (grad);
        g.fillPath (stroke);
    }

    void linkText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, bool arrow)
    {
        const float h = 10.5f, tracking = 0.04f;
        const float w = textWidth (text, h, tracking);
        const float icon = 9.0f, gap = 5.0f;
        const float total = w + gap + icon;
        // Icon, gap and text are centred as one unit. Example: area {380,280,120,30} has centre x
        // 440; if w = 80, total = 94 and x = 393.
        const float x = (float) area.getCentreX() - total * 0.5f;
        const float cy = (float) area.getCentreY();

        // Icon before the text: a globe for the maker's page, an arrow out of a box for the guide.
        juce::Path ic;
        const juce::Rectangle<float> ir (x, cy - icon * 0.5f, icon, icon);
        if (arrow)
        {
            ic.startNewSubPath (ir.getX() + 3.5f, ir.getY());
            ic.lineTo (ir.getX(), ir.getY());
            ic.lineTo (ir.getX(), ir.getBottom());
            ic.lineTo (ir.getRight(), ir.getBottom());
            ic.lineTo (ir.getRight(), ir.getBottom() - 3.5f);
            ic.startNewSubPath (ir.getX() + 4.0f, ir.getBottom() - 4.0f);
            ic.lineTo (ir.getRight(), ir.getY());
            ic.startNewSubPath (ir.getRight() - 3.8f, ir.getY());
            ic.lineTo (ir.getRight(), ir.getY());
            ic.lineTo (ir.getRight(), ir.getY() + 3.8f);
        }
        else
        {
            ic.addEllipse (ir);
            ic.addEllipse (ir.reduced (2.4f, 0.0f));
            ic.startNewSubPath (ir.getX(), ir.getCentreY());
            ic.lineTo (ir.getRight(), ir.getCentreY());
        }
        g.setColour (palette::link.withAlpha (0.85f));
        g.strokePath (ic, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        // The text starts after the icon and the gap. The box is 4 px wider than the measured text
        // so the last glyph is not cut off.
        const juce::Rectangle<float> tr (x + icon + gap, cy - 8.0f, w + 4.0f, 16.0f);
        drawLabel (g, text, tr, h, palette::link, tracking, juce::Justification::centredLeft);
        g.setColour (palette::link.withAlpha (0.3f));
        // The underline spans only the measured text width, 6 px below the centre.
        g.fillRect (juce::Rectangle<float> (tr.getX(), cy + 6.0f, w, 1.0f));
    }
}

juce::Image makeBackground()
{
    // An opaque RGB canvas; the transparent strips are drawn over it in the editor.
    juce::Image img (juce::Image::RGB, width, height, true);
    {
        juce::Graphics g (img);
        g.setGradientFill ({ palette::panelTop, 0.0f, 0.0f, palette::panelBottom, 0.0f, (float) height, false });
        g.fillAll();
    }
    // The first Graphics lives in its own block, so it is destroyed before brush opens BitmapData
    // on the same image.
    brush (img, img.getBounds(), 0.016f, 0x414d42);

    // A fresh context after brushing; everything below draws over the grain.
    juce::Graphics g (img);

    // Header and footer bands.
    g.setGradientFill ({ juce::Colours::white.withAlpha (0.035f), 0.0f, 0.0f,
                         juce::Colours::white.withAlpha (0.0f), 0.0f, (float) headerBottom, false });
    g.fillRect (0, 0, width, headerBottom);
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.fillRect (0, 0, width, 1);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRect (0, headerBottom, width, 1);
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.fillRect (0, headerBottom + 1, width, 1);

    g.setGradientFill ({ juce::Colour (0xff121417), 0.0f, (float) footerTop,
                         juce::Colour (0xff0e1012), 0.0f, (float) height, false });
    g.fillRect (0, footerTop, width, height - footerTop);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.fillRect (0, footerTop, width, 1);
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.fillRect (0, footerTop + 1, width, 1);

    // Header: logo, title, captions over the preset, A/B and undo/redo buttons.
    logo (g, { 34.0f, 23.0f, 28.0f, 28.0f });
    drawLabel (g, "PRESETS", { 82.0f, 8.0f, 120.0f, 14.0f }, 8.5f, palette::textDim, 0.2f,
               juce::Justification::centredLeft);
    {
        // The title box is twice the measured width and centred on x 478, so the tracked text is
        // not clipped.
        const float th = 22.0f, tt = 0.42f, cx = 478.0f;
        const float w = textWidth ("AMBRIVEL", th, tt);
        drawLabel (g, "AMBRIVEL", { cx - w, 9.0f, 2.0f * w, 28.0f }, th, palette::textBright, tt);
        drawLabel (g, "STEREO SHELVING EQUALISER", { cx - 150.0f, 35.0f, 300.0f, 14.0f }, 8.5f,
                   palette::textDim.brighter (0.25f), 0.34f);
    }
    drawLabel (g, "A/B", { 726.0f, 8.0f, 48.0f, 14.0f }, 8.5f, palette::textDim, 0.2f);
    drawLabel (g, "UNDO/REDO", { 770.0f, 8.0f, 56.0f, 14.0f }, 8.5f, palette::textDim, 0.12f);

    // Modules.
    const juce::Rectangle<float> low (42.0f, 60.0f, 206.0f, 217.0f);
    const juce::Rectangle<float> high (272.0f, 60.0f, 206.0f, 217.0f);
    const juce::Rectangle<float> right (498.0f, 60.0f, 374.0f, 217.0f);
    // The modules are drawn before all titles and labels so that the text lies on top of them.
    for (auto r : { low, high, right })
        module (g, r);

    sectionTitle (g, "LOW SHELF", low, palette::lowShelf);
    sectionTitle (g, "HIGH SHELF", high, palette::highShelf);

    // Shelf gain sliders: name on the left, dB scale under the track.
    for (auto* name : { "lowGain", "highGain" })
    {
        const auto& c = layout::get (name);
        const auto o = layout::frameOrigin (c);
        // Row centre 16 px into the slider frame, the track's centre line. For lowGain, with
        // origin (81, 89), that is y 105.
        const float cy = (float) o.y + 16.0f;
        // Right-aligned in a box ending 2 px left of the frame origin. For lowGain the box is x
        // 46, width 33, right edge 79.
        drawLabel (g, "GAIN", { (float) c.bounds.getX() - 4.0f, cy - 7.0f, (float) (o.x - c.bounds.getX()) + 2.0f, 14.0f },
                   9.0f, palette::textMid, 0.16f, juce::Justification::centredRight);
        drawLabel (g, "dB", { (float) o.x + 128.0f + 4.0f, cy - 7.0f, 30.0f, 14.0f }, 9.0f, palette::textDim, 0.1f,
                   juce::Justification::centredLeft);
        // These match x0 and x1 in makeGainSliderStrip, so the three marks sit over its ticks at k
        // = 0, 5 and 10.
        const float x0 = (float) o.x + 9.0f, x1 = (float) o.x + 119.0f;
        const juce::String marks[] = { juce::String::fromUTF8 ("\xe2\x80\x93" "12"), "0", "+12" };
        for (int k = 0; k < 3; ++k)
        {
            // k = 0, 1, 2 gives x0, the midpoint and x1; for lowGain that is 90, 145 and 200.
            const float x = x0 + (x1 - x0) * 0.5f * (float) k;
            drawLabel (g, marks[k], { x - 20.0f, (float) o.y + 33.0f, 40.0f, 12.0f }, 8.0f, palette::textDim, 0.05f);
        }
    }

    // Knob names in the gap under each knob's arc.
    knobLabel (g, "lowFreq", "FREQ", 70.0f);
    knobLabel (g, "lowSlope", "SLOPE", 70.0f);
    knobLabel (g, "highFreq", "FREQ", 70.0f);
    knobLabel (g, "highSlope", "SLOPE", 70.0f);
    knobLabel (g, "crossover", "CROSSOVER", 62.0f);
    knobLabel (g, "widener", "WIDENER", 62.0f);

    // Right module: the signal chain in the header row, then the stereo tools and switches.
    const float rowY = right.getY() + 9.0f;
    // Horizontal centre of the control's frame, not of its bounds.
    const auto centreOf = [] (const char* name)
    {
        const auto& c = layout::get (name);
        return (float) layout::frameOrigin (c).x + (float) c.frameW * 0.5f;
    };
    const float inX = centreOf ("input"), outX = centreOf ("output");
    // The saturation and power captions are centred on the control's clip rectangle instead of its
    // frame.
    const float satX = (float) layout::clipArea (layout::get ("saturation")).getCentreX();
    const float powerX = (float) layout::clipArea (layout::get ("bypass")).getCentreX();
    caption (g, "INPUT", inX, rowY, palette::textBright, 10.0f);
    caption (g, "SATURATION", satX, rowY, palette::textBright, 10.0f);
    caption (g, "OUTPUT", outX, rowY, palette::textBright, 10.0f);
    caption (g, "POWER", powerX, rowY, palette::textBright, 10.0f);

    // Signal-flow chevrons between the chain's stages.
    for (float x : { (inX + satX) * 0.5f + 2.0f, (satX + outX) * 0.5f - 2.0f })
    {
        juce::Path chev;
        chev.startNewSubPath (x - 2.0f, rowY - 3.5f);
        chev.lineTo (x + 1.5f, rowY);
        chev.lineTo (x - 2.0f, rowY + 3.5f);
        g.setColour (palette::textDim);
        g.strokePath (chev, juce::PathStrokeType (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
    }

    // dB range in the gap of the input and output knobs.
    for (auto [name, range] : { std::pair<const char*, int> { "input", 5 }, { "output", 15 } })
    {
        const auto& c = layout::get (name);
        const auto o = layout::frameOrigin (c);
        // 62 px below the knob frame's top, in the gap the sweep leaves. For input, with origin
        // (515, 75), that is y 137.
        const float y = (float) o.y + 62.0f;
        const auto minus = juce::String::fromUTF8 ("\xe2\x80\x93") + juce::String (range);
        drawLabel (g, minus, { (float) o.x - 6.0f, y - 6.0f, 30.0f, 12.0f }, 8.0f, palette::textDim, 0.05f);
        drawLabel (g, "+" + juce::String (range), { (float) o.x + 46.0f, y - 6.0f, 30.0f, 12.0f }, 8.0f,
                   palette::textDim, 0.05f);
        drawLabel (g, "dB", { (float) o.x + 20.0f, y - 6.0f, 30.0f, 12.0f }, 8.0f, palette::textDim, 0.1f);
    }

    // The saturation on/off switch sits inside the meter's area.
    {
        const auto sw = layout::clipArea (layout::get ("satSwitch"));
        // satSwitch's clip area is {605,125,20,50}, so "ON" is centred at (615, 130).
        caption (g, "ON", (float) sw.getCentreX(), (float) sw.getY() + 5.0f, palette::textDim, 8.0f);
    }

    // Switch captions above the buttons.
    {
        const auto mono = layout::get ("mono");
        // The mono frame origin x is 737, and the body centre lies 21 px into the frame, so the
        // caption is centred at 758. y 198 lies above the button's top edge at 205.
        const auto monoX = (float) layout::frameOrigin (mono).x + monoButtonBody().getCentreX();
        const float y = 198.0f;
        caption (g, "MONO", monoX, y, palette::textMid, 9.0f);
        caption (g, "OVERSAMPLING", centreOf ("oversampling"), y, palette::textMid, 9.0f);
    }

    // A hairline between the chain and the power switch.
    {
        // A dark column at x 775 and a light one at 776. Each fades to transparent at y 68 and 176
        // and is strongest halfway, which reads as an engraved line.
        juce::ColourGradient v (juce::Colours::black.withAlpha (0.0f), 0.0f, 68.0f,
                                juce::Colours::black.withAlpha (0.0f), 0.0f, 176.0f, false);
        v.addColour (0.5, juce::Colours::black.withAlpha (0.5f));
        g.setGradientFill (v);
        g.fillRect (juce::Rectangle<float> (775.0f, 68.0f, 1.0f, 108.0f));
        juce::ColourGradient w (juce::Colours::white.withAlpha (0.0f), 0.0f, 68.0f,
                                juce::Colours::white.withAlpha (0.0f), 0.0f, 176.0f, false);
        w.addColour (0.5, juce::Colours::white.withAlpha (0.06f));
        g.setGradientFill (w);
        g.fillRect (juce::Rectangle<float> (776.0f, 68.0f, 1.0f, 108.0f));
    }

    // Footer: maker, version and the two link areas.
    drawLabel (g, "BRENMOOR", { 20.0f, 288.0f, 120.0f, 14.0f }, 9.0f, palette::textMid, 0.38f,
               juce::Justification::centredLeft);
    drawLabel (g, "AMBRIVEL 6.0.1", { 112.0f, 288.0f, 140.0f, 14.0f }, 8.5f, palette::textDim, 0.2f,
               juce::Justification::centredLeft);
    // Both link areas fill the footer band from y 280 to 310.
    linkText (g, "brenmoor.example", { 380, 280, 120, 30 }, false);
    linkText (g, "Online user guide", { 675, 280, 150, 30 }, true);

    return img;
}
} // namespace art
