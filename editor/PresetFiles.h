#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// Preset files: one XML file per preset in a per-user folder. Everything here
// runs on the message thread and needs no editor, so the editor's preset
// handlers stay thin and the file handling can be tested on its own.
namespace PresetFiles
{
    // One attribute per parameter, in host parameter order. A file without an
    // attribute gets valueWhenAbsent, which is not always the parameter default:
    // older files are read the way they always were.
    struct Field
    {
        const char* id;
        float valueWhenAbsent;
    };

    extern const std::array<Field, 15> fields;

    inline constexpr const char* rootTag = "AmbrivelPreset";
    inline constexpr const char* defaultSettingName = "Default Setting";
    inline constexpr const char* fileExtension = ".xml";
    inline constexpr int maxListedPresets = 20;
    inline constexpr int maxShownNameLength = 28;

    enum MenuItem
    {
        defaultSettingItem = 1,
        firstPresetItem = 2, // presets take IDs 2 to 21
        saveAsItem = 998,
        openFolderItem = 999
    };

    // <user application data>/Brenmoor/Ambrivel/Presets. Creates nothing.
    juce::File getPresetsDirectory();

    // Path order of the preset list: upper-cased code points, a prefix first.
    bool comesBefore (const juce::File& a, const juce::File& b);

    // Every *.xml file (any case, hidden ones too) directly in folder, in path
    // order. A missing folder gives an empty list.
    juce::Array<juce::File> findPresetFiles (const juce::File& folder);

    // "Default Setting", the first twenty presets, "Save As..." and
    // "Open Preset Folder", with the current preset ticked.
    juce::PopupMenu buildPresetMenu (const juce::Array<juce::File>& sortedFiles,
                                     const juce::String& currentPresetName);

    // Screen area the menu is placed against: centred on the button and at
    // least 160 pixels wide.
    juce::Rectangle<int> menuTargetArea (juce::Rectangle<int> buttonScreenBounds);
    int menuWidthFor (juce::Rectangle<int> buttonScreenBounds);

    // Puts every parameter back to its default.
    void applyDefaults (juce::AudioProcessorValueTreeState& state);

    // Reads a preset file into the parameters. False, with nothing changed,
    // when the file is unreadable, larger than SafeXml::maxDocumentBytes, not
    // XML (a root element left open included) or has another root tag.
    bool loadPresetFile (const juce::File& file, juce::AudioProcessorValueTreeState& state);

    // The element written for the current parameter values.
    std::unique_ptr<juce::XmlElement> createPresetXml (const juce::AudioProcessorValueTreeState& state);

    // The file a preset name is saved to, or a default File when the name
    // would place it anywhere but directly inside folder ("../x", "/x", "a/b").
    juce::File presetFileFor (const juce::File& folder, const juce::String& name);

    // Creates the folder if needed and replaces the preset's file with a
    // complete new one. False when nothing was written.
    bool writePresetFile (const juce::File& folder, const juce::String& name,
                          const juce::AudioProcessorValueTreeState& state);

    // "Preset: " and the name, cut to 28 characters and "..." when longer.
    juce::String buttonTextFor (const juce::String& presetName);
}
