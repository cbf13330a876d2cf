#pragma once

#include "StubProcessor.h"

using TestProcessor = StubProcessor;
