#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <mutex>

#include "Tarvik_Ambrivel_EQv6_0Parameters.h"

// The value tree of the parameter state, and the undo manager that records
// its changes, belong to the message thread: the editor's gestures, undo,
// redo and slots work on them there, and so does the state's own timer that
// copies parameter values into the tree. Hosts save and restore on threads of
// their choosing (autosave, loading). This serves those calls without
// touching the tree or the undo manager from another thread, and without
// waiting for the message thread, which the host may be holding:
// - the message thread publishes a copy of the tree after every change; a
//   save elsewhere writes that copy with the parameters' values of the moment
//   put in exactly where the state's timer would put them;
// - a restore elsewhere gives the parameters their values at once and leaves
//   the tree to the message thread, which assigns it as a restore there
//   would have.
// On the message thread, saves and restores work on the live tree directly.
class StateHandOff : private juce::ValueTree::Listener,
                     private juce::AudioProcessorValueTreeState::Listener,
                     private juce::AsyncUpdater
{
public:
    explicit StateHandOff (juce::AudioProcessorValueTreeState& state);
    ~StateHandOff() override;

    // Any thread: the tree a save writes.
    juce::ValueTree treeToSave();

    // Any thread. restored is a tree nothing else holds, with a child for
    // every parameter.
    void restore (juce::ValueTree restored);

    // Message thread: hands over the tree of a restore made on another
    // thread, if one is waiting. Whatever works on the tree or the undo
    // history on behalf of the user calls this first.
    void applyPendingRestore();

    static bool isMessageThread();

private:
    static constexpr size_t numParameters = paramIDs.size();

    void publishLiveTree();
    void assign (const juce::ValueTree& tree);
    bool wouldCopyIntoTree (size_t parameterIndex, const juce::ValueTree& child) const;
    void forgetMovesCopied();

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { publishLiveTree(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { publishLiveTree(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { publishLiveTree(); }
    void valueTreeRedirected (juce::ValueTree&) override { publishLiveTree(); }

    juce::AudioProcessorValueTreeState& state;
    std::array<juce::RangedAudioParameter*, numParameters> parameters {};
    std::array<std::atomic<float>*, numParameters> values {};

    // The parameter moved since the state's timer last copied it into the
    // tree, as far as that can be seen from outside the state.
    std::array<std::atomic<bool>, numParameters> movedSinceCopy {};

    // published: what a save off the message thread starts from, never
    // changed once published. pendingTree: a restore's tree the message
    // thread has not assigned yet (published holds a copy of it meanwhile).
    std::mutex publishedLock;
    juce::ValueTree published;
    juce::ValueTree pendingTree;

    // Restores off the message thread go one at a time, and never while the
    // message thread assigns a pending tree.
    std::mutex restoreLock;

    // Message thread only: the live tree is being assigned (publish once
    // after); a pending tree is being handed over.
    bool assigning = false;
    bool applying = false;

    JUCE_DECLARE_NON_COPYABLE (StateHandOff)
};
