/*
 * Holds the colour stops of a gradient, sorted by position, for others to read; the factories copy
 * them in and more can be added later.
 */
#pragma once

#include "ccolor.h"
#include <map>

namespace VSTGUI {

// Colour stops at positions 0..1; created with one reference for the caller.
class CGradient : public CBaseObject
{
public:
	using ColorStopMap = std::multimap<double, CColor>;

	static CGradient* create (const ColorStopMap& colorStopMap);
	static CGradient* create (double color1Start, double color2Start, const CColor& color1,
	                          const CColor& color2);

	// Stops at an equal position are all kept, in the order they were added.
	void addColorStop (double start, const CColor& color) { colorStops.emplace (start, color); }
	void addColorStop (const std::pair<double, CColor>& stop) { colorStops.insert (stop); }
	const ColorStopMap& getColorStops () const { return colorStops; }

protected:
	explicit CGradient (const ColorStopMap& map) : colorStops (map) {}

private:
	ColorStopMap colorStops;
};

} // namespace VSTGUI
