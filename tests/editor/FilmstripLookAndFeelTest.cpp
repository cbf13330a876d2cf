// Frame choice and placement of the filmstrip look. Each strip pixel's colour
// encodes its own position in the strip, so a rendered pixel tells exactly
// which strip pixel was drawn there.

#include "EditorTestSupport.h"

#include "FilmstripLookAndFeel.h"

#include <memory>
#include <vector>

namespace
{
// Maps a strip pixel to an opaque colour: (300, 5) gives red 44, green 5 and blue 1, because 300
// >> 8 is 1, so a drawn colour names its source pixel.
juce::Colour encode (int x, int y)
{
    // Strips are narrow in one direction, so x >> 8 and y >> 8 are never both
    // non-zero; 51 is odd, so the blue byte stays unique up to 255.
    return juce::Colour (static_cast<juce::uint8> (x & 0xFF),
                         static_cast<juce::uint8> (y & 0xFF),
                         static_cast<juce::uint8> (((x >> 8) + 51 * (y >> 8)) & 0xFF),
                         static_cast<juce::uint8> (0xFF));
}

// Expected picture: one frame whose top-left source pixel is (srcX, srcY),
// drawn unscaled at (left, top) into an otherwise transparent image.
juce::Image expectedImage (int width, int height, int left, int top, int frameW, int frameH, int srcX, int srcY)
{
    // Starts fully transparent, so every pixel outside the frame must stay untouched by the
    // drawing for the images to match.
    juce::Image image (juce::Image::ARGB, width, height, true);

    // A pixel inside the frame shows the source pixel at the same offset: with left -2, column 0
    // of the image holds source column srcX + 2; columns left of the image are simply never
    // visited.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (x >= left && x < left + frameW && y >= top && y < top + frameH)
                image.setPixelAt (x, y, encode (srcX + x - left, srcY + y - top));

    return image;
}

// Compares exact ARGB values over the expected image's area, row by row, so any blending, scaling
// or shift fails and the message names the first differing pixel.
testing::AssertionResult sameImage (const juce::Image& expected, const juce::Image& actual)
{
    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
            if (expected.getPixelAt (x, y).getARGB() != actual.getPixelAt (x, y).getARGB())
                return testing::AssertionFailure()
                       << "first difference at (" << x << ", " << y << "): expected "
                       << expected.getPixelAt (x, y).toDisplayString (true)
                       << ", drawn " << actual.getPixelAt (x, y).toDisplayString (true);

    return testing::AssertionSuccess();
}

// Draws into a fresh transparent image of the given size, so anything the call does not paint
// stays zero.
juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

// Keeps the encoded strips and the looks made from them for the whole test, so every look's data
// outlives it.
class FilmstripTest : public testing::Test
{
protected:
    void TearDown() override
    {
        looks.clear();
        // The image cache is keyed by data address: drop decoded strips before
        // their memory can be reused by another test's strip.
        juce::ImageCache::releaseUnusedImages();
    }

    FilmstripLookAndFeel& makeLook (int stripW, int stripH, int frameW, int frameH)
    {
        juce::Image strip (juce::Image::ARGB, stripW, stripH, false);

        for (int y = 0; y < stripH; ++y)
            for (int x = 0; x < stripW; ++x)
                strip.setPixelAt (x, y, encode (x, y));

        // PNG is lossless, so the encoded colours survive the round trip exactly and the look
        // decodes real image data.
        return makeLookFromData (pngOf (strip), frameW, frameH);
    }

    FilmstripLookAndFeel& makeLookFromData (juce::MemoryBlock data, int frameW, int frameH)
    {
        // Each block sits behind its own pointer, so the data address handed to the look stays put
        // while more blocks are added.
        blobs.push_back (std::make_unique<juce::MemoryBlock> (std::move (data)));
        looks.push_back (std::make_unique<FilmstripLookAndFeel> (blobs.back()->getData(), static_cast<int> (blobs.back()->getSize()), frameW, frameH));
        return *looks.back();
    }

