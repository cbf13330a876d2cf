#include "Tarvik_Ambrivel_EQv6_0Parameters.h"

#include <cmath>

float logFrom0To1 (float start, float end, float normalised)
{
    return start * std::pow (end / start, normalised);
}

float logTo0To1 (float start, float end, float value)
{
    return std::log (value / start) / std::log (end / start);
}

juce::String wholeNumberText (float value)
{
    // nearbyint rounds halves to the even neighbour.
    return juce::String (static_cast<juce::int64> (std::nearbyint (static_cast<double> (value))));
}

juce::String oneDecimalText (float value)
{
    // Fixed notation with '.' whatever the locale; -0.04 gives "-0.0".
    return juce::String (static_cast<double> (value), 1);
}

juce::String choiceText (const juce::StringArray& choices, float value)
{
    const double position = static_cast<double> (value) + 0.5;

    // Truncation toward zero; NaN and positions outside the list give no text.
    if (! (position > -1.0 && position < static_cast<double> (choices.size())))
        return {};

    return choices[static_cast<int> (position)];
}

float choiceValue (const juce::StringArray& choices, const juce::String& text)
{
    return static_cast<float> (choices.indexOf (text, false));
}
