// The rounded text-button look and the tick-box look.

#include "EditorTestSupport.h"

#include "AppDesLookAndFeel.h"
#include "Tarvik_Ambrivel_EQv6_0PluginEditor.h"

namespace
{
using RoundedButtonLnF = Tarvik_Ambrivel_EQv6_0AudioProcessorEditor::RoundedButtonLnF;

// Renders the component with its children at scale 1 and converts to ARGB, so every pixel read
// below carries an alpha channel the tests can check for transparency.
juce::Image snapshot (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f).convertedToFormat (juce::Image::ARGB);
}

// Returns false at the first differing pixel; it walks only a's width and height, so callers pass
// two snapshots of the same component, or clips of the same area.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

// Counts pixels close to a colour (text is anti-aliased, its core is not).
int countNear (const juce::Image& image, juce::Colour colour)
{
    // A pixel counts when each colour channel is within 29 of the target and alpha is above 200;
    // an anti-aliased glyph edge with alpha 120 is therefore left out.
    int n = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            n += (std::abs (p.getRed() - colour.getRed()) < 30 && std::abs (p.getGreen() - colour.getGreen()) < 30
                  && std::abs (p.getBlue() - colour.getBlue()) < 30 && p.getAlpha() > 200) ? 1 : 0;
        }

    return n;
}

// A 24 x 24 button with four distinct colours, so a snapshot shows which fill and which text
// colour the look chose for the current toggle state.
struct RoundedButtonTest : public testing::Test
{
    RoundedButtonTest()
    {
        button.setSize (24, 24);
        button.setButtonText ("A");
        button.setColour (juce::TextButton::buttonColourId, offFill);
        button.setColour (juce::TextButton::buttonOnColourId, onFill);
        button.setColour (juce::TextButton::textColourOffId, offText);
        button.setColour (juce::TextButton::textColourOnId, onText);
        button.setLookAndFeel (&look);
    }

    // Detaches the look so the button no longer points at it when the fixture's members are
    // destroyed.
    ~RoundedButtonTest() override { button.setLookAndFeel (nullptr); }

    const juce::Colour offFill { 0xFF222222 }, onFill { 0xFF00AACC };
    // The two text colours differ by 255 in both red and green, so countNear for one never matches
    // pixels of the other.
    const juce::Colour offText { 0xFF00FF00 }, onText { 0xFFFF0000 };
    RoundedButtonLnF look;
    juce::TextButton button;
};

TEST_F (RoundedButtonTest, FillAndTextFollowTheToggleState)
{
    for (const bool on : { false, true })
    {
        SCOPED_TRACE (on ? "on" : "off");
        button.setToggleState (on, juce::dontSendNotification);
        const auto image = snapshot (button);

        // Pixel (3, 12) lies inside the outline at mid height, so it must be exactly the fill of
        // the current state.
        EXPECT_EQ ((on ? onFill : offFill).getARGB(), image.getPixelAt (3, 12).getARGB()) << "inside the outline";
        EXPECT_EQ (0u, image.getPixelAt (0, 0).getAlpha()) << "the rounded corner leaves the very corner empty";
        EXPECT_GT (countNear (image, on ? onText : offText), 0);
        // Text drawn in the other state's colour would mean the look read the wrong colour id.
        EXPECT_EQ (0, countNear (image, on ? offText : onText));
    }
}

TEST_F (RoundedButtonTest, OutlineIsDimGreyOneInsideTheBounds)
{
    button.setButtonText ({});
    const auto image = snapshot (button);

    // The 1-pixel outline of the rectangle (1, 1, 22, 22) covers x 0.5 to 1.5:
    // pixel 1 is half outline, half fill.
    const auto edge = image.getPixelAt (1, 12);
    EXPECT_NEAR (edge.getRed(), (0x69 + 0x22) / 2, 12);
    // Pixel 2 starts at x 2, past the outline's end at 1.5, so it is pure fill, as is the centre.
    EXPECT_EQ (offFill.getARGB(), image.getPixelAt (12, 12).getARGB());
    EXPECT_EQ (offFill.getARGB(), image.getPixelAt (2, 12).getARGB());
}

TEST_F (RoundedButtonTest, HoverAndPressLookLikeIdle)
{
    for (const bool on : { false, true })
    {
        button.setToggleState (on, juce::dontSendNotification);
        // Sets the visual state directly, without a mouse, so the snapshot shows the idle look to
        // compare hover and press against.
        button.setState (juce::Button::buttonNormal);
        const auto idle = snapshot (button);

        for (const auto state : { juce::Button::buttonOver, juce::Button::buttonDown })
        {
            button.setState (state);
            EXPECT_TRUE (sameImage (idle, snapshot (button))) << "toggle " << on << ", state " << static_cast<int> (state);
        }
    }
}

