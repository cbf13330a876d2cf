#include "Tarvik_Ambrivel_EQv6_0PluginProcessor.h"
#include "Tarvik_Ambrivel_EQv6_0PluginEditor.h"

#include "SafeXml.h"
#include "Tarvik_Ambrivel_EQv6_0Parameters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
const char* const treeType = "Tarvik_Ambrivel_EQv6_0";
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");

juce::NormalisableRange<float> rangeFor (const ParamSpec& p, const juce::StringArray* choices)
{
    switch (p.range)
    {
        case ParamRange::logarithmic:
            return { p.start, p.end, logFrom0To1, logTo0To1 };
        case ParamRange::choice:
            return { 0.0f, static_cast<float> (choices->size() - 1), 1.0f };
        case ParamRange::linear:
            break;
    }

    return { p.start, p.end };
}

// A property name given twice in one tree or any tree below it.
bool repeatsAProperty (const juce::ValueTree& tree)
{
    juce::StringArray names;
    for (int i = 0; i < tree.getNumProperties(); ++i)
        names.add (tree.getPropertyName (i).toString());
    names.sort (false);
    for (int i = 1; i < names.size(); ++i)
        if (names[i] == names[i - 1])
            return true;

    return std::any_of (tree.begin(), tree.end(), [] (const juce::ValueTree& child) { return repeatsAProperty (child); });
}
} // namespace

//==============================================================================
Tarvik_Ambrivel_EQv6_0AudioProcessor::Tarvik_Ambrivel_EQv6_0AudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), false)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), false)),
      apvts (*this, &undoManager, treeType, createParameterLayout())
{
    prepareStateBlock (&stackData, &persistentData);
    completeSetup (getPluginInstance (&stackData));

    // Registered only now, so that the first forwarded change meets a set-up
    // core. No value is pushed: the core's defaults are the parameter defaults.
    for (const auto& p : paramIDs)
        apvts.addParameterListener (p.id, &paramListener);
}

Tarvik_Ambrivel_EQv6_0AudioProcessor::~Tarvik_Ambrivel_EQv6_0AudioProcessor()
{
    releaseCore (&stackData);
}

juce::AudioProcessorValueTreeState::ParameterLayout Tarvik_Ambrivel_EQv6_0AudioProcessor::createParameterLayout() const
{
    using Parameter = juce::AudioProcessorValueTreeState::Parameter;
    using Attributes = juce::AudioProcessorValueTreeStateParameterAttributes;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& p : paramIDs)
    {
        const juce::StringArray* choices = nullptr;

        switch (p.choices)
        {
            case ChoiceList::bypass:       choices = &bypassChoices; break;
            case ChoiceList::mono:         choices = &monoChoices; break;
            case ChoiceList::overSampling: choices = &overSamplingChoices; break;
            case ChoiceList::sat:          choices = &satChoices; break;
            case ChoiceList::none:         break;
        }

        auto attributes = Attributes().withLabel (p.label)
                                      .withMeta (false)
                                      .withAutomatable (true)
                                      .withDiscrete (choices != nullptr)
                                      .withCategory (juce::AudioProcessorParameter::genericParameter)
                                      .withBoolean (false);

        switch (p.text)
        {
            case ParamText::wholeNumber:
                attributes = attributes.withStringFromValueFunction ([] (float v, int) { return wholeNumberText (v); });
                break;
            case ParamText::oneDecimal:
                attributes = attributes.withStringFromValueFunction ([] (float v, int) { return oneDecimalText (v); });
                break;
            case ParamText::choiceText:
                jassert (choices != nullptr);
                // Other texts give -1, which the range snaps to "off".
                attributes = attributes.withStringFromValueFunction ([choices] (float v, int) { return choiceText (*choices, v); })
                                       .withValueFromStringFunction ([choices] (const juce::String& text) { return choiceValue (*choices, text); });
                break;
        }

        layout.add (std::make_unique<Parameter> (juce::ParameterID { p.id, 0 }, p.name,
                                                 rangeFor (p, choices), p.defaultValue, attributes));
    }

    return layout;
}

//==============================================================================
const juce::String Tarvik_Ambrivel_EQv6_0AudioProcessor::getName() const
{
    return "Tarvik_Ambrivel_EQ";
}

