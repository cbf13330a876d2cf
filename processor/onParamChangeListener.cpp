#include "onParamChangeListener.h"

#include "Tarvik_Ambrivel_EQv6_0Parameters.h"

#include <functional>

void onParamChangeListener::parameterChanged (const juce::String& parameterID, float newValue)
{
    auto* core = getPluginInstance (stackDataPtr);

    // Exact, case-sensitive match; an unknown ID changes nothing.
    for (const auto& p : paramIDs)
    {
        if (parameterID != p.id)
            continue;

        if (p.setSwitch != nullptr)
            (core->*p.setSwitch) (! std::equal_to<float>() (newValue, 0.0f)); // NaN counts as on, -0.0 as off
        else
            (core->*p.setNumber) (static_cast<double> (newValue));

        return;
    }
}
