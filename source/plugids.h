// Class ids of the two components. Hosts store them in their projects: never change them.
#pragma once

#include "pluginterfaces/base/funknown.h"

namespace Steinberg::Synth {

static const FUID ProcessorClassId(0x74690BA2, 0x5A324091, 0x8CE8FF48, 0xB335A93A);
static const FUID ControllerClassId(0xA760BF21, 0xF2944071, 0x9DE4D8F3, 0xD8230852);

} // namespace Steinberg::Synth
