#include "Tarvik_Ambrivel_EQv6_0PluginEditor.h"

#include "Tarvik_Ambrivel_EQv6_0PluginProcessor.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <functional>
#include <iterator>
#include <thread>
#include <utility>

namespace
{
// Placeholder addresses of the maker's page and the product page.
const char* const makerPageUrl = "https://brenmoor.example/";
const char* const productPageUrl = "https://brenmoor.example/ambrivel/";

// Link areas of the bottom strip, inclusive, in editor pixels. The first
// area's hover strip is 5 pixels wider than the part that reacts to a press.
bool inFirstHoverArea (juce::Point<int> p)  { return p.x >= 380 && p.x <= 504 && p.y >= 280 && p.y <= 309; }
bool inFirstPressArea (juce::Point<int> p)  { return p.x >= 380 && p.x <= 499 && p.y >= 280 && p.y <= 309; }
bool inSecondArea (juce::Point<int> p)      { return p.x >= 675 && p.x <= 824 && p.y >= 280 && p.y <= 309; }

using Snapshot = Tarvik_Ambrivel_EQv6_0AudioProcessorEditor::ParamSnapshot;

// The snapshot's fields in host index order.
const std::pair<const char*, float Snapshot::*> snapshotFields[] = {
    { "LowShelfCutoff",  &Snapshot::LowShelfCutoff },
    { "LowShelfGain",    &Snapshot::LowShelfGain },
    { "LowShelfSlope",   &Snapshot::LowShelfSlope },
    { "HighShelfCutoff", &Snapshot::HighShelfCutoff },
    { "HighShelfGain",   &Snapshot::HighShelfGain },
    { "HighShelfSlope",  &Snapshot::HighShelfSlope },
    { "Bypass",          &Snapshot::Bypass },
    { "Volume",          &Snapshot::Volume },
    { "Input",           &Snapshot::Input },
    { "Mono",            &Snapshot::Mono },
    { "GainDisto",       &Snapshot::GainDisto },
    { "StereoWidth",     &Snapshot::StereoWidth },
    { "FCross",          &Snapshot::FCross },
    { "overSampling",    &Snapshot::overSampling },
    { "Sat",             &Snapshot::Sat },
};
}

//==============================================================================
Tarvik_Ambrivel_EQv6_0AudioProcessorEditor::RoundedButtonLnF::~RoundedButtonLnF() = default;

void Tarvik_Ambrivel_EQv6_0AudioProcessorEditor::RoundedButtonLnF::drawButtonBackground (
    juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour, bool, bool)
{
    const auto r = button.getLocalBounds().toFloat().reduced (1.0f);

    g.setColour (backgroundColour);
    g.fillRoundedRectangle (r, 5.0f);
    g.setColour (juce::Colour (0xFF696969));
    g.drawRoundedRectangle (r, 5.0f, 1.0f);
}

void Tarvik_Ambrivel_EQv6_0AudioProcessorEditor::RoundedButtonLnF::drawButtonText (
    juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                            : juce::TextButton::textColourOffId));
   #if JUCE_MAJOR_VERSION >= 8
    g.setFont (juce::Font (juce::FontOptions (fontHeight, juce::Font::plain)));
   #else
    g.setFont (juce::Font (fontHeight, juce::Font::plain));
   #endif
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1);
}

