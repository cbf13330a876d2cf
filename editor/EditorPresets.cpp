// The editor's preset button: the preset menu with its results, and saving
// with the name prompt, the reserved-name alert and the overwrite question.
// File handling lives in PresetFiles.

#include "Tarvik_Ambrivel_EQv6_0PluginEditor.h"

#include "PresetFiles.h"
#include "Tarvik_Ambrivel_EQv6_0PluginProcessor.h"

using Editor = Tarvik_Ambrivel_EQv6_0AudioProcessorEditor;

namespace
{
// Dialogs are free-standing windows, centred on the editor and deleted by
// their own result callback, never by the modal manager.
void showDialog (juce::AlertWindow* dialog, juce::Component& editor, std::function<void (int)> onResult)
{
    // The dialog's size comes from the buttons and editors added before this call, so it is
    // centred at its final size.
    dialog->centreAroundComponent (&editor, dialog->getWidth(), dialog->getHeight());
    // The callback gets the return value of the button pressed (the 1 or 0 given to addButton).
    // The last argument, false, is what leaves deletion to the callback.
    dialog->enterModalState (true, juce::ModalCallbackFunction::create (std::move (onResult)), false);
}

// This returns null once the editor has been deleted, and also when the reference holds some other
// component.
Editor* editorFrom (const juce::WeakReference<juce::Component>& ref)
{
    return dynamic_cast<Editor*> (ref.get());
}
}

// presetMenuOpen tracks whether a menu from this button is showing. The menu's result callback
// clears it too, so a menu dismissed by clicking elsewhere does not leave it set.
void Editor::handlePresetButtonStateChange()
{
    // The menu opens on the press itself, not on the click.
    if (presetButton.getState() != juce::Button::buttonDown)
        return;

    // A second press while the menu is open closes it instead of opening a new one.
    if (presetMenuOpen)
    {
        juce::PopupMenu::dismissAllActiveMenus();
        presetMenuOpen = false;
        return;
    }

    presetMenuOpen = true;
    showPresetMenu();
}

juce::File Editor::getPresetsDirectory()
{
    return PresetFiles::getPresetsDirectory();
}

void Editor::updatePresetButton (const juce::String& name)
{
    // The stored name fills the save prompt and is handed to buildPresetMenu on the next open.
    currentPresetName = name;
    presetButton.setButtonText (PresetFiles::buttonTextFor (name));
}

void Editor::showPresetMenu()
{
    // The result works on the list as it was when the menu opened, including
    // files beyond the twentieth.
    const auto files = PresetFiles::findPresetFiles (getPresetsDirectory());
    auto menu = PresetFiles::buildPresetMenu (files, currentPresetName);

    // withMinimumWidth makes the menu at least as wide as the target area.
    const auto area = PresetFiles::menuTargetArea (presetButton.getScreenBounds());
    const auto options = juce::PopupMenu::Options()
                             .withTargetScreenArea (area)
                             .withMinimumWidth (area.getWidth());

    // The menu callback runs asynchronously, possibly after the editor has closed, so it goes
    // through a SafePointer and returns if the editor is gone.
    juce::Component::SafePointer<Editor> safeThis (this);

    menu.showMenuAsync (options, [safeThis, files] (int result)
    {
        auto* editor = safeThis.getComponent();

        if (editor == nullptr)
            return;

        editor->presetMenuOpen = false;
        // This runs for every result, including 0 when the menu is dismissed without a choice.
        editor->processorRef.applyPendingRestore();

        if (result == PresetFiles::defaultSettingItem)
        {
            PresetFiles::applyDefaults (editor->apvts);
            editor->updatePresetButton (PresetFiles::defaultSettingName);
        }
        else if (result >= PresetFiles::firstPresetItem && result < PresetFiles::saveAsItem)
        {
            // For example, result firstPresetItem + 2 loads files[2]. The size check skips ids in
            // the preset range that have no file. The button is renamed only if loading succeeds.
            const auto index = result - PresetFiles::firstPresetItem;

            if (index < files.size() && PresetFiles::loadPresetFile (files.getReference (index), editor->apvts))
                editor->updatePresetButton (files.getReference (index).getFileNameWithoutExtension());
        }
        else if (result == PresetFiles::saveAsItem)
        {
            editor->savePreset();
        }
        else if (result == PresetFiles::openFolderItem)
        {
            // A missing folder is created first. The second exists check skips opening the folder
            // when creation failed.
            const auto folder = editor->getPresetsDirectory();

            if (! folder.exists())
                folder.createDirectory();

            if (folder.exists())
                juce::Process::openDocument (folder.getFullPathName(), {});
        }
    });
}