void Tarvik_Ambrivel_EQv6_0AudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    auto* core = getPluginInstance (&stackData);
    core->sampleRate = sampleRate;

    if (core->lifecycleState == 1)
        core->resetImpl();

    setLatencySamples (getPluginInstance (&stackData)->latencySamples);

    // Sized for the announced block on two channels; only a larger block
    // than announced makes the audio thread allocate.
    const int frames = std::max (maximumExpectedSamplesPerBlock, 0);
    doubleBlock.setSize (2, frames, false, false, true);
    if (monoRightIn.size() < static_cast<size_t> (frames))
    {
        monoRightIn.resize (static_cast<size_t> (frames));
        monoRightOut.resize (static_cast<size_t> (frames));
    }
}

void Tarvik_Ambrivel_EQv6_0AudioProcessor::releaseResources()
{
}

void Tarvik_Ambrivel_EQv6_0AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    runBlock (buffer, false);
}

void Tarvik_Ambrivel_EQv6_0AudioProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    runBlock (buffer, false);
}

void Tarvik_Ambrivel_EQv6_0AudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    runBlock (buffer, true);
}

void Tarvik_Ambrivel_EQv6_0AudioProcessor::processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    runBlock (buffer, true);
}

void Tarvik_Ambrivel_EQv6_0AudioProcessor::runBlock (juce::AudioBuffer<float>& buffer, bool hostBypassed)
{
    // A block flagged as cleared stays flagged in the copy, yet still runs
    // through the core: the delay line and the filters carry sound into it.
    doubleBlock.makeCopyOf (buffer, true);
    runBlock (doubleBlock, hostBypassed);
    buffer.makeCopyOf (doubleBlock, true);
}

void Tarvik_Ambrivel_EQv6_0AudioProcessor::runBlock (juce::AudioBuffer<double>& buffer, bool hostBypassed)
{
    juce::ScopedNoDenormals noDenormals;

    const int frames = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();

    // Buses not activated: nothing to process.
    if (channels == 0)
        return;

    getPluginInstance (&stackData)->hostBypass = hostBypassed;

    double* left = buffer.getWritePointer (0);
    const double* inRight = nullptr;
    double* outRight = nullptr;

    if (channels >= 2)
    {
        outRight = buffer.getWritePointer (1);
        inRight = outRight;
    }
    else
    {
        // Mono: the core gets a silent right channel whose result is dropped.
        if (monoRightIn.size() < static_cast<size_t> (frames))
        {
            monoRightIn.resize (static_cast<size_t> (frames));
            monoRightOut.resize (static_cast<size_t> (frames));
        }

        std::fill_n (monoRightIn.data(), frames, 0.0);
        inRight = monoRightIn.data();
        outRight = monoRightOut.data();
    }

    // At most kMaxBlockFrames per core call; a 0-frame block still makes one.
    for (int offset = 0;; offset += kMaxBlockFrames)
    {
        const int length = std::min (kMaxBlockFrames, frames - offset);
        processSlice (left + offset, inRight + offset, left + offset, outRight + offset, length);

        if (offset + length >= frames)
            break;
    }
}

void Tarvik_Ambrivel_EQv6_0AudioProcessor::processSlice (const double* inLeft, const double* inRight,
                                                          double* outLeft, double* outRight, int frames) noexcept
{
    const std::int32_t inSize = frames;
    std::int32_t outLeftSize = 0;
    std::int32_t outRightSize = 0;

    processEntryPoint (&stackData, static_cast<double> (frames),
                       inLeft, &inSize, inRight, &inSize,
                       outLeft, &outLeftSize, outRight, &outRightSize);
}

bool Tarvik_Ambrivel_EQv6_0AudioProcessor::supportsDoublePrecisionProcessing() const
{
    return true;
}

double Tarvik_Ambrivel_EQv6_0AudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool Tarvik_Ambrivel_EQv6_0AudioProcessor::acceptsMidi() const
{
    return false;
}

bool Tarvik_Ambrivel_EQv6_0AudioProcessor::producesMidi() const
{
    return false;
}

bool Tarvik_Ambrivel_EQv6_0AudioProcessor::isMidiEffect() const
{
    return false;
}

//==============================================================================
bool Tarvik_Ambrivel_EQv6_0AudioProcessor::hasEditor() const { return true; }

