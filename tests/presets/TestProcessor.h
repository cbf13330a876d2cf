#pragma once

#include "Tarvik_Ambrivel_EQv6_0PluginProcessor.h"

using TestProcessor = Tarvik_Ambrivel_EQv6_0AudioProcessor;
