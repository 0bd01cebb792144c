/*
 * Describes how a line is stroked: its ends, its corners and an optional dash pattern. It is a
 * plain value that owns its dash lengths, so a copy does not depend on the array it was built
 * from.
 */
#pragma once

#include "vstguifwd.h"
#include <vector>

namespace VSTGUI {

class CLineStyle
{
public:
	using CoordVector = std::vector<CCoord>;

	enum LineCap
	{
		kLineCapButt = 0,
		kLineCapRound,
		kLineCapSquare
	};
	enum LineJoin
	{
		kLineJoinMiter = 0,
		kLineJoinRound,
		kLineJoinBevel
	};

	CLineStyle (LineCap cap = kLineCapButt, LineJoin join = kLineJoinMiter, CCoord dashPhase = 0.,
	            uint32_t dashCount = 0, const CCoord* dashLengths = nullptr)
	: cap (cap), join (join), dashPhase (dashPhase)
	{
		// Without an array the count is ignored and the pattern stays empty; otherwise the array
		// must hold at least dashCount values.
		if (dashLengths)
			this->dashLengths.assign (dashLengths, dashLengths + dashCount);
	}
	CLineStyle (LineCap cap, LineJoin join, CCoord dashPhase, const CoordVector& dashLengths)
	: cap (cap), join (join), dashPhase (dashPhase), dashLengths (dashLengths)
	{
	}

	LineCap getLineCap () const { return cap; }
	LineJoin getLineJoin () const { return join; }
	CCoord getDashPhase () const { return dashPhase; }
	// Counts the gaps as well: the pattern {1, 1} of kLineOnOffDash gives 2.
	uint32_t getDashCount () const { return static_cast<uint32_t> (dashLengths.size ()); }
	const CoordVector& getDashLengths () const { return dashLengths; }
	CoordVector& getDashLengths () { return dashLengths; }

	void setLineCap (LineCap newCap) { cap = newCap; }
	void setLineJoin (LineJoin newJoin) { join = newJoin; }
	void setDashPhase (CCoord phase) { dashPhase = phase; }

	bool operator== (const CLineStyle& o) const
	{
		// Exact comparison, with the dash lengths compared in order.
		return cap == o.cap && join == o.join && dashPhase == o.dashPhase &&
		       dashLengths == o.dashLengths;
	}
	bool operator!= (const CLineStyle& o) const { return !(*this == o); }

private:
	LineCap cap;
	LineJoin join;
	CCoord dashPhase;
	CoordVector dashLengths;
};

extern const CLineStyle kLineSolid;
extern const CLineStyle kLineOnOffDash;

} // namespace VSTGUI
