/*
 * Builds gradients on the heap; the caller receives the first reference and must release it.
 */
#include "cgradient.h"

namespace VSTGUI {

CGradient* CGradient::create (const ColorStopMap& colorStopMap) { return new CGradient (colorStopMap); }

CGradient* CGradient::create (double color1Start, double color2Start, const CColor& color1,
                              const CColor& color2)
{
	ColorStopMap map;
	// A multimap keeps both stops even at equal positions.
	map.emplace (color1Start, color1);
	map.emplace (color2Start, color2);
	return create (map);
}

} // namespace VSTGUI
