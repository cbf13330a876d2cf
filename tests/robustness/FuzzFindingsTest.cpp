// Inputs the fuzz targets (fuzz/) found to fail, kept as ordinary tests. In
// the sanitizer build these also catch the memory errors they once caused.

#include "Tarvik_Ambrivel_EQv6_0PluginProcessor.h"

#include "PresetFiles.h"
#include "SafeXml.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
using Processor = Tarvik_Ambrivel_EQv6_0AudioProcessor;

std::vector<float> parameterValues (Processor& p)
{
    std::vector<float> values;
    for (auto* parameter : p.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

// Text whose last attribute value ends in a multi-byte UTF-8 sequence cut
// off by the end of the text (or by a zero byte inside it). The framework's
// XML reader steps over the missing bytes and on past the end of its copy.
struct CutOffText
{
    const char* name;
    std::string tail;
};

const CutOffText cutOffTexts[] = {
    { "two-byte lead at the end", std::string ("\xdd") },
    { "four-byte lead and one continuation", std::string ("\xf0\x9f") },
    { "three-byte lead before a zero byte", std::string ("\xe2", 1) + std::string (1, '\0') + "\"/>" },
};

std::string stateText (const std::string& tail)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Tarvik_Ambrivel_EQv6_0>"
           "<PARAM id=\"Volume\" value=\"-4.0\"/><PARAM id=\"Input\" value=\"" + tail;
}

juce::MemoryBlock blobOf (const std::string& text)
{
    juce::MemoryBlock blob;
    blob.append ("VC2!", 4);
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.size());
    blob.append (&length, 4);
    blob.append (text.data(), text.size());
    blob.append ("", 1);
    return blob;
}

// Restoring a state blob of this text leaves every parameter as it was, and
// the state's tree, which would show a root restored without its children.
bool restoreChangesNothing (const std::string& text)
{
    Processor p;
    const auto before = parameterValues (p);
    const auto tree = p.apvts.state.toXmlString();
    const auto blob = blobOf (text);
    p.setStateInformation (blob.getData(), (int) blob.getSize());
    return parameterValues (p) == before && p.apvts.state.toXmlString() == tree;
}

// A preset file of these bytes is refused and leaves every parameter as it was.
bool presetFileIsRefused (const std::string& bytes)
{
    const auto file = juce::File::createTempFile (".xml");
    if (! file.replaceWithData (bytes.data(), bytes.size()))
        return false;

    Processor p;
    const auto before = parameterValues (p);
    const bool loaded = PresetFiles::loadPresetFile (file, p.apvts);
    file.deleteFile();
    return ! loaded && parameterValues (p) == before;
}
}

TEST (FuzzFindings, StateTextWithCutOffUtf8IsRefused)
{
    for (const auto& c : cutOffTexts)
    {
        SCOPED_TRACE (c.name);
        EXPECT_TRUE (restoreChangesNothing (stateText (c.tail)));
    }
}

TEST (FuzzFindings, StateTextValidUpToItsFirstZeroByteStillLoads)
{
    // Only what comes before the first zero byte is text; bytes after it
    // are not looked at, whatever they are.
    Processor p;
    const auto blob = blobOf (stateText ("2.5\"/></Tarvik_Ambrivel_EQv6_0>") + std::string (1, '\0') + "\xdd");

    p.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_EQ (p.apvts.getRawParameterValue ("Volume")->load(), -4.0f);
    EXPECT_EQ (p.apvts.getRawParameterValue ("Input")->load(), 2.5f);
}

TEST (FuzzFindings, StateWithARepeatedAttributeIsRefused)
{
    // XML forbids it, the framework's reader lets it through: the value tree
    // then acts on the first value and saves the last. A "base64:" name is
    // the same property as the name without it.
    const char* const children[] = {
        "<PARAM id=\"LowShelfSlope\" value=\"0.6\" value=\"0.0\"/>",
        "<PARAM id=\"Volume\" id=\"Input\" value=\"3.0\"/>",
        "<PARAM id=\"Volume\" value=\"3.0\"><Extra a=\"1\" a=\"2\"/></PARAM>",
        // the prefix names binary data in the framework's own encoding
        "<PARAM id=\"Volume\" value=\"3.0\" base64:value=\"0.\"/>",
    };

    for (const auto* child : children)
    {
        SCOPED_TRACE (child);
        EXPECT_TRUE (restoreChangesNothing (std::string ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Tarvik_Ambrivel_EQv6_0>")
                                            + child + "</Tarvik_Ambrivel_EQv6_0>"));
    }
}

