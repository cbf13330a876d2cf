// Arbitrary bytes as saved state. Each input goes into setStateInformation
// twice: as it is, and as a host chunk from which the VST3 client's trailer
// is taken off first, the way the client does before it calls the processor.
// Whatever is restored must leave every parameter inside its range, must
// survive saving and restoring again unchanged, and must process to finite
// output.

#include "FuzzSupport.h"

#include <cmath>
#include <cstring>

namespace
{
using fuzz::Processor;
using fuzz::fail;

// Tag at the very end of a chunk that carries the client's trailer: eight
// zero bytes, the client's value tree, its length (64-bit little-endian)
// and these 15 bytes.
constexpr char trailerTag[] = "JUCEPrivateData";
constexpr size_t tagSize = sizeof (trailerTag) - 1;

// How many leading bytes of a host chunk reach the processor. A trailer
// whose length field points outside the chunk is treated as no trailer:
// the client itself does not check it, so that case tells nothing about
// our code. The client's own tree is the client's business and is not
// read here.
size_t processorPartOfChunk (const uint8_t* data, size_t size)
{
    if (size < tagSize + 8 || std::memcmp (data + size - tagSize, trailerTag, tagSize) != 0)
        return size;

    juce::uint64 treeSize = 0;
    std::memcpy (&treeSize, data + size - tagSize - 8, 8);
    treeSize = juce::ByteOrder::swapIfBigEndian (treeSize);

    const size_t fixed = tagSize + 8 + 8;
    if (size < fixed || treeSize > size - fixed)
        return size;

    return size - (size_t) treeSize - fixed;
}

std::vector<float> plainValues (Processor& p)
{
    std::vector<float> values;
    for (const auto& spec : paramIDs)
        values.push_back (p.apvts.getRawParameterValue (spec.id)->load());
    return values;
}

// Two processors for the whole run (making one per input costs most of the
// time), each put back to a fresh processor's state before use.
Processor* first = nullptr;
Processor* second = nullptr;
juce::MemoryBlock freshBlob;

Processor& fresh (Processor* p)
{
    p->setStateInformation (freshBlob.getData(), (int) freshBlob.getSize());
    // Nothing an earlier input left in the undo history reaches this one.
    p->undoManager.clearUndoHistory();
    return *p;
}

void restoreAndCheck (const void* data, size_t size)
{
    auto& p = fresh (first);
    p.setStateInformation (data, (int) size);

    if (const auto* id = fuzz::parameterOutOfRange (p))
        fail ("restore left a parameter outside its range:", id);

    // What a restore accepted, a save must carry whole.
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    auto& again = fresh (second);
    again.setStateInformation (saved.getData(), (int) saved.getSize());
    // Compared in normalised units, allowing the last bits: the logarithmic
    // ranges map in single precision, so a value can move by a step of the
    // float mapping on each trip through it (9400 Hz saves as 9400 and
    // reloads as 9399.99).
    const auto restored = plainValues (p), reloaded = plainValues (again);
    for (size_t i = 0; i < paramIDs.size(); ++i)
    {
        auto* parameter = p.apvts.getParameter (paramIDs[i].id);
        if (std::abs (parameter->convertTo0to1 (reloaded[i]) - parameter->convertTo0to1 (restored[i])) > 1.0e-6f)
        {
            std::fprintf (stderr, "%s: %g restored, %g after saving and restoring\n", paramIDs[i].id,
                          (double) restored[i], (double) reloaded[i]);
            fail ("saving and restoring the restored state changed a parameter");
        }
    }

    fuzz::processShortBlock (p);
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseJuce();
    first = fuzz::makeProcessorForTheRun();
    second = fuzz::makeProcessorForTheRun();
    first->getStateInformation (freshBlob);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return -1;

    restoreAndCheck (data, size);

    const auto part = processorPartOfChunk (data, size);
    if (part != size && part > 0)
        restoreAndCheck (data, part);

    return 0;
}
