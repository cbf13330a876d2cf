// Saved states and preset files of hostile shapes, each exactly at the size
// limit (SafeXml::maxDocumentBytes), through the processor's
// setStateInformation and PresetFiles::loadPresetFile: the time of each call
// and whether it loaded the document or refused it. Ends with a table of the
// medians and the slowest single call per shape; the goal is every call
// within 50 ms.
//
// Every call starts from what a host would give it: a fresh processor, and
// the framework's pool of names without those of the call before, so the
// names a document brings are pooled anew each time.

#include "PresetFiles.h"
#include "SafeXml.h"
#include "Tarvik_Ambrivel_EQv6_0PluginProcessor.h"

#include "bench_common.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Processor = Tarvik_Ambrivel_EQv6_0AudioProcessor;

// Where the hostile part goes in a document of either kind: in the root's
// start tag or in its content, with the markup that sets Volume to 3.
struct Kind
{
    std::string beforeStartTag; // up to and with the root's name
    std::string afterStartTag;  // from the start tag's '>' to the root's content
    std::string endTag;
    size_t textSize; // the document's text at the limit
};

const Kind stateKind { "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Tarvik_Ambrivel_EQv6_0",
                       "><PARAM id=\"Volume\" value=\"3.0\"/>", "</Tarvik_Ambrivel_EQv6_0>",
                       // "VC2!", the text's length, the text, a zero byte
                       size_t(SafeXml::maxDocumentBytes) - 9 };

const Kind presetKind { "<AmbrivelPreset Volume=\"3\"", ">", "</AmbrivelPreset>",
                        size_t(SafeXml::maxDocumentBytes) };

// head, then as many units as fit, then spaces, then tail: exactly size bytes.
std::string fill(const std::string& head, const std::vector<std::string>& units, const std::string& tail, size_t size)
{
    auto text = head;
    for (size_t i = 0; text.size() + units[i % units.size()].size() + tail.size() <= size; ++i)
        text += units[i % units.size()];
    return text + std::string(size - text.size() - tail.size(), ' ') + tail;
}

std::vector<std::string> repeated(const std::string& unit) { return { unit }; }

// Distinct names, the shortest first (53 of one character, 3392 of two, then
// of three), each length in descending order: the pool keeps its names
// sorted, and moves all it holds after the place of each one it takes.
std::vector<std::string> distinctNames(const std::string& before, const std::string& after)
{
    const std::string first = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";
    const std::string next = first + "0123456789.";
    std::vector<std::string> names;

    for (int length = 1; length <= 3; ++length)
    {
        std::vector<std::string> ofLength;
        for (size_t i = 0; i < first.size() * (length > 1 ? next.size() : 1) * (length > 2 ? next.size() : 1); ++i)
        {
            std::string name(1, first[i % first.size()]);
            for (auto rest = i / first.size(), k = size_t(1); k < size_t(length); ++k, rest /= next.size())
                name += next[rest % next.size()];
            ofLength.push_back(before + name + after);
        }
        std::sort(ofLength.rbegin(), ofLength.rend());
        names.insert(names.end(), ofLength.begin(), ofLength.end());
    }

    return names;
}

std::string inContent(const Kind& k, const std::vector<std::string>& units, const std::string& close)
{
    return fill(k.beforeStartTag + k.afterStartTag, units, close, k.textSize);
}

std::string inContent(const Kind& k, const std::vector<std::string>& units)
{
    return inContent(k, units, k.endTag);
}

std::string inStartTag(const Kind& k, const std::vector<std::string>& units, const std::string& close)
{
    return fill(k.beforeStartTag + " ", units, close, k.textSize);
}

std::string inStartTag(const Kind& k, const std::vector<std::string>& units)
{
    return inStartTag(k, units, k.afterStartTag + k.endTag);
}

std::string inAttribute(const Kind& k, const std::string& unit)
{
    return fill(k.beforeStartTag + " note=\"", repeated(unit), "\"" + k.afterStartTag + k.endTag, k.textSize);
}

struct Shape
{
    const char* name;
    std::function<std::string(const Kind&)> text;
};

