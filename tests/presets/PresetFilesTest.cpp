// Preset folder listing, menu items, loading and writing, without the editor.

#include "TestSupport.h"
#include "TestProcessor.h"

#include "editor/PresetFiles.h"
#include "processor/SafeXml.h"

#include <map>
#include <utility>
#include <vector>

using namespace presets_test;

namespace
{
// One line per menu entry: "id text" plus " [x]" when ticked, "-" for a separator.
std::vector<std::string> describe (const juce::PopupMenu& menu)
{
    // Flattens a menu into strings so a test can compare the whole menu, order included, with one
    // EXPECT_EQ.
    std::vector<std::string> lines;

    // Only top-level items are visited, since the iterator is not asked to search submenus.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
        {
            lines.push_back ("-");
            continue;
        }

        // A disabled item fails the test but is still listed, and its text is printed to show
        // which one.
        EXPECT_TRUE (item.isEnabled) << item.text;
        // For instance, an unticked item with ID 998 and text "Save As..." becomes "998 Save
        // As...".
        lines.push_back (std::to_string (item.itemID) + " " + item.text.toStdString() + (item.isTicked ? " [x]" : ""));
    }

    return lines;
}

// Keeps only the file names so that listings compare without the temporary home path, which
// changes with every test.
std::vector<std::string> names (const juce::Array<juce::File>& files)
{
    std::vector<std::string> result;
    for (const auto& f : files)
        result.push_back (f.getFileName().toStdString());
    return result;
}

using Values = std::map<std::string, float>;

// Snapshots the plain value (not the 0..1 one) of every preset field by ID. A std::map lets two
// snapshots compare with == whatever order they were read in.
Values readValues (juce::AudioProcessorValueTreeState& state)
{
    Values values;
    for (const auto& field : PresetFiles::fields)
        values[field.id] = state.getRawParameterValue (field.id)->load();
    return values;
}

// Takes a value in the parameter's own units and converts it to 0..1 through the parameter's
// range, as setValueNotifyingHost expects. Log-mapped ranges make this round trip inexact by a few
// ulps.
void setValue (juce::AudioProcessorValueTreeState& state, const char* id, float value)
{
    auto* parameter = state.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// The value every parameter should hold after applyDefaults. The written-file test expects the
// same numbers from a freshly built processor.
const Values defaults { { "LowShelfCutoff", 140.0f }, { "LowShelfGain", 0.0f }, { "LowShelfSlope", 1.5f },
                        { "HighShelfCutoff", 6000.0f }, { "HighShelfGain", 0.0f }, { "HighShelfSlope", 1.5f },
                        { "Bypass", 0.0f }, { "Volume", 0.0f }, { "Input", 0.0f }, { "Mono", 0.0f },
                        { "GainDisto", 0.0f }, { "StereoWidth", 0.0f }, { "FCross", 100.0f },
                        { "overSampling", 0.0f }, { "Sat", 1.0f } };

// Values away from every default and every fallback, all within range.
const Values unusual { { "LowShelfCutoff", 55.0f }, { "LowShelfGain", -3.5f }, { "LowShelfSlope", 0.7f },
                       { "HighShelfCutoff", 12000.0f }, { "HighShelfGain", 4.25f }, { "HighShelfSlope", 2.2f },
                       { "Bypass", 1.0f }, { "Volume", -7.0f }, { "Input", 2.5f }, { "Mono", 1.0f },
                       { "GainDisto", 6.3f }, { "StereoWidth", 0.3f }, { "FCross", 750.0f },
                       { "overSampling", 1.0f }, { "Sat", 0.0f } };

// Entries are applied one parameter at a time, in the map's alphabetical order of IDs.
void setValues (juce::AudioProcessorValueTreeState& state, const Values& values)
{
    for (const auto& [id, value] : values)
        setValue (state, id.c_str(), value);
}

// Log-mapped parameters go through ln and pow on the way in; a few ulps apart is the same setting.
void expectValues (const Values& actual, const Values& expected)
{
    // The tolerance scales with the expected value: 12000 Hz allows 0.024, while an expected 0
    // allows nothing, so zeros must match exactly. Only IDs in expected are checked, and at()
    // throws if actual lacks one.
    for (const auto& [id, value] : expected)
        EXPECT_NEAR (actual.at (id), value, std::abs (value) * 2.0e-6f) << id;
}

// Every test gets a fresh temporary home from TempHomeTest and a new processor. The state member
// is declared after processor, so it binds to an already constructed value tree state.
class PresetFilesTest : public TempHomeTest
{
protected:
    TestProcessor processor;
    juce::AudioProcessorValueTreeState& state = processor.apvts;
};
} // namespace