//==============================================================================
Tarvik_Ambrivel_EQv6_0AudioProcessorEditor::PictureCacheWarmer::PictureCacheWarmer()
{
    using Editor = Tarvik_Ambrivel_EQv6_0AudioProcessorEditor;

    struct Picture
    {
        const char* data;
        int size;
        juce::Image image;
    };

    constexpr size_t numPictures = 15;
    std::array<Picture, numPictures> pictures { {
        { Editor::New_Front_End_Ambrivelv1File, Editor::New_Front_End_Ambrivelv1FileSize, {} },
        { Editor::Disto_30_File, Editor::Disto_30_FileSize, {} },
        { Editor::KX47_HighFreq_green_80_File, Editor::KX47_HighFreq_green_80_FileSize, {} },
        { Editor::KX47_LowFreq_red_80_File, Editor::KX47_LowFreq_red_80_FileSize, {} },
        { Editor::KX47_Slope_green_80_File, Editor::KX47_Slope_green_80_FileSize, {} },
        { Editor::KX47_Slope_red_80_File, Editor::KX47_Slope_red_80_FileSize, {} },
        { Editor::Maschine_slider3File, Editor::Maschine_slider3FileSize, {} },
        { Editor::Ovr_Sampling_40_File, Editor::Ovr_Sampling_40_FileSize, {} },
        { Editor::Switch_Test4File, Editor::Switch_Test4FileSize, {} },
        { Editor::ledMeterStripFile, Editor::ledMeterStripFileSize, {} },
        { Editor::knob_66_black2rangeFx__70x70_File, Editor::knob_66_black2rangeFx__70x70_FileSize, {} },
        { Editor::knob_66_black2rangeIn__70x70_File, Editor::knob_66_black2rangeIn__70x70_FileSize, {} },
        { Editor::knob_66_black2rangeOut__70x70_File, Editor::knob_66_black2rangeOut__70x70_FileSize, {} },
        { Editor::knob_66_black2rangeWider__70x70_File, Editor::knob_66_black2rangeWider__70x70_FileSize, {} },
        { Editor::switch_toggleFile, Editor::switch_toggleFileSize, {} },
    } };

    // The cache knows a picture by the address of its data, as getFromMemory
    // looks it up. Pictures still cached from an earlier opening are left.
    auto hashOf = [] (const Picture& p) { return (juce::int64) (juce::pointer_sized_int) p.data; };

    std::array<Picture*, numPictures> queue {};
    size_t queued = 0;

    for (auto& picture : pictures)
        if (juce::ImageCache::getFromHashCode (hashOf (picture)).isNull())
            queue[queued++] = &picture;

    // Largest first, so that no thread is left with a large one at the end.
    std::sort (queue.begin(), queue.begin() + (std::ptrdiff_t) queued,
               [] (const Picture* a, const Picture* b) { return a->size > b->size; });

    std::atomic<size_t> next { 0 };

    const std::function<void()> decodeQueued = [&queue, queued, &next]
    {
        for (auto i = next++; i < queued; i = next++)
        {
            auto& picture = *queue[i];

            // An exception must not leave a worker. A picture left undecoded
            // is decoded by its look, which takes it from the cache.
            try { picture.image = juce::ImageFileFormat::loadFrom (picture.data, (size_t) picture.size); }
            catch (...) {}
        }
    };

    {
        std::array<std::thread, Editor::maxPictureWorkers> workers;

        // Joins the workers however the block is left: a joinable thread that
        // is destroyed would end the host's process.
        struct Joiner
        {
            decltype (workers)& threads;
            ~Joiner()
            {
                for (auto& t : threads)
                    if (t.joinable())
                        t.join();
            }
        } joiner { workers };

        try
        {
            // This thread decodes too, so a worker only pays for a second
            // picture and beyond.
            for (size_t i = 0; i < workers.size() && i + 1 < queued; ++i)
                workers[i] = startPictureWorker (decodeQueued);
        }
        catch (const std::exception&)
        {
            // No more threads for now: this thread decodes what is left.
        }

        decodeQueued();
    }

    for (const auto& picture : pictures)
        if (picture.image.isValid())
            juce::ImageCache::addImageToCache (picture.image, hashOf (picture));
}

Tarvik_Ambrivel_EQv6_0AudioProcessorEditor::PictureWorkerStarter
    Tarvik_Ambrivel_EQv6_0AudioProcessorEditor::startPictureWorker = [] (std::function<void()> work)
{
    return std::thread (std::move (work));
};

