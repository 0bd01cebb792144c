/*
 * Defines the two shared line styles, solid and evenly dashed.
 */
#include "clinestyle.h"

namespace VSTGUI {

const CLineStyle kLineSolid;
static const CCoord onOffDashLengths[] = {1., 1.};
const CLineStyle kLineOnOffDash (CLineStyle::kLineCapButt, CLineStyle::kLineJoinMiter, 0., 2, onOffDashLengths);

} // namespace VSTGUI