// The path comes from the HOME and XDG_CONFIG_HOME that SetUp sets, and asking for it must not
// create anything, so .config stays absent.
TEST_F (PresetFilesTest, FolderLiesInTheUsersConfigFolderAndIsNotCreated)
{
    EXPECT_EQ (PresetFiles::getPresetsDirectory(), presetsFolder());
    EXPECT_FALSE (home.getChildFile (".config").exists());
}

// Preset fields and processor parameters must agree index by index, so the attribute order in a
// file matches the parameter order.
TEST_F (PresetFilesTest, FieldsFollowTheProcessorsParameterOrder)
{
    const auto& params = processor.getParameters();
    // The sizes are asserted first so that the loop below never indexes past the parameter list.
    ASSERT_EQ ((size_t) params.size(), PresetFiles::fields.size());

    for (size_t i = 0; i < PresetFiles::fields.size(); ++i)
        EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (params[(int) i])->getParameterID(),
                   juce::String (PresetFiles::fields[i].id));
}

TEST_F (PresetFilesTest, ListingTakesXmlFilesInAnyCaseSortedIgnoringCase)
{
    // The folder does not exist yet, so listing must give an empty array rather than an error.
    EXPECT_TRUE (PresetFiles::findPresetFiles (presetsFolder()).isEmpty()); // missing folder

    const auto folder = presetsFolder();
    // Only files ending in .xml, in any case, count. notes.txt, Bright.xml.bak and the
    // extensionless Warm are left out, while .hidden.xml and LOUD.XML are taken.
    for (auto name : { "Warm.xml", "warm2.xml", "Warm pad.xml", "LOUD.XML", "Warm_2.xml", "Warma.xml",
                       ".hidden.xml", "notes.txt", "Bright.xml.bak", "Warm" })
        writeText (folder.getChildFile (name), "<AmbrivelPreset/>");
    // A directory named like a preset, and a preset inside it, must both be skipped: the listing
    // takes files only and does not recurse.
    folder.getChildFile ("Folder.xml").createDirectory();
    writeText (folder.getChildFile ("Folder.xml/Inner.xml"), "<AmbrivelPreset/>");

    // The order follows comesBefore. The leading full stop of .hidden sorts first. "Warm pad"
    // precedes "Warm." because a blank sorts before a full stop. "Warma" precedes "Warm_2" because
    // the upper-cased 'A' sorts before '_'.
    EXPECT_EQ (names (PresetFiles::findPresetFiles (folder)),
               (std::vector<std::string> { ".hidden.xml", "LOUD.XML", "Warm pad.xml", "Warm.xml", "warm2.xml",
                                           "Warma.xml", "Warm_2.xml" }));
}

TEST_F (PresetFilesTest, PathOrderComparesUpperCaseCodePointsPrefixFirst)
{
    const auto folder = presetsFolder();
    // Both files sit in the same folder, so only their names decide the order.
    const auto before = [&] (const char* a, const char* b)
    { return PresetFiles::comesBefore (folder.getChildFile (a), folder.getChildFile (b)); };

    EXPECT_TRUE (before ("Warm pad.xml", "Warm.xml"));   // blank before full stop
    EXPECT_TRUE (before ("Warm.xml", "warm2.xml"));      // full stop before digit, case ignored
    EXPECT_TRUE (before ("Warma.xml", "Warm_2.xml"));    // A before low line once upper-cased
    EXPECT_TRUE (before ("Ab", "Abc"));                  // a prefix first
    EXPECT_FALSE (before ("Abc", "Ab"));
    EXPECT_FALSE (before ("abc", "ABC"));                // equal ignoring case: neither first
    EXPECT_FALSE (before ("ABC", "abc"));
    EXPECT_TRUE (before ("Z", "\xc3\xa9t\xc3\xa9"));     // beyond ASCII by code point: é after Z
}

