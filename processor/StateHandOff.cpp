#include "StateHandOff.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>

namespace
{
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");

// The index of the parameter a child names, or none.
std::optional<size_t> parameterNamedBy (const juce::ValueTree& child)
{
    const auto* id = child.getPropertyPointer (idProperty);

    if (id == nullptr)
        return {};

    const auto text = id->toString();

    for (size_t i = 0; i < paramIDs.size(); ++i)
        if (text == paramIDs[i].id)
            return i;

    return {};
}

// The state's own test of whether a value is the parameter's value (looser
// in JUCE 8).
bool sameValue (float a, float b)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::approximatelyEqual (a, b);
#else
    return std::equal_to<float>() (a, b);
#endif
}

float defaultOf (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getDefaultValue());
}

// The order in which the state copies values into its tree: by parameter
// id, code point by code point.
const auto inCopyOrder = []
{
    std::array<size_t, paramIDs.size()> order {};
    std::iota (order.begin(), order.end(), size_t { 0 });
    std::sort (order.begin(), order.end(), [] (size_t a, size_t b) { return std::strcmp (paramIDs[a].id, paramIDs[b].id) < 0; });
    return order;
}();
} // namespace

StateHandOff::StateHandOff (juce::AudioProcessorValueTreeState& s) : state (s)
{
    for (size_t i = 0; i < numParameters; ++i)
    {
        parameters[i] = state.getParameter (paramIDs[i].id);
        values[i] = state.getRawParameterValue (paramIDs[i].id);
        jassert (parameters[i] != nullptr && values[i] != nullptr);
    }

    published = state.state.createCopy();
}

StateHandOff::~StateHandOff()
{
    cancelPendingUpdate();
}

bool StateHandOff::isMessageThread()
{
    // Without a message manager no other thread can be the message thread.
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager == nullptr || manager->isThisTheMessageThread();
}

StateHandOff::ParameterChildren StateHandOff::parameterChildren (const juce::ValueTree& tree) const
{
    // One pass: a tree from outside may have many children.
    ParameterChildren children;

    for (const auto& child : tree)
    {
        if (const auto i = parameterNamedBy (child))
        {
            children.last[*i] = child;
            children.all.emplace_back (*i, child);
        }
    }

    return children;
}

StateHandOff::Targets StateHandOff::targetsOf (const ParameterChildren& children) const
{
    // What the state gives a parameter when the tree is assigned: its
    // child's value, or its default where the child has none.
    Targets targets;

    for (size_t i = 0; i < numParameters; ++i)
        if (const auto& child = children.last[i]; child.isValid())
            targets[i] = (float) child.getProperty (valueProperty, defaultOf (*parameters[i]));

    return targets;
}

void StateHandOff::setParameters (const Targets& targets, std::optional<std::uint64_t> whileInstalls)
{
    // Calls out (host, listeners, core): never with a lock held. Only a
    // different value is set, as the state does.
    for (size_t i = 0; i < numParameters; ++i)
    {
        if (whileInstalls.has_value() && installs.load() != *whileInstalls)
            return;

        if (targets[i].has_value() && ! sameValue (*targets[i], values[i]->load()))
            parameters[i]->setValueNotifyingHost (parameters[i]->convertTo0to1 (*targets[i]));
    }
}

bool StateHandOff::holdsValueOf (const juce::ValueTree& child, size_t i) const
{
    // The number the state itself would write. Any other value is written
    // over (a text that reads as that number's own text stays, the tree
    // taking the two for one), so that a child ends with the same text
    // whichever way it came there.
    const auto* value = child.getPropertyPointer (valueProperty);
    return value != nullptr && value->isDouble() && std::equal_to<double>() ((double) *value, (double) values[i]->load());
}

void StateHandOff::writeValues (const ParameterChildren& children, juce::UndoManager* undoManager)
{
    // Every child that names a parameter gets the parameter's value. The
    // child the state reads is written in the state's own order, recorded as
    // its copy into the tree would record it (a value it adds, never); an
    // earlier child naming the same parameter never is (undoing that would
    // make it the state's).
    for (const auto i : inCopyOrder)
    {
        if (const auto& child = children.last[i]; child.isValid() && ! holdsValueOf (child, i))
        {
            const auto recorded = child.hasProperty (valueProperty) ? undoManager : nullptr;
            juce::ValueTree (child).setProperty (valueProperty, values[i]->load(), recorded);
        }
    }

    for (const auto& [i, child] : children.all)
        if (! holdsValueOf (child, i))
            juce::ValueTree (child).setProperty (valueProperty, values[i]->load(), nullptr);
}