TEST_F (RoundedButtonTest, SymbolLookDrawsLargerText)
{
    // Same button, text height 13 against 18: the larger glyph covers more pixels.
    button.setSize (60, 40);
    button.setButtonText ("M");
    const int small = countNear (snapshot (button), offText);
    // The look's font height is read when the button paints, so the next snapshot uses 18 without
    // attaching the look again.
    look.fontHeight = 18.0f;
    const int large = countNear (snapshot (button), offText);
    EXPECT_GT (large, small);
}

TEST (AppDesLookAndFeelTest, TickBoxSizeAndPlaceFollowTheButtonHeight)
{
    struct Case
    {
        int height;
        float boxTop, boxSize; // box left is always 4
    };

    // 0.75 x 30 = 22.5 is capped at 15; 0.75 x 12 = 9.
    for (const Case c : { Case { 30, 7.5f, 15.0f }, Case { 12, 1.5f, 9.0f } })
    {
        SCOPED_TRACE (c.height);
        AppDesLookAndFeel look;
        juce::ToggleButton button;
        button.setSize (40, c.height);
        button.setLookAndFeel (&look);
        const auto image = snapshot (button);
        button.setLookAndFeel (nullptr);

        // For height 30 the centre is x 4 + 7 = 11 and y int (7.5 + 7.5) = 15.
        const int midX = 4 + static_cast<int> (c.boxSize / 2);
        const int midY = static_cast<int> (c.boxTop + c.boxSize / 2);
        EXPECT_EQ (0xFFFFFFFFu, image.getPixelAt (midX, midY).getARGB()) << "white inside the box";
        EXPECT_EQ (0u, image.getPixelAt (2, midY).getAlpha()) << "nothing left of the box";
        // Two pixels past the box's right edge: 4 + 15 + 2 = 21 for height 30.
        EXPECT_EQ (0u, image.getPixelAt (4 + static_cast<int> (c.boxSize) + 2, midY).getAlpha()) << "nothing right of the box";
    }
}

TEST (AppDesLookAndFeelTest, DisabledTextIsHalfTransparentAndTickUnchanged)
{
    AppDesLookAndFeel look;
    juce::ToggleButton button ("MMMM");
    button.setSize (100, 30);
    button.setToggleState (true, juce::dontSendNotification);
    button.setColour (juce::ToggleButton::textColourId, juce::Colours::black);
    button.setLookAndFeel (&look);

    // Highest alpha over the text columns only, so the tick box does not count.
    const auto maxTextAlpha = [] (const juce::Image& image) {
        int alpha = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 25; x < image.getWidth(); ++x) // text starts at 15 + 10
                alpha = juce::jmax (alpha, static_cast<int> (image.getPixelAt (x, y).getAlpha()));
        return alpha;
    };

    const auto enabled = snapshot (button);
    button.setEnabled (false);
    const auto disabled = snapshot (button);
    button.setLookAndFeel (nullptr);

    EXPECT_EQ (255, maxTextAlpha (enabled));
    // Disabled text is drawn at half opacity: 255 x 0.5 is about 128, with a tolerance of 2 for
    // rounding.
    EXPECT_NEAR (128, maxTextAlpha (disabled), 2);
    // The left 24 columns hold the tick box (4 to 19 at height 30), which must look the same
    // enabled or disabled.
    EXPECT_TRUE (sameImage (enabled.getClippedImage ({ 0, 0, 24, 30 }), disabled.getClippedImage ({ 0, 0, 24, 30 })));
}

TEST (AppDesLookAndFeelTest, LinearSliderScaleMarksSpanTheTrack)
{
    AppDesLookAndFeel look;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    juce::Image image (juce::Image::ARGB, 210, 40, true);
    {
        juce::Graphics g (image);
        // Track from x 5, 190 wide and 20 high; thumb at 150 on a range from 5 to 195.
        look.drawLinearSlider (g, 5, 0, 190, 20, 150.0f, 5.0f, 195.0f, juce::Slider::LinearHorizontal, slider);
    }

    // Marks 1 x 8 at x, x + 95 and x + 190 (the others at half pixels), from y 17 to 25.
    for (const int x : { 5, 100, 195 })
        EXPECT_EQ (0xFF000000u, image.getPixelAt (x, 21).getARGB()) << x;

    // x 30 lies between two marks, so nothing is drawn there at the height of the marks.
    EXPECT_EQ (0u, image.getPixelAt (30, 21).getAlpha());
    EXPECT_EQ (0xFFF5F5F5u, image.getPixelAt (150, 5).getARGB()) << "thumb fill";
}
}
