// Drives the built bundle as a host's audio thread does, straight through the
// VST3 interfaces (IAudioProcessor::process with parameter changes in the
// process data), and counts the heap allocations made inside those calls.
// malloc and its kin and operator new are replaced in this executable; the
// plug-in's library takes them from here, so its own calls are counted too.

#include <gtest/gtest.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <new>
#include <string>
#include <vector>

#include "CountingAllocator.h"

using namespace Steinberg;

namespace
{
// The shared library inside the bundle, loaded directly without a host framework.
const char* const bundleLibrary = AMBRIVEL_VST3_BUNDLE "/Contents/x86_64-linux/Tarvik_Ambrivel_EQ.so";

// The host's parameter ID for an ID string: 31-hash, top bit cleared.
Vst::ParamID vst3ParamID (const char* id)
{
    uint32 h = 0;
    for (auto* c = id; *c != 0; ++c)
        h = h * 31u + (uint32) (unsigned char) *c;
    // The same hash as the host side computes: 31 times the running value plus each byte, with the
    // top bit cleared.
    return h & 0x7fffffffu;
}

constexpr Vst::ParamID hostBypassID = 0x62797073; // "byps"

// Host objects live on the stack for the whole test: no reference counting.
template <class Interface>
struct HostObject : Interface
{
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        // Answers only for its own interface and FUnknown; any other request gets null and
        // kNoInterface.
        if (FUnknownPrivate::iidEqual (iid, Interface::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

// One point per parameter and block, as most hosts send automation.
struct ParamQueue : HostObject<Vst::IParamValueQueue>
{
    Vst::ParamID id = 0;
    int32 points = 0;
    int32 offset = 0;
    Vst::ParamValue value = 0.0;

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return points; }
    // Only index 0 is valid after one addPoint, and it always returns the same offset and value.
    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& v) override
    {
        if (index < 0 || index >= points)
            return kResultFalse;
        sampleOffset = offset;
        v = value;
        return kResultTrue;
    }
    // A second point for the same parameter in one block is refused, so each queue holds at most
    // one point.
    tresult PLUGIN_API addPoint (int32 sampleOffset, Vst::ParamValue v, int32& index) override
    {
        if (points > 0)
            return kResultFalse;
        offset = sampleOffset;
        value = v;
        index = points++;
        return kResultTrue;
    }
};

// Fixed room, so the host side allocates nothing while processing.
struct ParamChanges : HostObject<Vst::IParameterChanges>
{
    // 32 queues in fixed storage: adding a change never allocates, which keeps the host side out
    // of the allocation count.
    std::array<ParamQueue, 32> queues;
    int32 used = 0;

    // Only the count is reset; a queue's id and points are reset when it is handed out again.
    void clear() { used = 0; }
    void add (Vst::ParamID id, double value)
    {
        int32 index = 0;
        // When all 32 queues are in use, the change is dropped without any error.
        if (auto* q = addParameterData (id, index))
            q->addPoint (0, value, index);
    }

    int32 PLUGIN_API getParameterCount() override { return used; }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        return index >= 0 && index < used ? &queues[(size_t) index] : nullptr;
    }
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
    {
        // A parameter already in the list gets its existing queue back, whose addPoint then
        // refuses a second value.
        for (int32 i = 0; i < used; ++i)
            if (queues[(size_t) i].id == id)
                return &queues[(size_t) (index = i)];
        if (used == (int32) queues.size())
            return nullptr;
        auto& q = queues[(size_t) (index = used++)];
        q.id = id;
        q.points = 0;
        return &q;
    }
};

template <class T>
T* query (FUnknown* from)
{
    void* obj = nullptr;
    // Returns null for a null object or an unsupported interface; a non-null result holds a
    // reference that the caller must release.
    return from != nullptr && from->queryInterface (T::iid, &obj) == kResultOk ? static_cast<T*> (obj) : nullptr;
}

// The bundle, loaded and entered once for the whole test program.
struct Module
{
    void* handle = nullptr;
    IPluginFactory* factory = nullptr;
    bool (*moduleExit)() = nullptr;

    Module()
    {
        handle = dlopen (bundleLibrary, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        auto entry = reinterpret_cast<bool (*) (void*)> (dlsym (handle, "ModuleEntry"));
        moduleExit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit"));
        auto getFactory = reinterpret_cast<IPluginFactory* (*)()> (dlsym (handle, "GetPluginFactory"));
        // The factory is fetched only after ModuleEntry succeeds, so a null factory means any part
        // of loading failed.
        if (entry != nullptr && moduleExit != nullptr && getFactory != nullptr && entry (handle))
            factory = getFactory();
    }

    // Releases the factory before ModuleExit, the reverse of setup.
    ~Module()
    {
        if (factory != nullptr)
            factory->release();
        if (moduleExit != nullptr)
            moduleExit();
        // Not unloaded: the framework's threads may still be winding down.
    }
};

// Component and controller, connected and set up as a host does, then
// active and processing.
struct Instance
{
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;

