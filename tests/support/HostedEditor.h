#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// An editor opened and closed the way the hosts' wrappers do it. The processor
// remembers its active editor, and JUCE 8 keeps that as a plain pointer: an
// editor deleted without editorBeingDeleted leaves it dangling, and the next
// createEditorIfNeeded refuses to open another.
namespace gui_test
{
struct CloseAsHost
{
    void operator() (juce::AudioProcessorEditor* editor) const noexcept
    {
        if (editor == nullptr)
            return;

        editor->processor.editorBeingDeleted (editor);
        delete editor;
    }
};

template <typename EditorType = juce::AudioProcessorEditor>
using HostedEditor = std::unique_ptr<EditorType, CloseAsHost>;

// The processor's editor through createEditorIfNeeded; null if there is none
// or it is not an EditorType (then it is closed again).
template <typename EditorType = juce::AudioProcessorEditor>
HostedEditor<EditorType> openEditor (juce::AudioProcessor& processor)
{
    HostedEditor<> editor (processor.createEditorIfNeeded());

    if (auto* typed = dynamic_cast<EditorType*> (editor.get()))
    {
        editor.release();
        return HostedEditor<EditorType> (typed);
    }

    return {};
}
}
