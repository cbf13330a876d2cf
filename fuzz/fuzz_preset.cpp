// Arbitrary file contents as a preset file. Loading either refuses the file
// and changes nothing, or leaves every parameter inside its range.

#include "FuzzSupport.h"

#include "PresetFiles.h"

namespace
{
// One scratch file in the temporary folder, rewritten for each input and
// removed at exit.
struct ScratchFile
{
    juce::File file;
    ~ScratchFile() { file.deleteFile(); }
};
ScratchFile scratch;

// One processor for the whole run: making one per input costs most of the time.
fuzz::Processor* processor = nullptr;

std::vector<float> normalisedValues (fuzz::Processor& p)
{
    std::vector<float> values;
    for (auto* parameter : p.getParameters())
        values.push_back (parameter->getValue());
    return values;
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseJuce();
    scratch.file = juce::File::createTempFile (".xml");
    processor = fuzz::makeProcessorForTheRun();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (! scratch.file.replaceWithData (data, size))
        fuzz::fail ("cannot write the scratch preset file");

    // Start away from the defaults, so that a partial load would show.
    auto& p = processor;
    for (auto* parameter : p->getParameters())
        parameter->setValueNotifyingHost (0.37f);
    const auto before = normalisedValues (*p);

    if (! PresetFiles::loadPresetFile (scratch.file, p->apvts))
    {
        if (normalisedValues (*p) != before)
            fuzz::fail ("a refused preset file changed a parameter");
        return 0;
    }

    if (const auto* id = fuzz::parameterOutOfRange (*p))
        fuzz::fail ("a preset file left a parameter outside its range:", id);

    return 0;
}
