#include "StateHandOff.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>

namespace
{
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");

// For each parameter, the child the state takes its value from and copies it
// back into: the last one carrying the parameter's id. One pass, as a tree
// from outside may have many children.
std::array<juce::ValueTree, paramIDs.size()> childrenFor (const juce::ValueTree& tree)
{
    std::array<juce::ValueTree, paramIDs.size()> found;

    for (const auto& child : tree)
    {
        const auto* id = child.getPropertyPointer (idProperty);

        if (id == nullptr)
            continue;

        const auto text = id->toString();

        for (size_t i = 0; i < found.size(); ++i)
        {
            if (text == paramIDs[i].id)
            {
                found[i] = child;
                break;
            }
        }
    }

    return found;
}

// The state's own test of whether a value in the tree is the parameter's
// value (looser in JUCE 8).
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
        state.addParameterListener (paramIDs[i].id, this);
    }

    state.state.addListener (this);
    publishLiveTree();
}

StateHandOff::~StateHandOff()
{
    cancelPendingUpdate();
    state.state.removeListener (this);

    for (const auto& spec : paramIDs)
        state.removeParameterListener (spec.id, this);
}

bool StateHandOff::isMessageThread()
{
    // Without a message manager no other thread can be the message thread.
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager == nullptr || manager->isThisTheMessageThread();
}

juce::ValueTree StateHandOff::treeToSave()
{
    if (isMessageThread())
    {
        applyPendingRestore();
        // Copies pending values into the live tree first, recorded in the
        // undo transaction open now, as the state's timer would.
        return state.copyState();
    }

    juce::ValueTree base;
    {
        const std::lock_guard<std::mutex> lock (publishedLock);
        base = published;
    }

    // What the timer's copy would do to the live tree, done to a copy.
    auto tree = base.createCopy();
    auto children = childrenFor (tree);

    for (size_t i = 0; i < numParameters; ++i)
        if (children[i].isValid() && wouldCopyIntoTree (i, children[i]))
            children[i].setProperty (valueProperty, values[i]->load(), nullptr);

    return tree;
}

void StateHandOff::restore (juce::ValueTree restored)
{
    if (isMessageThread())
    {
        applyPendingRestore();
        assign (restored);
        forgetMovesCopied();
        publishLiveTree();
        return;
    }

    {
        const std::lock_guard<std::mutex> restoring (restoreLock);

        // The values the state gives the parameters when the tree is
        // assigned, given now: each parameter takes its child's value, or its
        // default where the child has none, and only a different value is set.
        const auto children = childrenFor (restored);

        for (size_t i = 0; i < numParameters; ++i)
        {
            if (! children[i].isValid())
                continue;

            const auto target = (float) children[i].getProperty (valueProperty, defaultOf (*parameters[i]));

            if (! sameValue (target, values[i]->load()))
                parameters[i]->setValueNotifyingHost (parameters[i]->convertTo0to1 (target));
        }

        auto copy = restored.createCopy();
        const std::lock_guard<std::mutex> lock (publishedLock);
        pendingTree = std::move (restored);
        published = std::move (copy);
    }

    // Only now: the message thread gives up on a pending tree while a
    // restore holds the lock.
    triggerAsyncUpdate();
}