// With no presets the menu is the default entry, one separator and the two fixed actions. The tick
// needs the exact case, so "default setting" leaves the default entry unticked.
TEST_F (PresetFilesTest, MenuWithoutPresetsHasOneSeparator)
{
    EXPECT_EQ (describe (PresetFiles::buildPresetMenu ({}, "Default Setting")),
               (std::vector<std::string> { "1 Default Setting [x]", "-", "998 Save As...", "999 Open Preset Folder" }));
    EXPECT_EQ (describe (PresetFiles::buildPresetMenu ({}, "default setting")),
               (std::vector<std::string> { "1 Default Setting", "-", "998 Save As...", "999 Open Preset Folder" }));
}

// Of 25 presets only the first 20 are listed, the n-th with ID n + 1, placed between two
// separators.
TEST_F (PresetFilesTest, MenuListsTheFirstTwentyPresetsAndTicksTheCurrentOne)
{
    juce::Array<juce::File> files;
    for (int i = 1; i <= 25; ++i)
        files.add (presetsFolder().getChildFile (juce::String::formatted ("P%02d.xml", i)));
    // The fourth file takes the default's name, so with "Default Setting" current, both the
    // default entry and that preset (ID 5) are ticked.
    files.set (3, presetsFolder().getChildFile ("Default Setting.xml"));

    std::vector<std::string> expected { "1 Default Setting [x]", "-" };
    for (int i = 1; i <= 20; ++i)
        expected.push_back (std::to_string (i + 1) + " "
                            + (i == 4 ? "Default Setting [x]" : juce::String::formatted ("P%02d", i).toStdString()));
    // The fixed actions keep IDs 998 and 999 whatever the preset count.
    expected.insert (expected.end(), { "-", "998 Save As...", "999 Open Preset Folder" });
    EXPECT_EQ (describe (PresetFiles::buildPresetMenu (files, "Default Setting")), expected);

    const auto ticked = describe (PresetFiles::buildPresetMenu (files, "P20"));
    EXPECT_EQ (ticked[0], "1 Default Setting");
    // P20 is the last preset listed. Entry 0 is the default and entry 1 the separator, so P20 sits
    // at index 21 with ID 21.
    EXPECT_EQ (ticked[21], "21 P20 [x]");
    EXPECT_EQ (std::count_if (ticked.begin(), ticked.end(), [] (auto& s) { return s.find ("[x]") != std::string::npos; }), 1);
    // P21 is the 21st file and is not listed, so naming it current ticks nothing, exactly as an
    // unknown name does.
    EXPECT_EQ (describe (PresetFiles::buildPresetMenu (files, "P21")), describe (PresetFiles::buildPresetMenu (files, "nothing")));
}

// The area keeps the button's y and height, and a button narrower than 160 gets width 160 centred
// on its integer centre x. Width 151 at x 100 has centre 100 + 75 = 175, so x = 175 - 80 = 95, the
// same as for width 150. Width 7 at x 0 has centre 3 and gives x -77, so the area is not clamped.
// A 200-wide button keeps its own rectangle.
TEST_F (PresetFilesTest, MenuAreaIsCentredOnTheButtonAndAtLeast160Wide)
{
    struct Case { juce::Rectangle<int> button, area; };
    for (const auto& c : { Case { { 100, 200, 150, 24 }, { 95, 200, 160, 24 } },
                           Case { { 100, 200, 151, 24 }, { 95, 200, 160, 24 } },
                           Case { { 10, 20, 200, 30 }, { 10, 20, 200, 30 } },
                           Case { { 0, 0, 7, 24 }, { -77, 0, 160, 24 } } })
        EXPECT_EQ (PresetFiles::menuTargetArea (c.button), c.area) << c.button.toString();
}