Tarvik_Ambrivel_EQv6_0AudioProcessorEditor::Tarvik_Ambrivel_EQv6_0AudioProcessorEditor (
    Tarvik_Ambrivel_EQv6_0AudioProcessor& p, juce::AudioProcessorValueTreeState& state)
    : AudioProcessorEditor (p),
      processorRef (p),
      apvts (state),
      tooltipWindow (this, 700),
      pictureCacheWarmer(),
      distoLook (Disto_30_File, Disto_30_FileSize, 30, 30),
      highFreqGreenLook (KX47_HighFreq_green_80_File, KX47_HighFreq_green_80_FileSize, 80, 80),
      lowFreqRedLook (KX47_LowFreq_red_80_File, KX47_LowFreq_red_80_FileSize, 80, 80),
      slopeGreenLook (KX47_Slope_green_80_File, KX47_Slope_green_80_FileSize, 80, 80),
      slopeRedLook (KX47_Slope_red_80_File, KX47_Slope_red_80_FileSize, 80, 80),
      sliderLook (Maschine_slider3File, Maschine_slider3FileSize, 128, 32),
      ovrSamplingLook (Ovr_Sampling_40_File, Ovr_Sampling_40_FileSize, 40, 40),
      switchTestLook (Switch_Test4File, Switch_Test4FileSize, 80, 56),
      ledMeterLook (ledMeterStripFile, ledMeterStripFileSize, 85, 97),
      knobFxLook (knob_66_black2rangeFx__70x70_File, knob_66_black2rangeFx__70x70_FileSize, 70, 70),
      knobInLook (knob_66_black2rangeIn__70x70_File, knob_66_black2rangeIn__70x70_FileSize, 70, 70),
      knobOutLook (knob_66_black2rangeOut__70x70_File, knob_66_black2rangeOut__70x70_FileSize, 70, 70),
      knobWiderLook (knob_66_black2rangeWider__70x70_File, knob_66_black2rangeWider__70x70_FileSize, 70, 70),
      switchToggleLook (switch_toggleFile, switch_toggleFileSize, 56, 56)
{
    {
        // The looks keep the typeface alive; a null one leaves each look with
        // the framework's default.
        const auto typeface = juce::Typeface::createSystemTypefaceFor (notoSansFile, static_cast<size_t> (notoSansFileSize));

        juce::LookAndFeel* const looks[] = { &appDesLook, &distoLook, &highFreqGreenLook, &lowFreqRedLook,
                                             &slopeGreenLook, &slopeRedLook, &sliderLook, &ovrSamplingLook,
                                             &switchTestLook, &ledMeterLook, &knobFxLook, &knobInLook,
                                             &knobOutLook, &knobWiderLook, &switchToggleLook };

        for (auto* look : looks)
            look->setDefaultSansSerifTypeface (typeface);
    }

    background = juce::ImageCache::getFromMemory (New_Front_End_Ambrivelv1File, New_Front_End_Ambrivelv1FileSize);

    symbolButtonLook.fontHeight = 18.0f;

    // Index = host parameter index = component ID of the control: the host
    // learns which parameter lies under the mouse from it.
    struct WidgetRow
    {
        const char* paramID;
        bool isKnob;
        const char* sliderStyle;
        bool useLogScale;
        juce::Rectangle<int> bounds;
        FilmstripLookAndFeel Tarvik_Ambrivel_EQv6_0AudioProcessorEditor::*look;
    };

    using E = Tarvik_Ambrivel_EQv6_0AudioProcessorEditor;
    const WidgetRow rows[] = {
        { "LowShelfCutoff",  true,  "rotaryknob", true,  { 50, 150, 90, 110 },  &E::lowFreqRedLook },
        { "LowShelfGain",    true,  "hslider",    false, { 50, 70, 190, 90 },   &E::sliderLook },
        { "LowShelfSlope",   true,  "rotaryknob", false, { 150, 170, 90, 110 }, &E::slopeRedLook },
        { "HighShelfCutoff", true,  "rotaryknob", true,  { 280, 150, 90, 110 }, &E::highFreqGreenLook },
        { "HighShelfGain",   true,  "hslider",    false, { 280, 70, 190, 90 },  &E::sliderLook },
        { "HighShelfSlope",  true,  "rotaryknob", false, { 380, 170, 90, 110 }, &E::slopeGreenLook },
        { "Bypass",          false, nullptr,      false, { 780, 75, 90, 90 },   &E::switchTestLook },
        { "Volume",          true,  "rotaryknob", false, { 690, 70, 80, 110 },  &E::knobOutLook },
        { "Input",           true,  "rotaryknob", false, { 510, 70, 80, 110 },  &E::knobInLook },
        { "Mono",            false, nullptr,      false, { 725, 185, 80, 90 },  &E::switchToggleLook },
        { "GainDisto",       true,  "rotaryknob", false, { 600, 80, 80, 110 },  &E::ledMeterLook },
        { "StereoWidth",     true,  "rotaryknob", false, { 645, 190, 80, 90 },  &E::knobWiderLook },
        { "FCross",          true,  "rotaryknob", true,  { 555, 190, 80, 90 },  &E::knobFxLook },
        { "overSampling",    false, nullptr,      false, { 780, 190, 90, 90 },  &E::ovrSamplingLook },
        { "Sat",             false, nullptr,      false, { 605, 105, 20, 90 },  &E::distoLook },
    };

    for (int i = 0; i < static_cast<int> (std::size (rows)); ++i)
    {
        const auto& row = rows[i];
        auto* look = &(this->*row.look);

        if (row.isKnob)
        {
            widgets.add (new SliderKnob (*this, apvts, row.paramID, "none", row.sliderStyle, "editbelow",
                                         row.useLogScale, row.bounds, look));

            if (auto* knob = dynamic_cast<SliderKnob*> (widgets[i]))
                knob->slider.setComponentID (juce::String (i));
        }
        else
        {
            widgets.add (new ToggleRocker (*this, apvts, row.paramID, "none", { "off", "on" }, row.bounds, look));

            if (auto* rocker = dynamic_cast<ToggleRocker*> (widgets[i]))
                rocker->button.setComponentID (juce::String (i));
        }
    }

    // The preset button's handler is the preset menu's.
    addAndMakeVisible (presetButton);
    presetButton.setBounds (80, 25, 150, 24);
    presetButton.setButtonText ("Preset: Default Setting");
    presetButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0x6600AACC));
    presetButton.setColour (juce::TextButton::buttonOnColourId, juce::Colours::dimgrey);
    presetButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    presetButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    presetButton.setLookAndFeel (&textButtonLook);
    presetButton.onStateChange = [this] { handlePresetButtonStateChange(); };

    struct ButtonRow
    {
        juce::TextButton& button;
        juce::Rectangle<int> bounds;
        const char* tooltip;
        const char* text; // UTF-8
        juce::uint32 colours[4]; // background off and on, text off and on
        bool isSlot;
        RoundedButtonLnF& look;
        std::function<void()> onClick;
    };

    const ButtonRow buttonRows[] = {
        { slotAButton, { 726, 25, 24, 24 }, "Slot A", "A", { 0xFF222222, 0xFF00AACC, 0xFFFFFFFF, 0xFFFFFFFF }, true, textButtonLook, [this] { slotAClicked(); } },
        { slotBButton, { 750, 25, 24, 24 }, "Slot B", "B", { 0xFF222222, 0xFF00AACC, 0xFFFFFFFF, 0xFFFFFFFF }, true, textButtonLook, [this] { slotBClicked(); } },
        { undoButton,  { 776, 25, 24, 24 }, "Undo", "\xe2\x86\xba", { 0xFF222222, 0xFF222222, 0xFFCCCCCC, 0xFFCCCCCC }, false, symbolButtonLook, [this] { undoClicked(); } },
        { redoButton,  { 796, 25, 24, 24 }, "Redo", "\xe2\x86\xbb", { 0xFF222222, 0xFF222222, 0xFFCCCCCC, 0xFFCCCCCC }, false, symbolButtonLook, [this] { redoClicked(); } },
    };

    for (const auto& row : buttonRows)
    {
        auto& button = row.button;
        addAndMakeVisible (button);
        button.setBounds (row.bounds);
        button.setTooltip (row.tooltip);
        button.setButtonText (juce::String (juce::CharPointer_UTF8 (row.text)));
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (row.colours[0]));
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (row.colours[1]));
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (row.colours[2]));
        button.setColour (juce::TextButton::textColourOnId, juce::Colour (row.colours[3]));

        if (row.isSlot)
        {
            button.setClickingTogglesState (true);
            button.setRadioGroupId (1);

            // Slot A starts active; no handler runs for it.
            if (&button == &slotAButton)
                button.setToggleState (true, juce::dontSendNotification);
        }

        button.setLookAndFeel (&row.look);
        button.onClick = row.onClick;
    }

    apvts.addParameterListener ("Sat", this);
    updateGainDistoState();

    slotA = captureParams();
    slotB = captureParams();

    setSize (880, 310);
}