    static juce::MemoryBlock pngOf (const juce::Image& image)
    {
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    // One slider is passed to every draw call; only the framework-style test changes its style.
    juce::Slider slider;
    std::vector<std::unique_ptr<juce::MemoryBlock>> blobs;
    std::vector<std::unique_ptr<FilmstripLookAndFeel>> looks;
};

// One rotary expectation: strip and frame sizes and the proportion go in; orientation and frame
// index are what should come out.
struct FrameCase
{
    const char* what;
    int stripW, stripH, frameW, frameH;
    float proportion;
    bool vertical; // expected orientation
    int frame;     // expected frame index
};

// Drawn through drawRotarySlider into an area of exactly one frame.
const FrameCase frameCases[] = {
    { "80 x 8000 knob, start",             80, 8000,  80, 80,  0.0f,   true,  0 },
    { "80 x 8000 knob, middle",            80, 8000,  80, 80,  0.5f,   true,  50 },
    { "80 x 8000 knob, 0.999",             80, 8000,  80, 80,  0.999f, true,  99 },
    { "80 x 8000 knob, end clamps",        80, 8000,  80, 80,  1.0f,   true,  99 },
    { "single-precision product",          80, 8000,  80, 80,  0.29f,  true,  29 }, // 28 in double precision
    { "12800 x 32 slider, middle",         12800, 32, 128, 32, 0.5f,   false, 50 },
    { "12800 x 32 slider, 0.999",          12800, 32, 128, 32, 0.999f, false, 99 },
    { "12800 x 32 slider, end clamps",     12800, 32, 128, 32, 1.0f,   false, 99 },
    { "85 x 12416 meter, middle",          85, 12416, 85, 97,  0.5f,   true,  64 },
    { "85 x 12416 meter, 0.999",           85, 12416, 85, 97,  0.999f, true,  127 },
    { "85 x 12416 meter, end clamps",      85, 12416, 85, 97,  1.0f,   true,  127 },
    { "30 x 60 switch, below half",        30, 60,    30, 30,  0.49f,  true,  0 },
    { "30 x 60 switch, half",              30, 60,    30, 30,  0.5f,   true,  1 },
    { "one frame only, end",               40, 40,    40, 40,  1.0f,   true,  0 },
    { "partial last frame never drawn",    30, 250,   30, 100, 1.0f,   true,  1 },
    { "width equal to frame: vertical",    30, 45,    30, 30,  1.0f,   true,  0 },
    { "other width: horizontal",           60, 60,    30, 30,  1.0f,   false, 1 },
};

// The table's expectations: an 80 x 8000 strip holds 100 frames, so 0.5 picks 50 and 1.0 clamps to
// 99; the meter's 12416 / 97 gives 128 frames, 0.5 picking 64; 0.49 on two frames picks 0, so the
// index is truncated; a 250-high strip of 100-high frames counts only 2 whole frames; a strip
// whose width equals the frame width is vertical, any other width horizontal.
TEST_F (FilmstripTest, RotaryDrawingPicksTheFrameOfTheProportion)
{
    for (const auto& c : frameCases)
    {
        SCOPED_TRACE (c.what);
        auto& look = makeLook (c.stripW, c.stripH, c.frameW, c.frameH);
        const auto drawn = render (c.frameW, c.frameH, [&] (juce::Graphics& g) {
            // The start and end angles differ between calls elsewhere; the expected frame depends
            // only on the proportion.
            look.drawRotarySlider (g, 0, 0, c.frameW, c.frameH, c.proportion, 1.0f, 5.0f, slider);
        });

        // Frame k starts k frames down a vertical strip or across a horizontal one, e.g. frame 50
        // of the 128-wide slider starts at column 6400.
        const int srcX = c.vertical ? 0 : c.frame * c.frameW;
        const int srcY = c.vertical ? c.frame * c.frameH : 0;
        EXPECT_TRUE (sameImage (expectedImage (c.frameW, c.frameH, 0, 0, c.frameW, c.frameH, srcX, srcY), drawn));
    }
}

struct PlacementCase
{
    const char* what;
    int x, y, width, height; // drawing area
    int frameW, frameH;
    int left, top;           // expected frame position
};

// Offsets use C++ integer division, which truncates toward zero: (90 - 80) / 2 is 5 and (100 - 97)
// / 2 is 1, while the area's position is added on top.
TEST_F (FilmstripTest, FrameIsCentredWithOffsetsTruncatedTowardZero)
{
    const PlacementCase cases[] = {
        { "area wider than the frame",  0, 0, 90, 90,   80, 80, 5, 5 },
        { "frame wider than the area",  0, 0, 80, 100,  85, 97, -2, 1 },   // (80 - 85) / 2 is -2, not -3
        { "area away from the origin",  7, 3, 81, 77,   80, 80, 7, 2 },    // 1 / 2 is 0; -3 / 2 is -1
        { "odd overhang on both axes",  4, 4, 20, 50,   30, 57, -1, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A two-frame strip drawn at proportion 1.0 shows the second frame, hence source row
        // frameH below.
        auto& look = makeLook (c.frameW, c.frameH * 2, c.frameW, c.frameH);
        // The 120 x 120 canvas is larger than every area, so any pixel outside the centred frame
        // must stay transparent; parts of frames at negative offsets fall off the canvas.
        const auto drawn = render (120, 120, [&] (juce::Graphics& g) {
            look.drawRotarySlider (g, c.x, c.y, c.width, c.height, 1.0f, 0.0f, 1.0f, slider);
        });

        EXPECT_TRUE (sameImage (expectedImage (120, 120, c.left, c.top, c.frameW, c.frameH, 0, c.frameH), drawn));
    }
}

TEST_F (FilmstripTest, LinearSlidersTakeTheProportionFromTheThumb)
{
    struct LinearCase
    {
        const char* what;
        juce::Slider::SliderStyle style;
        float thumb;
        int frame;
    };

    // Horizontal area (10, 0, 190, 32) with a 100-frame horizontal strip of
    // 128 x 32; vertical area (0, 10, 80, 100) with a vertical 80 x 80 strip.
    const LinearCase cases[] = {
        { "horizontal, thumb at x",         juce::Slider::LinearHorizontal, 10.0f,  0 },
        { "horizontal, thumb in the middle", juce::Slider::LinearHorizontal, 105.0f, 50 },
        { "horizontal, thumb at x + width",  juce::Slider::LinearHorizontal, 200.0f, 99 },
        { "vertical, thumb at y + height",   juce::Slider::LinearVertical,   110.0f, 0 },
        { "vertical, thumb in the middle",   juce::Slider::LinearVertical,   60.0f,  50 },
        { "vertical, thumb at y",            juce::Slider::LinearVertical,   10.0f,  99 },
    };

    auto& horizontalLook = makeLook (12800, 32, 128, 32);
    auto& verticalLook = makeLook (80, 8000, 80, 80);

    // Horizontal proportion is (thumb - x) / width: (105 - 10) / 190 = 0.5 gives frame 50.
    // Vertical runs upward, (y + height - thumb) / height: (110 - 60) / 100 = 0.5, and a thumb at
    // y gives 1.0, clamped to 99.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        if (c.style == juce::Slider::LinearHorizontal)
        {
            const auto drawn = render (220, 40, [&] (juce::Graphics& g) {
                // The minimum and maximum positions 0 and 500 play no part in the expected frame.
                horizontalLook.drawLinearSlider (g, 10, 0, 190, 32, c.thumb, 0.0f, 500.0f, c.style, slider);
            });
            // (190 - 128) / 2 = 31 from x = 10
            EXPECT_TRUE (sameImage (expectedImage (220, 40, 41, 0, 128, 32, c.frame * 128, 0), drawn));
        }
        else
        {
            const auto drawn = render (90, 120, [&] (juce::Graphics& g) {
                verticalLook.drawLinearSlider (g, 0, 10, 80, 100, c.thumb, 0.0f, 500.0f, c.style, slider);
            });
            // (100 - 80) / 2 = 10 from y = 10
            EXPECT_TRUE (sameImage (expectedImage (90, 120, 0, 20, 80, 80, 0, c.frame * 80), drawn));
        }
    }
}

// Styles other than plain horizontal and vertical must look exactly as the framework's own V4 look
// draws them.
TEST_F (FilmstripTest, OtherLinearStylesAreDrawnByTheFrameworkLook)
{
    auto& look = makeLook (12800, 32, 128, 32);
    juce::LookAndFeel_V4 plain;

    for (const auto style : { juce::Slider::LinearBar, juce::Slider::TwoValueHorizontal })
    {
        SCOPED_TRACE (static_cast<int> (style));
        // The style is set on the slider as well as passed in, so the slider and the argument
        // agree for the framework look.
        slider.setSliderStyle (style);
        const auto draw = [&] (juce::LookAndFeel& lf) {
            return render (220, 40, [&] (juce::Graphics& g) {
                lf.drawLinearSlider (g, 10, 0, 190, 32, 105.0f, 40.0f, 150.0f, style, slider);
            });
        };

        const auto drawn = draw (look);
        EXPECT_TRUE (sameImage (draw (plain), drawn));
        // Without this, two empty images would match and the comparison would pass while nothing
        // was drawn.
        EXPECT_FALSE (sameImage (juce::Image (juce::Image::ARGB, 220, 40, true), drawn)) << "the framework drew nothing";
    }
}

// Offsets follow the same truncating centring: (80 - 56) / 2 = 12, (50 - 56) / 2 = -3, (20 - 30) /
// 2 = -5, (50 - 30) / 2 = 10; highlight and press are expected to change nothing.
TEST_F (FilmstripTest, ToggleButtonShowsFirstFrameOffAndLastFrameOnCentredInItsBounds)
{
    struct ToggleCase
    {
        const char* what;
        int buttonW, buttonH, frameW, frameH;
        bool on, highlighted, down;
        int left, top, frame;
    };

    const ToggleCase cases[] = {
        { "56-pixel frame, button 50 high, off", 80, 50, 56, 56, false, false, false, 12, -3, 0 },
        { "56-pixel frame, button 50 high, on",  80, 50, 56, 56, true,  false, false, 12, -3, 1 },
        { "30-pixel frame, button 20 wide, on",  20, 50, 30, 30, true,  false, false, -5, 10, 1 },
        { "highlighted and down look idle, off", 80, 50, 56, 56, false, true,  true,  12, -3, 0 },
        { "highlighted and down look idle, on",  80, 50, 56, 56, true,  true,  true,  12, -3, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& look = makeLook (c.frameW, c.frameH * 2, c.frameW, c.frameH);
        // The button's size is the area the frame is centred in, and the canvas is exactly that
        // size.
        juce::ToggleButton button ("Power");
        button.setSize (c.buttonW, c.buttonH);
        button.setToggleState (c.on, juce::dontSendNotification);

        const auto drawn = render (c.buttonW, c.buttonH, [&] (juce::Graphics& g) {
            look.drawToggleButton (g, button, c.highlighted, c.down);
        });

        EXPECT_TRUE (sameImage (expectedImage (c.buttonW, c.buttonH, c.left, c.top, c.frameW, c.frameH, 0, c.frame * c.frameH), drawn));
    }
}

TEST_F (FilmstripTest, UndecodableDataDrawsNothing)
{
    juce::MemoryBlock garbage;
    // 13 is the length of the text without its terminator, so the block holds only these bytes.
    garbage.append ("not a picture", 13);
    auto& look = makeLookFromData (garbage, 30, 30);
    juce::ToggleButton button;
    button.setSize (30, 30);
    button.setToggleState (true, juce::dontSendNotification);

    const auto drawn = render (40, 40, [&] (juce::Graphics& g) {
        look.drawRotarySlider (g, 0, 0, 40, 40, 0.5f, 0.0f, 1.0f, slider);
        look.drawLinearSlider (g, 0, 0, 40, 40, 20.0f, 0.0f, 40.0f, juce::Slider::LinearHorizontal, slider);
        look.drawToggleButton (g, button, false, false);
    });

    // All three draw methods must leave the canvas transparent when the strip cannot be decoded.
    EXPECT_TRUE (sameImage (juce::Image (juce::Image::ARGB, 40, 40, true), drawn));
}

TEST_F (FilmstripTest, SliderWithTheLookPaintsTheFrameOfItsValue)
{
    // Through the framework's own painting: a rotary slider without text box
    // hands its whole area and its value's proportion to the look.
    auto& look = makeLook (80, 8000, 80, 80);
    // Value 73 in 0 to 100 is proportion 0.73, so frame 73 is expected, centred at (90 - 80) / 2 =
    // 5 on both axes.
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setRange (0.0, 100.0);
    knob.setValue (73.0, juce::dontSendNotification);
    knob.setBounds (0, 0, 90, 90);
    knob.setLookAndFeel (&look);

    const auto drawn = knob.createComponentSnapshot (knob.getLocalBounds(), true, 1.0f);
    // The look is detached before the test ends, while the fixture still owns it, so the slider
    // never refers to a destroyed look.
    knob.setLookAndFeel (nullptr);

    // The snapshot is converted to ARGB so it is compared in the same pixel format as the expected
    // picture.
    EXPECT_TRUE (sameImage (expectedImage (90, 90, 5, 5, 80, 80, 0, 73 * 80), drawn.convertedToFormat (juce::Image::ARGB)));
}
}
