// Renders every picture of the editor and writes them as PNG files.
//
//   ambrivel_artwork <output-dir> [--font <ttf>] [--preview <png> [--position <0..1>]]
//
// --preview also composes the background with one frame of every strip placed
// the way the editor places it, for checking the artwork by eye.
#include "ArtKit.h"

#include <iostream>

namespace
{
struct Picture
{
    const char* file;
    // A null control means composePreview never overlays this picture; the background is drawn
    // there separately.
    const char* control;  // layout name of the control that shows it, if any
    // main checks each rendered image against these: frames of frameW x frameH either side by side
    // or stacked. frameFor uses the same frame size to pick one frame in the preview.
    int frameW, frameH, frames;
    std::function<juce::Image()> render;
};

// The primary flag only changes the fifth and sixth values (26 and 20 versus 23 and 17.5); every
// other value is shared by all four large knobs.
art::KnobDesign largeKnob (juce::Colour accent, bool primary)
{
    return { 80, 38.0f, 32.0f, 3.5f, primary ? 26.0f : 23.0f, primary ? 20.0f : 17.5f, accent, false, 11 };
}

// The bipolar flag goes straight into the design; the input and output knobs pass true.
art::KnobDesign smallKnob (juce::Colour accent, bool bipolar)
{
    return { 70, 33.0f, 27.0f, 3.0f, 21.0f, 16.0f, accent, bipolar, 11 };
}

// Builds a fresh list on each call, and composePreview calls it once per layout control. The list
// order is the order main renders, writes and prints the files.
std::vector<Picture> pictures()
{
    using namespace art;
    return {
        { "background.png", nullptr, 880, 310, 1, [] { return makeBackground(); } },
        { "sat_switch_30x30.png", "satSwitch", 30, 30, 2, [] { return makeSaturationSwitch(); } },
        { "knob_high_freq_80.png", "highFreq", 80, 80, 100, [] { return makeKnobStrip (largeKnob (palette::highShelf, true), 100); } },
        { "knob_low_freq_80.png", "lowFreq", 80, 80, 100, [] { return makeKnobStrip (largeKnob (palette::lowShelf, true), 100); } },
        { "knob_high_slope_80.png", "highSlope", 80, 80, 100, [] { return makeKnobStrip (largeKnob (palette::highShelf, false), 100); } },
        { "knob_low_slope_80.png", "lowSlope", 80, 80, 100, [] { return makeKnobStrip (largeKnob (palette::lowShelf, false), 100); } },
        { "gain_slider_128x32.png", "lowGain", 128, 32, 100, [] { return makeGainSliderStrip (100); } },
        { "oversampling_switch_40x40.png", "oversampling", 40, 40, 2, [] { return makeOversamplingSwitch(); } },
        { "bypass_switch_80x56.png", "bypass", 80, 56, 2, [] { return makeBypassSwitch(); } },
        { "saturation_meter_85x97.png", "saturation", 85, 97, 128, [] { return makeSaturationMeterStrip (128); } },
        { "knob_crossover_70.png", "crossover", 70, 70, 100, [] { return makeKnobStrip (smallKnob (palette::crossover, false), 100); } },
        { "knob_input_70.png", "input", 70, 70, 100, [] { return makeKnobStrip (smallKnob (palette::input, true), 100); } },
        { "knob_output_70.png", "output", 70, 70, 100, [] { return makeKnobStrip (smallKnob (palette::output, true), 100); } },
        { "knob_widener_70.png", "widener", 70, 70, 100, [] { return makeKnobStrip (smallKnob (palette::widener, false), 100); } },
        { "mono_switch_56x56.png", "mono", 56, 56, 2, [] { return makeMonoSwitch(); } },
    };
}

// The old file is deleted first because a FileOutputStream opened on an existing file writes after
// its end instead of replacing it. In the return, the comma expression flushes only after a
// successful encode and still yields true; false means the stream did not open or the PNG encoder
// failed.
bool writePng (const juce::Image& img, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (img, out) && (out.flush(), true);
}

// One frame of a strip, chosen the way the editor's filmstrip look chooses it.
juce::Rectangle<int> frameFor (const juce::Image& strip, int fw, int fh, float proportion)
{
    // Orientation is inferred from the strip: width equal to one frame means the frames are
    // stacked. A 128x32 slider strip of 100 frames is 12800 wide, so it reads as horizontal.
    const bool vertical = strip.getWidth() == fw;
    const int n = vertical ? strip.getHeight() / fh : strip.getWidth() / fw;
    // Example: with n = 100, proportion 0.5 gives floor(50) = frame 50, and 1.0 gives 100, clamped
    // to frame 99. A two-frame switch at 1.0 gives 2, clamped to frame 1.
    const int index = juce::jmin ((int) std::floor ((float) n * proportion), n - 1);
    return vertical ? juce::Rectangle<int> (0, index * fh, fw, fh) : juce::Rectangle<int> (index * fw, 0, fw, fh);
}

void drawButton (juce::Graphics& g, juce::Rectangle<int> b, juce::Colour fill, juce::Colour text,
                 const juce::String& label, float height)
{
    // Shrinking by one pixel keeps the one-pixel outline inside b. The label is still fitted to
    // the full b, on a single line.
    auto r = b.toFloat().reduced (1.0f);
    g.setColour (fill);
    g.fillRoundedRectangle (r, 5.0f);
    g.setColour (juce::Colour (0xff696969));
    g.drawRoundedRectangle (r, 5.0f, 1.0f);
    // The editor's buttons keep the framework's default typeface.
    g.setColour (text);
#if JUCE_MAJOR_VERSION >= 8
    g.setFont (juce::Font (juce::FontOptions (height)));
#else
    g.setFont (juce::Font (height));
#endif
    g.drawFittedText (label, b, juce::Justification::centred, 1);
}

juce::Image composePreview (const juce::File& dir, float proportion)
{
    // Same size as the background picture. RGB has no alpha, so the canvas is filled white in case
    // the background fails to load.
    juce::Image out (juce::Image::RGB, 880, 310, true);
    juce::Graphics g (out);
    g.fillAll (juce::Colours::white);

    // Reads the files main has just written to dir. A missing file gives an invalid image, which
    // draws nothing.
    auto load = [&] (const char* file) { return juce::ImageFileFormat::loadFrom (dir.getChildFile (file)); };
    g.drawImageAt (load ("background.png"), 0, 0);

    // For each control, every picture whose control name matches is drawn in turn.
    for (auto& c : art::layout::all())
    {
        for (auto& p : pictures())
        {
            // highGain has no picture of its own, so it borrows lowGain's slider strip.
            const bool sharedSlider = juce::String (c.name) == "highGain" && juce::String (p.control) == "lowGain";
            if (p.control == nullptr || (juce::String (p.control) != c.name && ! sharedSlider))
                continue;

            const auto strip = load (p.file);
            // Toggles snap to an end: a position below 0.5 shows frame 0, and 0.5 or more shows
            // the last frame.
            const float prop = c.kind == art::layout::Kind::toggle ? (proportion >= 0.5f ? 1.0f : 0.0f) : proportion;
            const auto src = frameFor (strip, p.frameW, p.frameH, prop);
            const auto o = art::layout::frameOrigin (c);

            // The saved state restores the clip after each strip, so one control's clip area never
            // trims the next.
            juce::Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (art::layout::clipArea (c));
            // The chosen source frame is copied at full size, without scaling.
            g.drawImage (strip, o.x, o.y, p.frameW, p.frameH, src.getX(), src.getY(), p.frameW, p.frameH);
        }
    }

    // The editor's text buttons, drawn the way their look draws them.
    const juce::Colour white (0xffffffff), dark (0xff222222), on (0xff00aacc), grey (0xffcccccc);
    // Fixed positions and sizes in the 880x310 canvas.
    drawButton (g, { 80, 25, 150, 24 }, juce::Colour (0x6600aacc), white, "Preset: Default Setting", 13.0f);
    // A is drawn in the highlighted colour and B in the dark one.
    drawButton (g, { 726, 25, 24, 24 }, on, white, "A", 13.0f);
    drawButton (g, { 750, 25, 24, 24 }, dark, white, "B", 13.0f);
    // The last two buttons use grey text at a larger 18 height.
    drawButton (g, { 776, 25, 24, 24 }, dark, grey, juce::String::fromUTF8 ("\xe2\x86\xba"), 18.0f);
    drawButton (g, { 796, 25, 24, 24 }, dark, grey, juce::String::fromUTF8 ("\xe2\x86\xbb"), 18.0f);
    return out;
}
} // namespace