Tarvik_Ambrivel_EQv6_0AudioProcessorEditor::~Tarvik_Ambrivel_EQv6_0AudioProcessorEditor()
{
    // Waits for a call under way on another thread; none starts after it.
    apvts.removeParameterListener ("Sat", this);
}

//==============================================================================
void Tarvik_Ambrivel_EQv6_0AudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFFFFFFFF));
    g.drawImage (background, 0, 0, 880, 310, 0, 0, 880, 310);
}

void Tarvik_Ambrivel_EQv6_0AudioProcessorEditor::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();

    if (inFirstHoverArea (p) || inSecondArea (p))
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    else
        setMouseCursor (juce::MouseCursor());
}

void Tarvik_Ambrivel_EQv6_0AudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    // Any button and any modifiers count; a failed launch is ignored.
    if (inFirstPressArea (e.getPosition()))
        juce::URL (makerPageUrl).launchInDefaultBrowser();

    if (inSecondArea (e.getPosition()))
        juce::URL (productPageUrl).launchInDefaultBrowser();
}

int Tarvik_Ambrivel_EQv6_0AudioProcessorEditor::getControlParameterIndex (juce::Component& component)
{
    const auto id = component.getComponentID();

    if (id.isEmpty())
        return -1;

    // Only the canonical decimal text counts: "07", " 7", "+7" and "7a" name
    // no parameter.
    const int n = id.getIntValue();
    return juce::String (n) == id ? n : -1;
}