TEST_F (PresetFilesTest, DefaultsResetEveryParameter)
{
    // Starting from values away from every default shows that no parameter is left untouched.
    setValues (state, unusual);
    PresetFiles::applyDefaults (state);
    expectValues (readValues (state), defaults);
}

// An attribute left out takes a fallback value, not the default: LowShelfCutoff becomes 200 rather
// than 140, StereoWidth 1 rather than 0, and Sat 0 rather than 1. Starting from unusual values
// proves the missing parameters are written too.
TEST_F (PresetFilesTest, MissingAttributesTakeTheFallbackTable)
{
    setValues (state, unusual);
    const auto file = writeText (presetsFolder().getChildFile ("Loud.xml"), "<AmbrivelPreset Volume=\"3\"/>");

    ASSERT_TRUE (PresetFiles::loadPresetFile (file, state));
    expectValues (readValues (state),
                  { { "LowShelfCutoff", 200.0f }, { "LowShelfGain", 0.0f }, { "LowShelfSlope", 1.0f },
                    { "HighShelfCutoff", 8000.0f }, { "HighShelfGain", 0.0f }, { "HighShelfSlope", 1.0f },
                    { "Bypass", 0.0f }, { "Volume", 3.0f }, { "Input", 0.0f }, { "Mono", 0.0f },
                    { "GainDisto", 0.0f }, { "StereoWidth", 1.0f }, { "FCross", 200.0f },
                    { "overSampling", 0.0f }, { "Sat", 0.0f } });
}

// Values outside the range clamp to its ends (-20 to -12, 99 to 15, 1e9 to 4000), and two-state
// parameters round to 0 or 1. Text that is not a number gives 100, not the 200 an absent FCross
// takes. Leading blanks and a trailing unit are tolerated, and a lower-case name is ignored, so
// Volume takes its fallback of 0.
TEST_F (PresetFilesTest, LoadedValuesAreSnappedAndClamped)
{
    struct Case { const char* attribute; const char* id; float expected; };
    for (const auto& c : { Case { "LowShelfGain=\"-20\"", "LowShelfGain", -12.0f },
                           Case { "Volume=\"99\"", "Volume", 15.0f },
                           Case { "Bypass=\"0.7\"", "Bypass", 1.0f },
                           Case { "Mono=\"0.3\"", "Mono", 0.0f },
                           Case { "Sat=\"-4\"", "Sat", 0.0f },
                           Case { "FCross=\"fast\"", "FCross", 100.0f },
                           Case { "HighShelfCutoff=\"  9000.5Hz\"", "HighShelfCutoff", 9000.5f },
                           Case { "LowShelfCutoff=\"1e9\"", "LowShelfCutoff", 4000.0f },
                           Case { "volume=\"5\"", "Volume", 0.0f } }) // names are case-sensitive
    {
        // Each case resets all values and rewrites the same file, so no case inherits the previous
        // one's value.
        PresetFiles::applyDefaults (state);
        const auto file = writeText (presetsFolder().getChildFile ("Case.xml"),
                                     juce::String ("<AmbrivelPreset ") + c.attribute + "/>");
        ASSERT_TRUE (PresetFiles::loadPresetFile (file, state)) << c.attribute;
        EXPECT_NEAR (state.getRawParameterValue (c.id)->load(), c.expected, std::abs (c.expected) * 2.0e-6f) << c.attribute;
    }
}

TEST_F (PresetFilesTest, RootTagIsComparedIgnoringCase)
{
    // The lower-case root is accepted, while attribute names stay case-sensitive, as the previous
    // test shows.
    const auto lower = writeText (presetsFolder().getChildFile ("a.xml"), "<ambrivelpreset Volume=\"3\"/>");
    ASSERT_TRUE (PresetFiles::loadPresetFile (lower, state));
    EXPECT_EQ (state.getRawParameterValue ("Volume")->load(), 3.0f);
}