void Editor::savePreset()
{
    // The prompt is shown again after a reserved name or a declined overwrite, so the user loops
    // here until a name is saved or Cancel is pressed.
    auto* prompt = new juce::AlertWindow ("Save Preset", "Nombre del preset:",
                                          juce::MessageBoxIconType::NoIcon, nullptr);
    // The reserved default name is never offered as a suggestion; the field starts empty instead.
    prompt->addTextEditor ("name",
                           currentPresetName == PresetFiles::defaultSettingName ? juce::String() : currentPresetName,
                           {}, false);
    prompt->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    prompt->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The editor may be closed while a dialog waits, so each callback checks this weak reference
    // before touching it.
    const juce::WeakReference<juce::Component> weakThis (this);

    showDialog (prompt, *this, [weakThis, prompt] (int result)
    {
        // Taking ownership first means every early return below still deletes the prompt.
        std::unique_ptr<juce::AlertWindow> ownedPrompt (prompt);
        auto* editor = editorFrom (weakThis);

        if (editor == nullptr || result == 0)
            return;

        // The text must be read before the prompt is destroyed on the next line. Trimming turns an
        // all-space name into an empty one, which saves nothing.
        const auto name = prompt->getTextEditorContents ("name").trim();
        ownedPrompt.reset();

        if (name.isEmpty())
            return;

        if (name == PresetFiles::defaultSettingName)
        {
            auto* alert = new juce::AlertWindow ("Name reserved",
                                                 "\"" + juce::String (PresetFiles::defaultSettingName)
                                                     + "\" is a reserved name.\nPlease choose a different name.",
                                                 juce::MessageBoxIconType::WarningIcon, nullptr);
            alert->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));

            // After the alert is closed, the prompt opens again so another name can be entered.
            showDialog (alert, *editor, [weakThis, alert] (int)
            {
                delete alert;

                if (auto* e = editorFrom (weakThis))
                    e->savePreset();
            });
            return;
        }

        const auto target = PresetFiles::presetFileFor (editor->getPresetsDirectory(), name);

        // A name that leaves the folder has no target: writePresetFile refuses it
        // quietly, so there is nothing to ask about.
        if (target != juce::File() && target.existsAsFile())
        {
            auto* question = new juce::AlertWindow ("Name already in use",
                                                    "\"" + name + "\" already exists.\nDo you want to overwrite it?",
                                                    juce::MessageBoxIconType::QuestionIcon, nullptr);
            question->addButton ("Yes", 1, juce::KeyPress (juce::KeyPress::returnKey));
            question->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

            // The name is captured by value because the prompt it came from is already deleted.
            showDialog (question, *editor, [weakThis, question, name] (int answer)
            {
                delete question;
                auto* e = editorFrom (weakThis);

                if (e == nullptr)
                    return;

                // Yes overwrites; Cancel reopens the name prompt rather than ending the save.
                if (answer == 1)
                    e->writePresetFile (name);
                else
                    e->savePreset();
            });
            return;
        }

        // A new name, or one with no target file, is written straight away.
        editor->writePresetFile (name);
    });
}

void Editor::writePresetFile (const juce::String& name)
{
    // The button takes the new name only if the write succeeds.
    if (PresetFiles::writePresetFile (getPresetsDirectory(), name, apvts))
        updatePresetButton (name);
}
