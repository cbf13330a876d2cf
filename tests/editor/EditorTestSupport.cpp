/*
 * Provides shared helpers for the editor tests: it forwards message-loop pumping to gui_test,
 * builds synthetic mouse events, reads and clears a log of opened URLs, and constructs
 * TinyProcessor's parameter state. The URL helpers share one log file in the user's home
 * directory, so clearOpenedUrls before an action lets openedUrls afterwards return only what that
 * action opened. TinyProcessor hands its undoManager to apvts; undoManager is declared first, so
 * it already exists when apvts is built.
 */
#include "EditorTestSupport.h"

#include "GuiTestSupport.h"

#include <cmath>
#include <cstdlib>

namespace editor_test
{
namespace
{
// Both URL helpers go through this one path, so they always read and delete the same file.
juce::File openedLog()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("xdg-open.log");
}
}

bool pumpUntil (const std::function<bool()>& done, int milliseconds)
{
    return gui_test::pumpUntil (done, milliseconds);
}

void pumpFor (int milliseconds)
{
    gui_test::pumpFor (milliseconds);
}

juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<int> pos, juce::Point<int> downPos, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    // The component is both the event and originating component, and press and event times are
    // equal; the event counts as dragged exactly when pos differs from downPos, with one click.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos.toFloat(), mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, downPos.toFloat(), now, 1, pos != downPos);
}

juce::StringArray openedUrls()
{
    juce::StringArray lines;
    lines.addLines (openedLog().loadFileAsString());
    // Blank lines, such as one left by a trailing newline, are dropped, so each entry is one
    // non-empty line of the log.
    lines.removeEmptyStrings();
    return lines;
}

void clearOpenedUrls()
{
    openedLog().deleteFile();
}

//==============================================================================
TinyProcessor::TinyProcessor()
    : apvts (*this, &undoManager, "Tiny", [] {
          using Parameter = juce::AudioProcessorValueTreeState::Parameter;
          using Attributes = juce::AudioProcessorValueTreeStateParameterAttributes;
          // Logarithmic cutoff range: a proportion p maps to 20 * 200^p, so 0.5 gives about 282.8
          // Hz, and the inverse maps the 140 Hz default back to log(7)/log(200), about 0.367.
          juce::NormalisableRange<float> logRange (
              20.0f, 4000.0f,
              [] (float s, float e, float p) { return s * std::pow (e / s, p); },
              [] (float s, float e, float v) { return std::log (v / s) / std::log (e / s); });

          juce::AudioProcessorValueTreeState::ParameterLayout layout;
          layout.add (std::make_unique<Parameter> (juce::ParameterID { "Cutoff", 1 }, "Cutoff", logRange, 140.0f,
                                                   Attributes().withLabel ("Hz")));
          // Slope text shows one decimal place, so 1.5 reads "1.5".
          layout.add (std::make_unique<Parameter> (juce::ParameterID { "Slope", 1 }, "Slope", juce::NormalisableRange<float> (0.2f, 5.0f), 1.5f,
                                                   Attributes().withStringFromValueFunction ([] (float v, int) { return juce::String (v, 1); })));
          layout.add (std::make_unique<Parameter> (juce::ParameterID { "Gain", 1 }, "Gain ", juce::NormalisableRange<float> (-12.0f, 12.0f), 0.0f,
                                                   Attributes().withLabel ("dB")));
          // A 0 to 1 range with step 1 plus the discrete flag leaves only 0 and 1; the two
          // switches differ only in their default.
          layout.add (std::make_unique<Parameter> (juce::ParameterID { "SwitchOff", 1 }, "Switch Off", juce::NormalisableRange<float> (0.0f, 1.0f, 1.0f), 0.0f,
                                                   Attributes().withDiscrete (true)));
          layout.add (std::make_unique<Parameter> (juce::ParameterID { "SwitchOn", 1 }, "Switch On", juce::NormalisableRange<float> (0.0f, 1.0f, 1.0f), 1.0f,
                                                   Attributes().withDiscrete (true)));
          return layout;
      }())
{
}
}