void StateHandOff::applyPendingRestore()
{
    // Not again from inside the assignment's own notifications.
    if (applying)
        return;

    // A restore still on its way on another thread hands over its own tree
    // when it is done, superseding the one waiting now.
    std::unique_lock<std::mutex> restoring (restoreLock, std::try_to_lock);

    if (! restoring.owns_lock())
        return;

    const juce::ScopedValueSetter<bool> busy (applying, true);

    juce::ValueTree tree;
    {
        const std::lock_guard<std::mutex> lock (publishedLock);
        tree = pendingTree;
    }

    if (! tree.isValid())
        return;

    // What the state's copy into the tree at the end of an assignment would
    // do, done before it, so that the assignment itself sets no parameter:
    // where a parameter does not hold its child's value (one the parameter
    // cannot take exactly, or a value moved since the restore), the child
    // takes the parameter's, recorded in the undo transaction open now as
    // that copy records it, and in its order.
    auto children = childrenFor (tree);

    for (const auto i : inCopyOrder)
    {
        auto& child = children[i];

        if (! child.isValid())
            continue;

        const auto now = values[i]->load();

        if (const auto* value = child.getPropertyPointer (valueProperty))
        {
            if (! sameValue ((float) *value, now))
                child.setProperty (valueProperty, now, state.undoManager);
        }
        else if (! sameValue (defaultOf (*parameters[i]), now))
        {
            child.setProperty (valueProperty, now, nullptr);
        }
    }

    assign (tree);
    forgetMovesCopied();
    {
        const std::lock_guard<std::mutex> lock (publishedLock);
        pendingTree = {};
    }
    publishLiveTree();
}

void StateHandOff::assign (const juce::ValueTree& tree)
{
    // Assigned rather than through replaceState, which would also wipe the
    // undo history.
    const juce::ScopedValueSetter<bool> quiet (assigning, true);
    state.state = tree;
}

bool StateHandOff::wouldCopyIntoTree (size_t i, const juce::ValueTree& child) const
{
    // The timer copies the value of a parameter that moved since its last
    // copy, where the child holds another value or none. Whether it moved is
    // the flag; it matters only where the child's value could also be one the
    // parameter holds without having moved: the parameter's own, or one it
    // cannot take exactly but that leaves it where it is (out of its range,
    // say). Any other value means the parameter moved.
    const auto now = values[i]->load();
    const auto& parameter = *parameters[i];
    const auto* value = child.getPropertyPointer (valueProperty);

    if (value == nullptr)
        return movedSinceCopy[i].load() || ! sameValue (defaultOf (parameter), now);

    const auto held = (float) *value;

    if (sameValue (held, now))
        return false;

    return movedSinceCopy[i].load() || ! sameValue (parameter.convertFrom0to1 (parameter.convertTo0to1 (held)), now);
}

void StateHandOff::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // The timer's copy, or any other write, that leaves a child holding its
    // parameter's value: the parameter has not moved since, as the timer
    // sees it. Parameters the write itself moves are flagged again.
    if (property == valueProperty && tree.getParent() == state.state)
    {
        const auto children = childrenFor (state.state);

        for (size_t i = 0; i < numParameters; ++i)
            if (tree == children[i] && sameValue ((float) tree.getProperty (property), values[i]->load()))
                movedSinceCopy[i].store (false);
    }

    publishLiveTree();
}

void StateHandOff::forgetMovesCopied()
{
    // An assignment ends with the state copying every moved parameter into
    // the tree: what holds its parameter's value (or, without a value, the
    // default it took) has not moved since.
    const auto children = childrenFor (state.state);

    for (size_t i = 0; i < numParameters; ++i)
    {
        const auto* value = children[i].getPropertyPointer (valueProperty);
        const auto held = value != nullptr ? (float) *value : defaultOf (*parameters[i]);

        if (children[i].isValid() && sameValue (held, values[i]->load()))
            movedSinceCopy[i].store (false);
    }
}

void StateHandOff::publishLiveTree()
{
    if (assigning)
        return;

    auto copy = state.state.createCopy();

    const std::lock_guard<std::mutex> lock (publishedLock);

    // A waiting restore's tree is what the live tree is about to become.
    if (! pendingTree.isValid())
        published = std::move (copy);
}

void StateHandOff::parameterChanged (const juce::String& parameterID, float)
{
    // Any thread, the audio thread included: a flag, nothing more.
    for (size_t i = 0; i < numParameters; ++i)
    {
        if (parameterID == paramIDs[i].id)
        {
            movedSinceCopy[i].store (true);
            return;
        }
    }
}

void StateHandOff::handleAsyncUpdate()
{
    applyPendingRestore();
}