const Shape shapes[] = {
    // Open-ended: the reader would look for the end again and again.
    { "'&' with no ';'", [](const Kind& k) { return inContent(k, repeated("&a")); } },
    { "'</' with no '>', 255 levels down", [](const Kind& k) {
        std::string levels;
        for (int i = 0; i < SafeXml::maxNesting - 1; ++i)
            levels += "<n>";
        return fill(k.beforeStartTag + k.afterStartTag + levels + "</", repeated("x"), "", k.textSize); } },
    // After the first look for the end has failed, each value's opening
    // quote is taken for the whole value, and the next attribute follows.
    { "comment left open, before each attribute",
      [](const Kind& k) { return fill(k.beforeStartTag + " <!--", repeated("a=<!--\""), "", k.textSize); } },
    { "instruction left open, before each attribute",
      [](const Kind& k) { return fill(k.beforeStartTag + " <?", repeated("a=<?\""), "", k.textSize); } },
    { "comment left open in the content", [](const Kind& k) { return inContent(k, { "<!--", " -- " }, ""); } },

    // References: an attribute's value is built piece by piece.
    { "&amp; in content", [](const Kind& k) { return inContent(k, repeated("&amp;")); } },
    { "&amp; in an attribute", [](const Kind& k) { return inAttribute(k, "&amp;"); } },
    { "&#65; in content", [](const Kind& k) { return inContent(k, repeated("&#65;")); } },
    { "&#65; in an attribute", [](const Kind& k) { return inAttribute(k, "&#65;"); } },
    { "&#x41; in content", [](const Kind& k) { return inContent(k, repeated("&#x41;")); } },
    { "&#x41; in an attribute", [](const Kind& k) { return inAttribute(k, "&#x41;"); } },
    { "unknown entity &e; in an attribute", [](const Kind& k) { return inAttribute(k, "&e;"); } },
    // 0x80, the euro sign in Windows-1252, takes three bytes in UTF-8.
    { "Windows-1252 and &amp; in an attribute", [](const Kind& k) { return inAttribute(k, "\x80&amp;"); } },

    // Names the framework pools, and lists of elements and attributes.
    { "distinct attributes", [](const Kind& k) { return inStartTag(k, distinctNames("", "=''")); } },
    { "one attribute repeated", [](const Kind& k) { return inStartTag(k, repeated("a=''")); } },
    { "distinct child elements", [](const Kind& k) { return inContent(k, distinctNames("<", "/>")); } },
    { "one child element repeated", [](const Kind& k) { return inContent(k, repeated("<a/>")); } },
    { "parameter elements repeated",
      [](const Kind& k) { return inContent(k, repeated("<PARAM id=\"Input\" value=\"1.0\"/>")); } },
    { "nesting 255 levels, repeated", [](const Kind& k) {
        std::string block;
        for (int i = 0; i < SafeXml::maxNesting - 1; ++i)
            block = "<n>" + block + "</n>";
        return inContent(k, repeated(block)); } },
    { "base64 attribute", [](const Kind& k) {
        return fill(k.beforeStartTag + " base64:note=\"", repeated("QUJD"), "\"" + k.afterStartTag + k.endTag, k.textSize); } },

    // Long stretches the reader passes over or copies.
    { "one long comment", [](const Kind& k) {
        return inContent(k, repeated("x"), "-->" + k.endTag).replace(k.beforeStartTag.size() + k.afterStartTag.size(), 4, "<!--"); } },
    { "empty comments", [](const Kind& k) { return inContent(k, repeated("<!---->")); } },
    { "instructions in the start tag", [](const Kind& k) { return inStartTag(k, repeated("<?x?>")); } },
    { "CDATA section", [](const Kind& k) {
        return inContent(k, repeated("x"), "]]>" + k.endTag).replace(k.beforeStartTag.size() + k.afterStartTag.size(), 9, "<![CDATA["); } },
    { "text", [](const Kind& k) { return inContent(k, repeated("x")); } },
};

juce::MemoryBlock blobOf(const std::string& text)
{
    juce::MemoryBlock blob;
    blob.append("VC2!", 4);
    const auto length = juce::ByteOrder::swapIfBigEndian(juce::uint32(text.size()));
    blob.append(&length, 4);
    blob.append(text.data(), text.size());
    blob.append("", 1);
    return blob;
}

bool loadedVolume(Processor& p) { return std::equal_to<float>() (p.apvts.getRawParameterValue("Volume")->load(), 3.0f); }

struct Result
{
    bool loaded = false;
    double slowest = 0.0;
};

std::map<std::string, Result> results;

using Seconds = std::chrono::duration<double>;

struct Call
{
    double seconds = 0.0;
    bool loaded = false;
};

// Times `call` once per iteration, each on a fresh processor and with the
// name pool emptied of the previous iteration's names.
void timeCalls(benchmark::State& st, const std::string& name, const std::function<Call(Processor&)>& call)
{
    auto& result = results[name];
    for (auto _ : st)
    {
        auto p = std::make_unique<Processor>();
        juce::StringPool::getGlobalPool().garbageCollect();

        const auto c = call(*p);
        st.SetIterationTime(c.seconds);
        result.slowest = std::max(result.slowest, c.seconds);
        result.loaded = c.loaded;
        p.reset();
    }
}