// A load either succeeds or leaves every value as it was. A missing file, an empty one, an
// unclosed or cut root, plain text, a root with another name and a root nested in another element
// are all refused with nothing changed.
TEST_F (PresetFilesTest, UnreadableOrForeignFilesChangeNothing)
{
    const auto folder = presetsFolder();
    setValues (state, unusual);
    const auto before = readValues (state);

    for (const auto& file : { folder.getChildFile ("Gone.xml"),
                              writeText (folder.getChildFile ("Empty.xml"), ""),
                              writeText (folder.getChildFile ("Unclosed.xml"), "<AmbrivelPreset Volume=\"3\">"),
                              writeText (folder.getChildFile ("Cut.xml"), "<AmbrivelPreset Volume=\"3\"><"),
                              writeText (folder.getChildFile ("Text.xml"), "Volume=3"),
                              writeText (folder.getChildFile ("Plural.xml"), "<AmbrivelPresets Volume=\"3\"/>"),
                              writeText (folder.getChildFile ("Nested.xml"), "<Presets><AmbrivelPreset Volume=\"3\"/></Presets>") })
    {
        EXPECT_FALSE (PresetFiles::loadPresetFile (file, state)) << file.getFileName();
        EXPECT_EQ (readValues (state), before) << file.getFileName();
    }
}

// The XML reader fails on a document type declaration, a processing
// instruction in the content and a long exponent in a value it reads as a
// number; the same characters anywhere else leave a file loadable. Where a
// file is refused, the reader does meet them there, whatever the file looks
// like to XML.
TEST_F (PresetFilesTest, FilesAreRefusedOnlyWhereTheReaderWouldFail)
{
    struct Case { const char* name; const char* text; bool loads; };
    const Case cases[] = {
        { "declaration in a comment",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
          "<!-- <!DOCTYPE AmbrivelPreset [<!ENTITY e \"<a>&#x\">]> -->\r\n"
          "<AmbrivelPreset Volume=\"3\"/>\r\n", true },
        { "declaration in a comment in the root", "<AmbrivelPreset Volume=\"3\"><!-- <!DOCTYPE x> --></AmbrivelPreset>", true },
        { "declaration in an attribute", "<AmbrivelPreset note=\"<!DOCTYPE x>\" Volume=\"3\"/>", true },
        { "instruction after the root", "<AmbrivelPreset Volume=\"3\"></AmbrivelPreset>\r\n<?editor layout=\"wide\"?>\r\n", true },
        { "instruction and text after an empty root", "<AmbrivelPreset Volume=\"3\"/><?x?>text", true },
        { "instruction in a comment", "<AmbrivelPreset Volume=\"3\"><!-- <?x?>text --></AmbrivelPreset>", true },
        { "instruction in CDATA", "<AmbrivelPreset Volume=\"3\"><![CDATA[<?x?>text]]></AmbrivelPreset>", true },
        { "instruction in the start tag", "<AmbrivelPreset <?x?> Volume=\"3\"/>", true },
        { "long exponent in another attribute", "<AmbrivelPreset Volume=\"3\" note=\"Take1234567890\"/>", true },
        { "long exponent under a name not read", "<AmbrivelPreset volume=\"1e12345678901\" Volume=\"3\"/>", true },
        { "long exponent in text and comment",
          "<AmbrivelPreset Volume=\"3\">1e12345678901<!-- E-0012345678901 --></AmbrivelPreset>", true },

        { "declaration after a comment", "<!-- x --><!DOCTYPE AmbrivelPreset><AmbrivelPreset Volume=\"3\"/>", false },
        // A malformed character reference swallows the character after it:
        // here the '<' of what looks like a comment, so the instruction
        // stands in the content...
        { "instruction after a swallowed '<'", "<AmbrivelPreset Volume=\"3\">&#x<!-- <?x?>text --></AmbrivelPreset>", false },
        // ...here an attribute's closing quote, so the end tag lies inside
        // the attribute's value and the instruction inside the root.
        { "instruction after what only looks like the root's end",
          "<AmbrivelPreset note=\"&#1\" Volume=\"3\"></AmbrivelPreset>\"><?x?>text", false },
        { "long exponent behind a character reference", "<AmbrivelPreset Volume=\"1e&#49;2345678901\"/>", false },
    };

    // Each case starts from unusual values, where Volume is -7, so a load shows as Volume 3 and a
    // refusal as an unchanged snapshot.
    for (const auto& c : cases)
    {
        setValues (state, unusual);
        const auto before = readValues (state);
        const auto file = writeText (presetsFolder().getChildFile ("Case.xml"), c.text);

        EXPECT_EQ (PresetFiles::loadPresetFile (file, state), c.loads) << c.name;

        if (c.loads)
            EXPECT_EQ (state.getRawParameterValue ("Volume")->load(), 3.0f) << c.name;
        else
            EXPECT_EQ (readValues (state), before) << c.name;
    }
}