juce::AudioProcessorEditor* Tarvik_Ambrivel_EQv6_0AudioProcessor::createEditor() { return new Tarvik_Ambrivel_EQv6_0AudioProcessorEditor (*this, apvts); }

//==============================================================================
int Tarvik_Ambrivel_EQv6_0AudioProcessor::getNumPrograms()
{
    return 1;
}

int Tarvik_Ambrivel_EQv6_0AudioProcessor::getCurrentProgram()
{
    return 0;
}

void Tarvik_Ambrivel_EQv6_0AudioProcessor::setCurrentProgram (int)
{
}

const juce::String Tarvik_Ambrivel_EQv6_0AudioProcessor::getProgramName (int index)
{
    // The host's program list needs a name for its one program; an empty
    // one fails VST3 validation.
    return index == 0 ? juce::String ("Default") : juce::String();
}

void Tarvik_Ambrivel_EQv6_0AudioProcessor::changeProgramName (int, const juce::String&)
{
}

//==============================================================================
void Tarvik_Ambrivel_EQv6_0AudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Safe on any thread, and holds the parameters' values of this moment,
    // whichever thread saves (StateHandOff.h). On the message thread apvts
    // first copies moved values into its tree, recorded in the undo
    // transaction open now as its timer would; on any other thread neither
    // the tree nor the undo manager is touched.
    if (auto xml = stateHandOff.treeToSave().createXml())
        copyXmlToBinary (*xml, destData);
}

void Tarvik_Ambrivel_EQv6_0AudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Far beyond what is ever saved: refused unread, like text that is not
    // XML (SafeXml.h).
    if (sizeInBytes > SafeXml::maxDocumentBytes)
        return;

    // Text the framework's XML reader cannot take safely is refused like
    // text that does not parse (SafeXml.h).
    if (sizeInBytes > 8)
    {
        const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
        if (length > 0 && ! SafeXml::isSafeToParse (static_cast<const char*> (data) + 8,
                                                    std::min (sizeInBytes - 8, length)))
            return;
    }

    auto xml = getXmlFromBinary (data, sizeInBytes);

    // The live tree is the message thread's; its type is the one it was
    // created with, or that type in other letter case.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (treeType))
        return;

    auto restored = juce::ValueTree::fromXml (*xml);

    // The framework's reader lets an element repeat an attribute, which XML
    // forbids; the tree would then act on the first value and save the last.
    // Refused like text that is not XML.
    if (repeatsAProperty (restored))
        return;

    // The "value" of every child is read as a number: here below, and by the
    // value-tree state for the child that carries a parameter's id. Refused
    // when the number reader cannot take it (SafeXml.h).
    for (auto child : restored)
        if (const auto* value = child.getPropertyPointer (valueProperty))
            if (value->isString() && SafeXml::hasLongExponent (value->toString().getCharPointer()))
                return;

    // "nan" is a number to the framework's text parser, and NaN would pass
    // the parameters' clamping into the host and the core: it reads as 0,
    // like other text that is no number, and is then clamped into the range.
    for (auto child : restored)
        if (std::isnan (static_cast<float> (child.getProperty (valueProperty, 0.0f))))
            child.setProperty (valueProperty, 0.0, nullptr);

    // A parameter the blob does not mention keeps its current value. Left to
    // itself the value-tree state would append an empty child for it and so
    // fall back to the default; append one holding the current value instead
    // (in the same code-point order the framework would use).
    std::array<bool, paramIDs.size()> present {};
    for (const auto& child : restored)
    {
        const auto id = child.getProperty (idProperty).toString();
        for (size_t i = 0; i < paramIDs.size(); ++i)
            present[i] = present[i] || id == paramIDs[i].id;
    }
    juce::StringArray missing;
    for (size_t i = 0; i < paramIDs.size(); ++i)
        if (! present[i])
            missing.add (paramIDs[i].id);
    missing.sort (false);
    for (const auto& id : missing)
    {
        juce::ValueTree child ("PARAM");
        child.setProperty (idProperty, id, nullptr);
        child.setProperty (valueProperty, apvts.getRawParameterValue (id)->load(), nullptr);
        restored.appendChild (child, nullptr);
    }

    stateHandOff.restore (restored);
}

//==============================================================================
bool Tarvik_Ambrivel_EQv6_0AudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == out;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Tarvik_Ambrivel_EQv6_0AudioProcessor();
}
