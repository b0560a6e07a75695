#pragma once

#include "Unit_VoxidraConfiguration2014.h"

#include "settings/Unit_ProgramSettings.h"

// The program's composition root: every part the central object is built around, the real one each,
// configured from the program settings. Tests compose their own environments and never call this for
// the parts they replace.
TVoxidraConfiguration2014Environment ProgramEnvironment(const TProgramSettings& aSettings);