    Instance (IPluginFactory& factory, int channels, bool doublePrecision, int maxFrames)
    {
        for (int32 i = 0; i < factory.countClasses(); ++i)
        {
            PClassInfo info;
            // Only the class whose category is the audio effect class is created as the component.
            if (factory.getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                factory.createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));
        }
        // With no component or a failed initialize, processor stays null, and
        // allocationsWhileProcessing returns -1.
        if (component == nullptr || component->initialize (nullptr) != kResultOk)
            return;

        TUID controllerID;
        if (component->getControllerClassId (controllerID) == kResultOk
            && factory.createInstance (controllerID, Vst::IEditController::iid, reinterpret_cast<void**> (&controller)) == kResultOk)
        {
            controller->initialize (nullptr);
            componentPoint = query<Vst::IConnectionPoint> (component);
            controllerPoint = query<Vst::IConnectionPoint> (controller);
            if (componentPoint != nullptr && controllerPoint != nullptr)
            {
                // Connected in both directions, so the component and the controller can send
                // messages to each other.
                componentPoint->connect (controllerPoint);
                controllerPoint->connect (componentPoint);
            }
        }

        // The processor is the component itself, reached through another interface; this holds a
        // reference that the destructor releases.
        processor = query<Vst::IAudioProcessor> (component);
        if (processor == nullptr)
            return;

        // One bus in and one bus out, with the same arrangement on both.
        Vst::SpeakerArrangement arrangement = channels == 1 ? Vst::SpeakerArr::kMono : Vst::SpeakerArr::kStereo;
        processor->setBusArrangements (&arrangement, 1, &arrangement, 1);
        component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);

        // The fields are process mode, sample size, largest block and sample rate; the block size
        // sets how much the plug-in must be ready to handle.
        Vst::ProcessSetup setup { Vst::kRealtime, doublePrecision ? Vst::kSample64 : Vst::kSample32, maxFrames, 48000.0 };
        EXPECT_EQ (processor->canProcessSampleSize (setup.symbolicSampleSize), kResultTrue);
        EXPECT_EQ (processor->setupProcessing (setup), kResultTrue);
        // Activate first, then start processing; the destructor undoes these in reverse order.
        component->setActive (true);
        processor->setProcessing (true);
    }

    ~Instance()
    {
        if (processor != nullptr)
        {
            processor->setProcessing (false);
            component->setActive (false);
            processor->release();
        }
        // Disconnected before either side is terminated.
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }
        for (auto* point : { componentPoint, controllerPoint })
            if (point != nullptr)
                point->release();
        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
    }
};

Module& module()
{
    // Loaded on first use and exited once, when the program ends.
    static Module m;
    return m;
}

// Host-side buffers for one bus pair, made before processing starts.
template <class Sample>
struct Buffers
{
    std::vector<std::vector<Sample>> in, out;
    // The pointer arrays are built once, before processing, so process() always sees the same
    // fixed addresses.
    std::vector<Sample*> inPointers, outPointers;
    Vst::AudioBusBuffers inBus, outBus;

    Buffers (int channels, int frames)
        : in ((size_t) channels, std::vector<Sample> ((size_t) frames)),
          out ((size_t) channels, std::vector<Sample> ((size_t) frames))
    {
        for (int ch = 0; ch < channels; ++ch)
        {
            inPointers.push_back (in[(size_t) ch].data());
            outPointers.push_back (out[(size_t) ch].data());
        }
        inBus.numChannels = outBus.numChannels = channels;
        setPointers (inBus, inPointers.data());
        setPointers (outBus, outPointers.data());
    }

    // Overloads choose the 32-bit or 64-bit channel pointers from the Sample type.
    static void setPointers (Vst::AudioBusBuffers& bus, float** p) { bus.channelBuffers32 = p; }
    static void setPointers (Vst::AudioBusBuffers& bus, double** p) { bus.channelBuffers64 = p; }

    void fill (int block)
    {
        for (auto& channel : in)
            for (size_t i = 0; i < channel.size(); ++i)
                channel[i] = (Sample) (0.5 * std::sin (0.01 * (double) (i + (size_t) block * channel.size())));
    }
};