template <typename Fn>
double secondsOf(Fn&& fn)
{
    const auto start = std::chrono::steady_clock::now();
    fn();
    return Seconds(std::chrono::steady_clock::now() - start).count();
}

// kind "state/": on the message thread; "elsewhere/": the same call from a
// host's own thread (it sets the parameters at once); "handover/": the
// message thread's taking over of that call's tree, which follows it.
void timeState(benchmark::State& st, const Shape& shape, const std::string& kind)
{
    const auto blob = blobOf(shape.text(stateKind));
    if (blob.getSize() != size_t(SafeXml::maxDocumentBytes))
        return st.SkipWithError("not at the limit");

    timeCalls(st, kind + shape.name, [&](Processor& p) {
        const auto restore = [&] { p.setStateInformation(blob.getData(), int(blob.getSize())); };
        double seconds = 0.0;

        if (kind == "state/")
            seconds = secondsOf(restore);
        else
            std::thread([&] { seconds = secondsOf(restore); }).join();

        if (kind == "handover/")
            seconds = secondsOf([&] { p.applyPendingRestore(); });

        return Call { seconds, loadedVolume(p) };
    });
}

void timePreset(benchmark::State& st, const Shape& shape)
{
    const auto text = shape.text(presetKind);
    const auto file = juce::File::createTempFile(".xml");
    if (text.size() != size_t(SafeXml::maxDocumentBytes) || !file.replaceWithData(text.data(), text.size()))
        return st.SkipWithError("no file at the limit");

    timeCalls(st, std::string("preset/") + shape.name, [&](Processor& p) {
        bool loaded = false;
        const auto seconds = secondsOf([&] { loaded = PresetFiles::loadPresetFile(file, p.apvts); });
        return Call { seconds, loaded && loadedVolume(p) };
    });
    file.deleteFile();
}

std::string cell(const bench::MedianTimes& c, const std::string& name)
{
    const auto median = c.medians.find(name);
    const auto result = results.find(name);
    if (median == c.medians.end() || result == results.end())
        return "-";

    char text[64];
    std::snprintf(text, sizeof text, "%7.2f %7.2f  %-7s", median->second, result->second.slowest * 1.0e3,
                  result->second.loaded ? "loaded" : "refused");
    return text;
}
} // namespace

int main(int argc, char** argv)
{
    // The processor's parameter tree runs a timer, which needs the message
    // manager; no window opens.
    juce::ScopedJuceInitialiser_GUI juce;

    if (!bench::initialise(argc, argv, { "--benchmark_repetitions=7", "--benchmark_report_aggregates_only=true" }))
        return 1;

    for (const auto& shape : shapes)
    {
        for (const std::string kind : { "state/", "elsewhere/", "handover/" })
            benchmark::RegisterBenchmark((kind + shape.name).c_str(),
                                         [&shape, kind](benchmark::State& st) { timeState(st, shape, kind); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
        benchmark::RegisterBenchmark((std::string("preset/") + shape.name).c_str(),
                                     [&shape](benchmark::State& st) { timePreset(st, shape); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }

    bench::MedianTimes collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    std::printf("\nEach document %d bytes (a state's blob, a preset's file). Milliseconds per call:\n"
                "median of the repetitions, then the slowest single call; goal: within 50 ms.\n\n",
                SafeXml::maxDocumentBytes);
    const char* const kinds[] = { "state/", "elsewhere/", "handover/", "preset/" };
    std::printf("%-44s | %-24s | %-24s | %-24s | %-24s\n", "shape", "setStateInformation", "... on another thread",
                "... its tree handed over", "loadPresetFile");
    std::printf("%-44s", "");
    for (int i = 0; i < 4; ++i)
        std::printf(" | %7s %7s  %-7s", "median", "slowest", "");
    std::printf("\n%s\n", std::string(152, '-').c_str());
    double slowest = 0.0;
    for (const auto& shape : shapes)
    {
        std::printf("%-44s", shape.name);
        for (const auto* kind : kinds)
            std::printf(" | %s", cell(collector, kind + std::string(shape.name)).c_str());
        std::printf("\n");
        for (const auto* kind : kinds)
            if (const auto r = results.find(kind + std::string(shape.name)); r != results.end())
                slowest = std::max(slowest, r->second.slowest);
    }
    std::printf("\nSlowest call: %.2f ms (goal within 50 ms: %s)\n", slowest * 1.0e3,
                slowest <= 0.05 ? "met" : "NOT met");
    return 0;
}