juce::ValueTree StateHandOff::treeToSave()
{
    juce::ValueTree tree;
    bool live = false;

    if (isMessageThread() && ! applying)
    {
        applyPendingRestore();

        // Unless a host thread restores without pause and left a tree for
        // the message loop: the latest is then not the live one.
        const std::lock_guard<std::mutex> lock (slotLock);
        live = ! pending.isValid();
    }

    if (live)
    {
        // Copies moved values into the live tree first, recorded in the undo
        // transaction open now, as the state's timer would.
        tree = state.copyState();
    }
    else
    {
        juce::ValueTree latest;
        {
            const std::lock_guard<std::mutex> lock (slotLock);
            latest = published;
        }
        tree = latest.createCopy();
    }

    writeValues (parameterChildren (tree), nullptr);
    return tree;
}

void StateHandOff::restore (juce::ValueTree restored)
{
    const auto children = parameterChildren (restored);
    const auto targets = targetsOf (children);
    jassert (std::all_of (children.last.begin(), children.last.end(), [] (const auto& child) { return child.isValid(); }));

    // Another restore that returns while this one sets the parameters may
    // have set some of them after it: this one sets them once more, then
    // leaves it to the message thread.
    std::uint64_t installsSeen = 0, handOversSeen = 0;

    for (int round = 0; round < 2; ++round)
    {
        installsSeen = installs.load();
        handOversSeen = handOvers.load();
        setParameters (targets);

        if (installs.load() == installsSeen)
            break;
    }

    // The tree now holds what the parameters hold: assigning it moves
    // nothing, and the state finds nothing to copy into it.
    writeValues (children, nullptr);
    auto copy = restored.createCopy();

    // Dropped after the lock is released.
    juce::ValueTree supersededPending, supersededPublished;
    {
        const std::lock_guard<std::mutex> lock (slotLock);

        // Since this restore last began to set the parameters, another has
        // returned or the message thread has handed over a tree: either may
        // have set some of them after this one. It returns last, so the
        // message thread gives its values again.
        const bool overtaken = installs.load() != installsSeen
                               || (handOversSeen % 2) != 0 || handOvers.load() != handOversSeen;

        supersededPending = std::exchange (pending, restored);
        supersededPublished = std::exchange (published, std::move (copy));
        pendingTargets = targets;
        setPendingAgain = overtaken;
        installs.fetch_add (1);
    }

    if (isMessageThread())
        applyPendingRestore();
    else
        triggerAsyncUpdate();
}

void StateHandOff::applyPendingRestore()
{
    // Not again from inside a hand-over's own notifications; the hand-over
    // below takes what returns meanwhile.
    if (applying)
        return;

    const juce::ScopedValueSetter<bool> busy (applying, true);

    // A host thread restoring without pause could keep this going: after a
    // few rounds the rest waits for the message loop.
    constexpr int maxRounds = 4;

    for (int round = 0;; ++round)
    {
        juce::ValueTree tree;
        Targets targets;
        bool setAgain = false;
        std::uint64_t installsTaken = 0;
        {
            const std::lock_guard<std::mutex> lock (slotLock);

            if (! pending.isValid())
                return;

            if (round == maxRounds)
            {
                triggerAsyncUpdate();
                return;
            }

            tree = std::exchange (pending, juce::ValueTree());
            targets = pendingTargets;
            setAgain = std::exchange (setPendingAgain, false);
            installsTaken = installs.load();
            handOvers.fetch_add (1);
        }

        handOver (tree, targets, setAgain, installsTaken);
        handOvers.fetch_add (1);
    }
}

void StateHandOff::handOver (const juce::ValueTree& tree, const Targets& targets, bool setAgain, std::uint64_t installsTaken)
{
    // A restore returning from here on finds a hand-over running, and has
    // its values given again when its own tree is handed over. Until then
    // this one gives its restore's values no longer, and leaves its tree.
    if (setAgain)
        setParameters (targets, installsTaken);

    if (installs.load() != installsTaken)
        return;

    // A parameter moved since the restore (by the host, say) keeps its
    // value: its child takes it, recorded in the undo transaction open now,
    // as the state's copy would record it after a restore here. Values just
    // given again are the restore's own, and record nothing.
    writeValues (parameterChildren (tree), setAgain ? nullptr : state.undoManager);
    assign (tree);
}

void StateHandOff::assign (const juce::ValueTree& tree)
{
    // Assigned rather than through replaceState, which would also wipe the
    // undo history.
    state.state = tree;
}

void StateHandOff::handleAsyncUpdate()
{
    applyPendingRestore();
}
