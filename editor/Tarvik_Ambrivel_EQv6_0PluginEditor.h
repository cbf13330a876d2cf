#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "AppDesLookAndFeel.h"
#include "FilmstripLookAndFeel.h"
#include "ParamWidgets.h"

#include <functional>
#include <thread>

class Tarvik_Ambrivel_EQv6_0AudioProcessor;

// The plug-in window: a fixed 880 x 310 background with 15 filmstrip widgets,
// the preset button, A/B slots, undo and redo, and two web-link areas in the
// bottom strip.
class Tarvik_Ambrivel_EQv6_0AudioProcessorEditor : public juce::AudioProcessorEditor,
                                                    public juce::AudioProcessorValueTreeState::Listener
{
public:
    // Rounded text button with a thin grey outline and one line of centred text.
    class RoundedButtonLnF : public juce::LookAndFeel_V4
    {
    public:
        ~RoundedButtonLnF() override;

        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&,
                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        float fontHeight = 13.0f;
    };

    // Plain values of the 15 parameters in host index order (0 or 1 for the
    // switches). The defaults are the parameters' defaults.
    struct ParamSnapshot
    {
        float LowShelfCutoff = 140.0f;
        float LowShelfGain = 0.0f;
        float LowShelfSlope = 1.5f;
        float HighShelfCutoff = 6000.0f;
        float HighShelfGain = 0.0f;
        float HighShelfSlope = 1.5f;
        float Bypass = 0.0f;
        float Volume = 0.0f;
        float Input = 0.0f;
        float Mono = 0.0f;
        float GainDisto = 0.0f;
        float StereoWidth = 0.0f;
        float FCross = 100.0f;
        float overSampling = 0.0f;
        float Sat = 1.0f;
        bool valid = false; // set by captureParams; applyParams ignores a snapshot without it
    };

    Tarvik_Ambrivel_EQv6_0AudioProcessorEditor (Tarvik_Ambrivel_EQv6_0AudioProcessor&,
                                                juce::AudioProcessorValueTreeState&);
    ~Tarvik_Ambrivel_EQv6_0AudioProcessorEditor() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    int getControlParameterIndex (juce::Component&) override;

    // Called for "Sat" on whichever thread changed it; only posts the update.
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Enables the GainDisto knob while "Sat" is on, and dims it while off.
    void updateGainDistoState();

    ParamSnapshot captureParams();
    void applyParams (const ParamSnapshot&);

    // Embedded font and pictures, each with its size in bytes.
    static const char* const& notoSansFile;
    static const int notoSansFileSize;
    static const char* const& New_Front_End_Ambrivelv1File;
    static const int New_Front_End_Ambrivelv1FileSize;
    static const char* const& Disto_30_File;
    static const int Disto_30_FileSize;
    static const char* const& KX47_HighFreq_green_80_File;
    static const int KX47_HighFreq_green_80_FileSize;
    static const char* const& KX47_LowFreq_red_80_File;
    static const int KX47_LowFreq_red_80_FileSize;
    static const char* const& KX47_Slope_green_80_File;
    static const int KX47_Slope_green_80_FileSize;
    static const char* const& KX47_Slope_red_80_File;
    static const int KX47_Slope_red_80_FileSize;
    static const char* const& Maschine_slider3File;
    static const int Maschine_slider3FileSize;
    static const char* const& Ovr_Sampling_40_File;
    static const int Ovr_Sampling_40_FileSize;
    static const char* const& Switch_Test4File;
    static const int Switch_Test4FileSize;
    static const char* const& ledMeterStripFile;
    static const int ledMeterStripFileSize;
    static const char* const& knob_66_black2rangeFx__70x70_File;
    static const int knob_66_black2rangeFx__70x70_FileSize;
    static const char* const& knob_66_black2rangeIn__70x70_File;
    static const int knob_66_black2rangeIn__70x70_FileSize;
    static const char* const& knob_66_black2rangeOut__70x70_File;
    static const int knob_66_black2rangeOut__70x70_FileSize;
    static const char* const& knob_66_black2rangeWider__70x70_File;
    static const int knob_66_black2rangeWider__70x70_FileSize;
    static const char* const& switch_toggleFile;
    static const int switch_toggleFileSize;

    // Starts one of the threads that help decode the pictures while the
    // editor is constructed; throws std::system_error when no thread can be
    // started, as std::thread does. Tests replace it to make starting fail.
    using PictureWorkerStarter = std::thread (*) (std::function<void()> work);
    static PictureWorkerStarter startPictureWorker;

    // A plug-in is a guest in the host's process: it starts no more than
    // these few at a time.
    static constexpr int maxPictureWorkers = 3;

private:
    // A/B slots and undo/redo.
    void slotAClicked();
    void slotBClicked();
    void undoClicked();
    void redoClicked();
    void recordParameterChanges();

    // Preset menu, loading and saving (EditorPresets.cpp).
    void handlePresetButtonStateChange();
    juce::File getPresetsDirectory();
    void showPresetMenu();
    void updatePresetButton (const juce::String& name);
    void savePreset();
    void writePresetFile (const juce::String& name);

    Tarvik_Ambrivel_EQv6_0AudioProcessor& processorRef;
    juce::AudioProcessorValueTreeState& apvts;

    juce::TooltipWindow tooltipWindow;

    // Decoding the pictures is most of the cost of a first opening. This puts
    // them into the framework's image cache, decoded by the constructing
    // thread and a few workers at once, before the looks below ask the cache
    // for them. What no worker could take, the constructing thread decodes.
    struct PictureCacheWarmer
    {
        PictureCacheWarmer();
    };
    PictureCacheWarmer pictureCacheWarmer;

    // Every look is declared before the components that use it, so each
    // component is gone before its look.
    AppDesLookAndFeel appDesLook;
    FilmstripLookAndFeel distoLook;
    FilmstripLookAndFeel highFreqGreenLook;
    FilmstripLookAndFeel lowFreqRedLook;
    FilmstripLookAndFeel slopeGreenLook;
    FilmstripLookAndFeel slopeRedLook;
    FilmstripLookAndFeel sliderLook;
    FilmstripLookAndFeel ovrSamplingLook;
    FilmstripLookAndFeel switchTestLook;
    FilmstripLookAndFeel ledMeterLook;
    FilmstripLookAndFeel knobFxLook;
    FilmstripLookAndFeel knobInLook;
    FilmstripLookAndFeel knobOutLook;
    FilmstripLookAndFeel knobWiderLook;
    FilmstripLookAndFeel switchToggleLook;

    juce::OwnedArray<ParamWidget> widgets; // index = host parameter index
    juce::Image background;

    RoundedButtonLnF textButtonLook;
    RoundedButtonLnF symbolButtonLook;

    juce::TextButton presetButton;
    juce::String currentPresetName { "Default Setting" };
    bool presetMenuOpen = false;

    juce::TextButton undoButton;
    juce::TextButton redoButton;
    juce::TextButton slotAButton { "A" };
    juce::TextButton slotBButton { "B" };

    int currentSlot = 0; // 0: slot A, 1: slot B
    ParamSnapshot slotA;
    ParamSnapshot slotB;

    // Carries a "Sat" change from any thread to the message thread. Unlike a
    // callAsync lambda, triggering it allocates nothing, so host automation on
    // the audio thread stays real-time safe; declared last, it is destroyed
    // first, cancelling an update still pending.
    struct SatUpdate : juce::AsyncUpdater
    {
        explicit SatUpdate (Tarvik_Ambrivel_EQv6_0AudioProcessorEditor& e) : editor (e) {}
        ~SatUpdate() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override { editor.updateGainDistoState(); }

        Tarvik_Ambrivel_EQv6_0AudioProcessorEditor& editor;
    };
    SatUpdate satUpdate { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tarvik_Ambrivel_EQv6_0AudioProcessorEditor)
};
