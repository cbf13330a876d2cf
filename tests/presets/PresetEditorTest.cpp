// The editor's preset button in a real window: the menu and its results, and
// saving through the real modal dialogs.

#include "TestSupport.h"
#include "HostedEditor.h"

#include "Tarvik_Ambrivel_EQv6_0PluginEditor.h"
#include "Tarvik_Ambrivel_EQv6_0PluginProcessor.h"

using namespace presets_test;

namespace
{
using Editor = Tarvik_Ambrivel_EQv6_0AudioProcessorEditor;
using Processor = Tarvik_Ambrivel_EQv6_0AudioProcessor;

juce::Component* topModal()
{
    auto* manager = juce::ModalComponentManager::getInstance();
    return manager->getNumModalComponents() > 0 ? manager->getModalComponent (0) : nullptr;
}

juce::AlertWindow* topDialog() { return dynamic_cast<juce::AlertWindow*> (topModal()); }

// The dialog has no getter for its message; its accessible description is "<title>. <message>".
juce::String messageOf (juce::AlertWindow* dialog)
{
    return dialog->getDescription().fromFirstOccurrenceOf (dialog->getName() + ". ", false, false);
}

// A modal component that is not one of our dialogs is the popup menu.
juce::Component* openMenu()
{
    auto* modal = topModal();
    return modal != nullptr && dynamic_cast<juce::AlertWindow*> (modal) == nullptr ? modal : nullptr;
}

juce::TextButton* findButton (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            if (button->getButtonText() == text)
                return button;
    return nullptr;
}

std::vector<std::string> buttonTexts (juce::Component& parent)
{
    std::vector<std::string> texts;
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            texts.push_back (button->getButtonText().toStdString());
    return texts;
}

float value (Processor& p, const char* id) { return p.apvts.getRawParameterValue (id)->load(); }

void setValue (Processor& p, const char* id, float v)
{
    auto* parameter = p.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (v));
}

class PresetEditorTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        processor = std::make_unique<Processor>();
        openEditor();
    }

    void TearDown() override
    {
        // Close whatever is still open; each dialog deletes itself in its callback.
        for (int i = 0; i < 10 && topModal() != nullptr; ++i)
        {
            topModal()->exitModalState (0);
            pumpMessages (20);
        }

        editor.reset();
        processor.reset();
        pumpMessages (20);
        TempHomeTest::TearDown();
    }

    void openEditor()
    {
        editor = gui_test::openEditor<Editor> (*processor);
        ASSERT_NE (editor, nullptr);
        editor->setTopLeftPosition (100, 100);
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
    }

    juce::TextButton& presetButton()
    {
        for (auto* child : editor->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                if (button->getButtonText().startsWith ("Preset: "))
                    return *button;

        throw std::runtime_error ("no preset button");
    }

    juce::String buttonText() { return presetButton().getButtonText(); }

    // The button handles the change into the down state; release it again as a click would.
    // No message loop runs here: with several test processes on one X server, keyboard focus
    // may sit in another process's window, and an open menu that sees that on its timer
    // closes itself. Tests answer the menu before the loop runs again.
    void press()
    {
        presetButton().setState (juce::Button::buttonDown);
        presetButton().setState (juce::Button::buttonNormal);
    }

    // Opens the menu and answers it with itemID (0: closed without a choice).
    void choose (int itemID)
    {
        press();
        auto* menu = openMenu();
        ASSERT_NE (menu, nullptr);
        const juce::Component::SafePointer<juce::Component> gone (menu);
        menu->exitModalState (itemID);
        ASSERT_TRUE (pumpUntil ([&gone] { return gone == nullptr; }));
        pumpMessages (10);
    }

    juce::AlertWindow* waitForDialog (const juce::String& title)
    {
        pumpUntil ([&] { return topDialog() != nullptr && topDialog()->getName() == title; });
        auto* dialog = topDialog();
        return dialog != nullptr && dialog->getName() == title ? dialog : nullptr;
    }

    juce::AlertWindow* openSavePrompt()
    {
        choose (998);
        return waitForDialog ("Save Preset");
    }

    // Presses a dialog's button by its text and waits until the dialog has deleted itself.
    static void click (juce::AlertWindow* dialog, const juce::String& text)
    {
        ASSERT_NE (dialog, nullptr);
        auto* button = findButton (*dialog, text);
        ASSERT_NE (button, nullptr) << text;
        const juce::Component::SafePointer<juce::Component> gone (dialog);
        button->triggerClick();
        ASSERT_TRUE (pumpUntil ([&gone] { return gone == nullptr; })) << text;
        pumpMessages (20);
    }

    static void key (juce::AlertWindow* dialog, int keyCode)
    {
        ASSERT_NE (dialog, nullptr);
        const juce::Component::SafePointer<juce::Component> gone (dialog);
        static_cast<juce::Component*> (dialog)->keyPressed (juce::KeyPress (keyCode));
        ASSERT_TRUE (pumpUntil ([&gone] { return gone == nullptr; }));
        pumpMessages (20);
    }

    void saveAs (const juce::String& typed, const juce::String& buttonToPress = "OK")
    {
        auto* prompt = openSavePrompt();
        ASSERT_NE (prompt, nullptr);
        prompt->getTextEditor ("name")->setText (typed);
        click (prompt, buttonToPress);
    }

    juce::File preset (const juce::String& name) const { return presetsFolder().getChildFile (name + ".xml"); }

    std::unique_ptr<Processor> processor;
    gui_test::HostedEditor<Editor> editor;
};
} // namespace

