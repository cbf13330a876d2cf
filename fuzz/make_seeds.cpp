// Writes the seed corpora of the fuzz targets from the real code:
//
//   fuzz_make_seeds <corpus folder>     (fuzz/corpus in the source tree)
//
// state/   blobs the processor saved, one with the root tag in other case,
//          and host chunks with the VST3 client's trailer
// preset/  files the preset writer produced
// audio/   byte streams in the format of AudioStream.h

#include "AudioStream.h"
#include "FuzzSupport.h"

#include "PresetFiles.h"

#include <functional>

namespace
{
using audio_stream::Writer;
using fuzz::Processor;

// Creates the folder first, so each seed group can write into a folder that does not exist yet; a
// failed write aborts through fuzz::fail instead of leaving a corpus with a file missing.
void writeFile (const juce::File& folder, const char* name, const void* data, size_t size)
{
    folder.createDirectory();
    if (! folder.getChildFile (name).replaceWithData (data, size))
        fuzz::fail ("cannot write", name);
}

// Every parameter away from its default: plain values inside the ranges,
// both switches of each kind flipped.
void changeEveryParameter (Processor& p)
{
    // Plain values, each paired with its parameter ID; the loop below looks each one up by ID, so
    // the order of this list does not matter.
    const std::pair<const char*, float> values[] = {
        { "LowShelfCutoff", 311.0f }, { "LowShelfGain", -7.5f }, { "LowShelfSlope", 0.7f },
        { "HighShelfCutoff", 9100.0f }, { "HighShelfGain", 4.5f }, { "HighShelfSlope", 3.2f },
        { "Bypass", 1.0f }, { "Volume", -3.5f }, { "Input", 2.5f }, { "Mono", 1.0f },
        { "GainDisto", 6.5f }, { "StereoWidth", 2.0f }, { "FCross", 850.0f },
        { "overSampling", 1.0f }, { "Sat", 0.0f },
    };
    for (const auto& [id, value] : values)
    {
        auto* parameter = p.apvts.getParameter (id);
        // setValueNotifyingHost takes a normalised 0..1 value, so each plain value goes through
        // the parameter's own range mapping first.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

juce::MemoryBlock savedState (Processor& p)
{
    // The value-tree state copies parameter values into its tree on a timer;
    // copyState does it at once.
    p.apvts.copyState();
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return blob;
}

// The chunk the VST3 client hands the host: the blob, eight zero bytes, the
// client's tree, its length and the tag.
juce::MemoryBlock hostChunk (const juce::MemoryBlock& blob, bool hostBypass)
{
    // The trailer is built in the order processorPartOfChunk in fuzz_state.cpp reads it backwards:
    // tag last, then the 64-bit tree length, then the tree, then eight zero bytes. So for a blob
    // of n bytes and a tree of t bytes, the chunk holds n + 8 + t + 8 + 15 bytes, and the fuzz
    // target's cut gives back exactly n.
    juce::MemoryOutputStream out;
    out.write (blob.getData(), blob.getSize());
    out.writeInt64 (0);
    juce::MemoryOutputStream tree;
    juce::ValueTree privateData ("JUCEPrivateData");
    privateData.setProperty ("Bypass", hostBypass, nullptr);
    privateData.writeToStream (tree);
    out.write (tree.getData(), tree.getDataSize());
    out.writeInt64 ((juce::int64) tree.getDataSize());
    out << "JUCEPrivateData";
    return out.getMemoryBlock();
}

void writeStateSeeds (const juce::File& folder)
{
    auto fresh = fuzz::makeProcessor();
    const auto freshBlob = savedState (*fresh);
    writeFile (folder, "fresh", freshBlob.getData(), freshBlob.getSize());

    auto changed = fuzz::makeProcessor();
    changeEveryParameter (*changed);
    const auto changedBlob = savedState (*changed);
    writeFile (folder, "every_parameter_changed", changedBlob.getData(), changedBlob.getSize());

    // The same tree a fresh processor saves, with only the root tag renamed, so restoring has to
    // deal with a tag that differs in case only.
    auto xml = fresh->apvts.copyState().createXml();
    xml->setTagName ("TARVIK_AMBRIVEL_eqv6_0");
    juce::MemoryBlock otherCase;
    juce::AudioProcessor::copyXmlToBinary (*xml, otherCase);
    writeFile (folder, "root_tag_other_case", otherCase.getData(), otherCase.getSize());

    // The changed blob is paired with a host bypass of true and the fresh blob with false, so the
    // seeds cover both values of the client's Bypass property.
    const auto chunk = hostChunk (changedBlob, true);
    writeFile (folder, "host_chunk_bypassed", chunk.getData(), chunk.getSize());
    const auto freshChunk = hostChunk (freshBlob, false);
    writeFile (folder, "host_chunk_fresh", freshChunk.getData(), freshChunk.getSize());
}

void writePresetSeeds (const juce::File& folder)
{
    // Used as a folder: each preset is read back from scratch/<name>.xml and copied into the
    // corpus. The whole folder is removed at the end.
    const auto scratch = juce::File::createTempFile ("presets");
    auto p = fuzz::makeProcessor();

    const auto write = [&] (const char* name) {
        if (! PresetFiles::writePresetFile (scratch, name, p->apvts))
            fuzz::fail ("preset writer failed for", name);
        scratch.getChildFile (juce::String (name) + ".xml").copyFileTo (folder.getChildFile (juce::String (name) + ".xml"));
    };

    folder.createDirectory();
    write ("defaults");
    changeEveryParameter (*p);
    write ("every_parameter_changed");
    // Normalised 0 and 1 put every parameter at the low end and then the high end of its range.
    for (auto* parameter : p->getParameters())
        parameter->setValueNotifyingHost (0.0f);
    write ("lowest");
    for (auto* parameter : p->getParameters())
        parameter->setValueNotifyingHost (1.0f);
    write ("highest");
    scratch.deleteRecursively();
}

// The position in paramIDs is the parameter index that the audio stream carries, and
// fuzz_audio.cpp reads it modulo 15.
int indexOf (const char* id)
{
    for (size_t i = 0; i < paramIDs.size(); ++i)
        if (std::strcmp (paramIDs[i].id, id) == 0)
            return int (i);
    fuzz::fail ("no parameter", id);
}

Writer& hostChange (Writer& w, const char* id, float normalised)
{
    // Kind byte 0 is even, so the reader takes the next four bytes as an f32 normalised value; 961
    // does the same for an f64 plain value sent to the core's setter.
    return w.u8 (audio_stream::hostChange).u8 (std::uint8_t (indexOf (id))).u8 (0).f32 (normalised);
}

Writer& coreChange (Writer& w, const char* id, double plain)
{
    return w.u8 (audio_stream::coreChange).u8 (std::uint8_t (indexOf (id))).u8 (0).f64 (plain);
}

Writer& configure (Writer& w, int channels, double rate, int largestBlock)
{
    // The rate has to match an entry of audio_stream::rates exactly; the reader maps the index
    // byte back through rates[index % numRates].
    int rateIndex = 0;
    while (! std::equal_to<double>() (audio_stream::rates[rateIndex], rate))
        ++rateIndex;
    return w.u8 (audio_stream::configure).u8 (channels == 1 ? 1 : 0).u8 (std::uint8_t (rateIndex))
            .u16 (std::uint16_t (largestBlock));
}

// A block of a four-value pattern of the given kind and 16-bit payload.
Writer& block (Writer& w, int frames, bool doublePrecision, audio_stream::SampleKind kind)
{
    // The count byte 3 reads back as 1 + 3 % 16 = 4 pattern values, one per payload below. Frames
    // up to 10000 survive the reader's % 10001 unchanged.
    w.u8 (audio_stream::block).u16 (std::uint16_t (frames)).u8 (doublePrecision ? 1 : 0).u8 (3);
    const std::uint16_t payloads[] = { 9000, 60000, 33000, 1200 };
    for (auto payload : payloads)
    {
        w.u8 (kind);
        // As an example, payload 9000 gives 9000/65535 - 0.5 ≈ -0.363 as raw f64 bits. As a loud
        // value it reads back as -1000 + 2000·9000/65535 ≈ -725.3, and as a unit value as ≈
        // -0.725.
        if (kind == audio_stream::anyBits)
            w.f64 (payload / 65535.0 - 0.5);
        else if (kind != audio_stream::zero)
            w.u16 (payload);
    }
    return w;
}

void writeAudioSeeds (const juce::File& folder)
{
    using namespace audio_stream;
    const auto save = [&] (const char* name, const Writer& w) { writeFile (folder, name, w.bytes.data(), w.bytes.size()); };

    {
        Writer w;
        // There is no configure op, so these blocks run in the harness's starting activation:
        // stereo, 48000 Hz, 512 frames.
        block (w, 512, true, unit);
        block (w, 512, false, unit);
        save ("defaults", w);
    }
    {
        // The heaviest setting: Sat on, GainDisto 10, oversampling, both
        // shelf gains non-zero, StereoWidth 2, Mono on.
        Writer w;
        hostChange (w, "GainDisto", 1.0f);
        hostChange (w, "overSampling", 1.0f);
        hostChange (w, "LowShelfGain", 0.9f);
        hostChange (w, "HighShelfGain", 0.2f);
        hostChange (w, "StereoWidth", 2.0f / 3.0f);
        hostChange (w, "Mono", 1.0f);
        // These two blocks use 14096 of the 60000 frames each input may run.
        block (w, 4096, false, loud);
        block (w, 10000, true, loud);
        save ("heaviest", w);
    }
    {
        Writer w;
        configure (w, 1, 44100.0, 64);
        // A block of zero frames, which the harness passes straight to processBlock.
        block (w, 0, false, unit);
        block (w, 1, false, unit);
        block (w, 7, true, unit);
        block (w, 65, false, unit);
        save ("mono_small_blocks", w);
    }
    {
        Writer w;
        coreChange (w, "LowShelfGain", std::numeric_limits<double>::quiet_NaN());
        block (w, 256, true, unit);
        hostChange (w, "FCross", std::numeric_limits<float>::infinity());
        coreChange (w, "GainDisto", -std::numeric_limits<double>::infinity());
        block (w, 256, false, anyBits);
        coreChange (w, "LowShelfGain", 3.0);
        coreChange (w, "GainDisto", 5.0);
        // Reactivating resets the harness's clean flag, so the last block is checked for finite
        // output again once the core holds in-range values.
        configure (w, 2, 96000.0, 1024);
        block (w, 1024, true, loud);
        save ("non_finite_then_reset", w);
    }
    {
        Writer w;
        // The lowest and highest rates, each with its own cutoff settings: top cutoffs, slope and
        // gain at 8000 Hz, and the lowest FCross at 384000 Hz.
        configure (w, 2, 8000.0, 300);
        hostChange (w, "FCross", 1.0f);
        hostChange (w, "HighShelfCutoff", 1.0f);
        hostChange (w, "LowShelfCutoff", 1.0f);
        hostChange (w, "HighShelfSlope", 1.0f);
        hostChange (w, "HighShelfGain", 1.0f);
        block (w, 300, false, loud);
        configure (w, 2, 384000.0, 300);
        hostChange (w, "FCross", 0.0f);
        block (w, 300, true, loud);
        save ("extreme_rates", w);
    }
}
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <corpus folder>\n", argv[0]);
        // Exit status 2 for a wrong argument count; no seeds are written.
        return 2;
    }

    // Unlike in the fuzz targets, the initialiser lives on the stack and shuts JUCE down when main
    // returns; every processor made here is destroyed before that.
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto corpus = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    writeStateSeeds (corpus.getChildFile ("state"));
    writePresetSeeds (corpus.getChildFile ("preset"));
    writeAudioSeeds (corpus.getChildFile ("audio"));
    return 0;
}