// Up to 28 characters, the name is shown whole after "Preset: ". A longer one keeps its first 28
// characters and gets "..." appended, and an empty name leaves just the prefix.
TEST_F (PresetFilesTest, ButtonTextCutsNamesLongerThan28Characters)
{
    const juce::String n28 ("abcdefghijklmnopqrstuvwxyz12");
    EXPECT_EQ (PresetFiles::buttonTextFor (n28), "Preset: " + n28);
    EXPECT_EQ (PresetFiles::buttonTextFor (n28 + "3"), "Preset: " + n28 + "...");
    EXPECT_EQ (PresetFiles::buttonTextFor (""), "Preset: ");

    // Characters, not bytes: 28 two-byte letters fit, 29 do not.
    juce::String e28;
    // Each letter here is two bytes in UTF-8, so counting bytes would cut the name at 14 letters.
    for (int i = 0; i < 28; ++i)
        e28 += juce::String::fromUTF8 ("\xc3\xa9");
    EXPECT_EQ (PresetFiles::buttonTextFor (e28), "Preset: " + e28);
    EXPECT_EQ (PresetFiles::buttonTextFor (e28 + "x"), "Preset: " + e28 + "...");
}

// A fresh processor holds the defaults, so the file carries the default values. The layout is a
// declaration, a blank line, CRLF line ends, and the attributes wrapped over four lines, with
// continuation lines indented to line up after the root's opening tag. Every number keeps a
// decimal part, as in "0.0".
TEST_F (PresetFilesTest, DefaultsAreWrittenInTheExactFileLayout)
{
    ASSERT_TRUE (PresetFiles::writePresetFile (presetsFolder(), "Init", state));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (presetsFolder().getChildFile ("Init.xml").loadFileAsData (bytes));

    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<AmbrivelPreset LowShelfCutoff=\"140.0\" LowShelfGain=\"0.0\" LowShelfSlope=\"1.5\"\r\n"
        "                HighShelfCutoff=\"6000.0\" HighShelfGain=\"0.0\" HighShelfSlope=\"1.5\"\r\n"
        "                Bypass=\"0.0\" Volume=\"0.0\" Input=\"0.0\" Mono=\"0.0\" GainDisto=\"0.0\"\r\n"
        "                StereoWidth=\"0.0\" FCross=\"100.0\" overSampling=\"0.0\" Sat=\"1.0\"/>\r\n";
    EXPECT_EQ (bytes.toString().toStdString(), expected);
    // The listing is not recursive and counts both files and folders, so exactly one entry means
    // Init.xml alone, with no temporary file beside it.
    EXPECT_EQ (presetsFolder().findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1); // no temporary left
}

// Each value is written as text that, read as a double and narrowed to float, gives back the
// stored float exactly. Whole numbers keep ".0".
TEST_F (PresetFilesTest, NumbersAreWrittenSoTheyReadBackExactly)
{
    struct Case { const char* id; float value; const char* text; };
    const Case cases[] { { "StereoWidth", 0.3f, "0.300000011920929" },
                         { "LowShelfSlope", 0.2f, "0.2000000029802322" },
                         { "LowShelfGain", -12.0f, "-12.0" },
                         { "Volume", -7.0f, "-7.0" },
                         { "HighShelfGain", 4.25f, "4.25" },
                         { "HighShelfCutoff", 20000.0f, "20000.0" } };

    for (const auto& c : cases)
        setValue (state, c.id, c.value);

    const auto xml = PresetFiles::createPresetXml (state);
    for (const auto& c : cases)
    {
        const auto text = xml->getStringAttribute (c.id);
        EXPECT_EQ (text, juce::String (c.text)) << c.id;
        // The check compares with the stored float rather than the literal, since the parameter's
        // range may have moved it.
        EXPECT_EQ ((float) text.getDoubleValue(), state.getRawParameterValue (c.id)->load()) << c.id;
    }
}