// The framework's XML reader loops forever on a processing instruction inside
// an element when text follows it.
TEST (FuzzFindings, StateWithAnInstructionInsideTheRootIsRefused)
{
    EXPECT_TRUE (restoreChangesNothing ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Tarvik_Ambrivel_EQv6_0>"
                                        "<PARAM id=\"Volume\" value=\"3.0\"/><?x?>b</Tarvik_Ambrivel_EQv6_0>"));
}

TEST (FuzzFindings, PresetFileWithAnInstructionInsideTheRootIsRefused)
{
    struct Case
    {
        const char* text;
        bool loads;
    };
    const Case cases[] = {
        { "<AmbrivelPreset Volume=\"3\"><?x?>b</AmbrivelPreset>", false },
        { "<AmbrivelPreset Volume=\"3\"><b/><?x y?></AmbrivelPreset>", false },
        { "<?xml version=\"1.0\"?><!-- <? --><?other?>\n<AmbrivelPreset Volume=\"3\"/>", true },
    };
    const auto file = juce::File::createTempFile (".xml");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        ASSERT_TRUE (file.replaceWithText (c.text));
        Processor p;

        EXPECT_EQ (PresetFiles::loadPresetFile (file, p.apvts), c.loads);
        EXPECT_EQ (p.apvts.getRawParameterValue ("Volume")->load(), c.loads ? 3.0f : 0.0f);
    }

    file.deleteFile();
}

// The framework's XML reader steps past the end of a text after a
// hexadecimal character reference that runs into it: at the end of the
// document, of an unknown entity's name it parses as markup, or of an entity
// of a document type declaration.
TEST (FuzzFindings, HexReferenceRunningIntoAnEndIsRefused)
{
    struct Case
    {
        const char* prolog;
        const char* content;
    };
    const Case cases[] = {
        { "", "&#x" },
        { "", "&#X4" },
        { "", "&#x0041" },
        { "", "&<a>&#xAA;</a>" },
        { "<!DOCTYPE r [<!ENTITY e \"<a>&#x\">]>", "&e;" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.content);
        EXPECT_TRUE (restoreChangesNothing (std::string ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> ") + c.prolog
                                            + "<Tarvik_Ambrivel_EQv6_0><PARAM id=\"Volume\" value=\"3.0\"/>" + c.content));
        EXPECT_TRUE (presetFileIsRefused (std::string (c.prolog) + "<AmbrivelPreset Volume=\"3\">" + c.content));
    }
}

// The framework's number reader adds up the digits of an exponent in an int.
TEST (FuzzFindings, NumberWithAnExponentOfTenDigitsIsRefused)
{
    for (const auto* number : { "1e3977777777", "2.5E-0012345678901", "7e+99999999999" })
    {
        SCOPED_TRACE (number);
        EXPECT_TRUE (restoreChangesNothing (std::string ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Tarvik_Ambrivel_EQv6_0>"
                                                         "<PARAM id=\"Volume\" value=\"") + number + "\"/></Tarvik_Ambrivel_EQv6_0>"));
        EXPECT_TRUE (presetFileIsRefused (std::string ("<AmbrivelPreset Volume=\"") + number + "\"/>"));
    }

    // Nine digits still read: the exponent fits.
    Processor p;
    const auto file = juce::File::createTempFile (".xml");
    ASSERT_TRUE (file.replaceWithText ("<AmbrivelPreset Volume=\"1e000999999999\" Input=\"-3e-999999999\"/>"));
    EXPECT_TRUE (PresetFiles::loadPresetFile (file, p.apvts));
    EXPECT_EQ (p.apvts.getRawParameterValue ("Volume")->load(), 15.0f);
    EXPECT_EQ (p.apvts.getRawParameterValue ("Input")->load(), 0.0f);
    file.deleteFile();
}

