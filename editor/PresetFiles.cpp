#include "PresetFiles.h"

#include "SafeXml.h"

#include <algorithm>
#include <cmath>

namespace PresetFiles
{
const std::array<Field, 15> fields { {
    { "LowShelfCutoff",  200.0f },
    { "LowShelfGain",    0.0f },
    { "LowShelfSlope",   1.0f },
    { "HighShelfCutoff", 8000.0f },
    { "HighShelfGain",   0.0f },
    { "HighShelfSlope",  1.0f },
    { "Bypass",          0.0f },
    { "Volume",          0.0f },
    { "Input",           0.0f },
    { "Mono",            0.0f },
    { "GainDisto",       0.0f },
    { "StereoWidth",     1.0f },
    { "FCross",          200.0f },
    { "overSampling",    0.0f },
    { "Sat",             0.0f },
} };

juce::File getPresetsDirectory()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
               .getChildFile ("Brenmoor")
               .getChildFile ("Ambrivel")
               .getChildFile ("Presets");
}

bool comesBefore (const juce::File& a, const juce::File& b)
{
    const auto upperA = a.getFullPathName().toUpperCase();
    const auto upperB = b.getFullPathName().toUpperCase();
    auto pa = upperA.getCharPointer();
    auto pb = upperB.getCharPointer();

    for (;;)
    {
        // The terminating zero sorts a prefix before the longer path.
        const auto ca = (juce::uint32) pa.getAndAdvance();
        const auto cb = (juce::uint32) pb.getAndAdvance();

        if (ca != cb)
            return ca < cb;

        if (ca == 0)
            return false;
    }
}

juce::Array<juce::File> findPresetFiles (const juce::File& folder)
{
    if (! folder.isDirectory())
        return {};

    // findFiles without ignoreHiddenFiles: hidden presets are listed too. The
    // pattern is matched ignoring case on every platform.
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.xml");
    std::stable_sort (files.begin(), files.end(), comesBefore);
    return files;
}

juce::PopupMenu buildPresetMenu (const juce::Array<juce::File>& sortedFiles,
                                 const juce::String& currentPresetName)
{
    juce::PopupMenu menu;
    menu.addItem (defaultSettingItem, defaultSettingName, true,
                  currentPresetName == defaultSettingName);
    menu.addSeparator();

    const auto listed = juce::jmin (maxListedPresets, sortedFiles.size());

    for (int i = 0; i < listed; ++i)
    {
        const auto name = sortedFiles.getReference (i).getFileNameWithoutExtension();
        menu.addItem (firstPresetItem + i, name, true, name == currentPresetName);
    }

    menu.addSeparator();
    menu.addItem (saveAsItem, "Save As...", true, false);
    menu.addItem (openFolderItem, "Open Preset Folder", true, false);
    return menu;
}

int menuWidthFor (juce::Rectangle<int> buttonScreenBounds)
{
    return juce::jmax (160, buttonScreenBounds.getWidth());
}

juce::Rectangle<int> menuTargetArea (juce::Rectangle<int> buttonScreenBounds)
{
    const auto width = menuWidthFor (buttonScreenBounds);
    return { buttonScreenBounds.getX() + buttonScreenBounds.getWidth() / 2 - width / 2,
             buttonScreenBounds.getY(),
             width,
             buttonScreenBounds.getHeight() };
}

void applyDefaults (juce::AudioProcessorValueTreeState& state)
{
    for (const auto& field : fields)
        if (auto* parameter = state.getParameter (field.id))
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
}

bool loadPresetFile (const juce::File& file, juce::AudioProcessorValueTreeState& state)
{
    // A file above the size limit is refused without reading it all; as it
    // may grow after its size is taken, at most one byte more than the limit
    // is read (SafeXml.h).
    if (! file.existsAsFile() || file.getSize() > SafeXml::maxDocumentBytes)
        return false;

    juce::FileInputStream in (file);
    juce::MemoryBlock bytes;
    if (! in.openedOk()
        || in.readIntoMemoryBlock (bytes, SafeXml::maxDocumentBytes + 1) > (size_t) SafeXml::maxDocumentBytes)
        return false;

    // Decoded as File::loadFileAsString does (the reader, given the file,
    // would take its bytes for UTF-8 unchecked): a byte-order mark picks
    // UTF-16 or is dropped, bytes the framework's UTF-8 check passes are kept
    // as they are, any others are read as Windows-1252. That check passes
    // some bytes that are not well-formed UTF-8 (JUCE 8's passes a Windows-1252
    // 'é' with the two bytes after it), so the text's own bytes are checked
    // again; text the reader cannot take safely is refused like text that is
    // not XML (SafeXml.h).
    const auto text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
    if (! SafeXml::isSafeToParse (text))
        return false;

    const auto root = juce::XmlDocument (text).getDocumentElement();

    if (root == nullptr || ! root->getTagName().equalsIgnoreCase (rootTag))
        return false;

    // These attributes are the only text read as a number: one the number
    // reader cannot take (SafeXml.h) refuses the file before any is applied.
    for (const auto& field : fields)
        if (SafeXml::hasLongExponent (root->getStringAttribute (field.id).getCharPointer()))
            return false;

    for (const auto& field : fields)
    {
        // Text that is no number reads as 0; convertTo0to1 snaps and clamps.
        // "nan" is a number to the framework's parser, but NaN passes the
        // clamping: it reads as 0 too.
        auto value = (float) root->getDoubleAttribute (field.id, (double) field.valueWhenAbsent);
        if (std::isnan (value))
            value = 0.0f;

        if (auto* parameter = state.getParameter (field.id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    return true;
}

std::unique_ptr<juce::XmlElement> createPresetXml (const juce::AudioProcessorValueTreeState& state)
{
    auto xml = std::make_unique<juce::XmlElement> (rootTag);

    for (const auto& field : fields)
        if (auto* value = state.getRawParameterValue (field.id))
            xml->setAttribute (juce::Identifier (field.id), (double) value->load());

    return xml;
}

juce::File presetFileFor (const juce::File& folder, const juce::String& name)
{
    const auto fileName = name + fileExtension;
    const auto target = folder.getChildFile (fileName);

    // getChildFile follows "..", separators and absolute paths; a preset name
    // may only ever name a file of its own folder.
    if (target.getParentDirectory() != folder || target.getFileName() != fileName)
        return {};

    return target;
}

bool writePresetFile (const juce::File& folder, const juce::String& name,
                      const juce::AudioProcessorValueTreeState& state)
{
    const auto target = presetFileFor (folder, name);

    if (target == juce::File())
        return false;

    if (! folder.isDirectory())
        folder.createDirectory(); // a failure shows up as a failed write below

    // The default format: declaration, CR LF, lines wrapped after 60
    // characters. Written to a temporary file first, then moved over target.
    return createPresetXml (state)->writeTo (target, juce::XmlElement::TextFormat());
}

juce::String buttonTextFor (const juce::String& presetName)
{
    const auto shown = presetName.length() <= maxShownNameLength
                           ? presetName
                           : presetName.substring (0, maxShownNameLength) + "...";
    return "Preset: " + shown;
}
}
