#pragma once

// The plug-in's shared code is built without modal loops, so tests and
// benchmarks drive the framework's message queue themselves, through the
// function its own loop uses (in a namespace of its own since JUCE 8).

#include <juce_events/juce_events.h>

#if JUCE_MAJOR_VERSION >= 8
namespace juce::detail { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }
#else
namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }
#endif

namespace message_queue
{
// Dispatches the next waiting message; false when none was waiting.
inline bool dispatchNext()
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::detail::dispatchNextMessageOnSystemQueue (true);
#else
    return juce::dispatchNextMessageOnSystemQueue (true);
#endif
}

// Dispatches every waiting message, and those they post.
inline void dispatchAll()
{
    while (dispatchNext()) {}
}
} // namespace message_queue