int main (int argc, char* argv[])
{
    // argv[0] is skipped, so args[0] is the output directory.
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // Returns the word after the first occurrence of name. If the name is absent or is the last
    // argument, the fallback is returned: a trailing "--font" keeps the default path.
    auto option = [&] (const juce::String& name, const juce::String& fallback)
    {
        const int i = args.indexOf (name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
    };

    // Exit code 2 marks a usage error, as against 1 for failures while working.
    if (args.isEmpty() || args[0].startsWith ("-"))
    {
        std::cerr << "usage: ambrivel_artwork <output-dir> [--font <ttf>] [--preview <png> [--position <0..1>]]\n";
        return 2;
    }

    // A relative path resolves against the working directory.
    const juce::File outDir = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
    const juce::File fontFile (option ("--font", "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"));

    juce::MemoryBlock fontData;
    if (! fontFile.loadFileAsData (fontData))
    {
        std::cerr << "cannot read font " << fontFile.getFullPathName() << "\n";
        return 1;
    }
    // Built from the bytes in memory; a null result means the data could not be used as a font.
    auto typeface = juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());
    if (typeface == nullptr)
    {
        std::cerr << "not a usable font: " << fontFile.getFullPathName() << "\n";
        return 1;
    }
    // Set before the render loop, so every picture rendered below sees it.
    art::setTypeface (typeface);

    if (! outDir.createDirectory())
    {
        std::cerr << "cannot create " << outDir.getFullPathName() << "\n";
        return 1;
    }

    for (auto& p : pictures())
    {
        const auto img = p.render();
        // Example: the slider at 128x32 with 100 frames must be 12800x32, and a knob strip
        // 80x8000. Single-frame pictures such as the background fall to the stacked case and must
        // equal one frame exactly.
        const bool sideBySide = img.getHeight() == p.frameH && p.frames > 1;
        const int expectedW = sideBySide ? p.frameW * p.frames : p.frameW;
        const int expectedH = sideBySide ? p.frameH : p.frameH * p.frames;
        // The first mismatch stops the run; pictures earlier in the list stay written.
        if (img.getWidth() != expectedW || img.getHeight() != expectedH)
        {
            std::cerr << p.file << ": rendered " << img.getWidth() << "x" << img.getHeight() << "\n";
            return 1;
        }

        const auto file = outDir.getChildFile (p.file);
        if (! writePng (img, file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
        std::cout << p.file << "  " << img.getWidth() << "x" << img.getHeight() << "  "
                  << file.getSize() << " bytes\n";
    }

    // The preview comes only after every picture is written, because composePreview reloads them
    // from outDir.
    const auto previewPath = option ("--preview", {});
    if (previewPath.isNotEmpty())
    {
        // The position is clamped to 0..1; text that is not a number reads as 0.
        const float position = juce::jlimit (0.0f, 1.0f, option ("--position", "0.5").getFloatValue());
        const juce::File preview = juce::File::getCurrentWorkingDirectory().getChildFile (previewPath);
        if (! writePng (composePreview (outDir, position), preview))
        {
            std::cerr << "cannot write " << preview.getFullPathName() << "\n";
            return 1;
        }
        std::cout << "preview  " << preview.getFullPathName() << "\n";
    }
    return 0;
}