// "nan" is a number to the framework's text parser, and NaN passes the
// parameters' clamping; such a value reads as 0, like other text that is no
// number, and is then clamped into the range.
struct NanValue
{
    const char* id;
    const char* text;
    float expected;
};

const NanValue nanValues[] = {
    { "Volume", "nan", 0.0f },
    { "LowShelfCutoff", "-nan", 20.0f },
    { "HighShelfSlope", " NaN", 0.2f },
    { "Sat", "nan", 0.0f },
};

TEST (FuzzFindings, NanInAStateReadsAsZero)
{
    for (const auto& c : nanValues)
    {
        SCOPED_TRACE (c.id);
        Processor p;
        const auto blob = blobOf (std::string ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Tarvik_Ambrivel_EQv6_0><PARAM id=\"")
                                  + c.id + "\" value=\"" + c.text + "\"/></Tarvik_Ambrivel_EQv6_0>");

        p.setStateInformation (blob.getData(), (int) blob.getSize());

        EXPECT_EQ (p.apvts.getRawParameterValue (c.id)->load(), c.expected);
    }
}

TEST (FuzzFindings, NanInAPresetFileReadsAsZero)
{
    const auto file = juce::File::createTempFile (".xml");

    for (const auto& c : nanValues)
    {
        SCOPED_TRACE (c.id);
        ASSERT_TRUE (file.replaceWithText (juce::String ("<AmbrivelPreset ") + c.id + "=\"" + c.text + "\"/>"));
        Processor p;

        EXPECT_TRUE (PresetFiles::loadPresetFile (file, p.apvts));

        EXPECT_EQ (p.apvts.getRawParameterValue (c.id)->load(), c.expected);
    }

    file.deleteFile();
}

TEST (FuzzFindings, PresetFileWithCutOffUtf8IsRefused)
{
    for (const auto& c : cutOffTexts)
    {
        SCOPED_TRACE (c.name);
        EXPECT_TRUE (presetFileIsRefused ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                          "<AmbrivelPreset Volume=\"-4.0\" Input=\"" + c.tail));
    }
}