TEST_F (PresetEditorTest, PressOpensTheMenuAndASecondPressClosesIt)
{
    EXPECT_EQ (buttonText(), "Preset: Default Setting");

    presetButton().setState (juce::Button::buttonOver); // hover does nothing
    presetButton().setState (juce::Button::buttonNormal);
    pumpMessages (10);
    EXPECT_EQ (topModal(), nullptr);

    press();
    auto* menu = openMenu();
    ASSERT_NE (menu, nullptr);

    // Centred on the 150-pixel button and 160 wide, just below it.
    const auto button = presetButton().getScreenBounds();
    EXPECT_EQ (menu->getScreenX(), button.getX() - 5);
    EXPECT_GE (menu->getWidth(), 160);
    EXPECT_GE (menu->getScreenY(), button.getBottom());

    setValue (*processor, "Volume", 4.0f);
    press();
    ASSERT_TRUE (pumpUntil ([] { return topModal() == nullptr; }));
    EXPECT_EQ (value (*processor, "Volume"), 4.0f);
    EXPECT_EQ (buttonText(), "Preset: Default Setting");

    // Closed, so the next press opens it again; a close without a choice also counts.
    choose (0);
    EXPECT_EQ (topModal(), nullptr);
    press();
    EXPECT_NE (openMenu(), nullptr);
}

TEST_F (PresetEditorTest, ChoosingPresetsAndTheDefaultSetting)
{
    const auto folder = presetsFolder();
    writeText (folder.getChildFile ("Bright.xml"), "<AmbrivelPreset Volume=\"3\" Input=\"-2\"/>");
    writeText (folder.getChildFile ("abcdefghijklmnopqrstuvwxyz12.xml"), "<ambrivelpreset Volume=\"1\"/>");
    writeText (folder.getChildFile ("abcdefghijklmnopqrstuvwxyz123.xml"), "<AmbrivelPreset Volume=\"2\"/>");
    writeText (folder.getChildFile ("Foreign.xml"), "<OtherPreset Volume=\"9\"/>");
    // Listed as: abc...12, abc...123, Bright, Foreign.

    choose (4);
    EXPECT_EQ (buttonText(), "Preset: Bright");
    EXPECT_EQ (value (*processor, "Volume"), 3.0f);
    EXPECT_EQ (value (*processor, "Input"), -2.0f);
    EXPECT_EQ (value (*processor, "FCross"), 200.0f); // absent attribute: fallback

    choose (5); // foreign root tag: nothing changes
    EXPECT_EQ (buttonText(), "Preset: Bright");
    EXPECT_EQ (value (*processor, "Volume"), 3.0f);

    choose (2);
    EXPECT_EQ (buttonText(), "Preset: abcdefghijklmnopqrstuvwxyz12");
    EXPECT_EQ (value (*processor, "Volume"), 1.0f);

    choose (3);
    EXPECT_EQ (buttonText(), "Preset: abcdefghijklmnopqrstuvwxyz12...");
    EXPECT_EQ (value (*processor, "Volume"), 2.0f);

    choose (1);
    EXPECT_EQ (buttonText(), "Preset: Default Setting");
    EXPECT_EQ (value (*processor, "Volume"), 0.0f);
    EXPECT_EQ (value (*processor, "FCross"), 100.0f);
    EXPECT_EQ (value (*processor, "Sat"), 1.0f);

    choose (997); // no such file in the list
    choose (21);
    EXPECT_EQ (buttonText(), "Preset: Default Setting");
}