//==============================================================================
void Tarvik_Ambrivel_EQv6_0AudioProcessorEditor::parameterChanged (const juce::String& parameterID, float)
{
    if (parameterID != "Sat")
        return;

    // May run on the audio thread (host automation): touch nothing here, and
    // let the posted update read the value current when it runs. Changes in
    // quick succession share one pending update.
    satUpdate.triggerAsyncUpdate();
}

void Tarvik_Ambrivel_EQv6_0AudioProcessorEditor::updateGainDistoState()
{
    const auto* sat = apvts.getRawParameterValue ("Sat");

    if (sat == nullptr)
        return;

    const float v = sat->load();
    constexpr int gainDistoIndex = 10;

    if (widgets.size() <= gainDistoIndex)
        return;

    auto* knob = dynamic_cast<SliderKnob*> (widgets[gainDistoIndex]);

    if (knob == nullptr)
        return;

    const bool enabled = v >= 0.5f;
    knob->slider.setEnabled (enabled);
    knob->slider.setAlpha (enabled ? 1.0f : 0.6f);
}

//==============================================================================
Tarvik_Ambrivel_EQv6_0AudioProcessorEditor::ParamSnapshot Tarvik_Ambrivel_EQv6_0AudioProcessorEditor::captureParams()
{
    ParamSnapshot snapshot;

    for (const auto& [id, field] : snapshotFields)
        if (const auto* value = apvts.getRawParameterValue (id))
            snapshot.*field = value->load();

    snapshot.valid = true;
    return snapshot;
}

void Tarvik_Ambrivel_EQv6_0AudioProcessorEditor::applyParams (const ParamSnapshot& snapshot)
{
    if (! snapshot.valid)
        return;

    // No gesture around the writes: the caller has opened the undo transaction.
    for (const auto& [id, field] : snapshotFields)
        if (auto* param = apvts.getParameter (id))
            param->setValueNotifyingHost (param->convertTo0to1 (snapshot.*field));
}

void Tarvik_Ambrivel_EQv6_0AudioProcessorEditor::recordParameterChanges()
{
    // The state copies moved values into its tree, and so into the undo
    // transaction open now, only on its timer; this does it at once.
    apvts.copyState();
}

void Tarvik_Ambrivel_EQv6_0AudioProcessorEditor::slotAClicked()
{
    processorRef.applyPendingRestore();
    // Moves not yet recorded belong to the step open before the click, and
    // the switch is a step of its own at once: left to the state's timer, a
    // gesture, slot click or undo made before it runs would find the switch
    // in the wrong step.
    recordParameterChanges();
    // The live values belong to the slot that was active until now.
    (currentSlot == 0 ? slotA : slotB) = captureParams();
    currentSlot = 0;
    processorRef.undoManager.beginNewTransaction();
    applyParams (slotA);
    recordParameterChanges();
}

void Tarvik_Ambrivel_EQv6_0AudioProcessorEditor::slotBClicked()
{
    processorRef.applyPendingRestore();
    recordParameterChanges();
    (currentSlot == 0 ? slotA : slotB) = captureParams();
    currentSlot = 1;
    processorRef.undoManager.beginNewTransaction();
    applyParams (slotB);
    recordParameterChanges();
}

void Tarvik_Ambrivel_EQv6_0AudioProcessorEditor::undoClicked()
{
    processorRef.applyPendingRestore();
    processorRef.undoManager.undo();
}

void Tarvik_Ambrivel_EQv6_0AudioProcessorEditor::redoClicked()
{
    processorRef.applyPendingRestore();
    processorRef.undoManager.redo();
}