// Multi-byte sequences cut short by bytes that cannot continue them, at the
// end of the text. The reader measures a stretch by decoding and then steps
// over it by lead bytes, past the end (by more, the more leads there are).
// JUCE 8 takes such text for valid UTF-8.
TEST (FuzzFindings, TextWithSequencesCutShortByOtherBytesIsRefused)
{
    struct Case
    {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        { "instruction", "<?\xf3" "1>\xf3\xf3>>>\xf3\xf3?>" },
        { "close tag", "<Tarvik_Ambrivel_EQv6_0></Tarvik_Ambrivel_EQv6_0" + std::string (30, '\xe8') + ">" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_TRUE (restoreChangesNothing (c.text));
        EXPECT_TRUE (presetFileIsRefused (c.text));
    }
}

// Non-ASCII text in a state: what passes must read back after a save. An
// overlong form (JUCE 7 takes it for valid UTF-8) used to be restored, then
// saved as text the next restore refused, so the values were lost.
TEST (FuzzFindings, StateTextOutsideAsciiLoadsOnlyWhenItReadsBackAfterASave)
{
    struct Case
    {
        const char* name;
        std::string element;
        bool loads;
    };
    const Case cases[] = {
        { "well-formed two- and three-byte letters", "<PARAM id=\"Input\" value=\"2.5\" note=\"caf\xc3\xa9 \xe2\x82\xac\"/>", true },
        { "well-formed four-byte character in an attribute", "<N a=\"\xf0\x9f\x8e\x9b\"/>", true },
        { "overlong pair in a tag name", "<PAR\xc1\xb2 id=\"Input\" value=\"2.5\"/>", false },
        { "overlong three-byte form", "<PARAM id=\"Input\" value=\"2.5\" note=\"\xe0\x81\x81\"/>", false },
        { "surrogate", "<PARAM id=\"Input\" value=\"2.5\" note=\"\xed\xa0\x80\"/>", false },
        { "above U+10FFFF", "<PARAM id=\"Input\" value=\"2.5\" note=\"\xf4\x90\x80\x80\"/>", false },
        { "stray continuation byte", "<PARAM id=\"Input\" value=\"2.5\" note=\"\x80\"/>", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Tarvik_Ambrivel_EQv6_0>"
                          "<PARAM id=\"Volume\" value=\"-4.0\"/>" + c.element + "</Tarvik_Ambrivel_EQv6_0>";
        if (! c.loads)
        {
            EXPECT_TRUE (restoreChangesNothing (text));
            continue;
        }

        Processor p;
        const auto blob = blobOf (text);
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (p.apvts.getRawParameterValue ("Volume")->load(), -4.0f);
        juce::MemoryBlock saved;
        p.getStateInformation (saved);
        Processor q;
        q.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (parameterValues (q), parameterValues (p));
    }
}

// The reader goes down nested elements by recursion: deep enough nesting
// overflows the stack (about 30000 levels on a thread with 8 MB; a host's
// threads may have far less), so such text is refused, within the size
// limit or above it; moderate nesting of unknown elements still loads.
TEST (FuzzFindings, DeeplyNestedTextIsRefusedWithoutCrashing)
{
    auto nested = [] (int depth)
    {
        std::string open, close;
        for (int i = 0; i < depth; ++i)
        {
            open += "<n>";
            close += "</n>";
        }
        return open + close;
    };
    const auto file = juce::File::createTempFile (".xml");

    struct Case { int depth; bool loads; };
    for (const auto& c : { Case { 100000, false }, Case { 9000, false }, Case { SafeXml::maxNesting, false },
                           Case { SafeXml::maxNesting - 1, true }, Case { 200, true } })
    {
        SCOPED_TRACE (c.depth);
        Processor p;

        const auto blob = blobOf ("<Tarvik_Ambrivel_EQv6_0><PARAM id=\"Volume\" value=\"-4.0\"/>" + nested (c.depth)
                                  + "</Tarvik_Ambrivel_EQv6_0>");
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (p.apvts.getRawParameterValue ("Volume")->load(), c.loads ? -4.0f : 0.0f);

        const auto preset = "<AmbrivelPreset Volume=\"3\">" + nested (c.depth) + "</AmbrivelPreset>";
        ASSERT_TRUE (file.replaceWithData (preset.data(), preset.size()));
        Processor r;
        EXPECT_EQ (PresetFiles::loadPresetFile (file, r.apvts), c.loads);
        EXPECT_EQ (r.apvts.getRawParameterValue ("Volume")->load(), c.loads ? 3.0f : 0.0f);
    }

    file.deleteFile();
}

namespace
{
// Shapes none of which is well-formed XML, which the reader returns in part
// or whole. Where it looks ahead for the end of something and finds none,
// whatever reads on from there looks again, to the end of the text each time.
struct OpenEnded
{
    const char* name;
    std::string inStartTag; // in the root's start tag, after its first attribute
    std::string content;    // in the root, after the element or attribute for Volume
    bool endTag;            // the root's end tag follows
};

const OpenEnded openEnded[] = {
    { "an entity's name running over a '<' to a ';'", "", "&a<b/>;", true },
    { "'&' with no ';' in an attribute's value", " note=\"R&\" Input=\"2\"", "", true },
    { "'</' with no '>'", "", "<n></n", false },
    { "'</' with no '>' under nested elements", "", "<n><n><n></", false },
    { "comment left open in the start tag", " <!-- ", "", true },
    { "comment left open before each attribute", "<!--a=<!--\"a=<!--\"a=<!--\"a=", "", true },
    { "instruction left open in the start tag", " <? ", "", true },
    { "a value without quotes in the root's start tag", " Input=2", "", true },
};

std::string openEndedState (const OpenEnded& c)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Tarvik_Ambrivel_EQv6_0 version=\"1\"" + c.inStartTag
           + "><PARAM id=\"Volume\" value=\"3.0\"/>" + c.content + (c.endTag ? "</Tarvik_Ambrivel_EQv6_0>" : "");
}

std::string openEndedPreset (const OpenEnded& c)
{
    return "<AmbrivelPreset Volume=\"3\"" + c.inStartTag + ">" + c.content + (c.endTag ? "</AmbrivelPreset>" : "");
}
}

TEST (FuzzFindings, OpenEndedMarkupIsRefused)
{
    for (const auto& c : openEnded)
    {
        SCOPED_TRACE (c.name);
        EXPECT_TRUE (restoreChangesNothing (openEndedState (c)));
        EXPECT_TRUE (presetFileIsRefused (openEndedPreset (c)));
    }
}

// At the size limit, where the reader would take seconds over them: refused
// as quickly as anything else of that length. An '&' with no ';' in content
// makes the reader fail, but only after looking for the ';' at every '&'.
TEST (FuzzFindings, OpenEndedMarkupAtTheSizeLimitIsRefused)
{
    const auto repeatedTo = [] (size_t length, const std::string& unit)
    {
        std::string text;
        while (text.size() < length)
            text += unit;
        return text.substr (0, length);
    };

    struct Case
    {
        const char* name;
        std::string start, unit;
        bool inStartTag;
    };
    const Case cases[] = {
        { "'&' with no ';' after it", "", "&a", false },
        { "comment left open before each attribute", "<!--", "a=<!--\"", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto limit = (size_t) SafeXml::maxDocumentBytes;
        const auto filledTo = [&c, &repeatedTo] (size_t length)
        {
            OpenEnded shape { c.name, "", "", false };
            (c.inStartTag ? shape.inStartTag : shape.content) = c.start + repeatedTo (length - c.start.size(), c.unit);
            return shape;
        };
        const OpenEnded none { c.name, "", "", false };

        const auto state = openEndedState (filledTo (limit - blobOf (openEndedState (none)).getSize()));
        ASSERT_EQ (blobOf (state).getSize(), limit);
        EXPECT_TRUE (restoreChangesNothing (state));

        const auto preset = openEndedPreset (filledTo (limit - openEndedPreset (none).size()));
        ASSERT_EQ (preset.size(), limit);
        EXPECT_TRUE (presetFileIsRefused (preset));
    }
}

// A state blob above the size limit is refused unread, however little of it
// the reader would read; one at the limit loads.
TEST (FuzzFindings, StateAboveTheSizeLimitIsRefused)
{
    const std::string state = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Tarvik_Ambrivel_EQv6_0>"
                              "<PARAM id=\"Volume\" value=\"3.0\"/></Tarvik_Ambrivel_EQv6_0>";

    for (const auto& [size, loads] :
         { std::pair { SafeXml::maxDocumentBytes, true }, std::pair { SafeXml::maxDocumentBytes + 1, false } })
    {
        SCOPED_TRACE (size);
        // Whitespace after the root, which the reader does not read.
        const auto blob = blobOf (state + std::string ((size_t) size - blobOf (state).getSize(), ' '));
        ASSERT_EQ (blob.getSize(), (size_t) size);
        Processor p;

        p.setStateInformation (blob.getData(), (int) blob.getSize());

        EXPECT_EQ (p.apvts.getRawParameterValue ("Volume")->load(), loads ? 3.0f : 0.0f);
    }
}

// A state cut short anywhere before the end of its root element is refused:
// the reader would return a root cut inside its start tag, or one whose
// end tag lost its '>'. The host keeps the length it saved; only the bytes
// end early.
TEST (FuzzFindings, StateCutAnywhereIsRefusedUnlessItsRootIsWhole)
{
    Processor saver;
    for (auto* parameter : saver.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 0.8f : 0.2f);
    const auto saved = parameterValues (saver);
    juce::MemoryBlock blob;
    saver.getStateInformation (blob);
    const auto textEnd = 8 + (size_t) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (blob.getData(), 4));
    ASSERT_EQ (textEnd + 1, blob.getSize());

    juce::MemoryBlock fresh;
    Processor p;
    p.getStateInformation (fresh);
    const auto before = parameterValues (p);
    ASSERT_NE (before, saved);

    for (size_t length = 0; length <= blob.getSize(); ++length)
    {
        SCOPED_TRACE (length);
        p.setStateInformation (blob.getData(), (int) length);
        EXPECT_EQ (parameterValues (p), length >= textEnd ? saved : before);
        p.setStateInformation (fresh.getData(), (int) fresh.getSize());
    }
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