TEST_F (PresetEditorTest, AFileGoneWhileTheMenuShowsChangesNothing)
{
    const auto file = writeText (presetsFolder().getChildFile ("Bright.xml"), "<AmbrivelPreset Volume=\"3\"/>");
    press();
    auto* menu = openMenu();
    ASSERT_NE (menu, nullptr);
    file.deleteFile();
    menu->exitModalState (2);
    pumpUntil ([] { return topModal() == nullptr; });
    pumpMessages (10);

    EXPECT_EQ (buttonText(), "Preset: Default Setting");
    EXPECT_EQ (value (*processor, "Volume"), 0.0f);
}

TEST_F (PresetEditorTest, AResultAfterTheEditorHasGoneChangesNothing)
{
    writeText (presetsFolder().getChildFile ("Bright.xml"), "<AmbrivelPreset Volume=\"3\"/>");
    press();
    auto* menu = openMenu();
    ASSERT_NE (menu, nullptr);

    editor.reset();
    menu->exitModalState (2);
    ASSERT_TRUE (pumpUntil ([] { return topModal() == nullptr; }));
    pumpMessages (20);
    EXPECT_EQ (value (*processor, "Volume"), 0.0f);

    // A save prompt whose editor has gone writes nothing either.
    openEditor();
    auto* prompt = openSavePrompt();
    ASSERT_NE (prompt, nullptr);
    prompt->getTextEditor ("name")->setText ("Orphan");
    editor.reset();
    click (prompt, "OK");
    EXPECT_FALSE (preset ("Orphan").exists());
    EXPECT_EQ (topModal(), nullptr);
}

TEST_F (PresetEditorTest, OpenPresetFolderCreatesItAndHandsItToThePlatform)
{
    ASSERT_FALSE (presetsFolder().exists());
    choose (999);
    EXPECT_TRUE (presetsFolder().isDirectory());
    ASSERT_TRUE (pumpUntil ([this] { return openedLog().loadFileAsString().endsWith ("\n"); }, 5000));
    EXPECT_EQ (openedLog().loadFileAsString().trim(), presetsFolder().getFullPathName());
}