TEST_F (PresetFilesTest, SaveThenLoadGivesBackEveryValue)
{
    // Defaults are applied between saving and loading, so every value checked must come from the
    // file.
    setValues (state, unusual);
    const auto saved = readValues (state);
    ASSERT_TRUE (PresetFiles::writePresetFile (presetsFolder(), "Round trip", state));

    PresetFiles::applyDefaults (state);
    ASSERT_TRUE (PresetFiles::loadPresetFile (presetsFolder().getChildFile ("Round trip.xml"), state));
    expectValues (readValues (state), saved);
}

// The reader returns the root without an error when the text ends inside its
// start tag, and the attributes cut off would take the fallback table: a
// file cut anywhere before the root's "/>" is refused.
TEST_F (PresetFilesTest, FileCutAnywhereIsRefusedUnlessItsRootIsWhole)
{
    setValues (state, unusual);
    ASSERT_TRUE (PresetFiles::writePresetFile (presetsFolder(), "Whole", state));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (presetsFolder().getChildFile ("Whole.xml").loadFileAsData (bytes));
    // This is the offset just past the root's "/>", the end of the first empty-element tag in the
    // file; the declaration ends in "?>" and does not match. The file is ASCII, so the character
    // index is also the byte offset.
    const auto closed = (size_t) bytes.toString().indexOf ("/>") + 2;
    // Bytes must follow the root, so that lengths past it, with its line end partly cut, are
    // tested too.
    ASSERT_LT (closed, bytes.getSize());

    const auto cut = presetsFolder().getChildFile ("Cut.xml");
    // Every prefix of the file is tried, from empty to whole. From closed onwards the load
    // restores all the unusual values, and anything shorter is refused with the defaults
    // untouched.
    for (size_t length = 0; length <= bytes.getSize(); ++length)
    {
        SCOPED_TRACE (length);
        PresetFiles::applyDefaults (state);
        const auto before = readValues (state);
        ASSERT_TRUE (cut.replaceWithData (bytes.getData(), length));

        EXPECT_EQ (PresetFiles::loadPresetFile (cut, state), length >= closed);

        if (length >= closed)
            expectValues (readValues (state), unusual);
        else
            EXPECT_EQ (readValues (state), before);
    }
}

// A file above the size limit is refused, however little of it the reader
// would read; one at the limit loads.
TEST_F (PresetFilesTest, FileAboveTheSizeLimitIsRefused)
{
    const std::string preset = "<AmbrivelPreset Volume=\"3\"/>";
    const auto file = presetsFolder().getChildFile ("Padded.xml");
    file.getParentDirectory().createDirectory();

    // The limit is tested on both sides: a file of exactly maxDocumentBytes loads, and one byte
    // more is refused.
    for (const auto& [size, loads] :
         { std::pair { SafeXml::maxDocumentBytes, true }, std::pair { SafeXml::maxDocumentBytes + 1, false } })
    {
        SCOPED_TRACE (size);
        setValues (state, unusual);
        const auto before = readValues (state);
        // Line ends after the root, which the reader does not read.
        const auto bytes = preset + std::string ((size_t) size - preset.size(), '\n');
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));

        EXPECT_EQ (PresetFiles::loadPresetFile (file, state), loads);

        if (loads)
            EXPECT_EQ (state.getRawParameterValue ("Volume")->load(), 3.0f);
        else
            EXPECT_EQ (readValues (state), before);
    }
}