template <class Sample>
long allocationsWhileProcessing (int channels, bool doublePrecision)
{
    constexpr int maxFrames = 512;
    Instance instance (*module().factory, channels, doublePrecision, maxFrames);
    EXPECT_NE (instance.processor, nullptr);
    // Returning -1 makes the caller's check for zero fail, even though this instance never
    // processed anything.
    if (instance.processor == nullptr)
        return -1;

    Buffers<Sample> buffers (channels, maxFrames);
    ParamChanges changes, outChanges;
    Vst::ProcessContext context {};
    context.sampleRate = 48000.0;
    context.tempo = 120.0;
    context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid;

    // "Bypass" here is the plug-in's own switch; the host bypass is sent separately by its ID.
    const char* const automated[] = { "LowShelfGain", "HighShelfCutoff", "Volume", "GainDisto", "StereoWidth",
                                       "FCross", "overSampling", "Sat", "Mono", "Bypass" };
    long counted = 0;

    // Warm-up blocks first; then the steady state counts.
    for (int block = 0; block < 80; ++block)
    {
        // The first 16 blocks are warm-up and are not counted.
        const bool steady = block >= 16;
        // Block 3 gets 0 frames (3 % 7 == 3), block 6 gets 512 (6 % 3 == 0), block 1 gets 1 + 37 =
        // 38, and block 2 gets 1 + 74 = 75.
        const int frames = block % 7 == 3 ? 0 : (block % 3 == 0 ? maxFrames : 1 + (37 * block) % maxFrames);
        buffers.fill (block);

        changes.clear();
        outChanges.clear();
        // Each parameter is automated every third block, offset by its index; values are tenths
        // from 0.0 to 1.0, such as 0.3 for block 0, index 3.
        for (size_t i = 0; i < std::size (automated); ++i)
            if ((block + (int) i) % 3 == 0)
                changes.add (vst3ParamID (automated[i]), (double) ((block * 7 + (int) i) % 11) / 10.0);
        // The host bypass turns on at block 0, off at block 5, on at block 10, and so on.
        if (block % 5 == 0)
            changes.add (hostBypassID, (block / 5) % 2 == 0 ? 1.0 : 0.0);

        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = doublePrecision ? Vst::kSample64 : Vst::kSample32;
        data.numSamples = frames;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &buffers.inBus;
        data.outputs = &buffers.outBus;
        data.inputParameterChanges = &changes;
        data.outputParameterChanges = &outChanges;
        data.processContext = &context;

        // The counter is cleared and counting is raised only around process(), so the test's own
        // work is never counted.
        allocations = 0;
        counting = steady;
        const auto result = instance.processor->process (data);
        counting = false;
        counted += allocations.load();
        EXPECT_EQ (result, kResultTrue) << "block " << block;
        // The project position advances by the frames just processed, as a playing host's would.
        context.projectTimeSamples += frames;
    }

    // The blocks did go through the effect.
    bool sound = false;
    // The output buffer still holds samples written in earlier blocks, so silence here means
    // processing produced nothing.
    for (auto x : buffers.out[0])
        sound = sound || x != 0;
    EXPECT_TRUE (sound);

    return counted;
}
} // namespace

// Checks the counter itself: one malloc and one new while counting gives exactly 2, and the frees
// after counting is lowered add nothing.
TEST (Vst3Process, CounterSeesAllocations)
{
    // Storing the results in volatile variables keeps the compiler from removing the allocations.
    static void* volatile kept;
    static int* volatile keptInt;
    allocations = 0;
    counting = true;
    kept = std::malloc (16);
    keptInt = new int (3);
    counting = false;
    std::free (kept);
    delete keptInt;
    EXPECT_EQ (allocations.load(), 2);
}

TEST (Vst3Process, SteadyStateProcessCallsAllocateNothing)
{
    // Without a factory there is nothing to measure, so the test stops here.
    ASSERT_NE (module().factory, nullptr) << "could not load " << bundleLibrary;

    struct Case { int channels; bool doublePrecision; };
    for (const auto& c : { Case { 2, false }, Case { 2, true }, Case { 1, false }, Case { 1, true } })
    {
        SCOPED_TRACE (std::to_string (c.channels) + " channels, " + (c.doublePrecision ? "64" : "32") + " bits");
        // The Sample type must match the precision flag, since the buffers and the declared sample
        // size must agree.
        const long n = c.doublePrecision ? allocationsWhileProcessing<double> (c.channels, true)
                                         : allocationsWhileProcessing<float> (c.channels, false);
        EXPECT_EQ (n, 0);
    }
}