TEST_F (PresetEditorTest, SavePromptAndItsAnswers)
{
    auto* prompt = openSavePrompt();
    ASSERT_NE (prompt, nullptr);
    EXPECT_EQ (messageOf (prompt), "Nombre del preset:");
    EXPECT_EQ (prompt->getAlertType(), juce::MessageBoxIconType::NoIcon);
    EXPECT_EQ (prompt->getTextEditorContents ("name"), ""); // empty for "Default Setting"
    EXPECT_EQ (buttonTexts (*prompt), (std::vector<std::string> { "OK", "Cancel" }));
    EXPECT_TRUE (findButton (*prompt, "OK")->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (findButton (*prompt, "Cancel")->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (prompt->getTextEditor ("name")->getPasswordCharacter(), 0);

    // A window of its own, centred on the editor, modal.
    EXPECT_EQ (prompt->getParentComponent(), nullptr);
    EXPECT_TRUE (prompt->isOnDesktop());
    EXPECT_TRUE (prompt->isCurrentlyModal());
    EXPECT_LE (prompt->getScreenBounds().getCentre().getDistanceFrom (editor->getScreenBounds().getCentre()), 1);

    // Cancel, escape, an empty and a blank name: nothing is saved and nothing is shown.
    prompt->getTextEditor ("name")->setText ("Bright");
    click (prompt, "Cancel");
    auto* escaped = openSavePrompt();
    ASSERT_NE (escaped, nullptr);
    escaped->getTextEditor ("name")->setText ("Bright");
    key (escaped, juce::KeyPress::escapeKey);
    saveAs ("");
    saveAs ("  \t ");

    EXPECT_EQ (topModal(), nullptr);
    EXPECT_FALSE (home.getChildFile (".config").exists());
    EXPECT_EQ (buttonText(), "Preset: Default Setting");

    // Blanks around the name are dropped; the first save creates the folder.
    saveAs ("  Bright  ");
    EXPECT_EQ (topModal(), nullptr);
    EXPECT_TRUE (preset ("Bright").existsAsFile());
    EXPECT_EQ (buttonText(), "Preset: Bright");

    // The prompt now starts from the current preset's name; return means OK.
    prompt = openSavePrompt();
    ASSERT_NE (prompt, nullptr);
    EXPECT_EQ (prompt->getTextEditorContents ("name"), "Bright");
    prompt->getTextEditor ("name")->setText ("Via return");
    key (prompt, juce::KeyPress::returnKey);
    EXPECT_TRUE (preset ("Via return").existsAsFile());

    // A long name is saved whole and cut on the button only.
    saveAs ("A name that is much longer than twenty-eight");
    EXPECT_TRUE (preset ("A name that is much longer than twenty-eight").existsAsFile());
    EXPECT_EQ (buttonText(), "Preset: A name that is much longer t...");
}

TEST_F (PresetEditorTest, TheReservedNameIsRefusedAndThePromptReturns)
{
    for (const auto& current : { juce::String ("Default Setting"), juce::String ("Bright") })
    {
        if (current != "Default Setting")
            saveAs (current);

        auto* prompt = openSavePrompt();
        ASSERT_NE (prompt, nullptr);
        prompt->getTextEditor ("name")->setText (" Default Setting ");
        click (prompt, "OK");

        auto* alert = waitForDialog ("Name reserved");
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (messageOf (alert), "\"Default Setting\" is a reserved name.\nPlease choose a different name.");
        EXPECT_EQ (alert->getAlertType(), juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ (buttonTexts (*alert), (std::vector<std::string> { "OK" }));
        EXPECT_FALSE (preset ("Default Setting").exists());

        click (alert, "OK");
        auto* again = waitForDialog ("Save Preset");
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (again->getTextEditorContents ("name"), current == "Default Setting" ? juce::String() : current);
        click (again, "Cancel");
    }

    // Escape closes the alert too, and the prompt still comes back.
    saveAs ("Default Setting");
    key (waitForDialog ("Name reserved"), juce::KeyPress::escapeKey);
    EXPECT_NE (waitForDialog ("Save Preset"), nullptr);
    click (topDialog(), "Cancel");

    saveAs ("default setting"); // other case: an ordinary name
    EXPECT_TRUE (preset ("default setting").existsAsFile());
    EXPECT_EQ (buttonText(), "Preset: default setting");
}

TEST_F (PresetEditorTest, AnExistingPresetIsReplacedOnlyAfterYes)
{
    const auto old = writeText (preset ("Bright"), "<AmbrivelPreset Volume=\"3\"/>");
    setValue (*processor, "Volume", -6.0f);

    for (const bool useEscape : { false, true })
    {
        saveAs ("Bright");
        auto* question = waitForDialog ("Name already in use");
        ASSERT_NE (question, nullptr);
        EXPECT_EQ (messageOf (question), "\"Bright\" already exists.\nDo you want to overwrite it?");
        EXPECT_EQ (question->getAlertType(), juce::MessageBoxIconType::QuestionIcon);
        EXPECT_EQ (buttonTexts (*question), (std::vector<std::string> { "Yes", "Cancel" }));

        if (useEscape)
            key (question, juce::KeyPress::escapeKey);
        else
            click (question, "Cancel");

        // Declined: the prompt returns, starting from the current preset, not the typed name.
        auto* prompt = waitForDialog ("Save Preset");
        ASSERT_NE (prompt, nullptr);
        EXPECT_EQ (prompt->getTextEditorContents ("name"), "");
        click (prompt, "Cancel");
        EXPECT_EQ (old.loadFileAsString(), "<AmbrivelPreset Volume=\"3\"/>");
        EXPECT_EQ (buttonText(), "Preset: Default Setting");
    }

    saveAs ("Bright");
    click (waitForDialog ("Name already in use"), "Yes");
    EXPECT_EQ (topModal(), nullptr);
    EXPECT_EQ (juce::parseXML (old)->getStringAttribute ("Volume"), "-6.0");
    EXPECT_EQ (buttonText(), "Preset: Bright");

    // A folder of that name is not an existing preset: no question, and the write fails quietly.
    writeText (presetsFolder().getChildFile ("Dir.xml/inside.txt"), "x");
    saveAs ("Dir");
    EXPECT_EQ (topModal(), nullptr);
    EXPECT_TRUE (presetsFolder().getChildFile ("Dir.xml").isDirectory());
    EXPECT_EQ (buttonText(), "Preset: Bright");
}

TEST_F (PresetEditorTest, NamesThatLeaveTheFolderAreNotWritten)
{
    presetsFolder().getChildFile ("sub").createDirectory(); // refused even though it exists
    writeText (home.getChildFile ("taken.xml"), "keep");

    // Relative climbs, a sub-folder, and absolute paths (one of them an existing file).
    for (const auto& name : juce::StringArray { "../escape", "../../../../taken", "sub/inner",
                                                home.getChildFile ("absolute").getFullPathName(),
                                                home.getChildFile ("taken").getFullPathName() })
    {
        saveAs (name);
        EXPECT_EQ (topModal(), nullptr) << name; // no question, no message
    }

    EXPECT_EQ (buttonText(), "Preset: Default Setting");
    EXPECT_EQ (home.getChildFile ("taken.xml").loadFileAsString(), "keep");
    EXPECT_EQ (home.findChildFiles (juce::File::findFiles, true, "*.xml").size(), 1);
}

TEST_F (PresetEditorTest, SavedPresetLoadsBackThroughTheMenu)
{
    const std::pair<const char*, float> values[] {
        { "LowShelfCutoff", 55.0f }, { "LowShelfGain", -3.5f }, { "LowShelfSlope", 0.7f },
        { "HighShelfCutoff", 12000.0f }, { "HighShelfGain", 4.25f }, { "HighShelfSlope", 2.2f },
        { "Bypass", 1.0f }, { "Volume", -7.0f }, { "Input", 2.5f }, { "Mono", 1.0f }, { "GainDisto", 6.3f },
        { "StereoWidth", 0.3f }, { "FCross", 750.0f }, { "overSampling", 1.0f }, { "Sat", 0.0f } };

    for (const auto& [id, v] : values)
        setValue (*processor, id, v);

    std::map<std::string, float> saved;
    for (const auto& [id, v] : values)
        saved[id] = value (*processor, id);

    saveAs ("Round trip");
    choose (1);
    EXPECT_EQ (value (*processor, "Volume"), 0.0f);

    choose (2);
    EXPECT_EQ (buttonText(), "Preset: Round trip");
    for (const auto& [id, v] : saved) // log-mapped ones go through ln and pow again
        EXPECT_NEAR (value (*processor, id.c_str()), v, std::abs (v) * 2.0e-6f) << id;
}
