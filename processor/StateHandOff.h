#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "Tarvik_Ambrivel_EQv6_0Parameters.h"

// The value tree of the parameter state, and the undo manager that records
// its changes, belong to the message thread: the editor's gestures, undo,
// redo and slots work on them there, and so does the state's own timer that
// copies parameter values into the tree. Hosts save and restore on threads of
// their choosing (autosave, loading). This serves those calls without
// touching the tree or the undo manager from another thread, and without a
// host thread ever waiting for the message thread:
// - a restore, on any thread, gives the parameters their values at once and
//   writes into the restored tree the value each parameter then holds, so
//   that assigning that tree later, and the state's copies into it after,
//   move nothing and change nothing. The tree waits for the message thread,
//   which assigns it before anything else works on the tree;
// - of restores in a row, the last to return wins. Whatever may have set
//   parameters after a restore set them (another restore, or the message
//   thread handing over an earlier tree) has it give its values again, once
//   more on its own thread if another restore returned meanwhile, else on
//   the message thread when it hands the tree over. So a restore does a
//   bounded amount of work however often other threads restore;
// - a save writes the latest tree (the live one on the message thread, else
//   a copy of it) with every parameter's value of the moment in each child
//   that names it. So saves on any thread write the same bytes, whatever the
//   state's private bookkeeping of what it copied into the tree.
// The one lock guards handles only, and is never held while anything runs
// that can call out.
class StateHandOff : private juce::AsyncUpdater
{
public:
    explicit StateHandOff (juce::AudioProcessorValueTreeState& state);
    ~StateHandOff() override;

    // Any thread: the tree a save writes.
    juce::ValueTree treeToSave();

    // Any thread. restored is a tree nothing else holds, with a child for
    // every parameter. Of restores at once, the last to return wins.
    void restore (juce::ValueTree restored);

    // Message thread: assigns the tree of the latest restore that has
    // returned, unless it is assigned already, and likewise for any that
    // returns meanwhile, for a few rounds (then later, from the message
    // loop). Whatever works on the tree or the undo history on behalf of the
    // user calls this first.
    void applyPendingRestore();

    static bool isMessageThread();

private:
    static constexpr size_t numParameters = paramIDs.size();

    // The children of a tree that name parameters: for each parameter the
    // last one (the child the state reads and writes), and all of them, with
    // the parameter's index, in the tree's order.
    struct ParameterChildren
    {
        std::array<juce::ValueTree, numParameters> last;
        std::vector<std::pair<size_t, juce::ValueTree>> all;
    };

    using Targets = std::array<std::optional<float>, numParameters>;

    ParameterChildren parameterChildren (const juce::ValueTree& tree) const;
    Targets targetsOf (const ParameterChildren& children) const;
    // Stops early once a restore has returned after the given count of them.
    void setParameters (const Targets& targets, std::optional<std::uint64_t> whileInstalls = {});
    bool holdsValueOf (const juce::ValueTree& child, size_t parameterIndex) const;
    void writeValues (const ParameterChildren& children, juce::UndoManager* undoManager);
    void handOver (const juce::ValueTree& tree, const Targets& targets, bool setAgain, std::uint64_t installsTaken);
    void assign (const juce::ValueTree& tree);

    void handleAsyncUpdate() override;

    juce::AudioProcessorValueTreeState& state;
    std::array<juce::RangedAudioParameter*, numParameters> parameters {};
    std::array<std::atomic<float>*, numParameters> values {};

    // Under slotLock. published: a copy of the latest tree, what a save off
    // the message thread starts from; never changed once published. Besides
    // restores nothing changes the live tree but in parameter values, which
    // every save writes anew, so this copy serves until the next restore.
    // pending: the tree of the latest restore, until the message thread
    // takes it, with the values that restore gave the parameters;
    // setPendingAgain: give them again, as something may have set some of
    // them after that restore did.
    std::mutex slotLock;
    juce::ValueTree published;
    juce::ValueTree pending;
    Targets pendingTargets;
    bool setPendingAgain = false;

    // Restores returned so far (changed under slotLock).
    std::atomic<std::uint64_t> installs { 0 };

    // Odd while the message thread hands over a tree: from taking it (under
    // slotLock) until it is assigned or dropped for a later one.
    std::atomic<std::uint64_t> handOvers { 0 };

    // Message thread only: restores are being handed over.
    bool applying = false;

    JUCE_DECLARE_NON_COPYABLE (StateHandOff)
};