// Decoded as the framework decodes a text file: a byte-order mark picks
// UTF-16 or is dropped, and a file its UTF-8 check fails reads as
// Windows-1252. Here the check of either version fails; JUCE 8's would pass
// an 'é' (0xe9) with the two bytes after it, and the file would be refused.
TEST_F (PresetFilesTest, FilesInOtherEncodingsLoad)
{
    // Writes a byte-order mark, then each ASCII character as two bytes, with the zero byte after
    // it in little-endian order or before it in big-endian order. This holds only for ASCII input.
    const auto utf16 = [] (const std::string& ascii, bool bigEndian)
    {
        std::string bytes = bigEndian ? "\xfe\xff" : "\xff\xfe";
        for (const auto c : ascii)
            bytes += bigEndian ? std::string { '\0', c } : std::string { c, '\0' };
        return bytes;
    };
    const std::string preset = "<AmbrivelPreset note=\"Caf\" Volume=\"3\"/>";

    struct Case { const char* name; std::string bytes; };
    const Case cases[] = {
        { "Windows-1252", "<AmbrivelPreset note=\"20\xb0, 5\x80\" Volume=\"3\"/>" },
        { "UTF-8 after a byte-order mark", "\xef\xbb\xbf<AmbrivelPreset note=\"Caf\xc3\xa9\" Volume=\"3\"/>" },
        { "UTF-16, little-endian", utf16 (preset, false) },
        { "UTF-16, big-endian", utf16 (preset, true) },
    };
    const auto file = presetsFolder().getChildFile ("Encoded.xml");
    file.getParentDirectory().createDirectory();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Defaults put Volume at 0, so reading 3 shows that the file in each encoding was loaded.
        PresetFiles::applyDefaults (state);
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));

        EXPECT_TRUE (PresetFiles::loadPresetFile (file, state));
        EXPECT_EQ (state.getRawParameterValue ("Volume")->load(), 3.0f);
    }
}

TEST_F (PresetFilesTest, WritingCreatesTheFolderAndReplacesAnOldFile)
{
    // The folder and even .config are absent, so the first write must create the whole path.
    ASSERT_FALSE (home.getChildFile (".config").exists());
    ASSERT_TRUE (PresetFiles::writePresetFile (presetsFolder(), "Bright", state));
    setValue (state, "Volume", 5.0f);
    ASSERT_TRUE (PresetFiles::writePresetFile (presetsFolder(), "Bright", state));

    // The file is read with the plain JUCE parser rather than the preset loader, to check that the
    // second write's Volume of 5.0 replaced the first file's value.
    const auto xml = juce::parseXML (presetsFolder().getChildFile ("Bright.xml"));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("Volume"), "5.0");
}

TEST_F (PresetFilesTest, FailedWriteReportsFalse)
{
    // The preset folder's place is taken by a file: nothing can be written.
    writeText (presetsFolder(), "in the way");
    // The write fails, and the file in the folder's place keeps its text.
    EXPECT_FALSE (PresetFiles::writePresetFile (presetsFolder(), "Bright", state));
    EXPECT_EQ (presetsFolder().loadFileAsString(), "in the way");
}

TEST_F (PresetFilesTest, NamesThatLeaveTheFolderAreNotWritten)
{
    const auto folder = presetsFolder();
    const auto outside = home.getChildFile ("outside");
    outside.createDirectory();

    // Names with a path separator, a relative part, a tilde, a trailing slash or an absolute path
    // give an empty File and are not written.
    for (juce::String name : juce::StringArray { "../x", "../../x", "sub/x", "./x", "~/x", "a/",
                                                 outside.getChildFile ("x").getFullPathName() })
    {
        EXPECT_EQ (PresetFiles::presetFileFor (folder, name), juce::File()) << name;
        EXPECT_FALSE (PresetFiles::writePresetFile (folder, name, state)) << name;
    }

    // No preset file anywhere under HOME.
    EXPECT_EQ (home.findChildFiles (juce::File::findFiles, true, "*.xml").size(), 0);

    // Names that are a single path component stay in the folder with ".xml" appended, even ".."
    // and "...". A backslash counts as an ordinary character.
    for (juce::String name : { "..", "...", ".x", "a..b", "Warm pad", "\xc3\xa9t\xc3\xa9", "back\\slash" })
        EXPECT_EQ (PresetFiles::presetFileFor (folder, name), folder.getChildFile (name + ".xml")) << name;
}
