#pragma once
// Identities for run-time objects that the resource manager keeps under a GUID (masks,
// off-screen targets, fonts).

#include "base/DsString.h"

namespace lumetra {

// A new random GUID in registry form, upper case: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
// Drawn from its own generator, so that making descriptions does not move the scene's random
// sequence.
ds_string NewGuidText();

}  // namespace lumetra
